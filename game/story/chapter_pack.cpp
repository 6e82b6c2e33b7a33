// Reading the chapter index and the files it names.
#include "game/story/chapter_pack.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace mc {
namespace {

// Turns the chapter index into a ChapterPack held in memory. LoadChapterPack fetches the index
// text and ParseChapterPack walks it in order: common code, chapters, portraits. Each file the
// index names goes through ReadNamed, which checks the path before ReadText opens it. Trouble with
// the index as a whole ends up in `error` and stops the parse, while trouble with one part goes to
// `faults` and the walk carries on.
constexpr const char* kIndex = "chapters/chapters.json";
// A chapter or text table is a few kilobytes; far beyond that is no chapter.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Binary mode keeps the bytes as stored, line ends included. An empty file counts as read and
// gives an empty text; false means the file could not be opened, and `out` is then untouched.
bool ReadText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  out = all.str();
  return true;
}

// A file named by the index, relative to the chapters folder. Names that
// climb out of the content folder are refused: a pack names its own files.
bool ReadNamed(const std::string& contentDir, const Json& value, const std::string& where,
               std::string& text, std::string& name, std::string& error) {
  if (!value.is_string() || value.get<std::string>().empty()) {
    error = std::string(kIndex) + ": " + where + " must be a file name";
    return false;
  }
  // Normalising first folds inner steps, so one look at the first component is enough:
  // "a/../b.lua" becomes "b.lua" and passes, "a/../../b.lua" becomes "../b.lua" and is refused.
  const std::filesystem::path rel = std::filesystem::path(value.get<std::string>()).lexically_normal();
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
    error = std::string(kIndex) + ": " + where + " \"" + value.get<std::string>() +
            "\" must name a file inside the chapters folder";
    return false;
  }
  // `name` is set before the remaining checks, so it can hold a path even when the call fails;
  // callers must reset it themselves.
  name = "chapters/" + rel.generic_string();
  // A link inside the folder may still lead out of it, or to something that
  // is no file (a device that never ends).
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder is resolved as well as the file, since the content folder may itself be reached
  // through a link and the two paths would then not compare.
  const fs::path folder = fs::weakly_canonical(fs::path(contentDir) / "chapters", ec);
  const fs::path real = fs::weakly_canonical(fs::path(contentDir) / name, ec);
  // Compares whole path components, not characters, so a sibling such as "chapters2" does not pass
  // for "chapters". The file lies inside when the folder's components run out first.
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
  if (ec || end != folder.end()) {
    error = std::string(kIndex) + ": " + where + " \"" + value.get<std::string>() +
            "\" leads out of the chapters folder";
    return false;
  }
  // The size is checked before anything is read into memory. The limit is inclusive: 16u << 20 is
  // 16777216 bytes, and a file of exactly that size passes.
  if (!fs::is_regular_file(real, ec) || fs::file_size(real, ec) > kMaxFileBytes || ec) {
    error = std::string(kIndex) + ": " + where + ": " + name + " is no file of at most " +
            std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  if (!ReadText(real, text)) {
    error = std::string(kIndex) + ": " + where + ": cannot read " + name;
    return false;
  }
  return true;
}

}  // namespace

