// Random: half-open ranges, even spread, reproducible sequences.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace mc {
namespace {

// Checks the generator by its bounds, its distribution and its repeatability. The tests seed the
// shared static state first, so each run sees the same draws and the statistical limits cannot
// fail by chance.
TEST(RandomTest, IntegerRangesAreHalfOpen) {
  Random::Seed(1);
  bool seen[3] = {};
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(-5, -4), -5);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  // The span here is 2^32 - 1, too wide for an int, so computing it in int would overflow.
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, DrawsAreEvenlySpread) {
  Random::Seed(12345);
  const int kBins = 7, kDraws = 70000;
  std::vector<int> counts(kBins);
  for (int i = 0; i < kDraws; ++i) ++counts[Random::Range(10, 10 + kBins) - 10];
  // Each bin expects 10000 draws; one holding 10100 adds 100 * 100 / 10000 = 1 to the sum.
  double chi2 = 0;
  const double expected = static_cast<double>(kDraws) / kBins;
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  // 6 degrees of freedom: 22.46 is the 0.1 % tail.
  EXPECT_LT(chi2, 22.46);

  std::vector<int> halves(2);
  for (int i = 0; i < 10000; ++i) {
    double v = Random::Value();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    ++halves[v < 0.5 ? 0 : 1];
  }
  // The standard deviation is 50, so 300 allows six of them.
  EXPECT_NEAR(halves[0], 5000, 300);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(-2.f, 3.f);
    ASSERT_GE(f, -2.f);
    ASSERT_LE(f, 3.f);
  }
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  auto draw = [](std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<int> out;
    for (int i = 0; i < 50; ++i) out.push_back(Random::Range(0, 1000000));
    return out;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
  EXPECT_NE(draw(0), draw(1));
}

}  // namespace
}  // namespace mc
