// The chapter checker.
#include "game/story/chapter_lint.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/text_util.h"
#include "engine/script/script.h"
#include "game/story/chapter_data.h"
#include "game/story/chapter_id.h"
#include "game/story/chapter_pack.h"
#include "game/story/data_factory.h"
#include "game/story/script_parser.h"
#include "game/world/location.h"
#include "game/world/scene_registry.h"
#include "game/world/skeleton_provider.h"

namespace mc {
namespace {

using script::Call;

// One command as the chapter issued it.
struct Issued {
  std::string name;
  std::vector<std::string> args;  // texts as given ("" for other kinds)
  std::string file;
  int line = 0;
};

// The built locations, against which the names used by commands are looked up. The registry is
// declared after the engine and so is destroyed before it, which matters because it was given a
// plain pointer to that engine.
struct Places {
  std::vector<std::string> scenes;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SceneRegistry> registry;
};

// Binary mode keeps the bytes as they are in the file. When the file cannot be opened `out` is
// left untouched; an empty file counts as read and gives an empty text.
bool ReadText(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  out = all.str();
  return true;
}

// "chapters/x.lua:12:" into its file and line.
void SplitWhere(const std::string& where, std::string& file, int& line) {
  std::string w = where;
  // With the closing colon gone, the last colon left is the one before the line number:
  // "chapters/x.lua:12:" gives "chapters/x.lua" and 12. Colons earlier in the name stay part of
  // the file.
  if (!w.empty() && w.back() == ':') w.pop_back();
  const auto colon = w.rfind(':');
  if (colon == std::string::npos) {
    file = w;
    line = 0;
    return;
  }
  file = w.substr(0, colon);
  line = text::ParseInt(w.substr(colon + 1)).value_or(0);
}

// The first line of `source` holding the quoted text, or 0.
int LineOf(const std::string& source, const std::string& literal) {
  if (literal.empty()) return 0;
  // The quotes are part of the search, so 'say_1' is not found inside 'say_12'. The single-quoted
  // form is looked for in the whole source first and wins over a double-quoted one.
  for (const std::string& q : {"'" + literal + "'", "\"" + literal + "\""}) {
    const auto at = source.find(q);
    if (at == std::string::npos) continue;
    return 1 + static_cast<int>(std::count(source.begin(), source.begin() + static_cast<long>(at), '\n'));
  }
  return 0;
}

// What the checker knows of the catalogue: its item names, each item's
// chain and level, and the lowest level of each chain that a generator of
// the main board drops (its `container` and `containerOnEndEnergy`).
struct Catalogue {
  std::set<std::string> items;
  std::map<std::string, std::pair<std::string, int>> places;  // item -> chain, level from 1
  std::map<std::string, int> lowestDrop;                      // chain -> lowest level dropped
  // Stays false until a chain list has been parsed. The mission costs are then skipped, instead of
  // each item being reported as unknown.
  bool read = false;
  bool count(const std::string& item) const { return items.count(item) > 0; }
  // Some generator of the main board drops the item or a lower level of its chain.
  bool MainBoardMakes(const std::string& item) const {
    auto at = places.find(item);
    if (at == places.end()) return false;
    auto drop = lowestDrop.find(at->second.first);
    // If the lowest drop of a chain is level 3, its items of level 3 and above pass and level 2
    // does not. A chain without any drop fails altogether.
    return drop != lowestDrop.end() && drop->second <= at->second.second;
  }
};

// The chains the main board plays with: boards.json's "boardChains" of
// "main", or every chain when it names none.
std::set<std::string> MainBoardChains(const std::string& contentDir) {
  // Every early return hands back an empty set without reporting a problem, and ReadCatalogue
  // takes an empty set as "no limit", so a missing boards file lets all chains count.
  std::set<std::string> chains;
  std::string text;
  if (!ReadText(std::filesystem::path(contentDir) / "catalogue/boards.json", text)) return chains;
  // The last argument turns parse exceptions off: broken text gives a discarded value, which is
  // tested next.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("boards") || !doc["boards"].is_object()) return chains;
  const Json& boards = doc["boards"];
  if (!boards.contains("main") || !boards["main"].is_object()) return chains;
  const Json& main = boards["main"];
  if (!main.contains("boardChains") || !main["boardChains"].is_array()) return chains;
  for (const Json& c : main["boardChains"])
    if (c.is_string()) chains.insert(c.get<std::string>());
  return chains;
}

// Works in two passes: the first gives every item its chain and level and collects the drops of
// the generators, the second turns the drops into the lowest level per chain. A drop may name an
// item of a chain that comes later in the file, so it cannot be resolved in the first pass.
Catalogue ReadCatalogue(const std::string& contentDir, std::vector<LintProblem>& problems) {
  Catalogue cat;
  std::string text;
  const std::string file = "catalogue/chains.json";
  if (!ReadText(std::filesystem::path(contentDir) / file, text)) {
    problems.push_back({file, 0, "cannot be read: mission costs are not checked"});
    return cat;
  }
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("chains") || !doc["chains"].is_array()) {
    problems.push_back({file, 0, "is not a chain list: mission costs are not checked"});
    return cat;
  }
  cat.read = true;
  const std::set<std::string> mainChains = MainBoardChains(contentDir);
  std::vector<std::string> drops;  // of the main board's generators, resolved once every name is known
  for (const Json& chain : doc["chains"]) {
    if (!chain.is_object() || !chain.contains("tiles") || !chain["tiles"].is_array()) continue;
    const std::string cname = chain.value("name", "");
    const bool onMainBoard = mainChains.empty() || mainChains.count(cname) > 0;
    int level = 0;
    for (const Json& t : chain["tiles"]) {
      // Counts every tile, even one without a usable name, so the level is the position in the
      // chain. The third tile of a chain "wood" without a name of its own becomes "wood_3".
      ++level;
      const std::string name = t.is_object() && t.contains("name") && t["name"].is_string()
                                   ? t["name"].get<std::string>()
                                   : cname + "_" + std::to_string(level);
      cat.items.insert(name);
      // emplace keeps the first place when a name occurs twice.
      cat.places.emplace(name, std::make_pair(cname, level));
      // Only a tile marked with "energy" counts as a generator. The object test has to come before
      // value(), which throws on any other kind of JSON value.
      if (!onMainBoard || !t.is_object() || !t.value("energy", false)) continue;
      for (const char* list : {"container", "containerOnEndEnergy"})
        if (t.contains(list) && t[list].is_array())
          for (const Json& d : t[list])
            if (d.is_string()) drops.push_back(d.get<std::string>());
    }
  }
  for (const std::string& d : drops) {
    auto at = cat.places.find(d);
    if (at == cat.places.end()) continue;
    // The drop counts for the chain of the dropped item, which need not be the generator's own.
    // emplace leaves an existing entry alone, so drops of level 4 and then 2 end with 2 through
    // the min below.
    auto [it, fresh] = cat.lowestDrop.emplace(at->second.first, at->second.second);
    if (!fresh) it->second = std::min(it->second, at->second.second);
  }
  return cat;
}

std::set<std::string> MainTableKeys(const std::string& contentDir) {
  std::set<std::string> keys;
  std::string text;
  if (!ReadText(std::filesystem::path(contentDir) / "text/main.tsv", text)) return keys;
  for (const auto& line : text::Split(text, '\n')) {
    auto cells = text::Split(line, '\t');
    // Only rows of at least eight cells give a key, so blank and short lines are passed over. A
    // table that cannot be read gives an empty set, and keys are then found in the chapter's own
    // table alone.
    if (cells.size() >= 8) keys.insert(cells[0]);
  }
  return keys;
}

std::set<std::string> ChapterTableKeys(const GameChapterScript& c) {
  std::set<std::string> keys;
  if (c.localization.empty()) return keys;
  // Only the first entry of the chapter's localization is read for keys.
  for (const auto& line : text::Split(c.localization[0], '\n')) {
    auto pieces = text::Split(line, '=');
    // The key is what stands before the first "=", so "a=b=c" still gives "a"; a line without "="
    // gives nothing.
    if (pieces.size() >= 2) keys.insert(pieces[0]);
  }
  return keys;
}

// Builds every location of the content in a headless engine of its own, so
// the same lookups the runner uses can answer.
void LoadPlaces(const std::string& contentDir, Places& places, std::vector<LintProblem>& problems) {
  std::string error;
  const auto entries = LocationScenes::ReadIndex(contentDir, &error);
  if (!error.empty()) problems.push_back({"locations/index.json", 0, error});
  places.engine = std::make_unique<Engine>();
  for (const auto& e : entries) {
    // Listed before the build, so a location whose file fails is reported once for that and still
    // counts as existing for ChangeLocation.
    places.scenes.push_back(e.name);
    LocationLoadResult r;
    // The builder writes to this pass's `r` by reference, so the scene must be loaded within the
    // pass, as the next statement does. The file name is copied into the closure.
    places.engine->scenes().Register(e.name, [&contentDir, file = e.file, &r](Scene&) {
      r = LocationLoader::BuildFile(contentDir + "/locations", file);
    });
    places.engine->scenes().LoadScene(e.name, LoadSceneMode::Additive);
    if (!r.ok()) problems.push_back({"locations/" + e.file, 0, r.error});
  }
  // Rebuilt once, after the loop, so that the lookups cover every location that was loaded.
  places.registry = std::make_unique<SceneRegistry>(places.engine.get());
  places.registry->Rebuild();
}

// Checks one chapter by playing it. Run loads the chapter into a script state of its own, where
// each game command is replaced by a recorder that checks argument kinds and adds a note to
// issued_. The records from the Create functions are checked directly, and the notes are compared
// with the places, cast and text keys at the end. The class keeps references to the pack, places,
// catalogue and report lists, so all of these must outlive it, and one object is meant for one
// Run.
class ChapterCheck {
 public:
  ChapterCheck(const std::string& contentDir, const ChapterPack& pack, const GameChapterScript& chapter,
               const Places& places, const Catalogue& items, const std::set<std::string>& mainKeys,
               std::vector<LintProblem>& problems, std::vector<LintMission>& missions, int chapterIndex)
      : pack_(pack), chapter_(chapter), places_(places), items_(items), mainKeys_(mainKeys),
        problems_(problems), missions_(missions), chapterIndex_(chapterIndex),
        chapterKeys_(ChapterTableKeys(chapter)) {
    (void)contentDir;
  }

