// One line typed at the keyboard, as both platforms take it: keys fed to
// the line editor as they come, and its echo shown as it goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/display.h"
#include "terminal/key_queue.h"
#include "terminal/line_editor.h"

namespace mondlst {

/// The line typed from `keys`, of `capacity` bytes at most, from the line
/// typed last, with its echo put on `display` (its bytes into `out`).
/// `waitForKeys()` waits until a key has come, and is false once input has
/// ended: then there is no line. `script`: keys from a pipe or a file.
template <typename WaitForKeys>
std::optional<std::string> editLine(KeyQueue& keys, Display& display, std::string& out,
                                    std::string_view lastLine, size_t capacity, bool script,
                                    WaitForKeys waitForKeys) {
  LineEditor editor(capacity, lastLine, script);
  for (;;) {
    if (!waitForKeys()) return std::nullopt;
    std::optional<KeyEvent> key = keys.takeKey();
    if (!key) continue;
    bool done = editor.feed(*key);
    display.echo(editor.takeEcho(), out);
    if (done) {
      keys.lineEnded(*key, script);
      return editor.line();
    }
  }
}

}  // namespace mondlst
