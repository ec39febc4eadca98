#include "text/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/file_names.h"

namespace mondlst {

namespace {

// Marks the CR, LF and 0x00 bytes of a block of 128, bit i for byte i.
void markLineEnds(const char* block, size_t valid, uint64_t ends[2]) {
  ends[0] = ends[1] = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  for (size_t i = 0; i < LineReader::kBlockSize; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                _mm_cmpeq_epi8(bytes, zero));
    auto bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits)));
    ends[i / 64] |= bits << (i % 64);
  }
#else
  for (size_t i = 0; i < LineReader::kBlockSize; ++i) {
    char c = block[i];
    if (c == '\r' || c == '\n' || c == '\0') ends[i / 64] |= uint64_t{1} << (i % 64);
  }
#endif
  // Bytes past the data are no line ends.
  for (size_t word = 0; word < 2; ++word) {
    size_t first = word * 64;
    if (valid <= first) {
      ends[word] = 0;
    } else if (valid < first + 64) {
      ends[word] &= (uint64_t{1} << (valid - first)) - 1;
    }
  }
}

}  // namespace

void LineReader::open(const Text& name) {
  std::string folded = normaliseFileName(name);
  close();
  valid_ = pos_ = 0;
  ends_[0] = ends_[1] = 0;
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
  markLineEnds(block_, valid_, ends_);
  if (valid_ < kBlockSize) lastBlock_ = true;
  return valid_ > 0;
}

bool LineReader::endOfData() {
  close();
  valid_ = pos_ = 0;
  ends_[0] = ends_[1] = 0;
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
  size_t length = 0;
  for (;;) {
    if (pos_ == valid_ && !refill()) return endOfData();
    size_t end = firstEnd();
    size_t take = std::min(end - pos_, kLongestLine - length);
    std::memcpy(gathered_ + length, block_ + pos_, take);
    length += take;
    if (end == valid_) {
      pos_ = valid_;  // the line goes on in the next block
      continue;
    }
    char c = block_[end];
    dropEnd(end);
    pos_ = end + 1;
    if (c == '\0') return endOfData();
    if (c == '\r') {
      // The LF of a CR LF may be the first byte of the next block.
      if (pos_ == valid_) refill();
      if (pos_ < valid_ && block_[pos_] == '\n') dropEnd(pos_++);
    }
    *line = std::string_view(gathered_, length);
    return true;
  }
}

}  // namespace mondlst