  void Run() {
    // Set before any script runs, so errors of the common code end up among the problems as well.
    state_.SetErrorSink([this](const std::string& m) { ScriptError(m); });
    RegisterRecorders();
    DataFactory factory(state_);
    if (!pack_.commonCode.empty()) state_.Run(pack_.commonCode, pack_.commonCodeName);
    // As the runner: the base the common code left, and names of the
    // contract that are the chapter's own (nothing of the common code stands
    // in for them).
    state_.SealBase();
    state_.RestoreBase();
    for (const std::string& n : state_.GlobalFunctionNames())
      if (ScriptParser::IsContractFunction(n)) state_.SetGlobalNil(n);
    // A text that does not compile defines nothing; one that fails while it
    // runs keeps what it defined before, and the game goes on with that.
    if (!state_.Run(chapter_.script, chapter_.scriptName) && syntaxError_) return;
    // A missing function is a problem but does not end the check; the tests before each call below
    // let the rest of the chapter still be examined.
    for (const char* fn : {"CreateChapter", "CreateInvestigation", "CreateInteractiveEnvironment", "PrepareLocation",
                           "StartInvestigation", "InvestigationStarted"})
      if (!state_.HasGlobalFunction(fn)) Report(0, std::string("the chapter does not define ") + fn);
    // The cast gives null when the function returns a record of another kind, and CheckRecords
    // reports that the same way as no record at all.
    if (state_.HasGlobalFunction("CreateChapter"))
      chapterData_ = dynamic_cast<ChapterData*>(state_.CallGlobalForRecord("CreateChapter", factory.object()));
    if (state_.HasGlobalFunction("CreateInvestigation"))
      investigation_ =
          dynamic_cast<InvestigationData*>(state_.CallGlobalForRecord("CreateInvestigation", factory.object()));
    if (state_.HasGlobalFunction("CreateInteractiveEnvironment"))
      environment_ = dynamic_cast<InteractiveEnvironmentData*>(
          state_.CallGlobalForRecord("CreateInteractiveEnvironment", factory.object()));
    // Comes before the commands are checked. Key reports a text key once, so one used by both a
    // record and a command is reported under the record.
    CheckRecords();
    // Play every function of the chapter with the note-taking commands; a
    // task frame is open only while one of them plays, as in the game.
    inFunction_ = true;
    for (const char* fn : {"PrepareLocation", "StartInvestigation", "InvestigationStarted"})
      if (state_.HasGlobalFunction(fn)) Play(fn);
    CheckSteps();
    if (environment_)
      for (auto* loc : environment_->locations)
        if (loc)
          for (auto* obj : loc->interactiveObjects)
            if (obj)
              for (auto* a : obj->actions)
                if (a && a->value) {
                  // Each action is called directly and not through Play, so the per-function count
                  // has to be reset here too.
                  issuedInCall_ = 0;
                  a->value();
                }
    inFunction_ = false;
    // A wrong object or location name is reported for every command that uses it, unlike a text
    // key, which is reported once.
    for (const Issued& c : issued_) CheckCommand(c);
  }

