/*
 * Converts between code page 932 and Unicode through two iconv converters, each opened at its
 * first use and then kept. toUtf8 splits its bytes into one-byte and two-byte codes, looks each up
 * with toUnicode, which remembers the answers, and encodes them with appendUtf8. fromUtf8 goes the
 * other way through decodeUtf8 and fromUnicode, without a cache. ASCII bypasses iconv in both, and
 * what cannot be converted becomes "?". The converters and the cache are shared without a lock, so
 * calls must not overlap between threads.
 */
#include "platform/sjis_codec.h"

#include <iconv.h>

#include <array>
#include <memory>

namespace mondlst::sjis {

namespace {

// Marks a cache slot not yet looked up. It lies beyond the last Unicode character, and it differs
// from 0, which records a code that has no character.
constexpr char32_t kUnknown = 0xFFFFFFFF;

// Owns one iconv descriptor. A copy would close the same descriptor twice, so the functions below
// hand out references.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // Converts the whole input or nothing.
  bool convert(const char* in, size_t inLen, char* out, size_t* outLen) {
    // When iconv_open failed, every conversion fails here, and the callers treat the character as
    // one that has no counterpart.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    // Returns the converter to its initial state, since an earlier call may have stopped midway
    // through its input.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(in);
    size_t inLeft = inLen;
    char* outp = out;
    // `*outLen` holds the capacity on entry and the length on success; a failure leaves it
    // unchanged, though `out` may have been written.
    size_t outLeft = *outLen;
    if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0) {
      return false;
    }
    // Flush any shift state, so that nothing stays behind in the converter.
    if (iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {
      return false;
    }
    *outLen = static_cast<size_t>(outp - out);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& toUnicodeConverter() {
  // Naming the byte order keeps iconv from putting a byte order mark first, so that one character
  // is exactly the four bytes toUnicode expects.
  static Converter c("UTF-32LE", "CP932");
  return c;
}

Converter& fromUnicodeConverter() {
  static Converter c("CP932", "UTF-32LE");
  return c;
}

// Characters are converted once and kept: the display converts every byte
// that the screens print.
std::array<char32_t, 65536>& unicodeCache() {
  // Allocated once and not freed, so the reference stays valid until the process ends, even for
  // calls during static destruction.
  static auto* cache = [] {
    auto* a = new std::array<char32_t, 65536>;
    a->fill(kUnknown);
    return a;
  }();
  return *cache;
}

// Decodes one UTF-8 sequence at `s[i]`; advances `i`. Returns 0xFFFD for a
// malformed sequence (one byte consumed).
char32_t decodeUtf8(std::string_view s, size_t& i) {
  auto b0 = static_cast<uint8_t>(s[i]);
  int extra;
  char32_t cp;
  if (b0 < 0x80) {
    ++i;
    // The lead bytes accepted below leave out C0 and C1, which could only begin overlong forms,
    // and F5 and above, which would pass U+10FFFF.
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // `i + extra` is the index of the last byte needed, so reaching the size means that the sequence
  // is cut off.
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    // Each following byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

char32_t toUnicode(uint16_t code) {
  char32_t& slot = unicodeCache()[code];
  if (slot != kUnknown) return slot;
  char in[2];
  size_t inLen;
  if (code < 0x100) {
    in[0] = static_cast<char>(code);
    inLen = 1;
  } else {
    in[0] = static_cast<char>(code >> 8);
    in[1] = static_cast<char>(code & 0xFF);
    inLen = 2;
  }
  char out[16];
  size_t outLen = sizeof out;
  char32_t cp = 0;
  if (toUnicodeConverter().convert(in, inLen, out, &outLen) && outLen == 4) {
    // Joins the bytes lowest first, whatever the machine's own order: 42 30 00 00 gives 0x3042.
    // The casts to uint8_t keep a negative char from spreading its sign over the higher bits.
    cp = static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8) |
         (static_cast<uint8_t>(out[2]) << 16) |
         (static_cast<char32_t>(static_cast<uint8_t>(out[3])) << 24);
  }
  // A failure is stored as 0 too, so it is not tried again.
  slot = cp;
  return cp;
}

std::string fromUnicode(char32_t cp) {
  // 0 is what toUnicode returns for no character, so it yields no bytes.
  if (cp == 0) return {};
  char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                static_cast<char>((cp >> 16) & 0xFF),
                static_cast<char>((cp >> 24) & 0xFF)};
  char out[8];
  size_t outLen = sizeof out;
  if (!fromUnicodeConverter().convert(in, 4, out, &outLen) || outLen == 0) {
    return {};
  }
  return std::string(out, outLen);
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
    char32_t cp = 0;
    if (isLeadByte(b) && i + 1 < bytes.size()) {
      cp = toUnicode(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(bytes[i + 1])));
      // The second byte is skipped only when the pair converted: 82 A0 becomes U+3042, while a bad
      // pair gives "?" for its lead byte and the second byte is read again on its own. A lead byte
      // at the very end is looked up as a single byte.
      if (cp != 0) ++i;
    } else {
      cp = toUnicode(b);
    }
    if (cp == 0) {
      out.push_back('?');
    } else {
      appendUtf8(out, cp);
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Returns the terminal columns a character takes. The gap between FF60 and FFE0 keeps half-width
// katakana, such as U+FF71, at one; whatever is outside the table counts as one as well.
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
  for (const Range& r : kWide) {
    if (cp >= r.first && cp <= r.last) return 2;
  }
  return 1;
}

}  // namespace mondlst::sjis
