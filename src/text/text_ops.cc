/*
 * Cuts, searches, joins and converts texts byte by byte. Cuts and joins that would only repeat one
 * whole input return a copy sharing its block; other results go through Text::make, which takes
 * room from the text space and can raise "M".
 */
#include "text/text_ops.h"

#include <cctype>
#include <cstring>
#include <string>

namespace mondlst {

namespace {

// Counts of the cutting operations are unsigned 16-bit: -1 means 65535.
size_t countOf(int n) { return static_cast<uint16_t>(n); }

}  // namespace

Text textLeft(const Text& t, int n) { return textMid(t, 1, n); }

Text textMid(const Text& t, int p, int n) {
  if (p < 1 || static_cast<size_t>(p) > t.size()) return Text();
  size_t start = static_cast<size_t>(p) - 1;
  size_t count = countOf(n);
  if (start == 0 && count >= t.size()) return t;
  // substr stops at the end of `t`, so a count of 65535 just means "the rest".
  return Text::make(t.view().substr(start, count));
}

Text textRight(const Text& t, int n) {
  // Unlike in textLeft, a negative count gives the empty text here.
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
    // Once the buffer holds 255 bytes, `take` is 0 and later parts add nothing.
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
    for (++i; i < s.size() && std::isxdigit(static_cast<uint8_t>(s[i])) != 0; ++i) {
      // Setting bit 0x20 folds upper case to lower: "F" (0x46) becomes "f", giving 15.
      int digit = s[i] <= '9' ? s[i] - '0' : (s[i] | 0x20) - 'a' + 10;
      // Overflow keeps the low 16 bits: "&12345" gives 0x2345.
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
    // This wraps in the same way, so "65535" reads as -1 and "40000" as -25536.
    value = static_cast<uint16_t>(value * 10 + (s[i] - '0'));
  }
  if (negative) value = static_cast<uint16_t>(-value);
  return static_cast<int16_t>(value);
}

size_t formatLongIntegerTo(char* out, int64_t v) {
  out[0] = v < 0 ? '-' : ' ';
  // Negating in unsigned arithmetic keeps the lowest int64_t defined; its magnitude, 2^63, has 19
  // digits and just fills the buffer after the sign.
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char* end = std::to_chars(out + 1, out + kLongestFormattedInteger, magnitude).ptr;
  return static_cast<size_t>(end - out);
}

Text formatInteger(int64_t v) {
  char buffer[kLongestFormattedInteger];
  return Text::make(std::string_view(buffer, formatIntegerTo(buffer, v)));
}

void releaseAllTexts() { textSpace().releaseAll(); }

}  // namespace mondlst