 private:
  void Report(int line, const std::string& message) { problems_.push_back({chapter_.scriptName, line, message}); }
  void ReportAt(const std::string& file, int line, const std::string& message) {
    problems_.push_back({file, line, message});
  }
  void ScriptError(const std::string& m) {
    // This prefix is how a text that does not compile is told from one that fails while running.
    // Run reads the flag straight after loading the chapter and stops only in the first case.
    syntaxError_ = m.rfind("Script error loading ", 0) == 0;
    // "Script error in F: chapters/x.lua:12: ..." names its own place: the
    // first mention of a chunk of this chapter followed by a line number.
    std::string file = chapter_.scriptName;
    int line = 0;
    for (const std::string* name : {&chapter_.scriptName, &pack_.commonCodeName}) {
      if (name->empty()) continue;
      for (auto at = m.find(*name + ":"); at != std::string::npos; at = m.find(*name + ":", at + 1)) {
        const auto from = at + name->size() + 1;
        const auto end = m.find(':', from);
        // A mention without a number behind it, such as "chapters/x.lua: bad", does not parse and
        // the search goes on to the next one. If no mention has a number, the problem is put on
        // the chapter's script without a line.
        if (auto n = text::ParseInt(m.substr(from, end == std::string::npos ? std::string::npos : end - from))) {
          file = *name;
          line = *n;
          break;
        }
      }
      if (line) break;
    }
    const auto firstLine = m.find('\n');
    // Only the first line of the message is kept; without a line break substr takes it whole.
    ReportAt(file, line, m.substr(0, firstLine));
  }

