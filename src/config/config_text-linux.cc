#include "config/config_text.h"

namespace tovrin {

Text ConfigurationText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") return TextFromUtf16Le(bytes);
  return TextFromUtf8(bytes);
}

std::string ConfigurationBytes(std::string_view utf8) { return std::string(utf8); }

}  // namespace tovrin
