// Reading the chapter index and the files it names.
#include "game/story/chapter_pack.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json.h"

namespace mc {
namespace {

// Used both as the path below the content folder and as the start of error messages, so a message
// names the file to mend.
constexpr const char* kIndex = "chapters/chapters.json";

// Binary mode keeps the bytes as they are in the file. On failure `out` is left alone.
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
  // Normalising works on the text alone and comes before the test, so that inner ".." parts are
  // resolved first: "a/../x.lua" becomes "x.lua" and is accepted, "a/../../x.lua" becomes
  // "../x.lua" and is refused.
  const std::filesystem::path rel = std::filesystem::path(value.get<std::string>()).lexically_normal();
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
    error = std::string(kIndex) + ": " + where + " \"" + value.get<std::string>() +
            "\" must name a file inside the chapters folder";
    return false;
  }
  // The name is below the content folder and has forward slashes on every platform; it becomes the
  // script name that errors show and the checker searches for.
  name = "chapters/" + rel.generic_string();
  if (!ReadText(std::filesystem::path(contentDir) / name, text)) {
    error = std::string(kIndex) + ": " + where + ": cannot read " + name;
    return false;
  }
  return true;
}

}  // namespace

// Stops at the first fault and returns the pack as filled so far: if chapters[1] is broken,
// chapter 0 is already in it. Callers must therefore ask ok() before using the chapters.
ChapterPack ParseChapterPack(const std::string& contentDir, const std::string& indexText) {
  ChapterPack pack;
  Json doc = Json::parse(indexText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    pack.error = std::string(kIndex) + ": not a JSON object";
    return pack;
  }
  // The common code is optional, and null counts as left out. Once given, it must name a readable
  // file.
  if (doc.contains("commonCode") && !doc["commonCode"].is_null()) {
    if (!ReadNamed(contentDir, doc["commonCode"], "commonCode", pack.commonCode, pack.commonCodeName, pack.error))
      return pack;
  }
  // The list itself is required, though it may be empty.
  if (!doc.contains("chapters") || !doc["chapters"].is_array()) {
    pack.error = std::string(kIndex) + ": \"chapters\" must be an array";
    return pack;
  }
  const Json& list = doc["chapters"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "chapters[" + std::to_string(i) + "]";
    const Json& e = list[i];
    if (!e.is_object()) {
      pack.error = std::string(kIndex) + ": " + where + " must be an object";
      return pack;
    }
    GameChapterScript c;
    // A missing script is passed on as a null value, so ReadNamed refuses it with the same message
    // as a value of the wrong type.
    if (!ReadNamed(contentDir, e.contains("script") ? e["script"] : Json(), where + ".script", c.script,
                   c.scriptName, pack.error))
      return pack;
    if (e.contains("localization")) {
      if (!e["localization"].is_array()) {
        pack.error = std::string(kIndex) + ": " + where + ".localization must be an array of file names";
        return pack;
      }
      // The order of the index is kept, which matters because only the first table is read later.
      for (std::size_t k = 0; k < e["localization"].size(); ++k) {
        std::string text, name;
        if (!ReadNamed(contentDir, e["localization"][k], where + ".localization[" + std::to_string(k) + "]",
                       text, name, pack.error))
          return pack;
        c.localization.push_back(std::move(text));
      }
    }
    pack.chapters.push_back(std::move(c));
  }
  if (doc.contains("portraits")) {
    const Json& p = doc["portraits"];
    if (!p.is_object()) {
      pack.error = std::string(kIndex) + ": \"portraits\" must map character uids to lists of expressions";
      return pack;
    }
    for (auto it = p.begin(); it != p.end(); ++it) {
      PortraitSet set;
      set.uid = it.key();
      // Portrait uids are kept in lower case. The cast to unsigned char is needed because tolower
      // is undefined for negative values, which bytes outside ASCII can have. Error messages below
      // use the key as it was written.
      for (char& ch : set.uid) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (!it.value().is_array()) {
        pack.error = std::string(kIndex) + ": portraits." + it.key() + " must be a list of expressions";
        return pack;
      }
      // An empty list passes; only an entry that is not a text, or is empty, is refused.
      for (const Json& e : it.value()) {
        if (!e.is_string() || e.get<std::string>().empty()) {
          pack.error = std::string(kIndex) + ": portraits." + it.key() + " holds an expression that is not a name";
          return pack;
        }
        set.expressions.push_back(e.get<std::string>());
      }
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
    // Tells a missing index, which leaves an empty pack that is ok, from one that exists but
    // cannot be opened, which is an error. The error_code form keeps exists from throwing.
    if (std::filesystem::exists(std::filesystem::path(contentDir) / kIndex, ec))
      none.error = std::string(kIndex) + ": cannot be read";
    return none;
  }
  return ParseChapterPack(contentDir, index);
}

}  // namespace mc
