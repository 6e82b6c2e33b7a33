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

 private:
  static std::uint64_t Next();
};

}  // namespace mc
