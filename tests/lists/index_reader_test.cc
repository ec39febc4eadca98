/*
 * Runs the index-reading screen on made-up index.dat files and looks at what it leaves in the
 * program state: the entry table, the screen line count, the visible rows and the next screen.
 * read() stores the bytes and enters the screen. A good index leads to file selection, a line of
 * no known kind to the format error screen, and an absent file or incomplete header to the
 * not-found screen. Two tests type keys through whole runs instead, because they are about which
 * screen takes over after a failure.
 */
#include "lists/index_reader.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

// read() can be called again within a test: it replaces index.dat, and the reader fills the table
// from the start, so entryCount covers the latest file alone.
class IndexReader : public ProgramTest {
 protected:
  /// Reads an index.dat of these bytes; returns the screen it leads to.
  ScreenId read(const std::string& bytes) {
    platform.files["INDEX.DAT"] = bytes;
    return enter(ScreenId::IndexReader);
  }
  // Entries are numbered from 1, and the reference leads into the live table, so it shows whatever
  // the latest read() put there.
  const IndexEntry& entry(int n) { return program.state.indexTable.entry(n); }
};

// Both lines have to come before the first entry. Comment lines may stand before, between or after
// them without counting as header lines.
const std::string kHeader = "DATA file index\r\nscreen lines = 20\r\n";

TEST_F(IndexReader, WorkedExample) {
  std::string index = "; DATA files of the word notebook\r\n" + kHeader +
                      "#0001 ENGLISH1.DAT  English words 1\r\n" + "#0002 " +
                      sjisOf("KANJI.DAT  漢字の読み") + "\r\n; history\r\n" +
                      "L0003  H001 C:\\NOTE\\HIST.DAT" + std::string(26, ' ') + "Edo period\r\n";
  EXPECT_EQ(read(index), ScreenId::FileSelection);
  const RunState& s = program.state;
  EXPECT_EQ(s.screenLines, 20);
  EXPECT_EQ(s.indexTable.entryCount, 3);
  // The smallest of 20 - 4 = 16 lines, 3 entries and 9 rows.
  EXPECT_EQ(s.visibleRows, 3);
  EXPECT_EQ(s.topEntry, 1);
  EXPECT_EQ(entry(1).code.view(), "0001");
  EXPECT_EQ(entry(1).fileField.view(), "ENGLISH1.DAT  English words 1");
  EXPECT_EQ(entry(1).label.view(), "ENGLISH1.DAT  English words 1");
  EXPECT_EQ(entry(2).fileField.view(), sjisOf("KANJI.DAT  漢字の読み"));
  // KANJI.DAT is 9 bytes, then come 2 spaces and 5 characters of 2 bytes each.
  EXPECT_EQ(entry(2).label.size(), 21u);
  EXPECT_EQ(entry(3).code.view(), "H001");
  EXPECT_EQ(entry(3).fileField.view(), "C:\\NOTE\\HIST.DAT" + std::string(26, ' '));
  // An "L" label is the file field, 6 spaces and the text from byte 55 on. The name takes 16 bytes
  // and 26 spaces fill the field to 42, so "Edo period" starts exactly at byte 55.
  EXPECT_EQ(entry(3).label.view(), "C:\\NOTE\\HIST.DAT" + std::string(26 + 6, ' ') + "Edo period");
  EXPECT_EQ(platform.screen, "\x1b[2J" + lineOf("   INDEXファイルを読み込んでいます。"));
  // The reader arms the not-found screen for its own failures, so it has to set the fatal screen
  // again before it leaves; otherwise a later failure elsewhere would be shown as a missing index.
  EXPECT_EQ(program.failureHandler, ScreenId::FatalErrorScreen);
}

