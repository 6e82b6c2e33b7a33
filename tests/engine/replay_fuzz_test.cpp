// The replay reader's fuzz harness (fuzz/fuzz_replay.cpp) run over its seed
// corpus, every cut of each seed and a few thousand seeded mutations: the
// harness aborts on any reading that crashes, points outside its tables or
// does not read back the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

int FuzzReplay(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> Seeds() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(MC_REPLAY_CORPUS)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    out.push_back(s.str());
  }
  return out;
}

void Fuzz(const std::string& bytes) { FuzzReplay(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }

TEST(ReplayFuzz, TheSeedsTheirCutsAndMutationsReadSafely) {
  const auto seeds = Seeds();
  ASSERT_GE(seeds.size(), 3u);
  std::mt19937 rng(20261223);
  for (const std::string& seed : seeds) {
    for (std::size_t n = 0; n <= seed.size(); ++n) Fuzz(seed.substr(0, n));
    for (int i = 0; i < 1500; ++i) {
      std::string m = seed;
      const int edits = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < edits && !m.empty(); ++k) {
        const std::size_t at = rng() % m.size();
        switch (rng() % 4) {
          case 0: m[at] = static_cast<char>(rng()); break;
          case 1: m.erase(at, 1 + rng() % 8); break;
          case 2: m.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng()))); break;
          default: m.insert(at, seed.substr(rng() % seed.size(), 1 + rng() % 64)); break;
        }
      }
      Fuzz(m);
    }
  }
}

}  // namespace
