// Chapter ids and the stored keys built from them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mc {

// "chapter" + season + num in plain decimal: (0, 0) gives "chapter00",
// (1, 12) gives "chapter112".
std::string MakeChapterId(std::uint16_t season, std::uint16_t num);
// Another season and number that give the same id, if there is one: (1, 12)
// and (11, 2) both give "chapter112", so their stored keys would mix.
std::optional<std::pair<int, int>> ChapterIdTwin(std::uint16_t season, std::uint16_t num);
// The id with the scene: "chapter01_3" for (0, 1) in the scene of build index 3.
std::string MakeChapterIdWithScene(const std::string& chapterId, int buildIndex);
// The chapter's picture and text-key id: "s01c02" for season 1, chapter 2.
std::string ChapterResourceId(std::uint16_t season, std::uint16_t num);

}  // namespace mc
