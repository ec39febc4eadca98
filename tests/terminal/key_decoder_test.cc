/*
 * Feeds bytes to a KeyDecoder one at a time and compares the keys it gives with the lists
 * expected. Bytes go in through add and finished keys come out through take; a byte that may begin
 * something longer is held until a later byte, a timeout or the end of input settles it. The
 * tables use decode, which has a new decoder for each row, while the timing tests drive one
 * decoder step by step. Time is passed in as a number, so no test really waits.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/key_events.h"

using namespace std::chrono_literals;

namespace mondlst {
namespace {

// Empties the queue, so a second call on the same decoder gives just the keys finished since the
// first. The timing tests rely on this.
std::vector<KeyEvent> takeAll(KeyDecoder& decoder) {
  std::vector<KeyEvent> events;
  while (std::optional<KeyEvent> event = decoder.take()) events.push_back(*event);
  return events;
}

std::vector<KeyEvent> decode(std::string_view bytes,
                             TerminalEncoding encoding = TerminalEncoding::utf8) {
  // Neither timeout nor end is called, so an unfinished sequence at the end of the bytes would
  // give no key. The rows for decode therefore end with something complete.
  KeyDecoder decoder(encoding);
  for (char c : bytes) decoder.add(static_cast<uint8_t>(c));
  return takeAll(decoder);
}

using namespace key_events;

struct Row {
  std::string bytes;
  std::vector<KeyEvent> expected;
};

void checkRows(const std::vector<Row>& rows, TerminalEncoding encoding) {
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    EXPECT_EQ(decode(row.bytes, encoding), row.expected);
  }
}

// DEL and BS are both Backspace, but CR and LF stay two different controls.
TEST(KeyDecoderTest, PlainBytesAndTheKeysOfTheirOwn) {
  checkRows(
      {
          {"y", {character("y")}},
          {"\r", {control("\r")}},
          {"\n", {control("\n")}},
          {"\x0b", {control("\x0b")}},
          {"\x7f", {kBackspace}},
          {"\x08", {kBackspace}},
      },
      TerminalEncoding::utf8);
}

// The second "[" changes the meaning of the last byte: ESC [ C is Right, while ESC [ [ C is F3.
TEST(KeyDecoderTest, SequencesInEitherSpellingAreOneKey) {
  checkRows(
      {
          {"\x1b[A", {kUp}},
          {"\x1bOA", {kUp}},
          {"\x1b[B", {kDown}},
          {"\x1bOB", {kDown}},
          {"\x1b[C", {kRight}},
          {"\x1bOC", {kRight}},
          {"\x1b[D", {kLeft}},
          {"\x1bOD", {kLeft}},
          {"\x1bOR", {kF3}},
          {"\x1b[13~", {kF3}},
          {"\x1b[[C", {kF3}},
      },
      TerminalEncoding::utf8);
}

// An arrow with parameters, as in ESC [1;5A, is not taken for the plain arrow. A control byte
// inside a sequence ends it and is then read afresh, so the ESC in the row before the last begins
// an Up of its own.
TEST(KeyDecoderTest, OtherSequencesAreSwallowedWhole) {
  // The byte after each sequence must come out on its own, untouched.
  checkRows(
      {
          {"\x1b[1;5Ax", {kOther, character("x")}},
          {"\x1b[15~x", {kOther, character("x")}},
          {"\x1bOPx", {kOther, character("x")}},
          {"\x1b[Hx", {kOther, character("x")}},
          {"\x1b[3~x", {kOther, character("x")}},
          {"\x1b[[Ax", {kOther, character("x")}},
          {"\x1bO2Rx", {kOther, character("x")}},
          {"\x1b[200;300;400;500;600~x", {kOther, character("x")}},
          // Cut short by a byte that cannot be part of it.
          {"\x1b[1\x1b[A", {kOther, kUp}},
          {"\x1b[1\r", {kOther, control("\r")}},
      },
      TerminalEncoding::utf8);
}

// A byte that cannot continue a sequence settles the ESC at once, with no timeout. Of two ESCs the
// first is the key and the second begins the arrow.
TEST(KeyDecoderTest, EscapeBeforeWhatStartsNoSequence) {
  checkRows(
      {
          {"\x1bx", {kEscape, character("x")}},
          {"\x1b\r", {kEscape, control("\r")}},
          {"\x1b\x1b[A", {kEscape, kUp}},
          {"\x1b\xe3\x81\x82", {kEscape, character("\x82\xa0")}},
      },
      TerminalEncoding::utf8);
}

// Bad input differs in the number of keys. After 0xe0 the byte 0x81 is not allowed, so all three
// bytes fail singly and give three keys. 0xe3 0x81 is a valid beginning cut short by the y: one
// key for both bytes, then the y.
TEST(KeyDecoderTest, Utf8CharactersArriveAsShiftJis) {
  checkRows(
      {
          {"\xe3\x81\x82", {character("\x82\xa0")}},  // あ
          {"\xef\xbd\xb1", {character("\xb1")}},      // half-width ｱ
          {"\xe2\x86\x91", {character("\x81\xaa")}},  // ↑
          {"\xc3\xa9", {kUnrepresentable}},           // é
          {"\xf0\x9f\x98\x80", {kUnrepresentable}},   // an emoji
          {"\xc2\x80", {kUnrepresentable}},           // a C1 control
          {"\xff", {kUnrepresentable}},
          {"\xe0\x81\x82", {kUnrepresentable, kUnrepresentable, kUnrepresentable}},
          {"\xe3\x81y", {kUnrepresentable, character("y")}},
      },
      TerminalEncoding::utf8);
}

// 0x5c as a trail byte belongs to its character and is not a backslash. CR cannot be a trail byte,
// so the lead byte before it fails alone and the CR still arrives as a control.
TEST(KeyDecoderTest, ShiftJisTerminalTypesItsOwnBytes) {
  checkRows(
      {
          {"\x82\xa0", {character("\x82\xa0")}},
          {"\x83\x5c", {character("\x83\x5c")}},
          {"\xb1", {character("\xb1")}},
          {"\x85\x40", {kUnrepresentable}},
          {"\xa0", {kUnrepresentable}},
          {"\x82\r", {kUnrepresentable, control("\r")}},
          {"\x1b[A", {kUp}},
      },
      TerminalEncoding::shiftJis);
}

// The limit is 30 ms, and timeouts add up: after 12 there are 18 left, 12 + 17 = 29 still gives
// nothing, and the last 1 ms releases the Escape.
TEST(KeyDecoderTest, LoneEscapeIsSettledByTime) {
  KeyDecoder decoder(TerminalEncoding::utf8);
  decoder.add(0x1b);
  EXPECT_TRUE(decoder.holding());
  decoder.timeout(12ms);
  EXPECT_EQ(decoder.timeLeft(), 18ms);
  decoder.timeout(17ms);
  EXPECT_EQ(takeAll(decoder), std::vector<KeyEvent>{});
  decoder.timeout(1ms);
  EXPECT_EQ(takeAll(decoder), std::vector<KeyEvent>{kEscape});
  EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoderTest, TimeoutSettlesWhateverIsHeld) {
  struct TimedRow {
    std::string bytes;
    std::chrono::milliseconds wait;
    std::vector<KeyEvent> expected;
  };
  // Once a "[" has followed, the timeout gives one kOther for all the held bytes and not an Escape
  // with characters after it. The y was never held, so the wait adds nothing to it.
  const TimedRow rows[] = {
      {"\x1b", 29ms, {}},
      {"\x1b", 30ms, {kEscape}},
      {"\x1b[", 30ms, {kOther}},
      {"\x1b[1;5", 30ms, {kOther}},
      {"\xe3\x81", 30ms, {kUnrepresentable}},
      {"y", 30ms, {character("y")}},
  };
  for (const TimedRow& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes) + " after " + std::to_string(row.wait.count()) +
                 "ms");
    KeyDecoder decoder(TerminalEncoding::utf8);
    for (char c : row.bytes) decoder.add(static_cast<uint8_t>(c));
    decoder.timeout(row.wait);
    EXPECT_EQ(takeAll(decoder), row.expected);
  }
}

// The two waits make 50 ms together, more than the limit of 30, but the "[" between them restarted
// the count. The sequence is thus still open when the A completes it.
TEST(KeyDecoderTest, EachByteStartsTheWaitAgain) {
  KeyDecoder decoder(TerminalEncoding::utf8);
  decoder.add(0x1b);
  decoder.timeout(25ms);
  decoder.add('[');
  decoder.timeout(25ms);
  EXPECT_TRUE(decoder.holding());
  decoder.add('A');
  EXPECT_EQ(takeAll(decoder), std::vector<KeyEvent>{kUp});
}

TEST(KeyDecoderTest, EndOfInputSettlesAtOnce) {
  KeyDecoder decoder(TerminalEncoding::utf8);
  decoder.add('y');
  decoder.add(0x1b);
  decoder.end();
  // The y was already finished and must stay ahead of the Escape that end releases. The extra
  // parentheses keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ(takeAll(decoder), (std::vector<KeyEvent>{character("y"), kEscape}));
}

}  // namespace
}  // namespace mondlst
