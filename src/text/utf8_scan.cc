#include "text/utf8_scan.h"

#include <cstdint>
#include <cstring>

namespace mondlst::utf8 {

Sequence sequenceAt(const char* p, size_t count, size_t* size) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(p[i]); };
  uint8_t lead = byte(0);
  if (lead < 0x80) {
    *size = 1;
    return Sequence::whole;
  }
  // The bytes that follow the lead, and the range of the first of them:
  // the ranges keep out overlong forms, surrogates and code points past
  // U+10FFFF.
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Sequence::invalid;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= count) return Sequence::cut;
    uint8_t b = byte(i);
    if (i == 1 ? b < low || b > high : b < 0x80 || b > 0xBF) return Sequence::invalid;
  }
  *size = length;
  return Sequence::whole;
}

size_t firstInvalid(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  while (at < to) {
    // ASCII, the most of most files, 32 bytes at a time, and then eight.
    if (to - at >= 32) {
      uint64_t words[4];
      std::memcpy(words, bytes + at, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) == 0) {
        at += 32;
        continue;
      }
    }
    if (to - at >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        at += 8;
        continue;
      }
    }
    size_t size = 0;
    if (sequenceAt(bytes + at, to - at, &size) != Sequence::whole) return at;
    at += size;
  }
  return to;
}

}  // namespace mondlst::utf8