  void RegisterRecorders() {
    // Every command the runner knows, with its argument kinds.
    for (const ScriptCommand& command : ScriptParser::Commands()) {
      // The name and the kinds are copied into the closure, so the recorder does not depend on the
      // command table once it is registered.
      state_.Register(std::string(command.name), [this, name = std::string(command.name),
                                                  kinds = std::string(command.kinds)](Call& c) {
        // The game's own errors: a command outside a chapter function
        // (the top of a file, a Create function) and groups nested too deep.
        if (!inFunction_ && !ScriptParser::IsDoNothingCommand(name))
          throw script::ScriptError(ScriptParser::NoFrameMessage(name));
        const bool group = name == "Parallel" || name == "Sequence";
        // Tested before the depth goes up, so a group may open while fewer than kMaxGroupDepth are
        // open around it, and the one after that is refused.
        if (group && groupDepth_ >= ScriptParser::kMaxGroupDepth)
          throw script::ScriptError(ScriptParser::GroupTooDeepMessage(name));
        // As many as the game lets wait, for each function played; and the
        // checker's notes of a chapter stay within a few hundred megabytes.
        if (++issuedInCall_ > ScriptParser::kMaxWaitingTasks)
          throw script::ScriptLimitError(ScriptParser::TooManyWaitingMessage(name));
        if (issued_.size() >= kMaxNotes)
          throw script::ScriptLimitError(name + ": the chapter has issued more than " + std::to_string(kMaxNotes) +
                                         " commands; the checker notes no more");
        // Restores the depth in its destructor, also when the group's body throws. Without that,
        // each failed body would leave the depth one too high and later groups would be refused.
        // Commands that are not groups add 0.
        struct Nesting {
          int& depth;
          bool on;
          Nesting(int& d, bool o) : depth(d), on(o) { depth += on; }
          ~Nesting() { depth -= on; }
        } nesting(groupDepth_, group);
        Issued is;
        is.name = name;
        SplitWhere(c.WhereIn(chapter_.scriptName), is.file, is.line);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
          // Script arguments count from 1, the kinds from 0.
          const int a = static_cast<int>(i) + 1;
          std::string value;
          try {
            // Reading an argument as its kind is the check itself: a mismatch throws and is
            // reported below. Only texts are kept, as CheckCommand looks up nothing else.
            switch (kinds[i]) {
              case 's': value = c.String(a); break;
              case 'n': (void)c.Number(a); break;
              case 'i': (void)c.Int(a); break;
              case 'b': (void)c.Bool(a); break;
              case 't': (void)c.Strings(a); break;
              case 'T': (void)c.StringArrays(a); break;
              case 'f': {
                script::Function f = c.Func(a);
                // A group's body or a location's setup: its commands count too.
                if (f) f();
                break;
              }
              default: break;
            }
          } catch (const script::ScriptLimitError&) {
            // Reaching a limit has to stop the playing, so it is thrown on and not reported as the
            // fault of one argument.
            throw;
          } catch (const script::ScriptError& e) {
            ReportAt(is.file, is.line, e.what());
          }
          // Pushed for every kind, also after a failed read, so that an argument keeps its index:
          // CheckCommand relies on fixed positions such as 3 and 4 of Say.
          is.args.push_back(value);
        }
        // A group is noted after the commands of its body, because the body ran while the group's
        // arguments were being read.
        issued_.push_back(std::move(is));
      });
    }
  }

