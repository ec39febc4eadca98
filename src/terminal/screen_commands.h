// Turns what the display sends into commands, for a console that is driven
// by API calls instead of escape sequences.
//
// Display passes three escape sequences of the program's and no others:
// ESC [2J (clear), ESC [H (cursor home) and ESC [ r ; c H (cursor to row r,
// column c, 1-based). The text between them stays text, and each of them
// becomes a command. Pure.
#pragma once

#include <string_view>
#include <vector>

namespace mondlst {

struct ScreenCommand {
  enum class Kind { text, clear, moveCursor };
  Kind kind = Kind::text;
  std::string_view text;  ///< the UTF-8 text, for Kind::text
  int row = 0;            ///< 0-based, for Kind::moveCursor
  int column = 0;

  friend bool operator==(const ScreenCommand&, const ScreenCommand&) = default;
};

/// Cuts `output` into text and commands, in order. An escape sequence that
/// is not one of the three is text, as a console shows it.
std::vector<ScreenCommand> screenCommandsOf(std::string_view output);

}  // namespace mondlst
