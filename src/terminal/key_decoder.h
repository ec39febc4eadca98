// Turns the bytes that a terminal sends for keys into keys.
//
// Pure: bytes go in through add() and elapsed time through timeout();
// nothing here reads a clock or a file, so that tests control the Esc
// timeout exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "terminal/terminal_encoding.h"

namespace mondlst {

enum class Key {
  character,  ///< a character that shows: ASCII or Shift-JIS
  control,    ///< a control byte without a key of its own (CR, LF, Ctrl+K)
  backspace,  ///< 0x7F or 0x08
  escape,     ///< Esc on its own
  up,
  down,
  right,
  left,
  f3,
  otherSequence,    ///< any other escape sequence, consumed whole
  unrepresentable,  ///< a character that Shift-JIS lacks, or malformed input
};

struct KeyEvent {
  Key key;
  /// What direct console input delivers for the key: the Shift-JIS bytes of
  /// a character, the byte of a control, 0x0B/0x0A/0x0C/0x08 for the arrows,
  /// 0x08 for Backspace, 0x1B for Esc, a single 0 for everything else.
  std::string bytes;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

/// What direct console input gives for a key that has no bytes of its own
/// (every key but a character and a control).
std::string directBytesOf(Key key);

/// Takes the oldest of `keys`; nothing when there is none.
inline std::optional<KeyEvent> takeOldest(std::deque<KeyEvent>& keys) {
  if (keys.empty()) return std::nullopt;
  KeyEvent key = std::move(keys.front());
  keys.pop_front();
  return key;
}

class KeyDecoder {
 public:
  /// How long a lone ESC waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds kEscapeTimeout{30};

  /// `encoding` is what the terminal types: UTF-8 characters are converted
  /// to Shift-JIS, Shift-JIS ones taken as they are.
  explicit KeyDecoder(TerminalEncoding encoding) : encoding_(encoding) {}

  /// Takes the next byte from the terminal.
  void add(uint8_t byte);
  /// Reports that `elapsed` has passed with no byte since the last call (or
  /// the last byte). Once kEscapeTimeout has passed in total, a pending ESC
  /// becomes the Esc key, and any other unfinished key becomes
  /// Key::otherSequence or Key::unrepresentable.
  void timeout(std::chrono::milliseconds elapsed);
  /// Reports that the input has ended: an unfinished key is finished as by
  /// a timeout.
  void end();

  /// True while the bytes of an unfinished key are pending.
  bool holding() const { return !held_.empty(); }
  /// While holding(), the time still to pass before timeout() finishes the
  /// key.
  std::chrono::milliseconds timeLeft() const;

  /// The next finished key, oldest first, or nothing.
  std::optional<KeyEvent> take() { return takeOldest(ready_); }

 private:
  void start(uint8_t byte);
  void continueEscape(uint8_t byte);
  void continueCharacter(uint8_t byte);
  void finishSequence();
  void finishUtf8();
  void settle();
  void emit(Key key);  // with directBytesOf(key)
  void emit(Key key, std::string bytes);
  void giveUp(uint8_t byte);

  TerminalEncoding encoding_;
  std::string held_;       // the pending bytes of an unfinished key
  size_t utf8Length_ = 0;  // the full length of the pending UTF-8 character
  std::chrono::milliseconds heldFor_{0};
  std::deque<KeyEvent> ready_;
};

}  // namespace mondlst
