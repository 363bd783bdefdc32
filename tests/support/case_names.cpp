#include "support/case_names.h"

#include <cctype>

namespace corvimo::test {

std::string CaseName(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (const char c : description) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0) {
      name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
      wordStart = false;
    } else if (c != '\'') {
      // An apostrophe stays inside its word: "can't" is one word.
      wordStart = true;
    }
  }
  return name.empty() ? std::string("Case") : name;
}

}  // namespace corvimo::test
