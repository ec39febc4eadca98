#include "files/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "files/file_names.h"

namespace mondlst {

void LineReader::open(const Text& name, std::string_view shownName) {
  normaliseFileName(name);  // an empty name fails before the file system
  FileError err;
  if (!tryOpen(name, &err, shownName)) {
    bool missing =
        err.kind == FileError::Kind::notFound || err.kind == FileError::Kind::notADirectory;
    raiseFailure(FailureCode::F, "cannot open " + name_ + ": " + err.text,
                 missing ? FileTrouble::fileMissing : FileTrouble::none);
  }
}

bool LineReader::tryOpen(const Text& name, FileError* error, std::string_view shownName) {
  close();
  pieces_.clear();
  lines_.reset();
  ended_ = false;
  name_ = std::string(shownName.empty() ? name.view() : shownName);
  FileHandle handle;
  // The name as written: the platform folds it itself where it must, and a
  // file spelled as written is the one meant when another differs in case.
  if (!platform_.openFile(name.view(), &handle, error)) return false;
  handle_ = handle;
  open_ = true;
  return true;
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

LineReader::Blocks LineReader::readBlocks(char* into, size_t capacity) {
  Blocks got;
  got.ended = ended_;
  while (open_ && !got.ended && got.size < capacity) {
    char* bytes = into + got.size;
    long peeked = platform_.peekFile(handle_, bytes, capacity - got.size, &readError_);
    if (peeked < 0) [[unlikely]]
      failRead();
    auto take = static_cast<size_t>(peeked);
    size_t data = take;
    // The block that contains a 0x00 byte is the last one read.
    if (const void* zero = std::memchr(bytes, 0, take)) {
      data = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
      take = std::min(take, (data / kBlockSize + 1) * kBlockSize);
      got.ended = got.zero = true;
      takenFromZero_ = take - data;
    }
    platform_.takeFile(handle_, take);
    got.size += data;
    // A short block is the file's last.
    if (take % kBlockSize != 0 || peeked == 0) got.ended = true;
    ended_ = got.ended;
  }
  return got;
}

uint64_t LineReader::countRestFromZero() {
  uint64_t rest = takenFromZero_;
  std::unique_ptr<char[]> buffer(new char[kBlockSize * 512]);
  while (open_) {
    long peeked = platform_.peekFile(handle_, buffer.get(), kBlockSize * 512, &readError_);
    if (peeked < 0) failRead();
    if (peeked == 0) break;
    platform_.takeFile(handle_, static_cast<size_t>(peeked));
    rest += static_cast<uint64_t>(peeked);
  }
  return rest;
}

bool LineReader::nextLineView(std::string_view* line) {
  for (;;) {
    if (lines_ && lines_->take(line)) return true;
    if (ended_ || !open_) return endOfData();
    // The next block, after the start of a line that the last block left
    // unfinished.
    pieces_.next();
    char* block = pieces_.freeSpace();
    long got = platform_.readFile(handle_, block, kBlockSize, &readError_);
    if (got < 0) [[unlikely]]
      failRead();
    auto count = static_cast<size_t>(got);
    ended_ = count < kBlockSize;
    // The data ends at a 0x00 byte; nothing after it is read.
    if (const void* zero = std::memchr(block, 0, count)) {
      count = static_cast<size_t>(static_cast<const char*>(zero) - block);
      ended_ = true;
    }
    pieces_.cut(count, ended_);
    lines_.emplace(pieces_);
  }
}

bool LineReader::endOfData() {
  close();
  lines_.reset();
  pieces_.clear();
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

}  // namespace mondlst