  // The place to name for a value: where the chapter text writes it, else
  // where the command was issued (perhaps in the common code).
  std::pair<std::string, int> Place(const Issued& c, const std::string& value) const {
    if (c.file == chapter_.scriptName) return {c.file, c.line};
    if (const int l = LineOf(chapter_.script, value)) return {chapter_.scriptName, l};
    return {c.file, c.line};
  }

  bool InCast(const std::string& uid) const {
    // Without a chapter record nobody is in the cast, so every speaker that Say names is reported.
    if (!chapterData_) return false;
    for (const CharacterData* ch : chapterData_->characters)
      if (ch && ch->uid == uid) return true;
    return false;
  }

  void Key(const Issued* c, const std::string& key, const char* what) {
    // The insert stands last on purpose: only a key found in neither table is remembered, and a
    // second use of it then stays silent. An empty key means no text and is no problem.
    if (key.empty() || chapterKeys_.count(key) || mainKeys_.count(key) || !checkedKeys_.insert(key).second) return;
    const int line = LineOf(chapter_.script, key);
    if (c && (!line || c->file == chapter_.scriptName)) {
      ReportAt(c->file, c->line, std::string(what) + ": the text key \"" + key + "\" is in no text table");
    } else {
      Report(line, std::string(what) + ": the text key \"" + key + "\" is in no text table");
    }
  }

