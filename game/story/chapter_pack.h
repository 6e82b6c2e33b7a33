// The story's content: the chapters in story order, each a Lua text with its
// text table, and the common code every chapter shares. Read from
// <content>/chapters/chapters.json (the layout is in content/README.md).
#pragma once
#include <string>
#include <vector>

namespace mc {

// One chapter as the editor would set it up.
struct GameChapterScript {
  std::string script;                     // the Lua source
  std::string scriptName;                 // its file below the content folder, for errors
  std::vector<std::string> localization;  // text tables; only the first is read
};

// A portrait of the dialogue window: a character uid (lower case) and the
// expressions it has pictures for ("Portraits/<uid>/<expression>").
struct PortraitSet {
  std::string uid;
  std::vector<std::string> expressions;  // "default" among them
};

struct ChapterPack {
  std::string commonCode;      // may be empty
  std::string commonCodeName;  // its file, for errors
  std::vector<GameChapterScript> chapters;
  std::vector<PortraitSet> portraits;
  std::string error;           // broken content: names the file, the entry and the field
  bool ok() const { return error.empty(); }
};

// Reads the pack of `contentDir`. A pack without a chapters folder has no
// chapters (and is not an error); a broken index or a missing file is.
ChapterPack LoadChapterPack(const std::string& contentDir);
// The same from the index text, reading the files it names below `contentDir`.
ChapterPack ParseChapterPack(const std::string& contentDir, const std::string& indexText);

}  // namespace mc
