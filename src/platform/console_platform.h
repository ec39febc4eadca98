// The console services that the POSIX and Windows platforms share: the
// output collected through a Display until the platform writes it, and the
// keys taken from the queue that the platform fills. Makes no system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "terminal/display.h"
#include "terminal/edited_line.h"
#include "terminal/key_queue.h"
#include "terminal/terminal_encoding.h"

namespace mondlst {

class ConsolePlatform : public Platform {
 public:
  void fastConsoleOutput(std::string_view bytes) override {
    display_.text(bytes, pendingOutput_);
    if (pendingOutput_.size() >= kOutputFlushSize) flushOutput();
  }

  void directConsoleOutput(std::string_view bytes) override {
    display_.direct(bytes, pendingOutput_);
    if (pendingOutput_.size() >= kOutputFlushSize) flushOutput();
  }

  std::optional<uint8_t> directConsoleInput() override {
    if (!keyboardStatus(false)) return std::nullopt;
    return keys_.takeByte();
  }

  long bufferedKeyboardInput(char* buffer, size_t capacity) override {
    std::optional<std::string> line =
        editLine(keys_, display_, pendingOutput_, lastLine_, capacity, !consoleTaken_,
                 [&] { return keyboardStatus(true); });
    if (!line) return -1;
    lastLine_ = std::move(*line);
    std::memcpy(buffer, lastLine_.data(), lastLine_.size());
    return static_cast<long>(lastLine_.size());
  }

 protected:
  /// Throws std::logic_error while another platform exists, since the
  /// terminal and the signal handlers are the process's.
  explicit ConsolePlatform(TerminalEncoding encoding) : encoding_(encoding), display_(encoding) {
    if (lives_) throw std::logic_error("a platform exists already");
    lives_ = true;
  }
  ~ConsolePlatform() override { lives_ = false; }
  ConsolePlatform(const ConsolePlatform&) = delete;
  ConsolePlatform& operator=(const ConsolePlatform&) = delete;

  /// Writes what pendingOutput_ holds, and empties it.
  virtual void flushOutput() = 0;

  /// `diagnostic` as terminate() writes it to the error stream: converted as
  /// console text is, so that a control byte in it shows as a mark and
  /// cannot act on the terminal, and ended by LF.
  std::string diagnosticLine(std::string_view diagnostic) const {
    Display shown(encoding_);
    std::string line;
    shown.text(diagnostic, line);
    shown.finish(line);
    line.push_back('\n');
    return line;
  }

  const TerminalEncoding encoding_;
  Display display_;
  std::string pendingOutput_;  // what the display sent and the platform has not yet written
  KeyQueue keys_;
  // The platform took the terminal or console over; the line editor takes
  // the keys of any other input as a script.
  bool consoleTaken_ = false;

 private:
  static inline bool lives_ = false;
  std::string lastLine_;
};

}  // namespace mondlst
