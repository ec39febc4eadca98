/*
 * Checks the Shift-JIS conversions of sjis:: in two ways: code by code against the C library's
 * iconv, and with a few fixed texts. The first check passes one character at a time through
 * UTF-32LE, so that a code compares as a single number, and is skipped where iconv or its CP932
 * converter is lacking. The fixed texts need no iconv and run everywhere.
 */
#include "text/sjis_codec.h"

#include <gtest/gtest.h>
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

#include <cstdint>
#include <string>

namespace mondlst {
namespace {

#if __has_include(<iconv.h>)
// The C library's own CP932 converter, which the table was made from.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    // iconv_open returns -1 on failure, which is no descriptor to close.
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole input converted, or nothing.
  std::string convert(const std::string& in) {
    // Puts the converter back in its initial state, so that an input refused earlier leaves
    // nothing behind for this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outp = out;
    size_t outLeft = sizeof out;
    if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {
      return {};
    }
    return std::string(out, static_cast<size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};
#else
// A C library without iconv (Windows' own): the comparison is skipped.
class Iconv {
 public:
  Iconv(const char*, const char*) {}
  bool ok() const { return false; }
  std::string convert(const std::string&) { return {}; }
};
#endif

// Gives 0 unless exactly one character came out, so a refused code is expected as 0. The bytes 42
// 30 00 00 give 0x3042.
char32_t fromUtf32(const std::string& bytes) {
  if (bytes.size() != 4) return 0;
  char32_t cp = 0;
  for (int i = 3; i >= 0; --i) cp = cp << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  return cp;
}

std::string utf32Of(char32_t cp) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((cp >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(SjisTable, EveryCodeConvertsAsTheCLibraryConvertsIt) {
  Iconv toUnicode("UTF-32LE", "CP932");
  Iconv fromUnicode("CP932", "UTF-32LE");
  if (!toUnicode.ok() || !fromUnicode.ok()) GTEST_SKIP() << "no CP932 converter in the C library";
  int differences = 0;
  for (int b = 0; b < 0x100; ++b) {
    char32_t expected = fromUtf32(toUnicode.convert(std::string(1, static_cast<char>(b))));
    // `differences` grows just on a mismatch: it counts them in full, while the first nine are
    // reported.
    if (sjis::toUnicode(static_cast<uint16_t>(b)) != expected && ++differences < 10) {
      ADD_FAILURE() << "byte " << std::hex << b;
    }
  }
  // The range takes in 0xA0 to 0xDF, which lead no pair: B1 B2 converts to two katakana, eight
  // bytes, so 0 is expected.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      char32_t expected = fromUtf32(toUnicode.convert(code));
      if (sjis::toUnicode(static_cast<uint16_t>(lead << 8 | trail)) != expected &&
          ++differences < 10) {
        ADD_FAILURE() << "code " << std::hex << lead << " " << trail;
      }
    }
  }
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // A code point that CP932 lacks converts to nothing, so an empty string is expected here, not
    // "?".
    if (sjis::fromUnicode(cp) != fromUnicode.convert(utf32Of(cp)) && ++differences < 10) {
      ADD_FAILURE() << "code point " << std::hex << static_cast<uint32_t>(cp);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(SjisTable, TextsConvertBothWays) {
  // ソ and 表 both end in 0x5C, the byte of a backslash, and a real backslash stands between them.
  struct Case {
    const char* utf8;
    std::string sjis;
  } cases[] = {
      {"季節", "\x8b\x47\x90\xdf"},
      {"ソ\\表", "\x83\x5c\x5c\x95\x5c"},
      {"ｶﾀｶﾅ", "\xb6\xc0\xb6\xc5"},
      {"①", "\x87\x40"},
      {"¥", "\x5c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(sjis::fromUtf8(c.utf8), c.sjis);
  }
  EXPECT_EQ(sjis::toUtf8("\x8b\x47\x90\xdf"), "季節");
  // A lead byte alone, or with a byte that cannot follow it, shows as "?".
  EXPECT_EQ(sjis::toUtf8("a\x81"), "a?");
  EXPECT_EQ(sjis::fromUtf8("😀"), "?");
}

}  // namespace
}  // namespace mondlst
