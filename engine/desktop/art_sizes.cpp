// Natural picture sizes straight from the PNG headers: no SDL, no window,
// so the headless game knows them too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/desktop/renderer.h"
#include "engine/ui/ui.h"

namespace mc {
namespace {

// Walks the "art" folder below the content folder, reads the first 24 bytes of the PNG files found
// there and gives their width and height to Sprites, keyed by path. A file whose header fails the
// checks costs only its own size: it is logged and the walk goes on. A missing folder gives a
// count of 0.
std::uint32_t BigEndian32(const unsigned char* p) {
  // Each byte is widened to 32 unsigned bits before the shift, since a byte of 0x80 or more
  // shifted by 24 would not fit a signed int. 00 00 01 2C gives 300.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Width and height from the IHDR chunk, which a PNG must start with.
bool ReadPngSize(const std::filesystem::path& file, std::uint32_t& w, std::uint32_t& h) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::array<unsigned char, 24> head{};
  std::ifstream in(file, std::ios::binary);
  // 8 signature bytes, 4 of chunk length, 4 of chunk type, then width and height; a shorter file
  // fails here.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return false;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
  w = BigEndian32(&head[16]);
  h = BigEndian32(&head[20]);
  // Below 2^24 a float holds whole numbers exactly, and the sizes are passed on as floats.
  return w > 0 && h > 0 && w < (1u << 24) && h < (1u << 24);
}

}  // namespace

int Renderer::RegisterArtSizes(const std::string& contentDir) {
  namespace fs = std::filesystem;
  const fs::path art = fs::path(contentDir) / "art";
  std::error_code ec;
  if (!fs::is_directory(art, ec)) {
    Log::Info("Art: no folder " + art.string());
    return 0;
  }
  int count = 0;
  for (auto it = fs::recursive_directory_iterator(art, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    if (text::ToLower(p.extension().string()) != ".png") continue;
    std::uint32_t w = 0, h = 0;
    if (!ReadPngSize(p, w, h)) {
      Log::Warn("Art: " + p.string() + " is not a readable PNG");
      continue;
    }
    // art/ui/button.png becomes "ui/button", with '/' on every platform.
    std::string name = fs::relative(p, art, ec).replace_extension().generic_string();
    Sprites::SetSize(name, static_cast<float>(w), static_cast<float>(h));
    ++count;
  }
  return count;
}

}  // namespace mc
