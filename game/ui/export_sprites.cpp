// Sheet export into the data folder.
#include "game/ui/export_sprites.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace mc {
namespace fs = std::filesystem;
namespace {
#ifdef MC_CONTENT_DIR
// Copies the PNG files of the listed sheets from the art folder into one flat data folder.
// SetFolders replaces the two folder strings that Export reads, so it has to run before the
// component starts; while the data folder is empty, Export logs that and returns 0. A sheet with
// an unfit name or no folder is logged and passed over, and the remaining ones are still tried.
std::string g_art = std::string(MC_CONTENT_DIR) + "/art";
#else
std::string g_art = "content/art";
#endif
std::string g_data;

// A sheet names one folder directly below the art folder, never a path.
bool PlainName(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
         s.find('\\') == std::string::npos;
}
}  // namespace

void ExportSprites::SetFolders(std::string artFolder, std::string dataFolder) {
  g_art = std::move(artFolder);
  g_data = std::move(dataFolder);
}

int ExportSprites::Export() const {
  if (g_data.empty()) {
    Log::Info("ExportSprites: no data folder set, nothing exported");
    return 0;
  }
  int written = 0;
  for (const auto& sheet : sheets) {
    if (!PlainName(sheet)) {
      Log::Warn("ExportSprites: sheet name '" + sheet + "' is not a plain name, skipped");
      continue;
    }
    std::error_code ec;
    fs::path dir = fs::path(g_art) / sheet;
    if (!fs::is_directory(dir, ec)) {
      Log::Warn("ExportSprites: no sheet " + sheet);
      continue;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
      // The sheet's name is not part of the target, so pictures of the same name in two sheets
      // share one file and the later copy stays.
      fs::path out = fs::path(g_data) / entry.path().filename();
      if (fs::copy_file(entry.path(), out, fs::copy_options::overwrite_existing, ec)) {
        ++written;
      } else {
        Log::Warn("ExportSprites: could not write " + out.string() + ": " + ec.message());
      }
    }
  }
  Log::Info("ExportSprites: " + std::to_string(written) + " pictures exported");
  return written;
}

}  // namespace mc
