#include "text/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/file_names.h"

namespace mondlst {

void LineReader::open(const Text& name) {
  std::string folded = normaliseFileName(name);
  close();
  valid_ = 0;
  pos_ = 0;
  marks_.ends[0] = marks_.ends[1] = 0;
  lastBlock_ = false;
  ended_ = false;
  FileError err;
  FileHandle handle;
  if (!platform_.openFile(folded, &handle, &err)) {
    raiseFailure(FailureCode::F, "cannot open " + std::string(name.view()) + ": " + err.text,
                 err.kind == FileError::Kind::notFound ? FileTrouble::fileMissing : FileTrouble::none);
  }
  handle_ = handle;
  open_ = true;
  name_ = std::string(name.view());
}

void LineReader::close() {
  if (!open_) return;
  FileError ignored;
  platform_.closeFile(handle_, &ignored);
  open_ = false;
}

void LineReader::failRead() {
  raiseFailure(FailureCode::E, "cannot read " + name_ + ": " + readError_.text);
}

LineReader::Blocks LineReader::readBlocks(char* into, size_t room) {
  Blocks got;
  got.ended = ended_;
  while (open_ && !got.ended && got.size < room) {
    char* bytes = into + got.size;
    long held = platform_.peekFile(handle_, bytes, room - got.size, &readError_);
    if (held < 0) [[unlikely]] failRead();
    auto take = static_cast<size_t>(held);
    size_t data = take;
    // The block that holds a 0x00 byte is the last one read.
    if (const void* zero = std::memchr(bytes, 0, take)) {
      data = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
      take = std::min(take, (data / kBlockSize + 1) * kBlockSize);
      got.ended = true;
    }
    platform_.takeFile(handle_, take);
    got.size += data;
    // A short block is the file's last.
    if (take % kBlockSize != 0 || held == 0) got.ended = true;
    ended_ = got.ended;
  }
  return got;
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

bool LineReader::refillAfterCr() {
  // As when a line is taken: the LF of a CR LF may open the next block.
  if (!refill()) return false;
  if (block()[0] == '\n') {
    dropEnd(0);
    pos_ = 1;
  }
  return true;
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
