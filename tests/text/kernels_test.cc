#include "text/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/line_marks.h"

namespace mondlst::kernels {
namespace {

// The set named by MONDLST_KERNELS, as the programs take it, or the best
// one: every test of the library runs with it, so that a run of the suite
// with MONDLST_KERNELS=portable tests the rest on the portable kernels.
const char* forcedName() { return std::getenv("MONDLST_KERNELS"); }

void selectForced() {
  std::string error;
  if (!select(forcedName(), &error)) {
    std::fprintf(stderr, "MONDLST_KERNELS=%s: %s\n", forcedName(), error.c_str());
    std::exit(2);
  }
}

class ForcedKernels : public ::testing::Environment {
 public:
  void SetUp() override { selectForced(); }
};
[[maybe_unused]] ::testing::Environment* const kForcedKernels =
    ::testing::AddGlobalTestEnvironment(new ForcedKernels);

// The sets to test against the portable one, each in use while its test
// runs, and the forced one again after.
class EverySet : public ::testing::Test {
 protected:
  void TearDown() override { selectForced(); }
  static void use(const KernelSet& set) {
    std::string error;
    ASSERT_TRUE(select(std::string(set.name).c_str(), &error)) << error;
  }
};

TEST_F(EverySet, TheSetInUseIsTheOneNamedOrTheBest) {
  std::vector<const KernelSet*> sets = supported();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front()->name, "portable");
  const char* forced = forcedName();
  EXPECT_EQ(active().name, forced != nullptr && *forced != '\0' ? forced : sets.back()->name);
}

TEST_F(EverySet, SelectTakesEverySupportedSetAndTheBestWhenNoneIsNamed) {
  std::vector<const KernelSet*> sets = supported();
  for (const KernelSet* set : sets) {
    SCOPED_TRACE(std::string(set->name));
    std::string error;
    EXPECT_TRUE(select(std::string(set->name).c_str(), &error));
    EXPECT_EQ(active().name, set->name);
    EXPECT_EQ(error, "");
  }
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_TRUE(select("portable", nullptr));
    std::string error;
    EXPECT_TRUE(select(none, &error));
    EXPECT_EQ(active().name, sets.back()->name);
  }
}

