// The encoding that the terminal displays and types, decided once at start.
#pragma once

#include <string_view>

namespace mondlst {

enum class TerminalEncoding {
  utf8,      ///< output is converted from Shift-JIS, input to Shift-JIS.
  shiftJis,  ///< the terminal uses Shift-JIS, as the program does.
};

/// The encoding of a terminal whose locale has the codeset `codeset` (as
/// nl_langinfo(CODESET) gives it). Any codeset but a Shift-JIS one means
/// UTF-8, the usual case, "ANSI_X3.4-1968" of an unset locale included.
TerminalEncoding terminalEncodingOf(std::string_view codeset);

}  // namespace mondlst
