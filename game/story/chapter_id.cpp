// Chapter ids.
#include "game/story/chapter_id.h"

#include <cstdio>

namespace mc {
namespace {
// A decimal piece as the id would write a number: no leading zero, 16 bits.
std::optional<int> Piece(const std::string& s) {
  // A lone "0" passes but "07" does not. The five-digit limit keeps stoi within int.
  if (s.empty() || (s.size() > 1 && s[0] == '0') || s.size() > 5) return std::nullopt;
  const int v = std::stoi(s);
  if (v > 65535) return std::nullopt;
  return v;
}
}  // namespace

std::string MakeChapterId(std::uint16_t season, std::uint16_t num) {
  return "chapter" + std::to_string(season) + std::to_string(num);
}

// Finds another season and number that would give the same id, as the id has no separator. For 1
// and 12 the digits are "112": the split after one is the pair itself, the next gives 11 and 2.
std::optional<std::pair<int, int>> ChapterIdTwin(std::uint16_t season, std::uint16_t num) {
  const std::string s = std::to_string(season);
  const std::string digits = s + std::to_string(num);
  for (std::size_t k = 1; k < digits.size(); ++k) {
    if (k == s.size()) continue;
    auto a = Piece(digits.substr(0, k));
    auto b = Piece(digits.substr(k));
    if (a && b) return std::make_pair(*a, *b);
  }
  return std::nullopt;
}

std::string MakeChapterIdWithScene(const std::string& chapterId, int buildIndex) {
  return chapterId + "_" + std::to_string(buildIndex);
}

std::string ChapterResourceId(std::uint16_t season, std::uint16_t num) {
  char buf[32];
  // Pads to at least two digits: 1 and 3 give "s01c03". The longest result, "s65535c65535", fits
  // the buffer.
  std::snprintf(buf, sizeof buf, "s%02uc%02u", static_cast<unsigned>(season), static_cast<unsigned>(num));
  return buf;
}

}  // namespace mc
