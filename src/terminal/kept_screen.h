// The cells of the screen as the program has drawn it, kept as an 80x25
// terminal holds them, so that the whole screen can be painted again: after
// the program resumes from a stop, after the window changed its size, and
// when a window that was too small is large enough again.
//
// It follows the terminal's own rules for what is sent to it: a character
// written in the last column leaves the cursor there until the next one
// wraps it to the next line, a character two cells wide that does not fit
// in the row goes to the next one, and a line feed on the last row scrolls
// the screen. Pure: it is told what the display sends, as glyphs and moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mondlst {

class KeptScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  /// A character at the cursor: `glyph` is what the terminal is sent for
  /// it, `cells` (1 or 2) the cells it takes.
  void put(std::string_view glyph, int cells);
  void carriageReturn();
  void lineFeed();
  /// The cursor one cell back, as BS moves it; never past the row's start.
  void backspace();
  /// Every cell blank, the cursor at the top left.
  void clear();
  /// The cursor to a 0-based row and column, held within the screen.
  void moveTo(int row, int column);

  /// True when the cursor is at the start of a row and no character waits
  /// to wrap.
  bool atLineStart() const { return column_ == 0 && !pendingWrap_; }

  /// The escape sequences and characters that paint the whole screen on a
  /// terminal, cleared first, with the cursor left where it was (waiting to
  /// wrap, when it was).
  void paint(std::string& out) const;

 private:
  // A cell holds its glyph itself: the screen is written a character at a
  // time and scrolled a row at a time, far more often than it is painted.
  struct Cell {
    // At most a character of the Basic Multilingual Plane in UTF-8 and the
    // space that widens it to two cells.
    static constexpr size_t kMost = 6;
    std::array<char, kMost> bytes{};
    uint8_t size = 0;   // 0: blank, or the second cell of a wide one
    bool tail = false;  // the second cell of a character two cells wide
    std::string_view glyph() const { return {bytes.data(), size}; }
  };
  using Row = std::array<Cell, kColumns>;

  void wrap();
  void blankUnder(int column);
  void paintCell(const Row& row, int column, std::string& out) const;
  // The rows from the top of the screen down; a scroll moves the top.
  Row& rowAt(int row) { return rows_[static_cast<size_t>((top_ + row) % kRows)]; }
  const Row& rowAt(int row) const { return rows_[static_cast<size_t>((top_ + row) % kRows)]; }

  std::array<Row, kRows> rows_{};
  int top_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
};

}  // namespace mondlst