TEST_F(IndexReader, FieldsAreCutByBytePositions) {
  // Byte n holds the last digit of n - 1, so an expected piece shows where it was cut: the code of
  // a "#" line, bytes 2 to 5, is 1234, and that of an "L" line, bytes 8 to 11, is 7890.
  std::string line100;
  for (int i = 0; i < 100; ++i) line100 += static_cast<char>('0' + i % 10);
  line100[0] = '#';
  std::string kanji = sjisOf("漢");
  // A label whose last byte is the first byte of a double-byte character.
  std::string split = "#0001 " + std::string(71, 'x') + kanji;
  // Fields stop where the line stops and are not padded: "#01" has the code 01. An "L" label still
  // gets its 6 spaces when there is nothing around them. At full length its 42 + 6 + 24 bytes make
  // 72, the same as a "#" label.
  struct Case {
    std::string line;
    std::string code, fileField, label;
  } cases[] = {
      {"#", "", "", ""},
      {"#0001", "0001", "", ""},
      {"#01", "01", "", ""},
      {"#0001 " + std::string(24, 'f'), "0001", std::string(24, 'f'), std::string(24, 'f')},
      {line100, line100.substr(1, 4), line100.substr(6, 48), line100.substr(6, 72)},
      {split, "0001", std::string(48, 'x'), std::string(71, 'x') + kanji.substr(0, 1)},
      {"L", "", "", "      "},
      {"l00001 AB", "AB", "", "      "},
      {"L0003  H001 A.DAT", "H001", "A.DAT", "A.DAT      "},
      {"L" + line100.substr(1), line100.substr(7, 4), line100.substr(12, 42),
       line100.substr(12, 42) + "      " + line100.substr(54, 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    releaseAllTexts();
    // Stops the test on a wrong screen, since entry(1) might then not belong to this case.
    ASSERT_EQ(read(kHeader + c.line + "\r\n"), ScreenId::FileSelection);
    EXPECT_EQ(program.state.indexTable.entryCount, 1);
    EXPECT_EQ(entry(1).code.view(), c.code);
    EXPECT_EQ(entry(1).fileField.view(), c.fileField);
    EXPECT_EQ(entry(1).label.view(), c.label);
  }
}

TEST_F(IndexReader, ScreenLinesFromBytesSixteenAndSeventeen) {
  // Leading spaces and a sign are accepted, and the number ends at the first byte that is no
  // digit: "9a" gives 9, "a9" gives 0. The value is not limited, so -3 stays -3, and a header
  // without entries still leads to file selection.
  struct Case {
    std::string second;
    int screenLines;
  } cases[] = {
      {"screen lines = 20", 20},
      {"screen lines =  9", 9},
      {"screen lines = 9a", 9},
      {"screen lines = a9", 0},
      {"", 0},
      {"short", 0},
      {"screen lines = 2", 2},
      {"; comment\r\nscreen lines = 12", 12},
      {"screen lines = -3", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    ASSERT_EQ(read("first\r\n" + c.second + "\r\n"), ScreenId::FileSelection);
    EXPECT_EQ(program.state.screenLines, c.screenLines);
  }
}

TEST_F(IndexReader, VisibleRowsIsTheSmallestOfLinesLessFourCountAndNine) {
  // The result is not held at 0: a count of 3 gives 3 - 4 = -1 rows.
  struct Case {
    std::string lines;
    int entries, visibleRows;
  } cases[] = {{"20", 20, 9}, {" 6", 20, 2}, {"20", 3, 3}, {" 3", 5, -1},
               {" 4", 5, 0},  {"20", 0, 0},  {"13", 9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines + " " + std::to_string(c.entries));
    std::string index = "first\r\nscreen lines = " + c.lines + "\r\n";
    // The comment after each entry must not add to the entry count.
    for (int i = 0; i < c.entries; ++i) index += "#0001 A.DAT\r\n;\r\n";
    ASSERT_EQ(read(index), ScreenId::FileSelection);
    EXPECT_EQ(program.state.indexTable.entryCount, c.entries);
    EXPECT_EQ(program.state.visibleRows, c.visibleRows);
  }
}

TEST_F(IndexReader, LinesOfNoKnownKindAreAFormatError) {
  // A space before "#" is enough to make the line unknown. In the last tail the lone LF ends an
  // empty line of its own.
  for (std::string tail : {"\r\n", "#0001 A.DAT\r\n\r\n", "X0001 A.DAT\r\n", " #0001 A.DAT\r\n",
                           "#0001 A.DAT\r\n\n"}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(read(kHeader + tail), ScreenId::IndexFormatError);
    // The way out through the error screen has to disarm the handler too, not only the way to file
    // selection.
    EXPECT_FALSE(program.endOfData.armed());
  }
}

TEST_F(IndexReader, AnEntryOnALastLineWithoutLineEndIsMissing) {
  EXPECT_EQ(read(kHeader + "#0001 A.DAT\r\n#0002 B.DAT"), ScreenId::FileSelection);
  EXPECT_EQ(program.state.indexTable.entryCount, 1);
}

TEST_F(IndexReader, MoreThanTheTableHoldsKeepsTheFirstAndStillChecksTheRest) {
  std::string index = kHeader;
  // The codes run from 1001 to 1305, so a code tells which entry it came from: 1299 is the 299th,
  // the last that is kept.
  for (int i = 1; i <= 305; ++i)
    index += "#" + std::to_string(1000 + i) + " " + std::string(80, 'x') + "\r\n";
  EXPECT_EQ(read(index), ScreenId::FileSelection);
  EXPECT_EQ(program.state.indexTable.entryCount, 299);
  EXPECT_EQ(entry(299).code.view(), "1299");
  // The bad line follows 305 entries, six more than are kept, so lines must still be examined once
  // the table is full.
  EXPECT_EQ(read(index + "bad\r\n"), ScreenId::IndexFormatError);
}

TEST_F(IndexReader, HeaderTroubleIsTheNotFoundScreen) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;
    // F when the file cannot be opened, D when its data runs out before the second header line.
    char letter;
  } cases[] = {
      {"no index.dat", std::nullopt, 'F'},
      {"empty", std::string(), 'D'},
      {"comments only", std::string(";a\r\n;b\r\n"), 'D'},
      {"one header line", std::string("first\r\n"), 'D'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPlatform p;
    Program fresh(p);
    // Without bytes the platform has no INDEX.DAT at all, while an empty string makes an empty
    // file; the two give different letters.
    if (c.bytes) p.files["INDEX.DAT"] = *c.bytes;
    // Twice in one run: the reader arms the not-found screen on every visit.
    p.type(
        "y\r"
        "y\r"
        "\x1b\x1b");
    try {
      fresh.run();
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.status, 0);
    }
    std::string notFound =
        "\x1b[2J" + lineOf("   INDEXファイルを読み込んでいます。") + c.letter + " error " +
        lineOf("INDEXファイルが見つかりません。") +
        lineOf("ドライブ名(「C:」など)からフルパスで入力して下さい。") +
        lineOf("何も入力しないで Enterキーを押すと、") +
        lineOf("「INDEX ファイル(index.dat)を使用しますか？」の画面に戻ります。") +
        "\x1b[6;1HFileName=\r\n\x1b[6;11H? \r\n";
    // Each "y" accepts the index and the bare Enter at the name prompt returns to that question,
    // so the whole not-found screen has to appear a second time after the first match.
    size_t first = p.screen.find(notFound);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(p.screen.find(notFound, first + 1), std::string::npos);
  }
}

TEST_F(IndexReader, TheFatalScreenIsArmedAgainAfterNotFound) {
  // No INDEX.DAT is stored, so "y" leads to the not-found screen, whose prompt takes missing.dat.
  // That file's failure must end the run with status 255 instead of showing the not-found screen
  // once more.
  platform.type(
      "y"
      "missing.dat\r"
      "k");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 255);
  EXPECT_EQ(ended.diagnostic,
            "mondlst: F error: cannot open missing.dat: No such file or directory");
}

TEST_F(IndexReader, FormatErrorScreenLeadsToTheNameEntryWithoutClearing) {
  platform.files["INDEX.DAT"] = kHeader + "\r\n";
  program.state.useIndex = 1;
  EXPECT_EQ(enter(ScreenId::IndexReader), ScreenId::IndexFormatError);
  // Drops what the reader wrote, so that the comparison below sees the error screen's output
  // alone.
  takeScreen();
  EXPECT_EQ(enter(ScreenId::IndexFormatError), ScreenId::FileNameEntryKeeping);
  EXPECT_EQ(takeScreen(), "\x1b[2J" + lineOf("INDEXファイルの書式に誤りがあります。"));
  // It was set to 1 above; after a format error the index is given up and the user types a file
  // name.
  EXPECT_EQ(program.state.useIndex, 0);
  EXPECT_FALSE(program.lineReader.isOpen());
}

}  // namespace
}  // namespace mondlst
