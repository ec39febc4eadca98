/*
 * Checks how console input records and the size of the window become keys and screen actions.
 * Records go in through add(); keys come out through take(), while size records only set a mark.
 * look() then compares the window's present size with the size last seen and answers with the
 * notice, a repaint or nothing. start() has to come first, as it gives the size that the first
 * look() compares with.
 */
#include "terminal/window_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_events.h"

namespace mondlst {
namespace {

using Type = ConsoleInputRecord::Type;

// A visible window of `columns` x `rows`, at `top` of a taller buffer.
ConsoleWindow window(int columns, int rows, int top = 0) {
  // The edges are inclusive: 80 x 25 at top 300 is columns 0 to 79 and rows 300 to 324.
  return {0, top, columns - 1, top + rows - 1};
}

// The leading true matters: a key record with false there yields no key, as the last test shows.
ConsoleInputRecord key(char16_t unit) { return {Type::key, {true, 1, 0, unit}}; }
// The size is that of the buffer, which may be far taller than the window.
ConsoleInputRecord resized(int bufferColumns, int bufferRows) {
  return {Type::windowBufferSize, {}, bufferColumns, bufferRows};
}
ConsoleInputRecord other(Type type) { return {type, {}}; }

TEST(ConsoleEventsTest, ShowsTheNoticeAtTheStartOnlyInASmallWindow) {
  struct Row {
    ConsoleWindow window;
    WindowAction expected;
  };
  // The least size is 80 x 25, and both sides must reach it: one column or one row fewer gives the
  // notice. How far down its buffer the window stands plays no part.
  const Row rows[] = {
      {window(80, 25), WindowAction::none},       {window(120, 40, 300), WindowAction::none},
      {window(79, 25), WindowAction::showNotice}, {window(80, 24), WindowAction::showNotice},
      {window(40, 10), WindowAction::showNotice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.window.columns()) + "x" + std::to_string(row.window.rows()));
    ConsoleEvents events;
    EXPECT_EQ(events.start(row.window), row.expected);
  }
}

// Each step: the records of one read, then a look at the window as it is
// after them.
struct Step {
  std::vector<ConsoleInputRecord> records;
  ConsoleWindow window;
  bool sizeReported;
  WindowAction expected;
};

TEST(ConsoleEventsTest, ShowsTheNoticeOrPaintsAgainWhenTheWindowChangesItsSize) {
  struct Row {
    const char* name;
    ConsoleWindow start;
    std::vector<Step> steps;
  };
  // An unchanged size gives nothing, even after a size record; a changed one gives the notice
  // below 80 x 25 and a repaint otherwise. In the row on the buffer, the record says 120 columns
  // both times, but the window has 70 and then 120, so the notice comes first and the repaint
  // second.
  const Row rows[] = {
      {"keys alone change nothing",
       window(80, 25),
       {{{key(u'a'), key(u'1')}, window(80, 25), false, WindowAction::none}}},
      {"smaller, then large enough again",
       window(80, 25),
       {{{resized(60, 20)}, window(60, 20), true, WindowAction::showNotice},
        {{resized(80, 25)}, window(80, 25), true, WindowAction::repaint}}},
      {"too small from the start, then large enough",
       window(40, 10),
       {{{resized(100, 30)}, window(100, 30), true, WindowAction::repaint}}},
      {"the window decides, not the buffer of the record",
       window(80, 25),
       {{{resized(120, 9001)}, window(70, 30, 500), true, WindowAction::showNotice},
        {{resized(120, 9001)}, window(120, 30, 500), true, WindowAction::repaint}}},
      {"a record that changes nothing that shows",
       window(80, 25),
       {{{resized(80, 300)}, window(80, 25), true, WindowAction::none}}},
      {"a window scrolled down its buffer is no new size",
       window(80, 25),
       {{{}, window(80, 25, 100), false, WindowAction::none}}},
      {"a new height without a record, as within a taller buffer",
       window(80, 25),
       {{{}, window(80, 20), false, WindowAction::showNotice},
        {{}, window(80, 40), false, WindowAction::repaint}}},
      {"small and smaller: the notice again",
       window(80, 25),
       {{{resized(60, 20)}, window(60, 20), true, WindowAction::showNotice},
        {{resized(50, 20)}, window(50, 20), true, WindowAction::showNotice}}},
      {"larger and larger: painted again each time",
       window(80, 25),
       {{{resized(90, 30)}, window(90, 30), true, WindowAction::repaint},
        {{resized(100, 30)}, window(100, 30), true, WindowAction::repaint}}},
      {"many records of one read give one look",
       window(80, 25),
       {{{resized(70, 25), key(u'x'), resized(75, 25), resized(90, 25)},
         window(90, 25),
         true,
         WindowAction::repaint}}},
      {"mouse, menu and focus records give nothing",
       window(80, 25),
       {{{other(Type::mouse), other(Type::menu), other(Type::focus)},
         window(80, 25),
         false,
         WindowAction::none}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConsoleEvents events;
    events.start(row.start);
    for (size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& step = row.steps[i];
      for (const ConsoleInputRecord& record : step.records) events.add(record);
      // This has to be read before look(), which clears the mark even when its answer is none.
      EXPECT_EQ(events.sizeReported(), step.sizeReported);
      EXPECT_EQ(events.look(step.window), step.expected);
      EXPECT_FALSE(events.sizeReported());
    }
  }
}

TEST(ConsoleEventsTest, KeysAmongOtherRecordsComeOutInOrder) {
  using namespace key_events;
  ConsoleEvents events;
  events.start(window(80, 25));
  // The Escape is followed by more records and still comes out as a key of its own, not as the
  // start of a sequence.
  for (const ConsoleInputRecord& record :
       {key(u'a'), resized(60, 20), other(Type::focus), key(u'\x1b'), other(Type::mouse),
        ConsoleInputRecord{Type::key, {false, 1, 0, u'b'}}, key(u'c')}) {
    events.add(record);
  }
  std::vector<KeyEvent> keys;
  while (std::optional<KeyEvent> taken = events.take()) keys.push_back(*taken);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{character("a"), kEscape, character("c")}));
  // Taking the keys leaves the mark of the size record in place.
  EXPECT_TRUE(events.sizeReported());
}

}  // namespace
}  // namespace mondlst
