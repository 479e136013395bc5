/*
 * Shows the result as a plain decimal number, whatever its size.
 */
#include "front/result_text.h"

namespace tovrin {

std::string ResultText(uint32_t result) { return std::to_string(result); }

}  // namespace tovrin
