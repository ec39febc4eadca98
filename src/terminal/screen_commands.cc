#include "terminal/screen_commands.h"

#include <charconv>
#include <cstddef>

namespace mondlst {

namespace {

// Reads the digits at `s[*at]` as a number of at most four digits; false
// when there are none or too many.
bool readNumber(std::string_view s, size_t* at, int* number) {
  unsigned value = 0;  // unsigned: no sign is taken
  auto [end, error] = std::from_chars(s.data() + *at, s.data() + s.size(), value);
  if (error != std::errc() || end - (s.data() + *at) > 4) return false;
  *at = static_cast<size_t>(end - s.data());
  *number = static_cast<int>(value);
  return true;
}

// Parses the sequence at the start of `s` into `*command` and returns its
// length; 0 when it is not one of the three.
size_t commandAt(std::string_view s, ScreenCommand* command) {
  if (s.starts_with("\x1b[2J")) {
    *command = {ScreenCommand::Kind::clear, {}, 0, 0};
    return 4;
  }
  if (s.starts_with("\x1b[H")) {
    *command = {ScreenCommand::Kind::moveCursor, {}, 0, 0};
    return 3;
  }
  if (!s.starts_with("\x1b[")) return 0;
  size_t at = 2;
  int row = 0, column = 0;
  if (!readNumber(s, &at, &row) || at >= s.size() || s[at] != ';') return 0;
  ++at;
  if (!readNumber(s, &at, &column) || at >= s.size() || s[at] != 'H') return 0;
  if (row < 1 || column < 1) return 0;
  *command = {ScreenCommand::Kind::moveCursor, {}, row - 1, column - 1};
  return at + 1;
}

}  // namespace

std::vector<ScreenCommand> screenCommandsOf(std::string_view output) {
  std::vector<ScreenCommand> commands;
  size_t textStart = 0;
  auto endText = [&](size_t at) {
    if (at > textStart) {
      commands.push_back(
          {ScreenCommand::Kind::text, output.substr(textStart, at - textStart), 0, 0});
    }
  };
  for (size_t at = output.find('\x1b'); at != std::string_view::npos;
       at = output.find('\x1b', at)) {
    ScreenCommand command;
    size_t length = commandAt(output.substr(at), &command);
    if (length == 0) {
      ++at;
      continue;
    }
    endText(at);
    commands.push_back(command);
    at += length;
    textStart = at;
  }
  endText(output.size());
  return commands;
}

}  // namespace mondlst
