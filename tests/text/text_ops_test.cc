#include "text/text_ops.h"

#include <gtest/gtest.h>

namespace mondlst {
namespace {

TEST(TextOps, Placeholder) { EXPECT_EQ(textLength(Text::constant("abc")), 3); }

}  // namespace
}  // namespace mondlst
