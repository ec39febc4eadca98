#include "text/text_ops.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string>

namespace mondlst {

namespace {

// Counts of the cutting operations are unsigned 16-bit: -1 means 65535.
size_t countOf(int n) { return static_cast<uint16_t>(n); }

}  // namespace

int textLength(const Text& t) { return static_cast<int>(t.size()); }

Text textLeft(const Text& t, int n) {
  size_t count = countOf(n);
  if (count >= t.size()) return t;
  return Text::make(t.view().substr(0, count));
}

Text textMid(const Text& t, int p, int n) {
  if (p < 1 || static_cast<size_t>(p) > t.size()) return Text();
  size_t start = static_cast<size_t>(p) - 1;
  size_t count = countOf(n);
  if (start == 0 && count >= t.size()) return t;
  return Text::make(t.view().substr(start, count));
}

Text textRight(const Text& t, int n) {
  if (n <= 0) return Text();
  size_t count = static_cast<size_t>(n);
  if (count >= t.size()) return t;
  return Text::make(t.view().substr(t.size() - count));
}

int textFind(const Text& t, const Text& s) {
  if (s.empty()) return 0;
  size_t at = t.view().find(s.view());
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

Text concat(std::initializer_list<const Text*> parts) {
  char buffer[kLongestMadeText];
  size_t length = 0;
  const Text* only = nullptr;
  size_t nonEmpty = 0;
  for (const Text* part : parts) {
    if (part->empty()) continue;
    ++nonEmpty;
    only = part;
    size_t take = std::min(part->size(), kLongestMadeText - length);
    std::memcpy(buffer + length, part->view().data(), take);
    length += take;
  }
  // Joining one text with empty ones gives that text; nothing new is made.
  if (nonEmpty == 1 && only->size() == length) return *only;
  return Text::make(std::string_view(buffer, length));
}

int firstByte(const Text& t) { return t.empty() ? 0 : t.at(0); }

int16_t parseInteger(const Text& t) {
  std::string_view s = t.view();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  uint16_t value = 0;
  if (i < s.size() && s[i] == '&') {
    for (++i; i < s.size(); ++i) {
      char c = s[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      value = static_cast<uint16_t>(value * 16 + digit);
    }
    return static_cast<int16_t>(value);
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = static_cast<uint16_t>(value * 10 + (s[i] - '0'));
  }
  if (negative) value = static_cast<uint16_t>(-value);
  return static_cast<int16_t>(value);
}

namespace {

static_assert(std::endian::native == std::endian::little, "words are stored lowest byte first");

// The eight digits of `v` (below 10^8), the first in the lowest byte, as
// values 0 to 9: made in one word, with no division left to the processor
// and no digit stored on its own (digits stored one or two at a time and
// loaded as a word stall the load).
uint64_t eightDigits(uint32_t v) {
  uint64_t word = v / 10000 | uint64_t{v % 10000} << 32;         // 4 + 4 digits
  uint64_t hundreds = (word * 5243 >> 19) & 0x0000007F0000007F;  // each half / 100
  word = hundreds | (word - 100 * hundreds) << 16;               // 2+2+2+2 digits
  uint64_t tens = (word * 103 >> 10) & 0x000F000F000F000F;       // each pair / 10
  return tens | (word - 10 * tens) << 8;                         // 8 digits
}

}  // namespace

size_t formatIntegerTo(char* out, int32_t v) {
  out[0] = v < 0 ? '-' : ' ';
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (magnitude >= 100000000) [[unlikely]] {
    return static_cast<size_t>(std::to_chars(out + 1, out + 12, magnitude).ptr - out);
  }
  uint64_t word = eightDigits(magnitude);
  // The digits before the first nonzero one are dropped; 0 keeps its last.
  int dropped = std::countr_zero(word | uint64_t{1} << 56) / 8;
  word = (word >> (8 * dropped)) | 0x3030303030303030;
  std::memcpy(out + 1, &word, 8);
  return static_cast<size_t>(9 - dropped);
}

Text formatInteger(int32_t v) {
  char buffer[12];
  return Text::make(std::string_view(buffer, formatIntegerTo(buffer, v)));
}

void releaseAllTexts() { textSpace().releaseAll(); }

}  // namespace mondlst
