#include "text/line_reader.h"

#include <cstring>

#include "text/file_names.h"

namespace mondlst {

void LineReader::open(const Text& name) {
  std::string folded = normaliseFileName(name);
  close();
  valid_ = pos_ = 0;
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

bool LineReader::refill() {
  if (!open_ || lastBlock_) return false;
  std::string err;
  long got = platform_.readFile(handle_, block_, kBlockSize, &err);
  if (got < 0) raiseFailure(FailureCode::E, "cannot read " + name_ + ": " + err);
  valid_ = static_cast<size_t>(got);
  pos_ = 0;
  if (valid_ < kBlockSize) lastBlock_ = true;
  return valid_ > 0;
}

bool LineReader::endOfData() {
  close();
  valid_ = pos_ = 0;
  if (!endOfData_.armed()) raiseFailure(FailureCode::D, "unexpected end of " + name_);
  endOfData_.disarm();
  return false;
}

bool LineReader::nextLine(Text* line) {
  char gathered[kLongestLine];
  size_t length = 0;
  for (;;) {
    if (pos_ == valid_ && !refill()) return endOfData();
    // Find the next CR, LF or 0x00 in the block with one pass.
    const char* start = block_ + pos_;
    size_t available = valid_ - pos_;
    size_t k = 0;
    while (k < available) {
      char c = start[k];
      if (c == '\r' || c == '\n' || c == '\0') break;
      ++k;
    }
    size_t take = std::min(k, kLongestLine - length);
    std::memcpy(gathered + length, start, take);
    length += take;
    pos_ += k;
    if (k == available) continue;  // the line goes on in the next block
    char end = block_[pos_++];
    if (end == '\0') return endOfData();
    if (end == '\r') {
      // The LF of a CR LF may be the first byte of the next block.
      if (pos_ == valid_) refill();
      if (pos_ < valid_ && block_[pos_] == '\n') ++pos_;
    }
    *line = Text::make(std::string_view(gathered, length));
    return true;
  }
}

}  // namespace mondlst
