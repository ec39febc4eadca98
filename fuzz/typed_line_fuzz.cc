// Arbitrary typed lines: the parse gives a text within the typed bytes, or
// "$" for a line that opens a quote and never closes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/keyboard.h"
#include "text/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mondlst;
  textSpace().releaseAll();
  std::string_view typed(reinterpret_cast<const char*>(data), size > 127 ? 127 : size);
  try {
    Text result = parseTypedLine(typed);
    if (result.size() > typed.size()) std::abort();
    if (result.view().find('\0') != std::string_view::npos) std::abort();
    bool quoted = !typed.empty() && (typed[0] == '"' || typed[0] == '\'');
    if (!quoted && typed.substr(0, result.size()) != result.view()) std::abort();
  } catch (const Failure& failure) {
    if (failure.code() != FailureCode::Dollar) std::abort();
    if (typed.empty() || (typed[0] != '"' && typed[0] != '\'')) std::abort();
  }
  return 0;
}
