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

/// The key names that readKeyName returns.
struct KeyNames {
  Text enter, space, m, n, b, v, f, esc, y;
  Text digit[10];
};
const KeyNames& keyNames();

class Keyboard {
 public:
  Keyboard(Platform& platform, Console& console) : platform_(platform), console_(console) {}

  /// Returns as soon as a key is waiting; the key is not consumed. Throws
  /// InputEnded when no key will ever come.
  void waitForKey();
  /// Takes the waiting key byte and returns it as a one-byte text; returns
  /// the empty text when none is waiting, or when the byte is 0 (which is
  /// consumed all the same).
  Text pollKey();
  /// Waits for a key that has a key name and returns the name; the keys
  /// before it are consumed and ignored. Throws InputEnded as waitForKey.
  Text readKeyName();
  /// Reads and discards waiting key bytes until pollKey() returns the empty
  /// text: no key is waiting, or a 0 byte came.
  void drainKeys();
  /// Prompts with "? ", reads a typed line and returns the text parsed from
  /// it (parseTypedLine). A failure raised in these steps prints its
  /// message and prompts again. Throws InputEnded when the input ends.
  Text readLine();

 private:
  Platform& platform_;
  Console& console_;
};

/// The text of a typed line (readLine's parsing step): of the bytes before
/// the first NUL, those up to the first comma or, when they begin with a
/// quote, those between the quotes, where two quotes in a row stand for one;
/// at most kLongestMadeText bytes. Raises "$" for an unclosed quote and "M"
/// when the text space is full.
Text parseTypedLine(std::string_view typed);

}  // namespace mondlst
