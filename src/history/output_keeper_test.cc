/*
 * Checks which bytes of an output survive a limit and how the gap is reported. Lines makes
 * numbered lines, so that expected texts can be written as ranges of numbers. A table covers
 * outputs below, at and over the limit, and two more tests feed many pieces in a row and set a
 * limit of zero.
 */
#include "history/output_keeper.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

std::string Lines(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// What is kept of each output, fed whole and fed a byte at a time, which
// must come to the same.
TEST(OutputKeeperTest, TheStartAndTheEndAreKeptWithOneMarkerBetween) {
  struct Case {
    const char* what;
    uint64_t limit;
    std::string output;
    std::string kept;
  };
  // Lines of 7 bytes ("line N\n" for N < 10) and 8 bytes (N < 100).
  const Case cases[] = {
      {"nothing", 1024, "", ""},
      {"less than the limit, whole", 1024, "a\nb", "a\nb"},
      {"exactly the limit, whole", 32, std::string(32, 'x'), std::string(32, 'x')},
      // limit 160: the start keeps 10 bytes (one line), the end 150.
      {"over: the start to its last line end, the end from its first whole line", 160, Lines(0, 100),
       "line 0\n" + OutputKeeper::MarkerLine(790 - 7 - 144) + Lines(82, 18)},
      {"over, without line ends: cut where the bytes are", 32, std::string(20, 'a') + std::string(40, 'b'),
       "aa\n" + OutputKeeper::MarkerLine(60 - 2 - 30) + std::string(30, 'b')},
      {"a start without a line end ends before the marker", 160, "0123456789abcdef\n" + Lines(10, 30),
       "0123456789\n" + OutputKeeper::MarkerLine(257 - 10 - 144) + Lines(22, 18)},
  };
  for (const Case& c : cases) {
    // Of the 790 bytes in the first cut case, 10 go to the start; the other 780 exceed the end's
    // 150, so their last 150 are taken in one step.
    OutputKeeper whole(c.limit);
    whole.Add(c.output);
    EXPECT_EQ(whole.Kept(), c.kept) << c.what;
    EXPECT_EQ(whole.total(), c.output.size()) << c.what;
    EXPECT_EQ(whole.cut(), c.output.size() > c.limit) << c.what;
    OutputKeeper bytes(c.limit);
    // Now the same 780 bytes go round the ring: 630 overwrite older ones, which leaves the oldest
    // at 630 % 150 = 30, and Kept has to join two parts.
    for (const char b : c.output) bytes.Add(std::string_view(&b, 1));
    EXPECT_EQ(bytes.Kept(), c.kept) << c.what << ", a byte at a time";
  }
}

TEST(OutputKeeperTest, AFloodKeepsItsLastLineWithinTheLimit) {
  constexpr uint64_t kLimit = 64 * 1024;
  OutputKeeper keeper(kLimit);
  // 48,890 bytes, fewer than the 61,440 kept for the end, so a piece wraps round the ring instead
  // of replacing it whole.
  const std::string piece = Lines(0, 5000);
  uint64_t total = 0;
  for (int i = 0; i < 200; ++i) {
    keeper.Add(piece);
    total += piece.size();
  }
  keeper.Add("the last line\n");
  const std::string kept = keeper.Kept();
  EXPECT_EQ(keeper.total(), total + 14);
  EXPECT_TRUE(keeper.cut());
  EXPECT_LE(kept.size(), kLimit + OutputKeeper::MarkerLine(total).size());
  EXPECT_EQ(kept.substr(0, 7), "line 0\n");
  EXPECT_EQ(kept.substr(kept.size() - 14), "the last line\n");
  EXPECT_NE(kept.find("bytes of output left out"), std::string::npos);
}

TEST(OutputKeeperTest, ALimitOfNothingKeepsNothingButCounts) {
  OutputKeeper keeper(0);
  keeper.Add("some output\n");
  EXPECT_EQ(keeper.total(), 12u);
  EXPECT_TRUE(keeper.cut());
  EXPECT_EQ(keeper.Kept(), OutputKeeper::MarkerLine(12));
}

}  // namespace
}  // namespace tovrin
