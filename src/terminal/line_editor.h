// Editing one typed line: which keys change it and what is echoed.
//
// Pure: it takes keys and returns the echo as Shift-JIS bytes (with BS and
// CR), which go to the display like any other console output. Every
// Shift-JIS byte takes one cell there, so erasing a character of n bytes
// moves back n cells.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"

namespace mondlst {

class LineEditor {
 public:
  /// `capacity` is the most bytes the line may hold. `templateLine` is the
  /// line typed last, which Up and F3 bring back. With `lineFeedEndsLine` an
  /// LF ends the line as CR does (for keys from a pipe).
  LineEditor(size_t capacity, std::string_view templateLine, bool lineFeedEndsLine)
      : capacity_(capacity), template_(templateLine), lineFeedEndsLine_(lineFeedEndsLine) {}

  /// Takes one key. Returns true once the line has ended; keys after that
  /// are ignored.
  bool feed(const KeyEvent& key);

  /// The line typed so far.
  const std::string& line() const { return line_; }
  bool finished() const { return finished_; }

  /// Returns the echo produced since the last call, and clears it.
  std::string takeEcho();

 private:
  void append(std::string_view character);
  void eraseAll();
  size_t lastCharacterLength() const;

  size_t capacity_;
  std::string template_;
  bool lineFeedEndsLine_;
  std::string line_;
  std::string echo_;
  bool finished_ = false;
};

}  // namespace mondlst
