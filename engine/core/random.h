// The one seedable source of randomness: uniform draws from half-open ranges.
#pragma once
#include <cstdint>

namespace mc {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Uniform integer in [min, max); returns min when the range is empty.
  static int Range(int min, int max);
  // Uniform real in [min, max].
  static float Range(float min, float max);
  // Uniform real in [0, 1).
  static double Value();
  // A digest of the generator's state: two runs that drew the same numbers
  // from the same seed have the same one (a replay compares them).
  static std::uint64_t StateDigest();

 private:
  static std::uint64_t Next();
};

// A private stream for what only looks different (the sparkles of a merge, the
// arc of a purchase's flight). It starts from the game generator's state
// without drawing from it: the same seed shows the same effects on every run
// and replay, and an effect never shifts what the game's own rules draw.
class LookRandom {
 public:
  explicit LookRandom(std::uint64_t salt) : s_(Random::StateDigest() ^ salt) {}
  // Uniform real in [min, max).
  float Range(float min, float max);

 private:
  std::uint64_t s_;
};

}  // namespace mc
