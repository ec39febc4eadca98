// Which encoding the terminal shows and types: decided once at start.
#pragma once

#include <string_view>

namespace mondlst {

enum class TerminalEncoding {
  utf8,      ///< Shift-JIS is converted on the way out and in.
  shiftJis,  ///< the terminal speaks the program's own bytes.
};

/// The encoding of a terminal whose locale has the codeset `codeset` (as
/// nl_langinfo(CODESET) gives it). Any codeset but a Shift-JIS one means
/// UTF-8, the usual case, "ANSI_X3.4-1968" of an unset locale included.
TerminalEncoding terminalEncodingOf(std::string_view codeset);

}  // namespace mondlst
