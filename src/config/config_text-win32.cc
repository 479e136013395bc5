#include "config/config_text.h"

namespace tovrin {

Text ConfigurationText(std::string_view bytes) { return TextFromUtf16Le(bytes); }

}  // namespace tovrin
