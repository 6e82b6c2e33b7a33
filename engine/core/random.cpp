// xoshiro256** seeded through splitmix64: fast, reproducible on every platform.
#include "engine/core/random.h"

namespace mc {
namespace {
// Random's draws come from these four words, shared by the whole process: Seed refills them, Next
// steps them, and Range and Value scale what Next returns. LookRandom steps its own word through
// SplitMix and leaves these untouched. They must never all be zero, or Next would return zero
// forever.
std::uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& w : s) w = SplitMix(seed);
}

std::uint64_t Random::Next() {
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened before subtracting, since max - min can overflow an int.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection sampling keeps the draw exactly uniform.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  // With a span of 10 the limit is 18446744073709551610, so the six values from there up are
  // redrawn.
  do { r = Next(); } while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

std::uint64_t Random::StateDigest() {
  return s[0] ^ Rotl(s[1], 16) ^ Rotl(s[2], 32) ^ Rotl(s[3], 48);
}

// The top 53 bits fit a double exactly, so the largest result is just below 1.
double Random::Value() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

float LookRandom::Range(float min, float max) {
  const double u = static_cast<double>(SplitMix(s_) >> 11) * (1.0 / 9007199254740992.0);
  return min + static_cast<float>(u) * (max - min);
}

float Random::Range(float min, float max) {
  return min + static_cast<float>(Value()) * (max - min);
}

}  // namespace mc
