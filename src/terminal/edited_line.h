// Reading one typed line, shared by both platforms: keys are fed to the
// line editor as they arrive, and its echo is shown as it goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/display.h"
#include "terminal/key_queue.h"
#include "terminal/line_editor.h"

namespace mondlst {

/// Reads a line of at most `capacity` bytes from `keys`, echoing it through
/// `display` (the bytes to send are appended to `out`); `lastLine` is the
/// line typed last, which Up and F3 bring back. `waitForKeys()` waits until
/// a key has arrived and returns false once the input has ended; editLine
/// then returns nothing. `script`: the keys come from a pipe or a file.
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