  void CheckCommand(const Issued& c) {
    const SceneRegistry& r = *places_.registry;
    auto missing = [&](const std::string& value, const std::string& what) {
      auto [file, line] = Place(c, value);
      ReportAt(file, line, c.name + ": " + what + " \"" + value + "\"");
    };
    // An argument beyond the noted ones reads as empty, so the checks below need no test of the
    // count.
    auto arg = [&](std::size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    if (c.name == "Walk") {
      if (!r.Find(arg(0)) && !r.FindEntity(arg(0))) missing(arg(0), "no location has a character named");
      if (!r.FindMovePoint(arg(1))) missing(arg(1), "no location has a move point named");
    } else if (c.name == "SetTo" || c.name == "MoveTo") {
      if (!r.Find(arg(0))) missing(arg(0), "no location has an interactive object named");
      if (!r.FindMovePoint(arg(1))) missing(arg(1), "no location has a move point named");
    } else if (c.name == "SetActive" || c.name == "MoveCamera" || c.name == "CameraTo") {
      if (!r.FindEntity(arg(0))) missing(arg(0), "no location has an object named");
    } else if (c.name == "SetState") {
      if (!r.Find(arg(0))) missing(arg(0), "no location has an interactive object named");
    } else if (c.name == "Play") {
      GameObject* e = r.FindEntity(arg(0));
      // A third way for a name to pass: a skeleton provider found from the object through its
      // children. The test of `e` covers a name that matches no object.
      const bool provider = e && e->GetComponentInChildren<SkeletonProviderBase>(true);
      if (!r.FindAnimatorEx(arg(0)) && !r.FindSkeletonAnimation(arg(0)) && !provider)
        missing(arg(0), "no location has an animated object named");
    } else if (c.name == "Say") {
      if (!InCast(arg(0))) missing(arg(0), "the chapter's cast has no character");
      // The second character may be left out, the first may not: an empty first argument is
      // reported.
      if (!arg(3).empty() && !InCast(arg(3))) missing(arg(3), "the chapter's cast has no character");
      Key(&c, arg(2), "Say");
      Key(&c, arg(4), "Say");
    } else if (c.name == "ChangeLocation") {
      if (std::find(places_.scenes.begin(), places_.scenes.end(), arg(0)) == places_.scenes.end())
        missing(arg(0), "there is no location");
    } else if (c.name == "ChapterText") {
      Key(&c, arg(0), "ChapterText");
    } else if (c.name == "ShowLocationCaption") {
      Key(&c, arg(0), "ShowLocationCaption");
      Key(&c, arg(1), "ShowLocationCaption");
    }
  }

  void CheckRecords() {
    if (!chapterData_) {
      Report(0, "CreateChapter returns no chapter record");
    } else {
      Key(nullptr, chapterData_->localizedTitleKey, "Chapter");
      for (const CharacterData* ch : chapterData_->characters)
        if (ch) Key(nullptr, ch->localizedNameKey, "Character");
      const std::string id = ChapterResourceId(chapterData_->season, chapterData_->num);
      // One of the two names in one of the two tables is enough. Season 1, chapter 2 looks for
      // "s01c02_chapter_title" and "s01c02_new_chapter_title".
      if (!chapterKeys_.count(id + "_chapter_title") && !chapterKeys_.count(id + "_new_chapter_title") &&
          !mainKeys_.count(id + "_chapter_title") && !mainKeys_.count(id + "_new_chapter_title"))
        Report(0, "the tasks window finds neither " + id + "_chapter_title nor " + id + "_new_chapter_title");
    }
    if (!investigation_) {
      Report(0, "CreateInvestigation returns no investigation record");
      return;
    }
    // Without a chapter record the ids are built for season 0, chapter 0, so the missions can
    // still be checked.
    const std::string id =
        chapterData_ ? ChapterResourceId(chapterData_->season, chapterData_->num) : ChapterResourceId(0, 0);
    for (std::size_t m = 0; m < investigation_->missions.size(); ++m) {
      const MissionData* mission = investigation_->missions[m];
      if (!mission) {
        Report(0, "mission " + std::to_string(m + 1) + " is nil");
        continue;
      }
      for (const std::string& item : mission->actionCost) {
        if (!items_.read) break;
        if (!items_.count(item)) {
          Report(LineOf(chapter_.script, item),
                 "mission " + std::to_string(m + 1) + " costs \"" + item + "\", which is not an item of the catalogue");
        } else if (!items_.MainBoardMakes(item)) {
          Report(LineOf(chapter_.script, item),
                 "mission " + std::to_string(m + 1) + " costs \"" + item +
                     "\", which the main board can never make: no generator of its chains drops it or a lower "
                     "level of its chain");
        }
      }
      // Every mission that is not nil is handed on, even one with problems. Its index counts from
      // 0 here, while the messages count from 1.
      missions_.push_back({chapterIndex_, static_cast<int>(m), mission->actionCount, mission->actionCost});
      const std::string n = std::to_string(m + 1);
      // For the second mission of season 1, chapter 2 these are "s01c02_mission_2" and
      // "s01c02_new_mission_2"; either is enough.
      const std::string a = id + "_mission_" + n, b = id + "_new_mission_" + n;
      if (!chapterKeys_.count(a) && !chapterKeys_.count(b) && !mainKeys_.count(a) && !mainKeys_.count(b))
        Report(0, "the tasks window finds neither " + a + " nor " + b);
      Key(nullptr, mission->localizedTitleKey, "Mission");
      for (const SpeechData* s : mission->speeches)
        if (s)
          for (const std::string& k : s->localizedPhraseKeys) Key(nullptr, k, "Speech");
      for (const MissionActionData* act : mission->actions)
        if (act) Key(nullptr, act->localizedMotivationTextKey, "Action");
    }
    // A new player (level 0 or 1) meets only the story customer, who orders
    // the open step's cost: the story's first step needs one, or the player
    // has no way to earn the star it asks for (and the board tutorial has no
    // order to serve).
    const MissionData* first = investigation_->missions.empty() ? nullptr : investigation_->missions.front();
    // The first chapter is recognised by its address, so chapter_ has to refer to the element
    // inside the pack and not to a copy. One catalogue item in the cost is enough to pass, and an
    // empty cost fails.
    if (first && &chapter_ == &pack_.chapters.front() &&
        std::none_of(first->actionCost.begin(), first->actionCost.end(),
                     [&](const std::string& item) { return items_.count(item) > 0; }))
      Report(0, "mission 1 of the first chapter costs no item of the catalogue: a new player meets only the "
                "story customer, who orders that cost, and could never earn the first star");
  }

  void CheckSteps() {
    if (!investigation_) return;
    for (std::size_t m = 0; m < investigation_->missions.size(); ++m) {
      const MissionData* mission = investigation_->missions[m];
      if (!mission) continue;
      for (int k = 0; k < mission->actionCount; ++k) {
        // Missions count from 1 and steps from 0: a first mission with two steps needs
        // ApplyMission1Action0 and ApplyMission1Action1. Each step found is played at once, so its
        // commands are noted too.
        const std::string fn = "ApplyMission" + std::to_string(m + 1) + "Action" + std::to_string(k);
        if (!state_.HasGlobalFunction(fn)) {
          Report(0, "mission " + std::to_string(m + 1) + " step " + std::to_string(k) + ": " + fn + " is not defined");
          continue;
        }
        Play(fn);
      }
    }
  }

  void Play(const std::string& fn) {
    // The limit on waiting commands holds for each function played, so the count starts anew.
    issuedInCall_ = 0;
    state_.CallGlobal(fn);
  }

  const ChapterPack& pack_;
  const GameChapterScript& chapter_;
  const Places& places_;
  const Catalogue& items_;
  const std::set<std::string>& mainKeys_;
  std::vector<LintProblem>& problems_;
  std::vector<LintMission>& missions_;
  int chapterIndex_ = 0;
  std::set<std::string> chapterKeys_;
  std::set<std::string> checkedKeys_;
  // Holds the recorders, which capture `this`, so the object must stay where it is once they are
  // registered.
  script::State state_;
  static constexpr std::size_t kMaxNotes = 1000000;
  bool inFunction_ = false;
  bool syntaxError_ = false;
  std::size_t issuedInCall_ = 0;
  int groupDepth_ = 0;
  std::vector<Issued> issued_;
  // These three point at records owned by the script state and are not freed here.
  ChapterData* chapterData_ = nullptr;
  InvestigationData* investigation_ = nullptr;
  InteractiveEnvironmentData* environment_ = nullptr;
};

}  // namespace

