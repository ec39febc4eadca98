/*
 * Checks the steps that turn one command line into a list of file names. The line is split into
 * arguments, each with a flag that says whether a wildcard in it was quoted; patterns are then
 * matched against the entries of a folder, and the matches are put in order. Expansion asks for
 * those entries through a function it is given, so a made-up tree stands in for the disk here. An
 * argument that cannot be expanded comes through as typed.
 */
#include "terminal/wildcards.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace mondlst::wildcards {
namespace {

// The flag is set only when a wildcard itself stood in quotes: "words"\*.dat quotes just the
// folder, so its star still counts as a pattern.
TEST(WildcardsTest, SplitsACommandLineAsWindowsDoes) {
  struct Row {
    std::string line;
    std::vector<Argument> expected;
  };
  // The first word follows rules of its own, so a line that starts with a blank has an empty
  // program name. After it, backslashes matter only before a quote: each pair gives one backslash,
  // and an odd one left over makes the quote a plain character. Two quotes together inside quotes
  // give one quote and end the quoting. So in "a""b" c the last quote opens a new quoted part,
  // which takes in the blank, and the result is the single argument a"b c.
  const Row rows[] = {
      {"", {}},
      {"prog", {{"prog"}}},
      {"prog  a\tb ", {{"prog"}, {"a"}, {"b"}}},
      {"\"C:\\Program Files\\prog.exe\" a", {{"C:\\Program Files\\prog.exe"}, {"a"}}},
      {"\"a b\"c d", {{"a b"}, {"c"}, {"d"}}},
      {" a b", {{""}, {"a"}, {"b"}}},
      // The program's name takes no escapes.
      {"C:\\x\\\"y z", {{"C:\\x\\\"y"}, {"z"}}},
      {"prog \"a b\" c\"d e\"f", {{"prog"}, {"a b"}, {"cd ef"}}},
      {"prog \"\" x", {{"prog"}, {""}, {"x"}}},
      {"prog a\\b c\\\\d", {{"prog"}, {"a\\b"}, {"c\\\\d"}}},
      {"prog a\\\"b", {{"prog"}, {"a\"b"}}},
      {"prog a\\\\\"b c\"", {{"prog"}, {"a\\b c"}}},
      {"prog a\\\\\\\"b", {{"prog"}, {"a\\\"b"}}},
      {"prog words\\", {{"prog"}, {"words\\"}}},
      {"prog \"a\"\"b\" c", {{"prog"}, {"a\"b c"}}},
      {"prog \"\"\"a\"\"\" b", {{"prog"}, {"\"a\""}, {"b"}}},
      {"prog a\"\"\"\"\"\"b c", {{"prog"}, {"a\"\"b"}, {"c"}}},
      {"prog \"\"\"\" b", {{"prog"}, {"\" b"}}},
      {"prog *.DAT", {{"prog"}, {"*.DAT"}}},
      {"prog \"*.DAT\" \"季 節\"\\?.dat", {{"prog"}, {"*.DAT", true}, {"季 節\\?.dat"}}},
      {"prog \"words\"\\*.dat a\"?\"b", {{"prog"}, {"words\\*.dat"}, {"a?b", true}}},
      {"prog \\\"*\\\"", {{"prog"}, {"\"*\""}}},
      {"prog \"unclosed *", {{"prog"}, {"unclosed *", true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.line));
    std::vector<Argument> split = splitCommandLine(row.line);
    // The loop indexes both lists by one count, so unequal sizes must end the test first.
    ASSERT_EQ(split.size(), row.expected.size());
    for (size_t i = 0; i < split.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(split[i].text, row.expected[i].text);
      EXPECT_EQ(split[i].quotedWildcard, row.expected[i].quotedWildcard);
    }
  }
}

TEST(WildcardsTest, MatchesNamesWhateverTheirCase) {
  struct Row {
    std::string pattern;
    std::string name;
    bool matches;
  };
  // A final ".*" also matches a name without a dot: LESSON.* takes "lesson" but not "lessons", and
  // *.* takes "README". Characters that differ by more than case stay apart, such as a kana with
  // and without its voicing mark, or in half and full width.
  const Row rows[] = {
      {"*.DAT", "ANIMALS.DAT", true},
      {"*.DAT", "index.dat", true},
      {"*.DAT", "Colours.dat.bak", false},
      {"*.DAT", "DAT", false},
      {"*", "x", true},
      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"?", "", false},
      {"FRUIT.DA?", "fruit.dat", true},
      {"FRUIT.DA?", "FRUIT.DA", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"LESSON.*", "lesson", true},
      {"LESSON.*", "lessons", false},
      {"*.", "x.", true},
      // "?" takes one character, a Japanese one too, whatever its bytes.
      {"?.dat", "季.dat", true},
      {"?.dat", "季節.dat", false},
      {"??.dat", "季節.dat", true},
      {"季*", "季節.dat", true},
      {"*節.DAT", "季節.dat", true},
      {"季?.dat", "季節.DAT", true},
      {"ｱ?.dat", "ｱﾝ.dat", true},
      {"?", "😀", true},
      // The letters of other scripts that Shift-JIS holds have a case too.
      {"ＡＢ*", "ａｂｃ.dat", true},
      {"Α*", "αβγ.dat", true},
      {"ЁЖ.DAT", "ёж.dat", true},
      {"Ⅳ.dat", "ⅳ.dat", true},
      {"É*", "école.dat", true},
      // Other characters are compared as they are.
      {"が.dat", "か.dat", false},
      {"ｶ.dat", "カ.dat", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern + " against " + row.name);
    EXPECT_EQ(matches(row.pattern, row.name), row.matches);
  }
}

TEST(WildcardsTest, OrdersNamesAsNtfsKeepsThem) {
  // Upper case first: "_" (0x5F) comes after the letters, not between
  // "Z" and "a" as bytes have it; a Japanese name after every ASCII one;
  // a character beyond UTF-16's first plane before U+E000 and above.
  const std::vector<std::string> ordered = {"ANIMALS.DAT", "b.dat",    "FRUIT.DAT", "index.dat",
                                            "VERBS.DAT",   "Z.DAT",    "_X.DAT",    "éb",
                                            "ËA",          "季節.dat", "😀.dat",     "ｱ.dat"};
  // Each pair is compared both ways and each name with itself, so the order must be strict:
  // comesBefore(x, x) is false, as sorting needs.
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      SCOPED_TRACE(ordered[i] + " and " + ordered[j]);
      EXPECT_EQ(comesBefore(ordered[i], ordered[j]), i < j);
    }
  }
  // Names that are equal but for case still have a fixed order, so a sorted list does not depend
  // on how the directory gave them.
  EXPECT_TRUE(comesBefore("A.DAT", "a.dat"));
  EXPECT_FALSE(comesBefore("a.dat", "A.DAT"));
}

