#include "terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <string>

namespace mondlst {
namespace {

TEST(TerminalType, OnlyATerminalWithoutCursorMovesIsRefused) {
  struct Case {
    const char* term;
    std::string why;
  } cases[] = {
      {nullptr,
       "this terminal cannot move the cursor (TERM is not set); run it in a terminal "
       "such as xterm"},
      {"",
       "this terminal cannot move the cursor (TERM is empty); run it in a terminal such as "
       "xterm"},
      {"dumb",
       "this terminal cannot move the cursor (TERM=dumb); run it in a terminal such as "
       "xterm"},
      {"xterm-256color", ""},
      {"linux", ""},
      {"screen", ""},
      {"vt100", ""},
      // Only the exact name: a type of its own that begins so is not it.
      {"dumb-emacs-ansi", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
    EXPECT_EQ(whyScreensCannotBeShown(c.term), c.why);
  }
}

}  // namespace
}  // namespace mondlst