TEST_F(EverySet, SelectRefusesANameThatIsNoSetAndKeepsTheChoice) {
  ASSERT_TRUE(select("portable", nullptr));
  for (const char* name : {"avx512", "AVX2", "portable ", "best"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(select(name, &error));
    EXPECT_EQ(error,
              "no kernel set is named " + std::string(name) + " (there are: portable sse2 avx2)");
    EXPECT_EQ(active().name, "portable");
  }
}

TEST_F(EverySet, SelectRefusesASetThisProcessorLacks) {
  // A processor that has only the portable set, whatever this one has.
  const std::vector<const KernelSet*> onlyPortable = {supported().front()};
  for (std::string name : {"sse2", "avx2"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(choose(onlyPortable, name.c_str(), &error), nullptr);
    EXPECT_EQ(error, "this processor has no " + name + " (it has: portable)");
  }
  EXPECT_EQ(choose(onlyPortable, nullptr, nullptr), onlyPortable.front());
  // And select() refuses what this processor lacks, leaving the choice.
  std::vector<const KernelSet*> sets = supported();
  std::string had;
  for (const KernelSet* set : sets) had += (had.empty() ? "" : " ") + std::string(set->name);
  for (std::string name : {"sse2", "avx2"}) {
    bool has = false;
    for (const KernelSet* set : sets) has = has || set->name == name;
    if (has) continue;
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(select(name.c_str(), &error));
    EXPECT_EQ(error, "this processor has no " + name + " (it has: " + had + ")");
  }
}

TEST_F(EverySet, MarksTheWordsAsThePortableSetDoes) {
  // Bytes of the few values that matter, at every offset from a word's
  // start, so that each lands in every lane and across lanes.
  std::mt19937 random(7);
  const char kinds[] = {'\r', '\n', '#', 'Q', 'A', 'x', '\0'};
  std::string bytes(4096 + 64 + 66, 'x');
  for (char& c : bytes) c = kinds[random() % sizeof kinds];
  const size_t words = 4096 / 64;
  for (const KernelSet* set : supported()) {
    for (size_t at = 0; at < 64; ++at) {
      SCOPED_TRACE(std::string(set->name) + ", offset " + std::to_string(at));
      std::vector<uint64_t> ends(words), stops(words), setEnds(words), setStops(words);
      std::vector<int32_t> before(words), setBefore(words);
      supported().front()->markWords(bytes.data() + at, words, ends.data(), stops.data(),
                                     before.data());
      set->markWords(bytes.data() + at, words, setEnds.data(), setStops.data(), setBefore.data());
      EXPECT_EQ(setEnds, ends);
      EXPECT_EQ(setStops, stops);
      EXPECT_EQ(setBefore, before);
    }
  }
}

TEST_F(EverySet, MarksPiecesOfEverySizeAsThePortableSetDoes) {
  // Pieces of every size up to three words, ending in a CR, in an LF, in
  // CR LF or in neither, through PieceMarks, which cuts the last word.
  std::mt19937 random(5);
  const char kinds[] = {'\r', '\n', '#', 'x', 'x', 'x'};
  const char* endings[] = {"\r", "\n", "\r\n", "x"};
  for (size_t size = 1; size <= 3 * 64 + 1; ++size) {
    for (const char* ending : endings) {
      std::string piece(size, 'x');
      for (char& c : piece) c = kinds[random() % sizeof kinds];
      piece.replace(size - std::min(size, std::strlen(ending)), std::string::npos, ending);
      piece.resize(size);
      piece += '\r' + std::string(kPieceSlack, '\0');
      PieceMarks expected;
      ASSERT_TRUE(select("portable", nullptr));
      int32_t lines = expected.mark(piece.data(), size);
      for (const KernelSet* set : supported()) {
        SCOPED_TRACE(std::string(set->name) + ", size " + std::to_string(size));
        use(*set);
        PieceMarks marks;
        EXPECT_EQ(marks.mark(piece.data(), size), lines);
        ASSERT_EQ(marks.words(), expected.words());
        for (size_t w = 0; w <= marks.words(); ++w) {
          EXPECT_EQ(marks.ends()[w], expected.ends()[w]) << "word " << w;
          EXPECT_EQ(marks.stops()[w], expected.stops()[w]) << "word " << w;
        }
        for (size_t p = 0; p < size; p += 7) {
          EXPECT_EQ(marks.linesBefore(p), expected.linesBefore(p)) << "position " << p;
        }
      }
    }
  }
}

TEST_F(EverySet, FindsTheFirstByteThatBeginsNoCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t from;
    size_t expected;  // npos for the end
  };
  const size_t kEnd = std::string::npos;
  const std::string a63(63, 'a');
  const Case cases[] = {
      {"ASCII", "abc\r\n", 0, kEnd},
      {"a double-byte character", "\x82\xa0\r\n", 0, kEnd},
      {"half-width katakana", "\xb1\xb2\r\n", 0, kEnd},
      {"a lead byte before the line end", "ab\x82\r\n", 0, 2},
      {"a second byte that makes none", "a\x82\x20", 0, 1},
      {"0x7F after a lead byte", "\x81\x7f", 0, 0},
      {"a byte that is no character", "ab\xfd", 0, 2},
      // The second of a pair, were it read as a lead byte, would make none.
      {"a lead byte as a second byte", "\x88\x9f\x9f\x7f", 0, 2},
      // From 0 the pair 0x82 0x82 leaves 0xA0 alone, which is none.
      {"counted from `from`", "\x82\x82\xa0", 1, kEnd},
      {"an unassigned code in a row with assigned ones", "\x82\x40", 0, 0},
      // A pair across the edge of a block of 64 from `from`, good and bad.
      {"a character across a block's edge", a63 + "\x82\xa0" + "\xfd", 0, 65},
      {"a bad pair across a block's edge", a63 + "\x82\x20", 0, 63},
      {"a second byte that looks like a lead, past the edge", a63 + "\x88\x9f\x9f\x7f", 0, 65},
      {"a block's edge counted from `from`", "xx" + a63 + "\x82\xa0\x82\x20", 2, 67},
      // A lead byte as the last byte takes the byte past `to`.
      {"a lead byte at the end", "ab\x82", 0, 2},
  };
  for (const KernelSet* set : supported()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(set->name) + ": " + c.name);
      std::string bytes = c.bytes + std::string(64, '\0');
      size_t at = set->firstInvalid(bytes.data(), c.from, c.bytes.size());
      EXPECT_EQ(at, c.expected == kEnd ? c.bytes.size() : c.expected);
    }
  }
}

TEST_F(EverySet, FindsTheFirstInvalidByteAsThePortableSetDoes) {
  // Runs of lead bytes of every length, second bytes of every kind, line
  // ends and bytes that are no character, at every offset from a block's
  // start and with every end, so that each lands in every lane, across the
  // halves and across blocks.
  std::mt19937 random(11);
  const unsigned char kinds[] = {'a',  '\r', '\n', 0x7F, 0x80, 0x81, 0x82, 0x85,
                                 0x88, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xEB,
                                 0xF0, 0xFC, 0xFD, 0xFF, 0x40, 0x9E, 0xF1};
  FindInvalid portable = supported().front()->firstInvalid;
  for (int trial = 0; trial < 200; ++trial) {
    std::string bytes(512 + 64, '\0');
    // Mostly good text, so that the scans run far before they stop.
    bool mostlyGood = trial % 2 == 0;
    for (size_t i = 0; i < 512; ++i) {
      if (mostlyGood && random() % 64 != 0) {
        bytes[i] = random() % 3 == 0 ? 'a' : static_cast<char>(0x82);
        if (bytes[i] != 'a' && i + 1 < 512) bytes[++i] = static_cast<char>(0xA0 + random() % 0x50);
      } else {
        bytes[i] = static_cast<char>(kinds[random() % sizeof kinds]);
      }
    }
    for (size_t from = 0; from < 70; from += trial % 7 + 1) {
      size_t to = from + random() % (512 - from);
      size_t expected = portable(bytes.data(), from, to);
      for (const KernelSet* set : supported()) {
        SCOPED_TRACE(std::string(set->name) + ", trial " + std::to_string(trial) + ", from " +
                     std::to_string(from) + " to " + std::to_string(to));
        EXPECT_EQ(set->firstInvalid(bytes.data(), from, to), expected);
      }
    }
  }
}

}  // namespace
}  // namespace mondlst::kernels
