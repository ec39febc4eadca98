#include "files/list_writer.h"

#include <cstring>

#include "files/file_names.h"
#include "text/failure.h"

namespace mondlst {

void ListWriter::create(const Text& name) {
  normaliseFileName(name);  // an empty name fails before the file system
  FileError err;
  FileHandle handle;
  // An earlier list that was never closed failed: it goes now, with the
  // space it took, before another is made.
  discard();
  // The name as written, as the line reader gives it too: a file spelled so
  // is the one replaced, and a new file gets the name that the screen shows.
  if (!platform_.createFile(name.view(), &handle, &err)) {
    // Why the file's directory cannot take it: it is missing, or a file
    // has its name.
    FileTrouble trouble = FileTrouble::none;
    if (err.kind == FileError::Kind::notFound) trouble = FileTrouble::directoryMissing;
    if (err.kind == FileError::Kind::notADirectory) trouble = FileTrouble::notADirectory;
    raiseFailure(FailureCode::F, "cannot create " + shownFileName(name.view()) + ": " + err.text,
                 trouble);
  }
  handle_ = handle;
  open_ = true;
  name_ = shownFileName(name.view());
  writtenName_ = platform_.createdName(handle);
}

void ListWriter::writeAcrossBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_ == 0 && bytes.size() >= kBlockSize) {
      // Whole blocks are written from where they lie, without a copy, and
      // all in one call.
      size_t whole = bytes.size() / kBlockSize * kBlockSize;
      writeBlock(bytes.data(), whole);
      bytes.remove_prefix(whole);
      continue;
    }
    size_t take = std::min(bytes.size(), kBlockSize - held_);
    std::memcpy(block_ + held_, bytes.data(), take);
    held_ += take;
    bytes.remove_prefix(take);
    if (held_ == kBlockSize) {
      held_ = 0;
      writeBlock(block_, kBlockSize);
    }
  }
}

void ListWriter::writeFullBlock() {
  held_ -= kBlockSize;
  writeBlock(block_, kBlockSize);
  std::memcpy(block_, block_ + kBlockSize, kBlockSize);  // held_ of it counts
}

void ListWriter::writeBlock(const char* bytes, size_t count) {
  if (!open_ || !platform_.writeFile(handle_, bytes, count, &writeError_)) [[unlikely]] {
    failWrite();
  }
}

void ListWriter::failWrite() {
  if (!open_) writeError_.text = "no file is open";
  raiseFailure(FailureCode::F, "cannot write " + name_ + ": " + writeError_.text);
}

void ListWriter::discard() {
  if (open_) platform_.discardFile(handle_);
  open_ = false;
  held_ = 0;
}

void ListWriter::close() {
  if (held_ > 0) {
    size_t count = held_;
    held_ = 0;
    writeBlock(block_, count);
  }
  FileError err;
  if (!open_ || !platform_.closeFile(handle_, &err)) {
    if (!open_) err.text = "no file is open";
    raiseFailure(FailureCode::F, "cannot close " + name_ + ": " + err.text);
  }
  open_ = false;
}

}  // namespace mondlst
