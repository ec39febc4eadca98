/*
 * Drives a Keyboard with typed bytes from a scripted platform and checks what each read returns,
 * which bytes stay pending and what reaches the screen. Most tests run a table of rows through one
 * fixture, so a row has to leave no pending keys, and a test that looks at the screen clears it
 * between rows. Line input goes through the console, with a prompt, an echo and a new prompt after
 * a failure. The text space is reached through a function instead of the fixture, so the test that
 * fills it also has to release it.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/list_writer.h"
#include "platform/scripted_platform.h"
#include "text/text_ops.h"

namespace mondlst {
namespace {

using enum OutputChannel;

class KeyboardTest : public testing::Test {
 protected:
  // Members are built in this order, and each constructor takes references to earlier ones, so the
  // platform must stay first and the keyboard last. GoogleTest builds a new fixture for each test,
  // so pending keys and the screen don't carry over from one to the next.
  ScriptedPlatform platform;
  ListWriter writer{platform};
  Console console{platform, writer};
  Keyboard keyboard{platform, console};
};

TEST_F(KeyboardTest, KeyNameOfEveryByte) {
  const std::map<int, std::string_view> named = {
      {0x0D, "Enter"}, {0x20, "Space"}, {0x4D, "M"}, {0x6D, "M"}, {0x0C, "M"}, {0x50, "N"},
      {0x4E, "N"},     {0x6E, "N"},     {0x0A, "N"}, {0x48, "B"}, {0x42, "B"}, {0x62, "B"},
      {0x0B, "B"},     {0x4B, "V"},     {0x56, "V"}, {0x76, "V"}, {0x08, "V"}, {0x30, "0"},
      {0x31, "1"},     {0x32, "2"},     {0x33, "3"}, {0x34, "4"}, {0x35, "5"}, {0x36, "6"},
      {0x37, "7"},     {0x38, "8"},     {0x39, "9"}, {0x46, "F"}, {0x66, "F"}, {0x1B, "Esc"},
      {0x45, "Esc"},   {0x65, "Esc"},   {0x59, "Y"}, {0x79, "Y"},
  };
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    // A byte left over from the round before would be read in place of this one, so the test stops
    // here instead of reporting false mismatches for the rest of the bytes.
    ASSERT_EQ(platform.pendingKeys(), "");
    // A byte without a name is skipped, so the CR behind it gives "Enter".
    platform.type(std::string(1, static_cast<char>(b)) + "\r");
    // The lookup uses the int, not the char, so bytes from 0x80 up can't turn negative. For b =
    // 0x0D the byte itself gives "Enter" and the second CR stays pending.
    auto row = named.find(b);
    bool hasName = row != named.end();
    EXPECT_EQ(keyboard.readKeyName().view(), hasName ? row->second : "Enter");
    EXPECT_EQ(platform.pendingKeys(), hasName ? "\r" : "");
    // Takes the CR that a named byte left behind, so the next round starts with no keys.
    if (hasName) keyboard.pollKey();
  }
  EXPECT_EQ(platform.screen, "");
}

TEST_F(KeyboardTest, ArrowsOfBothKeyboardsGiveTheSameNames) {
  struct Row {
    const char* keyboard;
    std::string keys;
  };
  // The second row needs its explicit length of 8, because a string built from the bare literal
  // would end at the first 0 byte. Those 0 bytes have no name and are skipped, which leaves H, P,
  // K and M to give B, N, V and M.
  const Row rows[] = {
      {"PC-9800", "\x0b\x0a\x08\x0c"},
      {"IBM PC", std::string("\0H\0P\0K\0M", 8)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyboard);
    platform.type(row.keys);
    std::vector<std::string_view> names;
    for (int i = 0; i < 4; ++i) names.push_back(keyboard.readKeyName().view());
    EXPECT_EQ(names, (std::vector<std::string_view>{"B", "N", "V", "M"}));
    EXPECT_EQ(platform.pendingKeys(), "");
  }
}

TEST_F(KeyboardTest, PollKey) {
  struct Row {
    std::string keys;
    std::string_view result;
    std::string_view left;
  };
  const Row rows[] = {
      {"", "", ""},
      {"ab", "a", "b"},
      {"\x82\xa0", "\x82", "\xa0"},
      // A 0 byte is consumed and gives the empty text.
      {std::string("\0H", 2), "", "H"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.keys));
    platform.type(row.keys);
    size_t used = textSpace().used();
    Text key = keyboard.pollKey();
    EXPECT_EQ(key.view(), row.result);
    // A one-byte or empty result must take nothing from the text space.
    EXPECT_EQ(textSpace().used(), used);
    EXPECT_EQ(platform.pendingKeys(), row.left);
    while (!platform.pendingKeys().empty()) keyboard.pollKey();
  }
  EXPECT_EQ(platform.screen, "");
}

TEST_F(KeyboardTest, DrainKeysStopsAtAZeroByte) {
  struct Row {
    std::string keys;
    std::string_view left;
  };
  // The 0 byte that stops the drain is itself consumed: of "ab\0Pc", the bytes a, b and 0 go and
  // "Pc" stays.
  const Row rows[] = {
      {"", ""},
      {"abc", ""},
      {std::string("\0H", 2), "H"},
      {std::string("ab\0Pc", 5), "Pc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.keys));
    platform.type(row.keys);
    keyboard.drainKeys();
    EXPECT_EQ(platform.pendingKeys(), row.left);
    while (!platform.pendingKeys().empty()) keyboard.pollKey();
  }
}

TEST_F(KeyboardTest, WaitForKeyLeavesTheKeyWaiting) {
  platform.type("a");
  keyboard.waitForKey();
  EXPECT_EQ(platform.pendingKeys(), "a");
  EXPECT_EQ(platform.screen, "");
}

TEST_F(KeyboardTest, InputEndsWhenNoKeyWillCome) {
  struct Row {
    const char* name;
    std::string keys;
    std::function<void()> read;
  };
  // Neither "a" nor "Z" has a key name, so both are skipped before the input runs out. In the last
  // row the unclosed quote fails the first line, and it is the second prompt that finds no keys.
  const Row rows[] = {
      {"waitForKey", "", [&] { keyboard.waitForKey(); }},
      {"readKeyName past unnamed keys", "aZ", [&] { keyboard.readKeyName(); }},
      {"readLine with no line", "abc", [&] { keyboard.readLine(); }},
      {"readLine re-prompting", "\"abc\r", [&] { keyboard.readLine(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform.type(row.keys);
    EXPECT_THROW(row.read(), InputEnded);
    while (!platform.pendingKeys().empty()) keyboard.pollKey();
  }
}

TEST_F(KeyboardTest, ReadLineTakesTheTextFromTheTypedLine) {
  struct Row {
    std::string line;
    std::string result;
  };
  // Inside quotes a doubled quote stands for one, so '''' gives a single quote. A quote counts as
  // opening only at the start of the line, as a"b,c shows, and text after the closing quote is
  // dropped.
  const Row rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"abc,def,g", "abc"},
      {",abc", ""},
      {" a b,c", " a b"},
      {"  ", "  "},
      {"a\"b,c", "a\"b"},
      {"\"a,b\"", "a,b"},
      {"'a,b'", "a,b"},
      {"\"it's\"", "it's"},
      {"'say \"hi\"'", "say \"hi\""},
      {"\"a\"\"b\"", "a\"b"},
      {"''''", "'"},
      {"\"\"", ""},
      {"''", ""},
      {"\"abc\"rest,x", "abc"},
      {std::string("ab\0cd", 5), "ab"},
      {std::string(127, 'x'), std::string(127, 'x')},
      // The line editor refuses bytes past the 127th.
      {std::string(130, 'y'), std::string(127, 'y')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.line));
    platform.screen.clear();
    platform.type(row.line + "\r");
    EXPECT_EQ(keyboard.readLine().view(), row.result);
    // The echo shows the line as typed, with quotes, commas and the part after a 0 byte, and not
    // the text taken from it.
    EXPECT_EQ(platform.screen, "? " + row.line.substr(0, 127) + "\r\n");
    EXPECT_EQ(console.columnCount(consoleChannel), 0);
    EXPECT_EQ(platform.pendingKeys(), "");
  }
}

TEST_F(KeyboardTest, ReadLinePromptsAgainAfterAFailure) {
  struct Row {
    const char* name;
    bool fillTextSpace;
    std::string keys;
    std::string screen;
  };
  const std::string q100(100, 'q');
  const Row rows[] = {
      {"unclosed quote", false, "\"abc\rok\r", "? \"abc\r\n$ error ? ok\r\n"},
      {"the other quote does not close", false, "'ab\"\rok\r", "? 'ab\"\r\n$ error ? ok\r\n"},
      {"no room for the typed text", true, q100 + "\rok\r",
       "? " + q100 + "\r\n" + "M error ? ok\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty text space, so what an earlier row made can't change the 75
    // bytes counted on below.
    releaseAllTexts();
    std::vector<Text> held;
    // 597 texts of 100 bytes leave 75 bytes of the text space.
    if (row.fillTextSpace) {
      for (int i = 0; i < 597; ++i) held.push_back(Text::make(q100));
    }
    platform.screen.clear();
    platform.type(row.keys);
    // The 100 typed bytes don't fit in the 75 left, but the 2 bytes of "ok" do, so the second try
    // succeeds while the space is still nearly full.
    EXPECT_EQ(keyboard.readLine().view(), "ok");
    EXPECT_EQ(platform.screen, row.screen);
    EXPECT_EQ(console.columnCount(consoleChannel), 0);
    EXPECT_EQ(platform.pendingKeys(), "");
  }
  // Leaves the text space empty for the tests that run after this one.
  releaseAllTexts();
}

TEST_F(KeyboardTest, ReadLineWritesOnTheConsoleWhileTheListIsCurrent) {
  writer.create(Text::constant("temp\\list.csv"));
  console.selectChannel(listChannel);
  platform.type("\"abc\rok\r");
  EXPECT_EQ(keyboard.readLine().view(), "ok");
  EXPECT_EQ(platform.screen, "? \"abc\r\n$ error ? ok\r\n");
  // Prompt, echo and error message go to the screen, yet the list must be the current channel
  // again afterwards.
  EXPECT_EQ(console.currentChannel(), listChannel);
  writer.close();
  EXPECT_EQ(platform.files.at("TEMP\\LIST.CSV"), "");
}

TEST(ParseTypedLine, LongerThanATypedLineIsCutLikeAnyMadeText) {
  // Only readLine limits a line to 127 bytes; parseTypedLine takes any length.
  const std::string a300(300, 'a');
  for (const std::string& line : {a300, "\"" + a300 + "\"", "'" + a300 + "'"}) {
    SCOPED_TRACE(line.substr(0, 2));
    // The quotes don't count towards the 255 bytes: all three forms give the same 255 of the 300
    // letters.
    EXPECT_EQ(parseTypedLine(line).view(), std::string(255, 'a'));
  }
}

}  // namespace
}  // namespace mondlst
