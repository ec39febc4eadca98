#include "text/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/file_names.h"

namespace mondlst {

static_assert(LineReader::kBlockSize == kMarkedBlockSize);

void LineReader::open(const Text& name) {
  std::string folded = normaliseFileName(name);
  close();
  valid_ = 0;
  pos_ = 0;
  marks_.ends[0] = marks_.ends[1] = 0;
  lastBlock_ = false;
  std::string err;
  FileHandle handle;
  if (!platform_.openFile(folded, &handle, &err)) {
    raiseFailure(FailureCode::F, "cannot open " + std::string(name.view()) + ": " + err);
  }
  handle_ = handle;
  open_ = true;
  name_ = std::string(name.view());
}

void LineReader::close() {
  if (!open_) return;
  std::string ignored;
  platform_.closeFile(handle_, &ignored);
  open_ = false;
}

void LineReader::failRead() {
  raiseFailure(FailureCode::E, "cannot read " + name_ + ": " + readError_);
}

bool LineReader::refill() {
  if (!open_ || lastBlock_) return false;
  // Only a full block is ever followed by another (or none, at the start).
  // It moves down, with the start of a line that it holds.
  std::memcpy(window_, block(), kBlockSize);
  pos_ -= static_cast<ptrdiff_t>(valid_);
  long got = platform_.readFile(handle_, block(), kBlockSize, &readError_);
  if (got < 0) [[unlikely]] failRead();
  valid_ = static_cast<size_t>(got);
  if (valid_ < kBlockSize) {
    // Bytes past the data are nothing, nor do they end a line.
    std::memset(block() + valid_, ' ', kBlockSize - valid_);
  }
  markBlock(block(), &marks_);
  if (valid_ < kBlockSize) lastBlock_ = true;
  return valid_ > 0;
}

namespace {

// The bits from `from` up to, not including, `to`; both at most 128.
Marks128 bitsBetween(size_t from, size_t to) {
  auto below = [](size_t n) { return n < LineReader::kBlockSize ? (Marks128{1} << n) - 1 : ~Marks128{0}; };
  return below(to) & ~below(from);
}

}  // namespace

void LineReader::takeEndsBefore(size_t next) {
  Marks128 left = joinWords(marks_.ends) & ~bitsBetween(0, next);
  marks_.ends[0] = static_cast<uint64_t>(left);
  marks_.ends[1] = static_cast<uint64_t>(left >> 64);
  pos_ = static_cast<ptrdiff_t>(next);
}

bool LineReader::refillAfterCr() {
  // As when a line is taken: the LF of a CR LF may open the next block.
  if (!refill()) return false;
  if (block()[0] == '\n') takeEndsBefore(1);
  return true;
}

size_t LineReader::skipPlainLinesOnward() {
  // A line whose second byte is "#" stops the pass, and so does one whose
  // second byte is not yet read, or the data's end; every line end before
  // the stop is one line. A plain line that runs into the next block is
  // followed there: these are the reads that taking it would make, in the
  // same order. Between lines, pos_ is never below 0.
  size_t lines = 0;
  for (;;) {
    if (marks_.holdsZero) return lines;
    auto here = static_cast<size_t>(pos_);
    if (here == valid_) {
      if (!refill()) return lines;
      continue;
    }
    if (here + 1 == valid_ || block()[here + 1] == '#') return lines;
    // The ends not yet taken all lie at or after pos_.
    Marks128 ends = joinWords(marks_.ends);
    Marks128 stops = ends & joinWords(marks_.stops);
    if (stops != 0) {
      Marks128 first = stops & (~stops + 1);
      Marks128 passed = first | (first - 1);
      lines += static_cast<size_t>(bitCount(ends & passed));
      Marks128 left = ends & ~passed;
      marks_.ends[0] = static_cast<uint64_t>(left);
      marks_.ends[1] = static_cast<uint64_t>(left >> 64);
      auto end = static_cast<size_t>(lowestBit(stops));
      pos_ = static_cast<ptrdiff_t>(end) + 1 + (block()[end] == '\r' && block()[end + 1] == '\n');
      return lines;
    }
    if (ends != 0) {
      // Every line that ends in the block is plain.
      auto last = static_cast<size_t>(highestBit(ends));
      lines += static_cast<size_t>(bitCount(ends));
      marks_.ends[0] = marks_.ends[1] = 0;
      pos_ = static_cast<ptrdiff_t>(last) + 1;
      if (block()[last] == '\r') {
        if (last + 1 == valid_) {
          if (!refillAfterCr()) return lines;
        } else if (block()[last + 1] == '\n') {
          ++pos_;
        }
      }
      continue;
    }
    // The plain line at pos_ goes on past the block: follow it to its end.
    // Its bytes are of no use, so the reads start no line below 0.
    if (lastBlock_) return lines;
    for (;;) {
      pos_ = static_cast<ptrdiff_t>(valid_);
      if (!refill()) return lines;
      if ((marks_.ends[0] | marks_.ends[1]) == 0) continue;
      size_t end = firstEnd();
      char c = block()[end];
      if (c == '\0') {
        takeEndsBefore(end);  // the line is never given; nextLineView ends the data
        return lines;
      }
      ++lines;
      takeEndsBefore(end + 1);
      if (c == '\r') {
        if (end + 1 == valid_) {
          if (!refillAfterCr()) return lines;
        } else if (block()[end + 1] == '\n') {
          ++pos_;
        }
      }
      break;
    }
  }
}

bool LineReader::endOfData() {
  close();
  valid_ = 0;
  pos_ = 0;
  marks_.ends[0] = marks_.ends[1] = 0;
  if (!endOfData_.armed()) raiseFailure(FailureCode::D, "unexpected end of " + name_);
  endOfData_.disarm();
  return false;
}

bool LineReader::nextLine(Text* line) {
  std::string_view bytes;
  if (!nextLineView(&bytes)) return false;
  *line = Text::make(bytes);
  return true;
}

bool LineReader::nextLineAcrossBlocks(std::string_view* line) {
  for (;;) {
    size_t end = firstEnd();
    if (end < valid_) return endLine(end, pos_, line);
    // No end in the block. A line that began in the block before runs
    // across more than two; any other goes on in the next block.
    if (pos_ < 0) return longLine(line);
    if (!refill()) return endOfData();
  }
}

bool LineReader::endLine(size_t end, ptrdiff_t start, std::string_view* line) {
  // The line from `start` (in the block, or below it in the one before)
  // ends at `end`, a byte that nextLineView leaves here: 0x00, a CR as the
  // block's last byte, or the end of a line that began in the block before.
  char c = block()[end];
  dropEnd(end);
  pos_ = static_cast<ptrdiff_t>(end) + 1;
  if (c == '\0') return endOfData();
  size_t length = std::min(static_cast<size_t>(static_cast<ptrdiff_t>(end) - start), kLongestLine);
  if (c == '\r' && end + 1 == valid_) {
    // Its LF may be the first byte of the next block, whose read moves
    // this block down: the line is gathered first.
    std::memcpy(gathered_, block() + start, kBlockSize);  // length of it counts
    refillAfterCr();
    *line = std::string_view(gathered_, length);
    return true;
  }
  pos_ += c == '\r' && block()[pos_] == '\n';
  *line = std::string_view(block() + start, length);
  return true;
}

bool LineReader::longLine(std::string_view* line) {
  // A line that began in the block before and goes on past this one: its
  // first bytes are kept apart, and the rest of it is passed over.
  std::memcpy(gathered_, block() + pos_, kBlockSize);  // kLongestLine of it counts
  for (;;) {
    pos_ = static_cast<ptrdiff_t>(valid_);
    if (!refill()) return endOfData();
    size_t end = firstEnd();
    if (end == valid_) continue;
    char c = block()[end];
    dropEnd(end);
    pos_ = static_cast<ptrdiff_t>(end) + 1;
    if (c == '\0') return endOfData();
    if (c == '\r') {
      if (end + 1 == valid_) {
        refillAfterCr();
      } else if (block()[pos_] == '\n') {
        ++pos_;
      }
    }
    *line = std::string_view(gathered_, kLongestLine);
    return true;
  }
}

}  // namespace mondlst
