#include "terminal/key_queue.h"

#include <gtest/gtest.h>

#include "terminal/key_events.h"

namespace mondlst {
namespace {

using namespace key_events;

TEST(KeyQueueTest, AScriptsKeyWaitsOnlyOnceAWaitHasComeToIt) {
  // A poll finds typed keys at once, but a script's next key only once the
  // program has waited for it, so that a poll before a pause finds nothing
  // to discard.
  for (bool script : {false, true}) {
    SCOPED_TRACE(script);
    KeyQueue keys(script);
    keys.push(character("a"));
    keys.push(character("b"));
    ASSERT_TRUE(keys.holdsKeys());
    EXPECT_EQ(keys.ready(false), !script);
    EXPECT_TRUE(keys.ready(true));
    EXPECT_TRUE(keys.ready(false)) << "a key once released stays waiting";
    EXPECT_EQ(keys.takeByte(), 'a');
    EXPECT_EQ(keys.ready(false), !script) << "the next key is held again";
    EXPECT_TRUE(keys.ready(true));
    EXPECT_EQ(keys.takeByte(), 'b');
    EXPECT_FALSE(keys.holdsKeys());
  }
}

TEST(KeyQueueTest, AKeyHalfTakenAndTheLineFeedOfACrLfGo) {
  KeyQueue keys;
  // A two-byte character whose first byte direct input took cannot be
  // typed into a line: the rest of it is dropped.
  keys.push(character("\x82\xa0"));
  keys.push(control("\r"));
  keys.push(control("\n"));
  keys.push(character("x"));
  ASSERT_TRUE(keys.holdsKeys());
  EXPECT_EQ(keys.takeByte(), 0x82);
  EXPECT_EQ(keys.takeKey(), std::nullopt);
  std::optional<KeyEvent> end = keys.takeKey();
  ASSERT_EQ(end, control("\r"));
  // From a pipe the LF after a CR ends the same line; from a terminal it is
  // a key of its own.
  keys.lineEnded(*end, true);
  ASSERT_TRUE(keys.holdsKeys());
  EXPECT_EQ(keys.takeKey(), character("x"));

  KeyQueue typed;
  typed.push(control("\r"));
  typed.push(control("\n"));
  ASSERT_TRUE(typed.holdsKeys());
  typed.lineEnded(*typed.takeKey(), false);
  ASSERT_TRUE(typed.holdsKeys());
  EXPECT_EQ(typed.takeKey(), control("\n"));
}

}  // namespace
}  // namespace mondlst
