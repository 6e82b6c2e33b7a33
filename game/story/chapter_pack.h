// The story's content: the chapters in story order, each a Lua text with its
// text table, and the common code every chapter shares. Read from
// <content>/chapters/chapters.json (the layout is in content/README.md).
#pragma once
#include <string>
#include <vector>

namespace mc {

// One chapter of the pack: its record in chapters.json and its script.
struct GameChapterScript {
  std::string script;                     // the Lua source
  std::string scriptName;                 // its file below the content folder, for errors
  std::vector<std::string> localization;  // text tables; only the first is read
  // Why the chapter's text could not be read (it then has none, and keeps its
  // place in the story so that the stored chapter index means the same).
  std::string fault;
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
  // The index itself cannot be used (not JSON, no chapter list): no story.
  std::string error;
  // Parts of the index that were left out (a chapter, a text table, the
  // common code, a portrait set), each naming the file, the entry and the
  // field; the rest of the story plays.
  std::vector<std::string> faults;
  bool ok() const { return error.empty(); }
};

// Reads the pack of `contentDir`. A pack without a chapters folder has no
// chapters (and is not an error); an index that cannot be used is. A file the
// index names that cannot be read, or that lies outside the chapters folder,
// leaves out only its own part, with a fault (also logged).
ChapterPack LoadChapterPack(const std::string& contentDir);
// The same from the index text, reading the files it names below `contentDir`.
ChapterPack ParseChapterPack(const std::string& contentDir, const std::string& indexText);

}  // namespace mc
