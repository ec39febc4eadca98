/*
 * Checks how a DATA file of marked questions and answers becomes a CSV list, byte for byte, and
 * what remains when a step fails. An answer marker writes one row: the line after the question
 * marker, the line after the answer marker, the question's number and its text, cut at 77 bytes in
 * all. The Builder tests enter the program's screen, while the PiecedBuilder tests call
 * writeQuestionList directly with chosen piece sizes and mostly compare the list with one built
 * from a single piece. Others cover the names of list files and the wording of failures.
 */
#include "lists/question_list_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "console/console.h"
#include "files/file_names.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "lists/failure_reason.h"
#include "support/program_fixture.h"

namespace mondlst {
namespace {

class Builder : public ProgramTest {
 protected:
  /// Builds the list of a DATA file stored under its folded name; returns
  /// the list file.
  std::string build(const std::string& typedName, const std::string& foldedName,
                    const std::string& data, const std::string& listName) {
    platform.files[foldedName] = data;
    program.state.dataFileName = Text::make(typedName);
    EXPECT_EQ(enter(ScreenId::QuestionListBuilder), ScreenId::ListViewer);
    // Asked before the [] below, which would create an empty file where the list is missing and so
    // hide that it was never written.
    EXPECT_TRUE(platform.files.count(listName)) << listName;
    return platform.files[listName];
  }
  std::string buildA(const std::string& data) {
    return build("A.DAT", "A.DAT", data, "TEMP\\A.CSV");
  }
};

// Only the fixed text is converted to Shift-JIS. The name is joined as it stands, so one with
// Japanese characters would have to be passed in Shift-JIS.
std::string header(const std::string& name) {
  return sjisOf("問題文開始,解答文開始,問題番号,問題文 (DATAfile=") + name + ")\r\n";
}

// The line total is one more than the number of complete lines, so an empty file has 1. Questions
// are counted by their markers, answered or not.
std::string summary(long questions, long lines) {
  return sjisOf(",,, 以上 問題数= " + std::to_string(questions) +
                "問、 総行数= " + std::to_string(lines) + "行。") +
         "\r\n";
}

TEST_F(Builder, WorkedExampleByteForByte) {
  std::string data = "LESSON 1\r\nQ#0001#\r\napple\r\n(a fruit)\r\nA#0001#\r\n" + sjisOf("りんご") +
                     "\r\nQ#0002#\r\n" +
                     "a large grey animal with a long trunk and big ears, found in Africa\r\n"
                     "and in Asia\r\n(picture)\r\nA#0002#\r\n" +
                     sjisOf("ぞう") + "\r\nQ#0003#\r\nto run\r\nA#0003#\r\n" + sjisOf("走る") +
                     "\r\n";
  std::string list =
      build("C:\\VOC\\LESSON1.DAT", "C:\\VOC\\LESSON1.DAT", data, "TEMP\\LESSON1.CSV");
  EXPECT_EQ(list,
            header("C:\\VOC\\LESSON1.DAT") +
                " 3, 6,0001, apple (a fruit)\r\n"
                " 8, 12,0002, a large grey animal with a long trunk and big ears, found in Afr\r\n"
                " 14, 16,0003, to run\r\n" +
                summary(3, 17));
  // The folder and the ending are fixed, while the part between keeps the letter case of the DATA
  // file's name.
  EXPECT_EQ(program.state.listFileName.view(), "temp\\LESSON1.csv");
  EXPECT_EQ(platform.createdNames, std::vector<std::string>({"temp\\LESSON1.csv"}));
  EXPECT_EQ(platform.screen,
            "\x1b[2J" + sjisOf("   一覧ファイル(LESSON1.csv)を作成しています。") + "\r\n");
  // The builder leaves the console on the list channel, and that is the state in which the next
  // screen finds it.
  EXPECT_EQ(program.console.currentChannel(), OutputChannel::listChannel);
  // The list moves in whole blocks, the rest at the close.
  ASSERT_FALSE(platform.writeSizes.empty());
  for (size_t i = 0; i + 1 < platform.writeSizes.size(); ++i)
    EXPECT_EQ(platform.writeSizes[i], 128u);
  // With every write but the last at 128 bytes, the number of writes and the last size give the
  // total. It must equal the list's length, so no byte is written twice or left out.
  EXPECT_EQ((platform.writeSizes.size() - 1) * 128 + platform.writeSizes.back(), list.size());
  for (size_t size : platform.readSizes) EXPECT_EQ(size, 128u);
}

TEST_F(Builder, EdgeCasesOfDataFiles) {
  // The marker line takes 6 bytes and these 121 make 127, so the CR ends one 128-byte block and
  // its LF starts the next. Taken as two line ends, they would raise the line count.
  std::string straddle = std::string(121, 's');  // its CR is byte 128 of the file
  std::string longLine(200, 'a');
  // The question's line and number stay until the next question marker, so a second answer in a
  // row repeats " 2" and "7#" with an empty text. The text is only emptied by writing a row: the
  // text of an unanswered question runs on into the next one.
  struct Case {
    const char* what;
    // The 0x00 case passes its length, 22, because the string would otherwise stop at that byte.
    std::string data;
    // The number is up to four bytes after "Q#", and a short one takes the closing # with it:
    // "Q#7#" gives "7#", "Q#000123#" gives "0001". The number in the answer marker is not used.
    std::string rows;  // between the header and the summary
    // A last line without a line end adds nothing: "Q#1#", "q" and an unended "A#1#" count as 2
    // complete lines plus 1, and no row is written.
    long questions, lines;
  } cases[] = {
      {"empty file", "", "", 0, 1},
      {"no markers", "x\r\ny\r\n", "", 0, 3},
      {"last line without line end is not examined", "Q#1#\r\nq\r\nA#1#", "", 1, 3},
      {"a 0x00 byte ends the data", std::string("Q#0001#\r\nab\0c\r\nA#0001#\r\n", 22), "", 1, 2},
      {"two question markers run their texts together",
       "Q#0001#\r\none\r\nQ#0002#\r\ntwo\r\nA#0002#\r\n", " 4, 6,0002, one two\r\n", 2, 6},
      {"an answer before any question", "A#1#\r\n", ", 2,,\r\n", 0, 2},
      {"a second answer in a row has an empty text", "Q#7#\r\nq\r\nA#7#\r\nA#7#\r\n",
       " 2, 4,7#, q\r\n 2, 5,7#,\r\n", 1, 5},
      {"commas and quotes are copied", "Q#0001#\r\na,\"b\"'c\r\nA#0001#\r\n",
       " 2, 4,0001, a,\"b\"'c\r\n", 1, 4},
      {"CR, LF and CR LF mixed", "Q#1#\rone\ntwo\r\nA#1#\n", " 2, 5,1#, one two\r\n", 1, 5},
      {"markers need their closing # and the case", "Q#0001\r\nq#1#\r\na#1#\r\n Q#1#\r\n", "", 0,
       5},
      {"Q# alone has an empty number", "Q#\r\nx\r\nA#\r\n", " 2, 4,, x\r\n", 1, 4},
      {"the number is the four bytes after Q#", "Q#000123#\r\nA#1#\r\n", " 2, 3,0001,\r\n", 1, 3},
      {"CR LF straddling two blocks", "Q#1#\r\n" + straddle + "\r\nA#1#\r\n",
       (" 2, 4,1#, " + straddle).substr(0, 77) + "\r\n", 1, 4},
      {"a line of 200 bytes stays one line", "Q#1#\r\n" + longLine + "\r\nA#1#\r\n",
       (" 2, 4,1#, " + longLine).substr(0, 77) + "\r\n", 1, 4},
      {"text stops at the line that takes it past 75 bytes",
       "Q#1#\r\n" + std::string(70, 'b') + "\r\nccccc\r\nddd\r\nA#1#\r\n",
       (" 2, 6,1#, " + std::string(70, 'b') + " c").substr(0, 77) + "\r\n", 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    releaseAllTexts();
    EXPECT_EQ(buildA(c.data), header("A.DAT") + c.rows + summary(c.questions, c.lines));
  }
}

TEST_F(Builder, CountsPastTheSixteenBitRange) {
  std::string data;
  for (int i = 0; i < 33000; ++i) data += "Q#1#\r\nA#1#\r\n";
  std::string list = buildA(data);
  std::string last = " 66000, 66001,1#,\r\n" + summary(33000, 66001);
  ASSERT_GE(list.size(), last.size());
  EXPECT_EQ(list.substr(list.size() - last.size()), last);
}

TEST_F(Builder, EachListDependsOnlyOnItsOwnFile) {
  // A question left open at the end of one file must not reach the next.
  buildA("Q#0009#\r\nleft open\r\n");
  // Both files are built in the same program. Anything kept from the first would show here as the
  // number 0009, its question line or its text; instead those fields are empty.
  EXPECT_EQ(build("B.DAT", "B.DAT", "A#1#\r\n", "TEMP\\B.CSV"),
            header("B.DAT") + ", 2,,\r\n" + summary(0, 2));
}

TEST_F(Builder, NameIsCutAtItsFirstSpace) {
  // An index entry's file field can hold a description after the name, so the builder takes the
  // name only up to the first space.
  std::string list = build("C:\\VOC\\L1.DAT  lesson one", "C:\\VOC\\L1.DAT", "", "TEMP\\L1.CSV");
  EXPECT_EQ(list, header("C:\\VOC\\L1.DAT") + summary(0, 1));
  // The cut name also replaces the one in the program state, so later screens get it without the
  // description.
  EXPECT_EQ(program.state.dataFileName.view(), "C:\\VOC\\L1.DAT");
}

// How the file is cut: the builder's pieces and the most that the platform
// hands over at once.
struct Cut {
  size_t pieceBytes;
  size_t peekBytes;
};

// The list of `data` written with the file cut as `cut` says, and the sizes
// of the reads made.
struct PiecedBuild {
  std::string list;
  std::vector<size_t> reads;
  // Has no value when the build went through.
  std::optional<FailureCode> failure;
};
PiecedBuild buildPieced(const std::string& data, const Cut& cut,
                        void (*inject)(ScriptedPlatform&) = nullptr) {
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["A.DAT"] = data;
  platform.peekBytes = cut.peekBytes;
  // Runs after A.DAT is stored and before the reader and writer start, so a failure set here
  // applies to the whole build.
  if (inject) inject(platform);
  EndOfDataHandler endOfData;
  ListWriter writer(platform);
  LineReader reader(platform, endOfData);
  Console console(platform, writer);
  PiecedBuild built;
  try {
    // Called without a Program, so no screen takes part. The failure is caught and kept, which
    // lets a test look at both its code and the list that was left.
    writeQuestionList(reader, writer, console, endOfData, Text::make("A.DAT"),
                      Text::make("temp\\A.csv"), cut.pieceBytes);
  } catch (const Failure& failure) {
    built.failure = failure.code();
  }
  // Sets a list that does not exist apart from an empty one.
  built.list = platform.files.count("TEMP\\A.CSV") ? platform.files["TEMP\\A.CSV"] : "(none)";
  built.reads = platform.readSizes;
  return built;
}

TEST(PiecedBuilder, TheListIsTheSameHoweverTheFileIsCut) {
  // Lines of every kind, each at many offsets from the edges of pieces: CR
  // LF, lone CRs and LFs, lines longer than a piece (one of them a marker by
  // its first 127 bytes), answers in a row,
  // questions without answers and texts past their limit.
  std::string data;
  // The conditions repeat at different intervals, so the kinds of line follow each other in
  // changing order and fall on changing offsets.
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    data += "Q#" + n + "#\r\n" + std::string(static_cast<size_t>(i % 7) * 13, 'q') + "\r\n";
    // At least 1500 bytes, more than the largest of the small pieces below, 1024, so this line
    // cannot fit into one piece.
    if (i % 5 == 0) data += std::string(1500 + static_cast<size_t>(i) * 37, 'L') + "\n";
    // An answer marker as far as its first 127 bytes show.
    if (i % 5 == 2) data += "A#" + std::string(124, 'x') + "#" + std::string(1400, 'y') + "\r\n";
    // In these rounds the marker at the end of the loop is a second answer to the same question,
    // or at least follows this one without a new number unless another question comes between.
    if (i % 4 == 1) data += "A#" + n + "#\r";
    if (i % 3 == 0) data += "Q#x" + n + "#\n" + std::string(80, 'w') + "\r\n" + "more\r";
    // A long line whose CR is the last byte of a piece, alone or before LF.
    if (i % 6 == 4)
      data += std::string(250 + static_cast<size_t>(i), 'c') + (i % 4 == 0 ? "\r" : "\r\n");
    data += "A#" + n + "#\r\n" + std::string(static_cast<size_t>(i) % 11, 'a') + "\n\r\n";
  }
  // A megabyte for both sizes is more than the whole file, so the builder gets it in one piece.
  const Cut whole{1 << 20, 1 << 20};
  const std::string one = buildPieced(data, whole).list;
  const std::string end = sjisOf("行。") + "\r\n";
  // Two lists broken off in the same way would also be equal, so the reference must first be seen
  // to reach the end of its summary line.
  ASSERT_EQ(one.substr(one.size() - end.size()), end);
  // The three endings are a complete last line, a last line without its line end, and data that
  // stops at a 0x00 byte.
  for (const std::string& ending :
       {std::string(), std::string("Q#end#\r\nopen"), std::string("A#9#\r\n\0A#9#\r\n", 14)}) {
    std::string file = data + ending;
    PiecedBuild reference = buildPieced(file, whole);
    // The platform hands over as much as a piece, more than a piece, or less; 384 does not divide
    // 1024, so the edges of the two do not always meet.
    for (const Cut& cut : {Cut{128, 128}, Cut{128, 4096}, Cut{256, 128}, Cut{1024, 384}}) {
      SCOPED_TRACE(std::to_string(cut.pieceBytes) + "-byte pieces, " +
                   std::to_string(cut.peekBytes) + " bytes at a time, ending " +
                   std::to_string(ending.size()));
      PiecedBuild cutUp = buildPieced(file, cut);
      EXPECT_EQ(cutUp.list, reference.list);
      // The sizes of the platform's reads must not depend on the cut either.
      EXPECT_EQ(cutUp.reads, reference.reads);
    }
  }
}

TEST(PiecedBuilder, LineEndsFallAnywhereInAPiece) {
  // Shifted a byte at a time, every line end of these falls once on each
  // byte of a piece: the last one, where the next byte is not yet known,
  // included. The long lines are carried cut short.
  for (const char* end : {"\r", "\r\n", "\n"}) {
    const std::string tail = "Q#1#" + std::string(end) + std::string(300, 'c') + end + "t" + end +
                             std::string(130, 'd') + end + "A#1#" + end;
    // 260 shifts are a little more than two pieces of 128 bytes, so each line end passes over the
    // edge of a piece.
    for (size_t shift = 0; shift < 260; ++shift) {
      SCOPED_TRACE("line end " + std::to_string(std::strlen(end)) + ", shifted " +
                   std::to_string(shift));
      std::string file = std::string(shift, 'p') + end + tail;
      EXPECT_EQ(buildPieced(file, Cut{128, 256}).list,
                buildPieced(file, Cut{1 << 20, 1 << 20}).list);
    }
  }
}

TEST(PiecedBuilder, FailuresInTheMiddleOfAFileLeaveNoList) {
  std::string data;
  // A question takes 33 bytes, 13200 in all, so byte 6000 lies well inside the file. The rows are
  // at least 27 bytes long and fill more than 80 blocks of 128, so the 20th write also comes long
  // before the end.
  for (int i = 0; i < 400; ++i) data += "Q#0001#\r\nquestion text\r\nA#0001#\r\n";
  struct Case {
    const char* what;
    FailureCode code;
    void (*inject)(ScriptedPlatform&);
  } cases[] = {
      {"a read fails", FailureCode::E, [](ScriptedPlatform& p) { p.failReadAtByte = 6000; }},
      {"a write fails", FailureCode::F, [](ScriptedPlatform& p) { p.failWriteNumber = 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PiecedBuild built = buildPieced(data, Cut{256, 1024}, c.inject);
    EXPECT_EQ(built.failure, c.code);
    // No list existed before, so a partly written one must not remain under the list's name.
    EXPECT_EQ(built.list, "(none)");
  }
}

// The last component starts after a slash, a backslash or a colon, and dots in folder names do not
// count. Its first dot ends the base, so a.b.c gives a.csv. In Shift-JIS the second byte of "表"
// and of "ソ" is 0x5C, the backslash, so a search byte by byte would split those characters.
TEST(ListBaseName, LastComponentUpToItsFirstDot) {
  struct Case {
    std::string name, base;
  } cases[] = {
      {"C:\\VOC\\L1.DAT", "L1.csv"},
      {"lesson1.dat", "lesson1.csv"},
      {"..\\voc\\a.dat", "a.csv"},
      {"../voc/a.dat", "a.csv"},
      {"work.1\\lesson.dat", "lesson.csv"},
      {"C:a.dat", "a.csv"},
      {"a:b.dat", "b.csv"},
      {sjisOf("C:\\DATA\\表.DAT"), sjisOf("表.csv")},
      {sjisOf("ソ\\ソ.dat"), sjisOf("ソ.csv")},
      {"a.b.c", "a.csv"},
      {"lesson", "lesson.csv"},
      {"dir.d\\lesson", "lesson.csv"},
      {"C:\\VOC\\", ".csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listBaseName(Text::make(c.name)).view(), c.base);
  }
}

TEST(ShownFileName, AListIsNamedWithTheSystemsSeparator) {
  // The list's name is kept with a backslash, and only the form shown to the user takes the
  // separator of the system. Where that is a backslash, the two are the same.
  const std::string separator(1, Platform::nameSeparator());
  struct Case {
    std::string dataName, shown;
  } cases[] = {
      {"C:\\VOC\\L1.DAT", "temp" + separator + "L1.csv"},
      // The second byte of "表" is a backslash, and stays one.
      {sjisOf("表\\表.DAT"), "temp" + separator + sjisOf("表.csv")},
      {"..\\lesson", "temp" + separator + "lesson.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataName);
    textSpace().releaseAll();
    EXPECT_EQ(shownFileName(listNamesFor(Text::make(c.dataName)).listFileName.view()), c.shown);
  }
}

TEST(FailureReason, AMissingListFolderSaysHowToMakeIt) {
  EXPECT_EQ(
      failureReason(Failure(FailureCode::F, "cannot create temp\\a.csv: No such file or directory",
                            FileTrouble::directoryMissing),
                    "temp/a.csv"),
      "cannot write temp/a.csv: there is no temp directory here (make it with: mkdir temp)");
  // A file in the folder's place: making the folder would fail.
  EXPECT_EQ(failureReason(Failure(FailureCode::F, "cannot create temp\\a.csv: Not a directory",
                                  FileTrouble::notADirectory),
                          "temp/a.csv"),
            "cannot write temp/a.csv: temp is not a directory (it is a file)");
  // Any other failure is said by its own detail, or not at all.
  EXPECT_EQ(
      failureReason(Failure(FailureCode::E, "cannot read a.dat: Input/output error"), "temp/a.csv"),
      "cannot read a.dat: Input/output error");
  // The code F and the system's words match those of the first case, but the file is another one.
  // The kind of trouble decides the message, not the wording of the detail.
  EXPECT_EQ(failureReason(Failure(FailureCode::F, "cannot open a.dat: No such file or directory",
                                  FileTrouble::fileMissing),
                          "temp/a.csv"),
            "cannot open a.dat: No such file or directory");
  // A failure without a detail gives an empty reason.
  EXPECT_EQ(failureReason(Failure(FailureCode::D, ""), "temp/a.csv"), "");
}

TEST_F(Builder, FailuresLeaveTheEarlierListAsItWas) {
  const std::string earlier = "earlier list\r\n";
  // The cases follow the build from opening the DATA file to closing the list. As even a failed
  // close leaves the earlier list, the new one may take its place only after the close has
  // succeeded.
  struct Case {
    const char* what;
    FailureCode code;
    void (*inject)(ScriptedPlatform&);
  } cases[] = {
      {"DATA file missing", FailureCode::F, [](ScriptedPlatform& p) { p.files.erase("A.DAT"); }},
      {"temp missing", FailureCode::F,
       [](ScriptedPlatform& p) { p.uncreatable.insert("TEMP\\A.CSV"); }},
      {"a write fails", FailureCode::F, [](ScriptedPlatform& p) { p.failWriteNumber = 2; }},
      {"the close fails", FailureCode::F, [](ScriptedPlatform& p) { p.failCloseOfCreated = true; }},
      {"a read fails", FailureCode::E, [](ScriptedPlatform& p) { p.failReadAtByte = 300; }},
  };
  std::string data;
  // 1320 bytes of data, so byte 300 is reached, and over 1000 bytes of list, so a second 128-byte
  // write takes place.
  for (int i = 0; i < 40; ++i) data += "Q#0001#\r\nquestion text\r\nA#0001#\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPlatform p;
    Program fresh(p);
    p.files["A.DAT"] = data;
    p.files["TEMP\\A.CSV"] = earlier;
    // Has to come after both files are stored, since the first case erases A.DAT again.
    c.inject(p);
    fresh.state.dataFileName = Text::make("A.DAT");
    try {
      // enter() lets the Failure out to the caller, so its code and detail can be looked at here.
      fresh.enter(ScreenId::QuestionListBuilder);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), c.code);
      // The detail has to name the file concerned; "A." fits both A.DAT and the list A.csv.
      EXPECT_NE(failure.detail().find("A."), std::string::npos) << failure.detail();
    }
    EXPECT_EQ(p.files["TEMP\\A.CSV"], earlier);
  }
}

}  // namespace
}  // namespace mondlst
