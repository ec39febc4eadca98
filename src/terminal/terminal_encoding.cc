/*
 * Reduces a codeset name to one spelling and compares it whole with a fixed list of Shift-JIS
 * names.
 */
#include "terminal/terminal_encoding.h"

#include <string>

namespace mondlst {

TerminalEncoding terminalEncodingOf(std::string_view codeset) {
  // Codeset names are spelled with and without "-" and "_", in either case.
  std::string key;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // Entries must be upper case without "-" or "_", or no key can equal them: "Shift_JIS" is looked
  // up as "SHIFTJIS".
  static constexpr std::string_view kShiftJisNames[] = {
      "SHIFTJIS", "SJIS",   "CP932",      "WINDOWS31J",   "MS932",         "MSKANJI",
      "PCK",      "IBM943", "CSSHIFTJIS", "CSWINDOWS31J", "SHIFTJISX0213",
  };
  for (std::string_view name : kShiftJisNames) {
    if (key == name) return TerminalEncoding::shiftJis;
  }
  return TerminalEncoding::utf8;
}

}  // namespace mondlst
