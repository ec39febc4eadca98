// parseInteger on arbitrary texts, and the round trip of formatInteger.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mondlst;
  textSpace().releaseAll();
  std::string bytes(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  for (char& c : bytes) {
    if (c == '\0') c = ' ';
  }
  // The result is dropped: this call can fail the run only by crashing or aborting.
  parseInteger(Text::make(bytes));
  if (size >= 2) {
    // Low byte first, so 0x00 0x80 gives -32768.
    auto v = static_cast<int16_t>(data[0] | data[1] << 8);
    Text formatted = formatInteger(v);
    if (parseInteger(formatted) != v) std::abort();
    // -32768 fills all six characters; even a single digit must come with a second one.
    if (formatted.size() < 2 || formatted.size() > 6) std::abort();
  }
  return 0;
}
