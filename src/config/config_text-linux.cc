/*
 * Copies the bytes unchanged; without a mark, ConfigurationText knows them as UTF-8 by their lack
 * of NUL bytes.
 */
#include "config/config_text.h"

namespace tovrin {

std::string ConfigurationBytes(std::string_view utf8) { return std::string(utf8); }

}  // namespace tovrin
