/*
 * Fills the text space, which the whole process shares, to its last byte and checks what fits,
 * what fails and what gives room back. A made text takes its length plus one byte, so the tests
 * can state the use exactly. Each fills the space with texts of 100 bytes, which must stay held to
 * keep their room, and then watches used() and the failure code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/text_ops.h"

namespace mondlst {
namespace {

const std::string kHundred(100, 'h');
// 597 texts of 100 bytes take 597 * 101 bytes, which leaves 75.
constexpr size_t kHundredsThatFit = 597;

class TextSpaceTest : public testing::Test {
 protected:
  // The space is one for the whole process; start each test from empty.
  void SetUp() override { releaseAllTexts(); }
  void TearDown() override { releaseAllTexts(); }

  // The caller must keep the vector: dropping it returns the room and the space is no longer full.
  static std::vector<Text> fill() {
    std::vector<Text> held;
    for (size_t i = 0; i < kHundredsThatFit; ++i) held.push_back(Text::make(kHundred));
    return held;
  }

  // Besides failing with M, a refused text must leave used() as it was, so that a failure costs no
  // room.
  static void expectNoRoom(const std::function<Text()>& make) {
    size_t before = textSpace().used();
    try {
      Text made = make();
      ADD_FAILURE() << "made \"" << made.view() << "\" with no room";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::M);
    }
    EXPECT_EQ(textSpace().used(), before);
  }
};

TEST_F(TextSpaceTest, FullSpaceLeaves75BytesThenFailsWithM) {
  std::vector<Text> held = fill();
  EXPECT_EQ(textSpace().used(), 60297u);
  expectNoRoom([] { return Text::make(kHundred); });

  // 74 bytes and the one extra take exactly the 75 left; after that even "y", which needs 2, is
  // refused.
  Text last = Text::make(std::string(74, 'x'));
  EXPECT_EQ(textSpace().used(), TextSpace::kCapacity);
  expectNoRoom([] { return Text::make("y"); });
}

TEST_F(TextSpaceTest, EveryMakingOperationFailsWithMWhenFull) {
  std::vector<Text> held = fill();
  Text filler = Text::make(std::string(74, 'x'));
  // The operands are a constant, so the room that is lacking can only be that of the result.
  const Text abc = Text::constant("abc");
  struct Row {
    const char* name;
    std::function<Text()> make;
  };
  const Row rows[] = {
      {"textLeft", [&] { return textLeft(abc, 2); }},
      {"textMid", [&] { return textMid(abc, 2, 1); }},
      {"textRight", [&] { return textRight(abc, 1); }},
      {"join", [&] { return join(abc, abc); }},
      {"formatInteger", [] { return formatInteger(7); }},
      {"parseTypedLine", [] { return parseTypedLine("typed"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectNoRoom(row.make);
  }
}

TEST_F(TextSpaceTest, TextsNoLongerReferencedGiveTheirRoomBack) {
  std::vector<Text> held = fill();
  // Copies share their bytes: the space is returned only with the last copy.
  Text copy = held.back();
  held.pop_back();
  expectNoRoom([] { return Text::make(kHundred); });
  // Dropping the last copy frees 101 bytes, just enough for `again`, so use returns to 597 * 101.
  copy = Text();
  Text again = Text::make(kHundred);
  EXPECT_EQ(textSpace().used(), 60297u);

  // More than half the space unreferenced: a longest text must fit.
  held.resize(290);
  Text longest = Text::make(std::string(300, 'l'));
  EXPECT_EQ(longest.size(), kLongestMadeText);
  // 290 texts in `held` and `again` make 291. The 300 bytes are cut to 255 and take 256, so 29391
  // + 256 = 29647 are in use.
  EXPECT_EQ(textSpace().used(), 291 * 101 + 256u);
}

TEST_F(TextSpaceTest, ConstantsAndTheEmptyTextTakeNoRoom) {
  std::vector<Text> held = fill();
  Text last = Text::make(std::string(74, 'x'));
  Text constant = Text::constant(kHundred);
  // An empty text takes not even the one extra byte; otherwise this would fail in the full space.
  Text empty = Text::make("");
  EXPECT_EQ(constant.view(), kHundred);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(textSpace().used(), TextSpace::kCapacity);
}

TEST_F(TextSpaceTest, ReleaseAllFreesTheWholeSpaceAndLeavesConstants) {
  Text enter = keyNames().enter;
  Text literal = Text::constant("literal");
  std::vector<Text> before = fill();

  releaseAllTexts();
  EXPECT_EQ(textSpace().used(), 0u);
  EXPECT_EQ(enter.view(), "Enter");
  EXPECT_EQ(literal.view(), "literal");
  // Asked for again after the release, the key name must still be readable, so it cannot rest on a
  // made text.
  EXPECT_EQ(keyNames().enter.view(), "Enter");

  std::vector<Text> after = fill();
  EXPECT_EQ(textSpace().used(), 60297u);
  // Texts made before the release no longer count: dropping them must not
  // return space that the new texts take.
  before.clear();
  // `before` held as many texts as `after`, so counting its drops would bring the use to 0 while
  // the new texts still stand there.
  EXPECT_EQ(textSpace().used(), 60297u);
  expectNoRoom([] { return Text::make(kHundred); });
}

}  // namespace
}  // namespace mondlst
