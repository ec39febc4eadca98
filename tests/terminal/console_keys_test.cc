/*
 * Feeds lists of console key records to a ConsoleKeyMapper and compares the keys it gives with
 * lists written in the names of key_events.h. The tests are tables: press and release build the
 * records, a Row sets them beside the expected keys, and mapAll runs them through a mapper of
 * their own, so a surrogate half held in one row cannot reach the next. Comparing whole lists
 * checks the number and the order of the keys as well as their values.
 */
#include "terminal/console_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/key_events.h"
#include "text/sjis_codec.h"

namespace mondlst {

namespace {

namespace vk = virtual_key;

std::vector<KeyEvent> mapAll(const std::vector<ConsoleKeyRecord>& records) {
  ConsoleKeyMapper mapper;
  // All records go in before the first key is taken, so the mapper has to queue its keys in order.
  // Nothing marks the end of the input here, which is why the rows with a lone half follow it with
  // another record that settles it.
  for (const ConsoleKeyRecord& record : records) mapper.add(record);
  std::vector<KeyEvent> keys;
  while (std::optional<KeyEvent> key = mapper.take()) keys.push_back(*key);
  return keys;
}

// A unit of 0 means that the key has no character. The record is filled by position, and repeat
// and virtualKey have the same type, so swapping them would still compile.
ConsoleKeyRecord press(uint16_t virtualKey, char16_t unit = 0, uint16_t repeat = 1) {
  return {true, repeat, virtualKey, unit};
}
// Takes the unit a press would have, so that a row can show that a release gives nothing even when
// it carries a character.
ConsoleKeyRecord release(uint16_t virtualKey, char16_t unit = 0) {
  return {false, 1, virtualKey, unit};
}

using namespace key_events;

struct Row {
  const char* name;
  std::vector<ConsoleKeyRecord> records;
  std::vector<KeyEvent> expected;
};

// The same keys, byte for byte, that a UTF-8 terminal's bytes give through
// KeyDecoder: what the POSIX platform delivers.
TEST(ConsoleKeyMapperTest, KeysGiveTheBytesOfTheTerminalsKeys) {
  // Ctrl+[ has the unit 0x1b and is a finished Esc at once: the "[" after it stays a character,
  // whereas the same two bytes from a terminal would begin a sequence. Both units of Backspace end
  // in the same key.
  const std::vector<Row> rows = {
      {"arrows",
       {press(vk::kUp), press(vk::kDown), press(vk::kRight), press(vk::kLeft)},
       {kUp, kDown, kRight, kLeft}},
      {"Backspace types 0x08", {press(vk::kBack, u'\x08')}, {kBackspace}},
      {"Ctrl+Backspace types 0x7F", {press(vk::kBack, u'\x7f')}, {kBackspace}},
      {"Esc", {press(vk::kEscape, u'\x1b')}, {kEscape}},
      {"Ctrl+[ is Esc too, never the start of a sequence",
       {press(0xDB, u'\x1b'), press('A', u'[')},
       {kEscape, character("[")}},
      {"F3", {press(vk::kF3)}, {kF3}},
      {"other keys without a character",
       {press(vk::kF1), press(vk::kPrior), press(0x2E)},
       {kOther, kOther, kOther}},
      {"Enter, Ctrl+Enter and Ctrl+K are controls",
       {press(0x0D, u'\r'), press(0x0D, u'\n'), press('K', u'\x0b')},
       {control("\r"), control("\n"), control("\x0b")}},
      {"ASCII",
       {press('A', u'a'), press('1', u'1'), press(0x20, u' ')},
       {character("a"), character("1"), character(" ")}},
      {"a double-byte character", {press(0, u'\u6f22')}, {character(sjis::fromUnicode(0x6F22))}},
      {"a half-width katakana", {press(0, u'\uff71')}, {character("\xb1")}},
      {"a character Shift-JIS cannot hold", {press(0, u'\u00e9')}, {kUnrepresentable}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mapAll(row.records), row.expected);
  }
}

TEST(ConsoleKeyMapperTest, ReleasesModifiersAndTheInputMethodGiveNothing) {
  // The input method's key is dropped without a unit but gives あ when it carries one, so the
  // virtual key alone must not decide. In the last row four records, two presses and two releases,
  // give one "A".
  const std::vector<Row> rows = {
      {"releases", {release('A', u'a'), release(vk::kUp), release(vk::kEscape, u'\x1b')}, {}},
      {"modifiers alone",
       {press(vk::kShift), press(vk::kControl), press(vk::kMenu), press(vk::kCapital),
        press(vk::kNumLock), press(vk::kLeftWindows), press(vk::kLeftShift), press(vk::kRightMenu)},
       {}},
      {"the keys of the input method",
       {press(vk::kProcessKey), press(vk::kKanji), press(vk::kConvert)},
       {}},
      {"the character the input method gives",
       {press(vk::kProcessKey, u'\u3042')},
       {character(sjis::fromUnicode(0x3042))}},
      {"a shifted letter counts once",
       {press(vk::kShift), press('A', u'A'), release('A', u'A'), release(vk::kShift)},
       {character("A")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mapAll(row.records), row.expected);
  }
}

// With two high halves and a low one, the second high half breaks off the first, which gives one
// key, and then joins the low half for the other. Shift between the halves gives no key and must
// leave the held half alone, or that row would end with two keys.
TEST(ConsoleKeyMapperTest, RepeatsAndSurrogatePairs) {
  // Shift-JIS has neither U+1F600 nor U+20B9F: a joined pair gives one
  // key, a broken pair a key for each lone half.
  const std::vector<Row> rows = {
      {"a repeat count",
       {press(vk::kDown, 0, 3), press('A', u'x', 2)},
       {kDown, kDown, kDown, character("x"), character("x")}},
      {"a pair is one character", {press(0, u'\xd83d'), press(0, u'\xde00')}, {kUnrepresentable}},
      {"a pair, then a character",
       {press(0, u'\xd842'), press(0, u'\xdf9f'), press('A', u'a')},
       {kUnrepresentable, character("a")}},
      {"a high half broken off by a character",
       {press(0, u'\xd83d'), press('A', u'a')},
       {kUnrepresentable, character("a")}},
      {"a high half broken off by a key",
       {press(0, u'\xd83d'), press(vk::kUp)},
       {kUnrepresentable, kUp}},
      {"two high halves, then a low one",
       {press(0, u'\xd83d'), press(0, u'\xd83d'), press(0, u'\xde00')},
       {kUnrepresentable, kUnrepresentable}},
      {"a lone low half",
       {press(0, u'\xde00'), press('A', u'a')},
       {kUnrepresentable, character("a")}},
      {"a modifier between the halves breaks nothing",
       {press(0, u'\xd83d'), press(vk::kShift), press(0, u'\xde00')},
       {kUnrepresentable}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mapAll(row.records), row.expected);
  }
}

}  // namespace
}  // namespace mondlst
