/*
 * Checks that the Shift-JIS codeset names, in their various spellings, select raw bytes, and that
 * other names select UTF-8.
 */
#include "terminal/terminal_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace mondlst {
namespace {

TEST(TerminalEncodingTest, OnlyShiftJisCodesetsGetTheBytesRaw) {
  struct Row {
    std::string codeset;
    TerminalEncoding expected;
  };
  // EUC-JP is a Japanese encoding too, yet gets UTF-8, as does an empty name; Shift_JIS counts in
  // either letter case.
  const Row rows[] = {
      {"UTF-8", TerminalEncoding::utf8},
      {"ANSI_X3.4-1968", TerminalEncoding::utf8},
      {"", TerminalEncoding::utf8},
      {"EUC-JP", TerminalEncoding::utf8},
      {"SHIFT_JIS", TerminalEncoding::shiftJis},
      {"Shift_JIS", TerminalEncoding::shiftJis},
      {"SJIS", TerminalEncoding::shiftJis},
      {"CP932", TerminalEncoding::shiftJis},
      {"WINDOWS-31J", TerminalEncoding::shiftJis},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codeset);
    EXPECT_EQ(terminalEncodingOf(row.codeset), row.expected);
  }
}

}  // namespace
}  // namespace mondlst
