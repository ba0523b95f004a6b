// Any text between backquotes as a colour description: always an attribute,
// never a crash; the same words in any letter case give the same attribute.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/colour_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string upper = text, lower = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::uint8_t a = colour_description_attribute(text);
  if (a != colour_description_attribute(upper) || a != colour_description_attribute(lower)) {
    std::abort();
  }
  return 0;
}
