/*
 * Turns a file name's ASCII letters to upper case and fails on an empty name.
 */
#include "text/file_names.h"

#include "text/failure.h"

namespace mondlst {

std::string normaliseFileName(const Text& name) {
  if (name.empty()) raiseFailure(FailureCode::F, "empty file name");
  std::string folded(name.view());
  uint8_t before = 0;
  for (char& c : folded) {
    auto b = static_cast<uint8_t>(c);
    // After a high byte, 0x61 may be half a character, so 0x83 0x61 stays.
    if (before < 0x80 && b >= 'a' && b <= 'z') c = static_cast<char>(b - 0x20);
    before = b;
  }
  return folded;
}

}  // namespace mondlst