ChapterPack ParseChapterPack(const std::string& contentDir, const std::string& indexText) {
  ChapterPack pack;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // test catches.
  Json doc = Json::parse(indexText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    pack.error = std::string(kIndex) + ": not a JSON object";
    return pack;
  }
  if (!doc.contains("chapters") || !doc["chapters"].is_array()) {
    pack.error = std::string(kIndex) + ": \"chapters\" must be an array";
    return pack;
  }
  // A part that cannot be read is left out, with what was wrong where.
  auto leaveOut = [&](std::string fault, const std::string& what) {
    fault += "; " + what;
    Log::Error("Story: " + fault);
    pack.faults.push_back(std::move(fault));
  };
  std::string fault;
  // A null commonCode counts as absent and raises no fault.
  if (doc.contains("commonCode") && !doc["commonCode"].is_null() &&
      !ReadNamed(contentDir, doc["commonCode"], "commonCode", pack.commonCode, pack.commonCodeName, fault)) {
    pack.commonCode.clear();
    pack.commonCodeName.clear();
    leaveOut(fault, "the chapters run without the common code");
  }
  const Json& list = doc["chapters"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "chapters[" + std::to_string(i) + "]";
    const Json& e = list[i];
    GameChapterScript c;
    fault.clear();
    if (!e.is_object()) {
      fault = std::string(kIndex) + ": " + where + " must be an object";
    } else {
      // The result can be ignored because ReadNamed fills `fault` whenever it fails, and `fault`
      // was cleared just above. A missing script is passed as null, so it is reported as "must be
      // a file name" instead of indexing a key that isn't there.
      ReadNamed(contentDir, e.contains("script") ? e["script"] : Json(), where + ".script", c.script, c.scriptName,
                fault);
    }
    if (!fault.empty()) {
      // The chapter keeps its place: the stored chapter index goes on naming
      // the same chapter, and a player who reaches it waits there.
      c.script.clear();
      // Replaces whatever path ReadNamed left with the entry's position, such as "chapters[2]".
      c.scriptName = where;
      c.fault = fault;
      leaveOut(fault, "the chapter is left out");
      pack.chapters.push_back(std::move(c));
      continue;
    }
    if (e.contains("localization")) {
      if (!e["localization"].is_array()) {
        leaveOut(std::string(kIndex) + ": " + where + ".localization must be an array of file names",
                 "the chapter plays without its text table");
      } else {
        for (std::size_t k = 0; k < e["localization"].size(); ++k) {
          std::string text, name;
          fault.clear();
          if (!ReadNamed(contentDir, e["localization"][k], where + ".localization[" + std::to_string(k) + "]", text,
                         name, fault)) {
            leaveOut(fault, "that text table is left out");
            // Unlike a chapter, a skipped table keeps no place: if the first of two fails, the
            // second becomes localization[0].
            continue;
          }
          c.localization.push_back(std::move(text));
        }
      }
    }
    pack.chapters.push_back(std::move(c));
  }
  if (doc.contains("portraits")) {
    const Json& p = doc["portraits"];
    if (!p.is_object()) {
      leaveOut(std::string(kIndex) + ": \"portraits\" must map character uids to lists of expressions",
               "the dialogue shows no portraits");
      // The chapters gathered so far are still returned, and `error` stays empty, so the pack is
      // ok().
      return pack;
    }
    for (auto it = p.begin(); it != p.end(); ++it) {
      PortraitSet set;
      set.uid = it.key();
      // The cast matters because tolower is undefined for negative char values, which non-ASCII
      // bytes can be.
      for (char& ch : set.uid) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      bool good = it.value().is_array();
      if (!good) {
        leaveOut(std::string(kIndex) + ": portraits." + it.key() + " must be a list of expressions",
                 "that character shows no portrait");
        continue;
      }
      for (const Json& e : it.value()) {
        if (!e.is_string() || e.get<std::string>().empty()) {
          // Only noted here and reported after the loop, so a set gets one fault however many
          // entries are bad: ["default", 3, ""] keeps "default" and adds a single fault.
          good = false;
          continue;
        }
        set.expressions.push_back(e.get<std::string>());
      }
      if (!good)
        leaveOut(std::string(kIndex) + ": portraits." + it.key() + " holds an expression that is not a name",
                 "that expression is left out");
      pack.portraits.push_back(std::move(set));
    }
  }
  return pack;
}

ChapterPack LoadChapterPack(const std::string& contentDir) {
  std::string index;
  if (!ReadText(std::filesystem::path(contentDir) / kIndex, index)) {
    ChapterPack none;
    std::error_code ec;
    // An index that doesn't exist gives an empty pack that is ok(); one that exists but won't open
    // is an error.
    if (std::filesystem::exists(std::filesystem::path(contentDir) / kIndex, ec))
      none.error = std::string(kIndex) + ": cannot be read";
    return none;
  }
  return ParseChapterPack(contentDir, index);
}

}  // namespace mc
