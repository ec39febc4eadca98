/*
 * Runs the text operations over tables of inputs and results, then checks the integer formatting
 * in bulk. The operations take bytes wrapped as constant texts and their results are compared byte
 * by byte, so a double-byte character may be cut in half. Parsing works in signed 16 bits while
 * formatting takes 64, so the bulk check compares formatting with std::to_chars, and the round
 * trip covers just the 16-bit values.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace mondlst {
namespace {

// A constant takes no room in the text space, so the rows' inputs use none of it.
Text c(std::string_view bytes) { return Text::constant(bytes); }

TEST(TextOps, Left) {
  struct Row {
    std::string_view t;
    int n;
    std::string_view result;
  };
  // The count is in bytes and is clipped to the length: -1 counts as 65535 and gives the whole
  // text, and 1 of the bytes 82 A0 gives half a character.
  const Row rows[] = {
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"abc", 5, "abc"},
      {"abc", -1, "abc"},
      // Negative counts are unsigned 16-bit: -32768 counts as 32768.
      {"abc", -32768, "abc"},
      {"", 3, ""},
      {"\x82\xa0x", 1, "\x82"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\", " << row.n);
    EXPECT_EQ(textLeft(c(row.t), row.n).view(), row.result);
  }
}

TEST(TextOps, Mid) {
  struct Row {
    std::string_view t;
    int p;
    int n;
    std::string_view result;
  };
  // Positions count from 1. A position of 0, -1 or past the end gives the empty text, whatever the
  // count; it is not moved to the nearest byte. From position 3 of "abc", a count of 4 is clipped
  // to the one byte left.
  const Row rows[] = {
      {"abcdef", 2, 3, "bcd"},
      {"abcdef", 6, 1, "f"},
      {"abcdef", 7, 1, ""},
      {"abc", 3, 4, "c"},
      {"abc", 4, 1, ""},
      {"abc", 1, 0, ""},
      {"abc", 2, -1, "bc"},
      {"abcdef", 2, -32768, "bcdef"},
      {"abc", 1, -1, "abc"},
      {"abc", 0, 2, ""},
      {"abc", -1, 2, ""},
      {"", 1, 1, ""},
      {"\x82\xa0\x82\xa2", 2, 2, "\xa0\x82"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\", " << row.p << ", " << row.n);
    EXPECT_EQ(textMid(c(row.t), row.p, row.n).view(), row.result);
  }
}

TEST(TextOps, Right) {
  struct Row {
    std::string_view t;
    int n;
    std::string_view result;
  };
  const Row rows[] = {
      {"abc", 1, "c"},   {"abc", 2, "bc"}, {"abc", 3, "abc"},
      {"abc", 5, "abc"}, {"abc", 0, ""},   {"", 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\", " << row.n);
    EXPECT_EQ(textRight(c(row.t), row.n).view(), row.result);
  }
}

TEST(TextOps, Find) {
  struct Row {
    std::string_view t;
    std::string_view s;
    int result;
  };
  // The result is a position counted from 1, with 0 for no match. An empty `s` gives 0 even in an
  // empty text, unlike std::string_view::find, which finds it at once. In "aaab" the try for "aab"
  // at 1 fails on its third byte, and the search must go on from 2, not from after the bytes
  // already compared.
  const Row rows[] = {
      {"abc", "b", 2},
      {"abcabc", "ca", 3},
      {"aab", "ab", 2},
      {"aaab", "aab", 2},
      {"abc", "abc", 1},
      {"a b", " ", 2},
      {"abc", "d", 0},
      {"ab", "abc", 0},
      {"abc", "", 0},
      {"", "a", 0},
      {"", "", 0},
      // The second byte of a double-byte character matches like any byte.
      {"\x82\x61", "a", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\" in \"" << row.s << "\"");
    EXPECT_EQ(textFind(c(row.t), c(row.s)), row.result);
  }
}

TEST(TextOps, Equality) {
  struct Row {
    Text a;
    Text b;
    bool equal;
  };
  // Equality goes by the bytes, not by how a text was made: a made "abc" equals a constant one,
  // and a default Text equals an empty constant.
  const Row rows[] = {
      {c("abc"), c("abc"), true}, {c("abc"), c("ABC"), false}, {c("ab"), c("abc"), false},
      {c(""), Text(), true},      {Text(), c("a"), false},     {Text::make("abc"), c("abc"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.a.view() << "\" and \"" << row.b.view() << "\"");
    EXPECT_EQ(row.a == row.b, row.equal);
    EXPECT_EQ(row.b == row.a, row.equal);
  }
}

TEST(TextOps, FirstByteIsUnsigned) {
  struct Row {
    std::string_view t;
    int result;
  };
  // 0x82 must give 130; read as a signed char it would be -126.
  const Row rows[] = {
      {"", 0}, {"abc", 97}, {" ", 32}, {"\x82\xa0", 130}, {"\xff", 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\"");
    EXPECT_EQ(firstByte(c(row.t)), row.result);
  }
}

TEST(TextOps, Concatenation) {
  EXPECT_EQ(join(c("ab"), Text(), c("c")).view(), "abc");
  EXPECT_TRUE(join(Text(), Text()).empty());
  // Made texts hold at most 255 bytes, so a longer join is cut there.
  std::string a(200, 'a');
  std::string b(100, 'b');
  // 200 and 100 bytes make 300, so 55 of the 100 fit before the cut at 255.
  EXPECT_EQ(join(c(a), c(b)).view(), a + std::string(55, 'b'));
  std::string longText(300, 'x');
  // A constant may be longer than 255 bytes. Joined to an empty text it is still cut, so join
  // cannot just hand back the operand.
  EXPECT_EQ(join(c(longText), Text()).view(), std::string(255, 'x'));
}

TEST(TextOps, ParseInteger) {
  struct Row {
    std::string_view t;
    int result;
  };
  // Leading spaces are skipped, but not a tab; then comes a sign with decimal digits, or "&" with
  // hexadecimal ones, and reading stops at the first other byte. No digits give 0, as does a sign
  // next to "&". The low 16 bits are kept and read as signed: 40000 - 65536 is -25536, and &FFFF1
  // keeps FFF1, which is -15.
  const Row rows[] = {
      {"", 0},
      {"20", 20},
      {" 9", 9},
      {"  ", 0},
      {"007", 7},
      {"9a", 9},
      {"a9", 0},
      {"1 2", 1},
      {"\t5", 0},
      {"-5", -5},
      {"+5", 5},
      {" -12", -12},
      {"- 5", 0},
      {"+-5", 0},
      {"-", 0},
      {"&1F", 31},
      {"&1f", 31},
      {"&ff", 255},
      {"&C", 12},
      {" &F", 15},
      {"&FFFF", -1},
      {"&12345", 0x2345},
      {"&FFFF1", -15},
      {"&", 0},
      {"&G", 0},
      {"&-1", 0},
      {"-&10", 0},
      {"32767", 32767},
      {"32768", -32768},
      {"40000", -25536},
      {"65535", -1},
      {"-32768", -32768},
      {"Enter", 0},
      {"7", 7},
      // A byte of 0x80 or above is no digit, whatever the sign of char.
      {"\xb1", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "\"" << row.t << "\"");
    EXPECT_EQ(parseInteger(c(row.t)), row.result);
  }
}

TEST(TextOps, FormatInteger) {
  struct Row {
    int64_t v;
    std::string_view result;
  };
  // A space stands where the minus would be. The magnitude of INT64_MIN does not fit in int64_t,
  // so the formatter cannot simply negate its argument.
  const Row rows[] = {
      {0, " 0"},
      {5, " 5"},
      {17, " 17"},
      {100, " 100"},
      {32767, " 32767"},
      {-1, "-1"},
      {-10, "-10"},
      {-32768, "-32768"},
      // The builder's counters are wider.
      {99999, " 99999"},
      {100000, " 100000"},
      {2348881, " 2348881"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, "-2147483648"},
      // The line numbers and counts of a file past 2^31 lines.
      {2147483648, " 2147483648"},
      {4294967296, " 4294967296"},
      {9999999999, " 9999999999"},
      {10000000000, " 10000000000"},
      {INT64_MAX, " 9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.v);
    EXPECT_EQ(formatInteger(row.v).view(), row.result);
  }
}

TEST(TextOps, FormattedIntegersAgreeWithTheLibraryAcrossEveryDigitCount) {
  // Every value up to 200000, the edges of every digit count, and a spread
  // of larger ones, both signs: formatted, and written without the space.
  std::vector<uint64_t> values;
  for (uint64_t v = 0; v <= 200000; ++v) values.push_back(v);
  // The last step takes 10^18 to 10^19, which still fits in uint64_t, so the loop ends without
  // wrapping.
  for (uint64_t power = 10; power <= 1000000000000000000; power *= 10) {
    for (uint64_t v : {power - 1, power, power + 1}) values.push_back(v);
  }
  uint64_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    // The fixed seed gives the same values on each run, and the product wraps modulo 2^64 by
    // design of unsigned arithmetic. Shifting by 1 to 63 leaves at most 63 down to 1 bits, so
    // short and long numbers both occur and each fits in int64_t.
    state = state * 6364136223846793005u + 1442695040888963407u;
    values.push_back(state >> (1 + i % 63));
  }
  values.push_back(uint64_t{INT64_MAX});
  for (uint64_t magnitude : values) {
    // Tests m, -m and -m - 1, negated as unsigned so that nothing overflows; INT64_MAX thereby
    // reaches INT64_MIN.
    for (uint64_t bits : {magnitude, 0 - magnitude, 0 - magnitude - 1}) {
      auto v = static_cast<int64_t>(bits);
      char expected[24];
      expected[0] = v < 0 ? '-' : ' ';
      uint64_t shown = v < 0 ? 0 - bits : bits;
      char* end = std::to_chars(expected + 1, expected + sizeof expected, shown).ptr;
      char out[kLongestFormattedInteger];
      size_t count = formatIntegerTo(out, v);
      if (std::string_view(out, count) != std::string_view(expected, end - expected)) {
        ADD_FAILURE() << v << " formatted as \"" << std::string_view(out, count) << "\"";
        // Stops at the first mismatch, since one bug could otherwise report hundreds of thousands.
        return;
      }
      // As std::to_chars writes them: the "-" or nothing.
      std::string_view digits(expected, end - expected);
      // writeDecimal writes no leading space but does write the minus, so just the space is
      // dropped.
      if (v >= 0) digits.remove_prefix(1);
      char* written = writeDecimal(out, v);
      if (std::string_view(out, written - out) != digits) {
        ADD_FAILURE() << v << " written as \"" << std::string_view(out, written - out) << "\"";
        return;
      }
    }
  }
}

// 7 becomes " 7", and the parser must skip that space. Each text is dropped before the next is
// made, so the 65536 of them do not fill the text space.
TEST(TextOps, FormatThenParseGivesEverySixteenBitValueBack) {
  for (int v = -32768; v <= 32767; ++v) {
    Text formatted = formatInteger(v);
    if (parseInteger(formatted) != v) {
      ADD_FAILURE() << v << " formatted as \"" << formatted.view() << "\"";
      return;
    }
  }
}

}  // namespace
}  // namespace mondlst
