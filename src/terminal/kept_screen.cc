#include "terminal/kept_screen.h"

#include <algorithm>

// Each cell stores its glyph's bytes inline, and a scroll only moves the
// index of the top row: the screen is written a character at a time and
// scrolled a row at a time far more often than it is painted.

namespace mondlst {

namespace {

void appendPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out.push_back(';');
  out += std::to_string(column + 1);
  out.push_back('H');
}

}  // namespace

void KeptScreen::put(std::string_view glyph, int cells) {
  cells = std::clamp(cells, 1, 2);
  if (pendingWrap_ || column_ + cells > kColumns) wrap();
  Row& row = rowAt(row_);
  for (int c = column_; c < column_ + cells; ++c) blankUnder(c);
  Cell& cell = row[static_cast<size_t>(column_)];
  cell.size = static_cast<uint8_t>(std::min(glyph.size(), Cell::kMost));
  std::copy_n(glyph.data(), cell.size, cell.bytes.data());
  if (cells == 2) row[static_cast<size_t>(column_ + 1)].tail = true;
  column_ += cells;
  if (column_ >= kColumns) {
    column_ = kColumns - 1;
    pendingWrap_ = true;
  }
}

// A character written over half of a wide character blanks all of it.
void KeptScreen::blankUnder(int column) {
  Row& row = rowAt(row_);
  auto at = static_cast<size_t>(column);
  if (row[at].tail && column > 0) row[at - 1] = Cell{};
  if (!row[at].tail && at + 1 < row.size() && row[at + 1].tail) row[at + 1] = Cell{};
  row[at] = Cell{};
}

void KeptScreen::wrap() {
  carriageReturn();
  lineFeed();
}

void KeptScreen::carriageReturn() {
  column_ = 0;
  pendingWrap_ = false;
}

void KeptScreen::lineFeed() {
  pendingWrap_ = false;
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  top_ = (top_ + 1) % kRows;
  rowAt(kRows - 1).fill(Cell{});
}

void KeptScreen::backspace() {
  pendingWrap_ = false;
  column_ = std::max(0, column_ - 1);
}

void KeptScreen::clear() {
  rows_.fill(Row{});
  top_ = 0;
  row_ = column_ = 0;
  pendingWrap_ = false;
}

void KeptScreen::moveTo(int row, int column) {
  row_ = std::clamp(row, 0, kRows - 1);
  column_ = std::clamp(column, 0, kColumns - 1);
  pendingWrap_ = false;
}

void KeptScreen::paintCell(const Row& row, int column, std::string& out) const {
  const Cell& cell = row[static_cast<size_t>(column)];
  if (!cell.tail) out += cell.size == 0 ? std::string_view(" ") : cell.glyph();
}

void KeptScreen::paint(std::string& out) const {
  out += "\x1b[2J";
  for (int r = 0; r < kRows; ++r) {
    const Row& row = rowAt(r);
    // Only the cells from the first to the last non-blank one are sent.
    auto blank = [&](int c) {
      return row[static_cast<size_t>(c)].size == 0 && !row[static_cast<size_t>(c)].tail;
    };
    int end = kColumns;
    while (end > 0 && blank(end - 1)) --end;
    if (end == 0) continue;
    int begin = 0;
    while (blank(begin)) ++begin;
    appendPosition(out, r, begin);
    for (int c = begin; c < end; ++c) paintCell(row, c, out);
  }
  if (!pendingWrap_) {
    appendPosition(out, row_, column_);
    return;
  }
  // The last character of the row is written again, which leaves the
  // terminal's cursor waiting to wrap, as it was.
  const Row& row = rowAt(row_);
  int head = row[kColumns - 1].tail ? kColumns - 2 : kColumns - 1;
  appendPosition(out, row_, head);
  paintCell(row, head, out);
}

}  // namespace mondlst
