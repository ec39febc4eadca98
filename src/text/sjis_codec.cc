#include "text/sjis_codec.h"

#include <algorithm>

#include "text/sjis_table.h"

namespace mondlst::sjis {

namespace {

// The position of a lead byte or a trail byte in the table, or -1.
int leadIndex(uint8_t b) {
  if (b >= 0x81 && b <= 0x9F) return b - 0x81;
  if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + 31;
  return -1;
}
int trailIndex(uint8_t b) {
  if (b >= 0x40 && b <= 0x7E) return b - 0x40;
  if (b >= 0x80 && b <= 0xFC) return b - 0x80 + 63;
  return -1;
}

// Decodes one UTF-8 sequence at `s[i]`; advances `i`. Returns 0xFFFD for a
// malformed sequence (one byte consumed).
char32_t decodeUtf8(std::string_view s, size_t& i) {
  auto lead = static_cast<uint8_t>(s[i++]);
  if (lead < 0x80) return lead;
  int more = lead < 0xC2 ? 0 : lead <= 0xDF ? 1 : lead <= 0xEF ? 2 : lead <= 0xF4 ? 3 : 0;
  if (more == 0 || i + static_cast<size_t>(more) > s.size()) return 0xFFFD;
  char32_t cp = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (b & 0x3F);
  }
  i += static_cast<size_t>(more);
  return cp;
}

}  // namespace

char32_t toUnicode(uint16_t code) {
  if (code < 0x100) return kSingleByteCodePoints[code];
  int lead = leadIndex(static_cast<uint8_t>(code >> 8));
  int trail = trailIndex(static_cast<uint8_t>(code & 0xFF));
  if (lead < 0 || trail < 0) return 0;
  return kDoubleByteCodePoints[static_cast<size_t>(lead) * kTrailBytes +
                               static_cast<size_t>(trail)];
}

std::string fromUnicode(char32_t cp) {
  if (cp == 0) return {};
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  const CodeOfCodePoint* end = kCodesOfCodePoints + kCodesOfCodePointsCount;
  const CodeOfCodePoint* found =
      std::lower_bound(kCodesOfCodePoints, end, cp,
                       [](const CodeOfCodePoint& c, char32_t v) { return c.codePoint < v; });
  if (found == end || found->codePoint != cp) return {};
  if (found->code < 0x100) return std::string(1, static_cast<char>(found->code));
  return std::string{static_cast<char>(found->code >> 8), static_cast<char>(found->code & 0xFF)};
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = decodeUtf8(utf8, i);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    std::string bytes = fromUnicode(cp);
    out += bytes.empty() ? "?" : bytes;
  }
  return out;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    bool pair = isLeadByte(b) && i + 1 < bytes.size();
    char32_t cp =
        toUnicode(static_cast<uint16_t>(pair ? b << 8 | static_cast<uint8_t>(bytes[i + 1]) : b));
    if (cp == 0) {
      out.push_back('?');
    } else {
      appendUtf8(out, cp);
      i += pair;
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  // The lead byte's top bits count the bytes; each byte after it holds six
  // bits of the code point.
  int more = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  out.push_back(static_cast<char>((0xFF << (7 - more) & 0xFF) | cp >> (6 * more)));
  for (int k = more - 1; k >= 0; --k) {
    out.push_back(static_cast<char>(0x80 | (cp >> (6 * k) & 0x3F)));
  }
}

int cellWidth(char32_t cp) {
  // The wide ranges of East Asian Width W and F that code page 932 reaches,
  // after Markus Kuhn's wcwidth, which terminal emulators follow.
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
  };
  auto holds = [cp](const Range& r) { return cp >= r.first && cp <= r.last; };
  return std::any_of(std::begin(kWide), std::end(kWide), holds) ? 2 : 1;
}

}  // namespace mondlst::sjis
