// Keyboard input: single keys as key names or raw key bytes, and typed lines.
#pragma once

#include <exception>

#include "text/limits.h"
#include "text/text.h"

namespace mondlst {

class Platform;
class Console;

/// The input ended before the run did (a closed pipe, a closed terminal).
class InputEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "input ended"; }
};

/// The key names that readKeyName gives.
struct KeyNames {
  Text enter, space, m, n, b, v, f, esc, y;
  Text digit[10];
};
const KeyNames& keyNames();

class Keyboard {
 public:

  Keyboard(Platform& platform, Console& console)
      : platform_(platform), console_(console) {}

  /// Returns as soon as a key is waiting; the key stays waiting. Throws
  /// InputEnded when no key will come.
  void waitForKey();
  /// The waiting key byte as a one-byte text, or the empty text when none is
  /// waiting or the byte is 0 (consumed all the same).
  Text pollKey();
  /// Waits for a key that has a key name and returns the name.
  Text readKeyName();
  /// Reads and discards waiting key bytes up to an empty poll.
  void drainKeys();
  /// Prompts with "? ", reads a typed line and returns the text taken from
  /// it: up to its first comma, or between quotes when it begins with one.
  /// A failure of its own steps prints its message and prompts again.
  Text readLine();

 private:
  Platform& platform_;
  Console& console_;
};

/// The text that a typed line gives (the parse step of readLine). Raises
/// "$" for an unclosed quote and "M" when the text space is full.
Text parseTypedLine(std::string_view typed);

}  // namespace mondlst
