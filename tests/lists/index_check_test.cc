/*
 * Feeds made-up index files to checkIndexFile and compares the warnings with the expected texts,
 * word for word. Most tests go through check(), which sets up a fresh scripted platform with the
 * index and a few DATA files, runs the check and hands back the warnings and the result; the test
 * of index names calls isIndexName directly. A warning begins with its line number, and with a
 * byte number too where a certain byte is at fault, both counted from 1. Many expected texts end
 * in the shared constants, so a change of wording in the checker has to be made there as well.
 */
#include "lists/index_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_reader.h"
#include "platform/scripted_platform.h"
#include "support/collected_warnings.h"
#include "text/sjis_codec.h"

namespace mondlst {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Both views of one run: the lines that the report collected, and the returned result with its own
// warning count and its list of DATA files. check() holds the two counts against each other.
struct Checked {
  Lines warnings;
  IndexCheck check;
};

// Checks an index.dat of these bytes beside the DATA file A.DAT.
Checked check(const std::string& index, size_t pieceBytes) {
  // The text space is shared between runs, so it is emptied before this one makes new texts. No
  // Text made earlier may be used after this, which is why callers pass plain strings.
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["INDEX.DAT"] = index;
  platform.files["A.DAT"] = "Q#0001#\r\nq\r\nA#0001#\r\na\r\n";
  // An empty file raises no warning: an entry only needs a DATA file that opens. keyOf gives the
  // key under which the platform finds a name in any letter case, so words\B.DAT reaches this file
  // too.
  platform.files[ScriptedPlatform::keyOf("words\\b.dat")] = "";
  platform.files[ScriptedPlatform::keyOf(sjis::fromUtf8("漢字.dat"))] = "";
  EndOfDataHandler endOfData;
  LineReader reader(platform, endOfData);
  CollectedWarnings report;
  Checked checked;
  checked.check =
      checkIndexFile(reader, endOfData, Text::constant("index.dat"), report, pieceBytes);
  checked.warnings = report.lines;
  // Whatever the index held, the file must be closed and the end-of-data handler disarmed on
  // return. These are EXPECTs because an ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_FALSE(reader.isOpen());
  EXPECT_FALSE(endOfData.armed());
  EXPECT_EQ(checked.check.warnings, static_cast<int64_t>(checked.warnings.size()));
  return checked;
}

std::string sjisOf(std::string_view utf8) { return sjis::fromUtf8(utf8); }

const std::string kHeader = "DATA file index\r\nscreen lines = 20\r\n";
const std::string kFormatError =
    ": the program shows the format error screen here and offers no entry";
// Ends the warnings for a screen line count under 5. The rows shown are at most the count less 4,
// so 5 lines leave one row and 4 leave none.
const std::string kNoRows =
    ": the selection screen shows its frame and no entry, and a DATA file can only be typed (0 "
    "or F) [screen-lines]";
const std::string kChosen = "; choosing this entry ends the program on the error screen";
// Ends the warnings for a cut that only spoils the display. A cut within the DATA file's name has
// its own ending, as the "#0004" line of the split-character case shows.
const std::string kHalf = "the selection screen shows half a character [split-character]";

// "#0001 A.DAT" and so many entries more.
std::string entries(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "#0001 A.DAT\r\n";
  return lines;
}

TEST(IndexCheck, TellsEachProblemOnItsLine) {
  // Two bytes in Shift-JIS, so a field can end between them. In the label case "#0001 A.DAT " is
  // 12 bytes and 65 more make 77; the character takes bytes 78 and 79, and the label, bytes 7 to
  // 78, keeps only its first half.
  const std::string kanji = sjisOf("漢");
  struct Case {
    const char* what;
    // Cases with a 0x00 byte end in the literal suffix s, which keeps the full length; a plain
    // literal would be taken only up to that byte.
    std::string index;
    Lines expected;
  } cases[] = {
      {"a clean index",
       "; notes\r\n" + kHeader + "; c\r\n#0001 A.DAT  apples\r\n" + "L0002  0002 words\\b.dat" +
           std::string(31, ' ') + sjisOf("第二") + "\r\n#0003 " + sjisOf("漢字.dat  漢字の読み") +
           "\r\n",
       {}},
      {"an empty line after the entries",
       kHeader + entries(2) + "\r\n",
       {"5: empty line after the header" + kFormatError +
        " (the 2 entries before it are lost) [index-format-error]"}},
      {"a line of no known kind, with one entry before it, and an empty one after",
       kHeader + entries(1) + " #0002 A.DAT\r\n\r\n",
       {"4: line of no known kind (an entry starts with \"#\", \"L\" or \"l\", a comment with "
        "\";\")" +
        kFormatError + " (the 1 entry before it is lost) [index-format-error]"}},
      {"an empty line as the first after the header",
       kHeader + "\r\n",
       {"3: empty line after the header" + kFormatError + " [index-format-error]"}},
      {"a file that ends before its second header line",
       "; only\r\nthe title\r\n",
       {"3: the file ends before its second header line: the program shows the not-found screen "
        "and offers no entry [index-format-error]"}},
      {"DATA files that cannot be opened, and an entry of no name",
       kHeader +
           "#0001 GONE.DAT  gone\r\n#0002  no name\r\nl0003\r\n#0004 A.DAT\r\n#0005 GONE.DAT\r\n",
       {"3: cannot open the DATA file \"GONE.DAT\": No such file or directory" + kChosen +
            " [missing-data-file]",
        "4: the file field names no DATA file (it is empty or starts with a space)" + kChosen +
            " [missing-data-file]",
        "5: the file field names no DATA file (it is empty or starts with a space)" + kChosen +
            " [missing-data-file]",
        "7: cannot open the DATA file \"GONE.DAT\": No such file or directory" + kChosen +
            " [missing-data-file]"}},
      {"a screen line count under 5",
       "first\r\n;\r\nscreen lines =  4\r\n" + entries(1),
       {"3: the screen line count in bytes 16 and 17 of this line is 4" + kNoRows}},
      {"no screen line count",
       "first\r\nscreen lines = ab\r\n" + entries(1) + "first\r\n",
       {"2: bytes 16 and 17 of this line (\"ab\") hold no number, so the screen line count is 0" +
            kNoRows,
        "4: line of no known kind (an entry starts with \"#\", \"L\" or \"l\", a comment with "
        "\";\")" +
            kFormatError + " (the 1 entry before it is lost) [index-format-error]"}},
      {"a second header line too short for a count",
       "first\r\nshort\r\n",
       {"2: bytes 16 and 17 of this line (\"\") hold no number, so the screen line count is 0" +
        kNoRows}},
      {"a screen line count of 0",
       "first\r\nscreen lines = 00\r\n" + entries(1),
       {"2: the screen line count in bytes 16 and 17 of this line is 0" + kNoRows}},
      {"double-byte characters cut by the edges of the fields",
       kHeader + "#000" + kanji + "A.DAT\r\n" + "#0001 A.DAT " + std::string(65, 'x') + kanji +
           "\r\n" + "L0002  0002 A.DAT" + std::string(36, ' ') + kanji + "second\r\n" + "L0003 " +
           kanji + "003 A.DAT\r\n" + "#0004 " + std::string(47, 'N') + kanji + "\r\n" +
           "#0005 A.DAT  " + kanji + kanji + "\r\n",
       {"3:5: double-byte character cut by the end of the code (bytes 2 to 5): " + kHalf,
        "4:78: double-byte character cut by the end of the label (bytes 7 to 78): " + kHalf,
        "5:54: double-byte character cut by the end of the file field (bytes 13 to 54): " + kHalf,
        "6:7: double-byte character cut by the start of the code (bytes 8 to 11): " + kHalf,
        "7: cannot open the DATA file \"" + std::string(47, 'N') + kanji.substr(0, 1) +
            "\": No such file or directory" + kChosen + " [missing-data-file]",
        "7:54: double-byte character cut by the end of the file field (bytes 7 to 54): the DATA "
        "file's name has half a character [split-character]"}},
      {"one entry past the 299th",
       kHeader + entries(300),
       {"302: entry 300 of 300: the program offers only the first 299, so this one is never "
        "shown [too-many-entries]"}},
      {"entries past the 299th among comments",
       kHeader + entries(299) + ";\r\n" + entries(3) + ";\r\n",
       {"303: entry 300 of 302: the program offers only the first 299, so this one and the 2 "
        "entries after it are never shown [too-many-entries]"}},
      {"entries past the 299th before a format error",
       kHeader + entries(301) + "x\r\n",
       {"304: line of no known kind (an entry starts with \"#\", \"L\" or \"l\", a comment with "
        "\";\")" +
        kFormatError + " (the 301 entries before it are lost) [index-format-error]"}},
      {"a last line without its line end",
       kHeader + entries(1) + "#0002 A.DAT",
       {"4: last line has no line end: its 11 bytes are never read [unended-last-line]"}},
      {"a long line, a 0x00 byte and bytes that are no Shift-JIS",
       "\xFF title\r\n" + kHeader.substr(kHeader.find('\n') + 1) + "#0001 A.DAT " +
           std::string(130, 'x') + "\r\n#0002 A.DAT\0 and more\r\n"s,
       {"1:1: byte 0xFF at byte 1 of the line is no Shift-JIS character [invalid-shift-jis]",
        "3: line of 142 bytes: only its first 127 are read [long-line]",
        "4: 0x00 byte: the data ends here; this line and the rest of the file (12 bytes from the "
        "0x00 on) are never read [nul-byte]"}},
      {"an index saved as UTF-8",
       "; 日本語の索引\r\n" + kHeader + "#0001 A.DAT  りんご\r\n",
       {"1: the file is UTF-8, not Shift-JIS: the notebook reads Shift-JIS, and shows other "
        "characters for its Japanese text; convert it with: iconv -f UTF-8 -t CP932 OLD >NEW "
        "[not-shift-jis-file]"}},
      {"an index with a UTF-8 byte-order mark",
       "\xEF\xBB\xBF" + kHeader + entries(1),
       {"1: starts with a UTF-8 byte-order mark: the notebook reads Shift-JIS, and shows other "
        "characters for the file's Japanese text; convert it without the mark with: tail -c +4 "
        "OLD | iconv -f UTF-8 -t CP932 >NEW [not-shift-jis-file]"}},
      {"a 0x00 byte in the header",
       "title\r\nscreen\0 lines = 20\r\n"s,
       {"2: 0x00 byte: the data ends here; this line and the rest of the file (14 bytes from the "
        "0x00 on) are never read [nul-byte]",
        "2: the file ends before its second header line: the program shows the not-found screen "
        "and offers no entry [index-format-error]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same, however the file is cut.
    for (size_t pieceBytes : {size_t{128}, size_t{256}, kPieceBytes}) {
      SCOPED_TRACE(pieceBytes);
      // With 128-byte pieces the 142-byte line and many entries run across the edge of a piece. A
      // line number, byte position or half character lost between two pieces would change a
      // warning here.
      EXPECT_EQ(check(c.index, pieceBytes).warnings, c.expected);
    }
  }
}

// Names are compared without regard to letter case and the first spelling is kept: a.dat covers
// the later A.DAT, and words\B.DAT covers WORDS\b.dat. GONE.DAT does not open, so it stays out of
// the list and gives the single warning.
TEST(IndexCheck, KeepsEachDataFileThatOpensOnceInTheOrderOfTheEntries) {
  Checked checked =
      check(kHeader + "#0001 a.dat  first\r\nL0002  0002 words\\B.DAT\r\n#0003 GONE.DAT\r\n" +
                "#0004 A.DAT  again\r\n#0005 WORDS\\b.dat\r\n",
            kPieceBytes);
  EXPECT_EQ(checked.check.dataFiles, (Lines{"a.dat", "words\\B.DAT"}));
  EXPECT_EQ(checked.warnings.size(), 1u);
  // Those of an index that the reader gives up on are still looked for.
  checked = check(kHeader + "#0001 A.DAT\r\n#0002 GONE.DAT\r\nbad\r\n#0003 words\\b.dat\r\n",
                  kPieceBytes);
  // Only entries before the bad line count: words\b.dat opens, but it comes after that line and is
  // left out. The two warnings are for GONE.DAT and for the bad line.
  EXPECT_EQ(checked.check.dataFiles, Lines{"A.DAT"});
  EXPECT_EQ(checked.warnings.size(), 2u);
  // Past the 299th, an entry is never chosen.
  checked = check(kHeader + entries(299) + "#0300 words\\b.dat\r\n", kPieceBytes);
  // The 299 entries of A.DAT give one name; the 300th adds none, although its file opens.
  EXPECT_EQ(checked.check.dataFiles, Lines{"A.DAT"});
}

// The last component starts after a slash, a backslash or the colon of a drive, and the whole of
// it must be index.dat in any letter case. A longer name that merely contains index.dat does not
// count, nor does a folder of that name.
TEST(IndexCheck, FindsAnIndexByItsLastNameComponent) {
  struct Case {
    const char* name;
    bool index;
  } cases[] = {
      {"index.dat", true},        {"INDEX.DAT", true},   {"notes/Index.Dat", true},
      {"C:\\i\\index.dat", true}, {"c:index.dat", true}, {"index.dat/a.dat", false},
      {"myindex.dat", false},     {"index.da", false},   {"index.dat.bak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isIndexName(c.name), c.index);
  }
}

}  // namespace
}  // namespace mondlst