// A made-up file tree: each folder, as an argument spells it, and its
// entries in the order a directory might give them.
const std::map<std::string, std::vector<FolderEntry>> kFolders = {
    {"",
     {{"VERBS.DAT"},
      {"index.dat"},
      {"季節.dat"},
      {"ANIMALS.DAT"},
      {"FRUIT.DAT"},
      {"季.dat"},
      {"words", true},
      {"OLD.DAT", true},
      {"notes.txt"}}},
    {"words\\", {{"Colours.dat"}, {"Numbers.DAT"}, {"sub", true}}},
    {"words/", {{"Colours.dat"}, {"Numbers.DAT"}, {"sub", true}}},
    {"C:", {{"C.DAT"}}},
    {"C:\\voc\\", {{"lesson2.dat"}, {"Lesson1.dat"}}},
};

// Finds a folder only by its exact spelling, with its separator; the empty string is the folder of
// a pattern without a folder part. No value means that the folder cannot be read, which is not the
// same as an empty list.
std::optional<std::vector<FolderEntry>> listMadeUp(std::string_view folder) {
  auto found = kFolders.find(std::string(folder));
  if (found == kFolders.end()) return std::nullopt;
  return found->second;
}

TEST(WildcardsTest, ExpandsArgumentsToTheFilesTheyMatch) {
  struct Row {
    const char* name;
    std::vector<Argument> arguments;
    std::vector<std::string> expected;
  };
  const std::string program = "mondlst-batch";
  // Matches are sorted within one argument, but the arguments keep their order. For *.DAT the tree
  // gives VERBS.DAT first and it comes out fourth; OLD.DAT fits the pattern but is a directory, so
  // it is left out. The folder part is put back as typed: words/c* gives words/Colours.dat, with
  // its slash.
  const Row rows[] = {
      {"no wildcard",
       {{"--check"}, {"FRUIT.DAT"}, {"nope.dat"}},
       {"--check", "FRUIT.DAT", "nope.dat"}},
      {"files only, in the file system's order, whatever the case",
       {{"*.DAT"}},
       {"ANIMALS.DAT", "FRUIT.DAT", "index.dat", "VERBS.DAT", "季.dat", "季節.dat"}},
      {"\"?\" against a Japanese character", {{"?.dat"}, {"??.DAT"}}, {"季.dat", "季節.dat"}},
      {"the folder part as typed",
       {{"words\\*.dat"}, {"words/c*"}},
       {"words\\Colours.dat", "words\\Numbers.DAT", "words/Colours.dat"}},
      {"a drive prefix",
       {{"C:*"}, {"C:\\voc\\L*.DAT"}},
       {"C:C.DAT", "C:\\voc\\Lesson1.dat", "C:\\voc\\lesson2.dat"}},
      {"no match stays", {{"*.csv"}, {"words\\x*"}}, {"*.csv", "words\\x*"}},
      {"a folder that cannot be read stays", {{"nowhere\\*.dat"}}, {"nowhere\\*.dat"}},
      {"a wildcard in a folder part stays", {{"w*\\Colours.dat"}}, {"w*\\Colours.dat"}},
      {"a directory alone matches nothing", {{"wor?s"}, {"OLD.*"}}, {"wor?s", "OLD.*"}},
      {"quoted wildcards stay", {{"*.DAT", true}, {"?.dat", true}}, {"*.DAT", "?.dat"}},
      {"the help switch", {{"/?"}}, {"/?"}},
      {"arguments keep their places",
       {{"-0"}, {"F*"}, {"--"}, {"n*"}},
       {"-0", "FRUIT.DAT", "--", "notes.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first argument is taken as the program's name and left alone, so each row needs one in
    // front, in its expected list too.
    std::vector<Argument> arguments = {{program}};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(expandArguments(arguments, listMadeUp), expected);
  }
}

// The star would match files in the made-up tree's "" folder, so only its place as the first
// argument keeps it.
TEST(WildcardsTest, NeverExpandsTheProgramsName) {
  EXPECT_EQ(expandArguments({{"*"}}, listMadeUp), std::vector<std::string>{"*"});
}

TEST(WildcardsTest, ListsOnlyTheFoldersOfPatterns) {
  std::vector<std::string> listed;
  // Notes each folder asked for, then answers from the made-up tree.
  FolderLister spy = [&](std::string_view folder) {
    listed.emplace_back(folder);
    return listMadeUp(folder);
  };
  // Two of the arguments need a listing: words\*.dat and the last star. The others have no
  // wildcard, a quoted one, one in the folder part, or are the help switch. The expanded list is
  // not looked at here.
  expandArguments(splitCommandLine("p a.dat \"*.dat\" words\\*.dat w?\\x /? *"), spy);
  EXPECT_EQ(listed, (std::vector<std::string>{"words\\", ""}));
}

}  // namespace
}  // namespace mondlst::wildcards
