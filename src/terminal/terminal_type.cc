/*
 * Sorts TERM into three refused cases, each worded into one message, and everything else.
 */
#include "terminal/terminal_type.h"

#include <string_view>

namespace mondlst {

std::string whyScreensCannotBeShown(const char* term) {
  std::string which;
  // Null must be ruled out first, since the later tests read through the pointer.
  if (term == nullptr) {
    which = "TERM is not set";
  } else if (*term == '\0') {
    which = "TERM is empty";
  } else if (std::string_view(term) == "dumb") {
    which = "TERM=dumb";
  } else {
    return {};
  }
  return "this terminal cannot move the cursor (" + which + "); run it in a terminal such as xterm";
}

}  // namespace mondlst
