#include "terminal/path_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mondlst::paths {
namespace {

TEST(PathNamesTest, SplitsDirectoriesAndDrivePrefixes) {
  struct Row {
    std::string name;
    bool fromRoot;
    std::vector<std::string> components;
    bool endsInSeparator = false;
    char drive = 0;
  };
  const Row rows[] = {
      {"INDEX.DAT", false, {"INDEX.DAT"}},
      {"TEMP\\LESSON1.CSV", false, {"TEMP", "LESSON1.CSV"}},
      {"TEMP/LESSON1.CSV", false, {"TEMP", "LESSON1.CSV"}},
      {"C:\\VOC\\LESSON1.DAT", true, {"VOC", "LESSON1.DAT"}, false, 'C'},
      {"c:/VOC/A.DAT", true, {"VOC", "A.DAT"}, false, 'c'},
      {"C:LESSON1.DAT", false, {"LESSON1.DAT"}, false, 'C'},
      {"C:", false, {}, false, 'C'},
      {"\\VOC\\A.DAT", true, {"VOC", "A.DAT"}},
      {"..\\VOC\\.\\A.DAT", false, {"..", "VOC", ".", "A.DAT"}},
      {"VOC\\\\A.DAT", false, {"VOC", "A.DAT"}},
      {"TEMP\\", false, {"TEMP"}, true},
      {"1:A", false, {"1:A"}},
      // 0x5C as the second byte of ソ and 表 is not a separator.
      {"\x83\x5c\\\x95\x5c.DAT", false, {"ソ", "表.DAT"}},
      {"\xb1\xdd.DAT", false, {"ｱﾝ.DAT"}},
      // A name that ends in such a character still names a file.
      {"WORDS\\\x95\x5c", false, {"WORDS", "表"}},
      {"C\x95\x5c\x89\x5c"
       "C:\\V\\\x83\x83\\\\\x95\x5c",
       false,
       {"C表噂C:", "V", "ャ", "表"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    std::optional<PathName> path = splitName(row.name);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->fromRoot, row.fromRoot);
    EXPECT_EQ(path->components, row.components);
    EXPECT_EQ(path->endsInSeparator, row.endsInSeparator);
    EXPECT_EQ(path->drive, row.drive);
  }
}

TEST(PathNamesTest, SeparatorsAreReplacedButNotTheSecondByteOfACharacter) {
  struct Row {
    std::string name;
    char separator;
    std::string shown;
  };
  const Row rows[] = {
      {"temp\\A.csv", '/', "temp/A.csv"},
      {"temp/A.csv", '\\', "temp\\A.csv"},
      {"C:\\VOC/L1.DAT", '/', "C:/VOC/L1.DAT"},
      {"LESSON1.DAT", '/', "LESSON1.DAT"},
      // 0x5C as the second byte of ソ and 表 stays.
      {"\x83\x5c\\\x95\x5c.csv", '/', "\x83\x5c/\x95\x5c.csv"},
      {"\xb1\\\xb1", '/', "\xb1/\xb1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    EXPECT_EQ(withSeparator(row.name, row.separator), row.shown);
  }
}

TEST(PathNamesTest, NamesThatDoNotConvertAreRefused) {
  const std::string rows[] = {
      "A\x82",         // a lead byte with nothing after it
      "\x82 A",        // a lead byte before a byte that is not a trail byte
      "\x85\x40.DAT",  // a code with no character
      "\x80.DAT",      // a byte with no character
      std::string("A\0B", 3),
  };
  for (const std::string& name : rows) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_FALSE(splitName(name).has_value());
  }
}

TEST(PathNamesTest, CaseMattersOnlyForAsciiLetters) {
  struct Row {
    std::string a, b;
    bool same;
  };
  const Row rows[] = {
      {"lesson1.csv", "LESSON1.CSV", true},
      {"Temp", "tEMP", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"[", "{", false},    // 0x5B and 0x7B differ by the case bit only
      {"é", "É", false},    // not ASCII
      {"ａ", "Ａ", false},  // full-width letters are not ASCII either
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a + " / " + row.b);
    EXPECT_EQ(sameIgnoringAsciiCase(row.a, row.b), row.same);
  }
}

TEST(PathNamesTest, PicksTheExactNameElseTheSmallestVariant) {
  struct Row {
    std::string name;
    std::vector<std::string> entries;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"TEMP", {"temp", "TEMP", "Temp"}, "TEMP"},
      {"TEMP", {"temp", "Temp"}, "Temp"},
      {"TEMP", {"Temp", "temp"}, "Temp"},
      {"TEMP", {"tEmp", "TEmp", "other"}, "TEmp"},
      {"TEMP", {"temps", "tem", "other"}, std::nullopt},
      {"TEMP", {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.entries));
    EXPECT_EQ(pickEntry(row.name, row.entries), row.expected);
  }
}

}  // namespace
}  // namespace mondlst::paths