std::string LintProblem::Text() const {
  return file + ":" + (line > 0 ? std::to_string(line) + ":" : std::string()) + " " + message;
}

// The locations, catalogue and main text table are read once and shared by all chapters, while
// each chapter gets a new ChapterCheck and with it a new script state, so nothing one chapter
// defines reaches the next.
LintReport LintContent(const std::string& contentDir) {
  LintReport report;
  // Quiet: what the checker finds is its report, not log lines.
  Log::SetEcho(false);
  ChapterPack pack = LoadChapterPack(contentDir);
  // Without a pack there are no chapters to check, so its error is the only problem returned.
  if (!pack.ok()) {
    report.problems.push_back({"chapters/chapters.json", 0, pack.error});
    return report;
  }
  for (const std::string& fault : pack.faults) report.problems.push_back({"chapters/chapters.json", 0, fault});
  {
    Places places;
    LoadPlaces(contentDir, places, report.problems);
    report.locations = static_cast<int>(places.scenes.size());
    const Catalogue items = ReadCatalogue(contentDir, report.problems);
    const auto mainKeys = MainTableKeys(contentDir);
    for (const GameChapterScript& c : pack.chapters) {
      if (!c.fault.empty()) continue;  // reported with the index
      ChapterCheck check(contentDir, pack, c, places, items, mainKeys, report.problems, report.missions,
                         report.chapters);
      check.Run();
      // Also the index given to the next chapter's missions. Chapters with a fault are not
      // counted: if the second of three is skipped, the third gets index 1.
      ++report.chapters;
    }
    // The registry goes first because it was built on a pointer to the engine.
    places.registry.reset();
    places.engine.reset();
  }
  return report;
}

}  // namespace mc
