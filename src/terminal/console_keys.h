// Turns the key events of a Windows console into the keys that a
// terminal's bytes give on POSIX.
//
// Pure: console key records (the virtual-key code, the UTF-16 unit typed,
// press or release, the repeat count) go in through add(), and out come the
// keys, with their bytes for direct input, that KeyDecoder makes of a
// terminal's bytes, so that the line editor and the screens see the same
// keyboard on either system.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "terminal/key_decoder.h"

namespace mondlst {

/// The fields of a console key record that the mapping uses.
struct ConsoleKeyRecord {
  bool keyDown = true;
  uint16_t repeatCount = 1;
  uint16_t virtualKey = 0;
  char16_t unit = 0;  ///< the UTF-16 unit typed; 0 for a key without one
};

/// The virtual-key codes that the mapping distinguishes.
namespace virtual_key {
inline constexpr uint16_t kBack = 0x08;
inline constexpr uint16_t kShift = 0x10;
inline constexpr uint16_t kControl = 0x11;
inline constexpr uint16_t kMenu = 0x12;  // Alt
inline constexpr uint16_t kCapital = 0x14;
inline constexpr uint16_t kKana = 0x15;
inline constexpr uint16_t kKanji = 0x19;
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kConvert = 0x1C;
inline constexpr uint16_t kNonConvert = 0x1D;
inline constexpr uint16_t kPrior = 0x21;  // Page Up
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kLeftWindows = 0x5B;
inline constexpr uint16_t kRightWindows = 0x5C;
inline constexpr uint16_t kF1 = 0x70;
inline constexpr uint16_t kF3 = 0x72;
inline constexpr uint16_t kNumLock = 0x90;
inline constexpr uint16_t kScroll = 0x91;
inline constexpr uint16_t kLeftShift = 0xA0;
inline constexpr uint16_t kRightMenu = 0xA5;
inline constexpr uint16_t kProcessKey = 0xE5;  // a key the IME is composing with
}  // namespace virtual_key

class ConsoleKeyMapper {
 public:
  /// Takes one key record. A release, a modifier on its own and a key that
  /// the input method takes produce no key; a press produces its key once
  /// per repeat. The two halves of a surrogate pair arrive as two records
  /// and produce one key.
  void add(const ConsoleKeyRecord& record);

  /// The next key, oldest first, or nothing.
  std::optional<KeyEvent> take() { return takeOldest(ready_); }

 private:
  void press(const ConsoleKeyRecord& record);
  void character(char32_t cp);
  void brokenPair();
  void emit(Key key);

  // Characters are decoded as a UTF-8 terminal's bytes are.
  KeyDecoder characters_{TerminalEncoding::utf8};
  char16_t highSurrogate_ = 0;
  std::deque<KeyEvent> ready_;
};

}  // namespace mondlst
