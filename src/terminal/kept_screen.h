// A copy of the cells of the 80x25 screen as the program has drawn it, so
// that the whole screen can be repainted: after the program resumes from a
// Ctrl+Z stop, after the window is resized, and when a window that was too
// small is large enough again.
//
// It follows a terminal's own rules for what is sent to it: a character
// written in the last column leaves the cursor there until the next one
// wraps it to the next line, a character two cells wide that does not fit
// in the row goes to the next one, and a line feed on the last row scrolls
// the screen. Pure: the display reports what it sends, as glyphs and
// cursor moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace mondlst {

class KeptScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  /// Writes a character at the cursor: `glyph` is what the terminal is sent
  /// for it, `cells` (1 or 2) the number of cells it takes.
  void put(std::string_view glyph, int cells);
  void carriageReturn();
  void lineFeed();
  /// Moves the cursor one cell back, as BS does, never past the row's start.
  void backspace();
  /// Blanks every cell and moves the cursor to the top left.
  void clear();
  /// Moves the cursor to a 0-based row and column, clamped to the screen.
  void moveTo(int row, int column);

  /// True when the cursor is at the start of a row and no character waits
  /// to wrap.
  bool atLineStart() const { return column_ == 0 && !pendingWrap_; }

  /// Appends the escape sequences and characters that repaint the whole
  /// screen on a terminal, clearing it first and leaving the cursor where it
  /// was (waiting to wrap, if it was).
  void paint(std::string& out) const;

 private:
  // One cell, with its glyph's bytes stored inline (see kept_screen.cc).
  // A blank cell is all zero bytes, and the type is trivial, so that a
  // screen is blanked as one block (Cell{} and rows_{} zero it): with
  // default member initializers each of its 2,000 cells was set one by one
  // in the instrumented fuzz builds.
  struct Cell {
    // Enough for a character of the Basic Multilingual Plane in UTF-8 and
    // the space that widens it to two cells.
    static constexpr size_t kMost = 6;
    std::array<char, kMost> bytes;
    uint8_t size;  // 0: blank, or the second cell of a wide one
    bool tail;     // the second cell of a character two cells wide
    std::string_view glyph() const { return {bytes.data(), size}; }
  };
  static_assert(std::is_trivial_v<Cell>);
  using Row = std::array<Cell, kColumns>;

  void wrap();
  void blankUnder(int column);
  void paintCell(const Row& row, int column, std::string& out) const;
  // A row by its place from the top of the screen: rows_ is used as a ring,
  // and a scroll only moves top_.
  Row& rowAt(int row) { return rows_[static_cast<size_t>((top_ + row) % kRows)]; }
  const Row& rowAt(int row) const { return rows_[static_cast<size_t>((top_ + row) % kRows)]; }

  std::array<Row, kRows> rows_{};
  int top_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
};

}  // namespace mondlst
