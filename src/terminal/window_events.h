// The input of a Windows console, keys and changes of the window's size
// together, and what a change of size asks of the display.
//
// A console whose input takes window events (ENABLE_WINDOW_INPUT) puts a
// record among the key records when its screen buffer changes its size.
// That record tells the buffer's size, which with scrollback is far taller
// than what shows; what counts is the visible window (the srWindow of the
// buffer's information), read when such a record has come and whenever
// the output is written, since a console may change its window without
// changing its buffer. Pure: the records and the window come as the
// values of their fields.
#pragma once

#include <optional>

#include "terminal/console_keys.h"
#include "terminal/key_decoder.h"

namespace mondlst {

/// The part of a console input record (INPUT_RECORD) that the program
/// uses: its type and, for a key, the key.
struct ConsoleInputRecord {
  enum class Type { key, windowBufferSize, mouse, menu, focus };
  Type type = Type::key;
  ConsoleKeyRecord key;  ///< for Type::key
  /// For Type::windowBufferSize, the buffer's new size (dwSize); not the
  /// window's, so it decides nothing.
  int bufferColumns = 0;
  int bufferRows = 0;
};

/// The visible window of a console in its buffer (srWindow): the cells of
/// its corners, both inclusive.
struct ConsoleWindow {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int columns() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
};

/// What the display is to do for the window as it is now.
enum class WindowAction {
  none,        ///< the same size as before: what shows is right
  showNotice,  ///< smaller than 80x25: the notice instead of the screen
  repaint,     ///< large enough, and of another size: the screen anew
};

class ConsoleEvents {
 public:
  /// The window as the program starts: the notice when it is too small.
  WindowAction start(const ConsoleWindow& window);

  /// One input record: a key goes to the keys; a change of the buffer's
  /// size asks for a look at the window. Other records give nothing.
  void add(const ConsoleInputRecord& record);

  /// The next key, oldest first, or nothing.
  std::optional<KeyEvent> take() { return keys_.take(); }

  /// True when a record since the last look reported a change of size.
  bool sizeReported() const { return sizeReported_; }

  /// What the window as it is now asks for; it becomes the window that
  /// the next look compares with.
  WindowAction look(const ConsoleWindow& window);

 private:
  ConsoleKeyMapper keys_;
  bool sizeReported_ = false;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace mondlst
