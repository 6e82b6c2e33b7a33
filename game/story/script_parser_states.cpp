// Restore entries: how chapter scripts changed a location, kept in a book
// per chapter and scene (replacing an entry of the same object and kind in
// place), written to the store in one write at the end of what played them,
// and replayed whenever the location loads.
#include <cstdint>
#include <cstdio>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "game/story/restore_entry.h"
#include "game/story/script_parser.h"
#include "game/world/interactive_object.h"

namespace mc {

// ------------------------------------------------------------------ restore entries

namespace {
// A damaged count must not make the runner read for ever.
constexpr int kMaxStoredEntries = 100000;

// The letter groups states that replace one another on the same object. 0 marks a state of no
// known kind; FileState gives it an empty key. rfind with position 0 tests only the start of the
// text.
char KindOf(const std::string& state) {
  if (state == "enable" || state == "disable") return 'v';
  if (state.rfind("animend=", 0) == 0) return 'a';
  if (state.rfind("move=", 0) == 0) return 'm';
  return 0;
}
}  // namespace

void ScriptParser::AddState(const std::string& entityName, const std::string& state) {
  FileState(entityName, state, KindOf(state));
}

void ScriptParser::AddEndAnimationState(const std::string& entity, const std::string& animationUid) {
  AddState(entity, "animend=" + animationUid);
}

void ScriptParser::AddEnableState(const std::string& entity) { AddState(entity, "enable"); }

void ScriptParser::AddDisableState(const std::string& entity) { AddState(entity, "disable"); }

void ScriptParser::AddMoveState(const std::string& entity, float x, float y) {
  AddState(entity, MoveStateText(x, y));
}

// Book() comes first, because it may switch to the book of the current chapter and scene. When Put
// reports false there is nothing new to write, and the flush is skipped.
void ScriptParser::FileState(const std::string& entityName, const std::string& state, char kind, GameObject* target) {
  RestoreBook& book = Book();
  const std::string key = kind ? StateKey(kind, entityName, target) : std::string();
  if (!book.Put(key, entityName + "=" + state)) return;
  // Inside a script's play the write waits for its end; else it is made now.
  if (activity_ == 0) FlushStates();
}

// The key is the kind and the object's address in hex, so two names for one object share an entry,
// while its visibility and its position are kept apart: "v1f40" and "m1f40". Addresses change
// between runs, so keys are not stored but worked out again by StateKeyOf on loading. An object
// that is not found is keyed by its lower-case name after a "#", which no hex address contains.
std::string ScriptParser::StateKey(char kind, const std::string& name, GameObject* target) const {
  // The object the replay acts on (RestoreStates), found the same way.
  if (!target) {
    switch (kind) {
      case 'v':
        target = FindEntity(name);
        break;
      case 'a':
        if (SkeletonAnimation* sk = FindSkeletonAnimation(name)) target = sk->gameObject();
        break;
      case 'm':
        // CommandWalk may file its entry before its task adds the component. Falling back to the
        // entity gives the same object, and so the same key, before and after.
        if (InteractiveObjectComponent* o = Find(name)) {
          target = o->gameObject();
        } else {
          target = FindEntity(name);
        }
        break;
      default:
        return {};
    }
  }
  if (!target) return std::string(1, kind) + "#" + text::ToLower(name);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%llx", kind,
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(target)));
  return buf;
}

std::string ScriptParser::StateKeyOf(const std::string& text) const {
  auto e = ParseRestoreEntry(text);
  if (!e) return {};  // kept as it is, replaced by nothing
  switch (e->kind) {
    case RestoreEntry::Kind::Enable:
    case RestoreEntry::Kind::Disable:
      return StateKey('v', e->name, nullptr);
    case RestoreEntry::Kind::AnimEnd:
      return StateKey('a', e->name, nullptr);
    case RestoreEntry::Kind::Move:
      return StateKey('m', e->name, nullptr);
  }
  return {};
}

// One book is held at a time, and the returned reference is to that one: after a change of chapter
// or scene the next call refills it. The old book is flushed first, because its unwritten entries
// would be lost in Load.
RestoreBook& ScriptParser::Book() {
  const std::string base = GetChapterIdWithScene() + "_state_";
  if (book_.loaded() && book_.base() == base) return book_;
  FlushStates();
  int n = Backend::GetInt(base + "count", 0);
  if (n > kMaxStoredEntries) {
    Log::Warn("Story: " + base + "count " + std::to_string(n) + " is more than " +
              std::to_string(kMaxStoredEntries) + "; reading the first " + std::to_string(kMaxStoredEntries));
    n = kMaxStoredEntries;
  }
  // A negative stored count reads as an empty book.
  n = std::max(n, 0);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i)
    if (const std::string* t = Backend::FindString(base + std::to_string(i))) texts.push_back(*t);
  const int found = static_cast<int>(texts.size());
  // Load gets the stored count as well as the texts, since gaps make the two differ. With a count
  // of 5, one key missing and two texts for the same object, 4 are found and 3 kept: the log
  // reports 1 missing and 1 replaced.
  book_.Load(base, std::move(texts), [this](const std::string& t) { return StateKeyOf(t); },
             static_cast<std::size_t>(n));
  if (book_.dirty())
    Log::Info("Story: " + base + ": " + std::to_string(n - found) + " restore entries missing from the store and " +
              std::to_string(found - static_cast<int>(book_.entries().size())) +
              " replaced by later ones were dropped");
  // Writes the shortened list back now, so the same gaps are not met at the next load. A book that
  // loaded unchanged writes nothing.
  FlushStates();
  return book_;
}

void ScriptParser::FlushStates() {
  if (!book_.loaded() || !book_.dirty()) return;
  const std::string& base = book_.base();
  const RestoreBook::Writes w = book_.TakeWrites();
  // Must stay in scope over all the writes below, which it joins into one.
  Backend::Batch oneWrite;
  for (std::size_t i : w.entries) Backend::SetString(base + std::to_string(i), book_.entries()[i]);
  // The range excludes dropTo: from 3 to 5 deletes the keys 3 and 4, left over from a longer list.
  for (std::size_t i = w.dropFrom; i < w.dropTo; ++i) Backend::DeleteKey(base + std::to_string(i));
  if (w.count) Backend::SetInt(base + "count", static_cast<int>(book_.entries().size()));
}

// ------------------------------------------------------------------ replay

void ScriptParser::RestoreStates() {
  // A missing value reads as 0, so nothing is replayed until -1 has been stored.
  if (Backend::GetInt("Tutorial", 0) != -1) return;
  const RestoreBook& book = Book();
  const std::string& base = book.base();
  for (std::size_t i = 0; i < book.entries().size(); ++i) {
    const std::string& text = book.entries()[i];
    std::string why;
    auto e = ParseRestoreEntry(text, &why);
    // An unreadable entry is passed over and the rest still replay; it also stays in the book.
    if (!e) {
      Log::Warn("Story: restore entry " + base + std::to_string(i) + " \"" + text + "\" skipped: " + why);
      continue;
    }
    switch (e->kind) {
      case RestoreEntry::Kind::Enable:
      case RestoreEntry::Kind::Disable:
        if (GameObject* o = FindEntity(e->name)) o->SetActive(e->kind == RestoreEntry::Kind::Enable);
        break;
      case RestoreEntry::Kind::AnimEnd:
        if (SkeletonAnimation* sk = FindSkeletonAnimation(e->name)) {
          // Rests on the clip's last frame: a clip played once holds its end.
          if (TrackEntry* t = sk->SetAnimation(0, e->animation, false)) t->trackTime = t->duration;
        }
        break;
      case RestoreEntry::Kind::Move:
        // Positions are stored in tenths: an x of 125 is placed at 12.5.
        if (InteractiveObjectComponent* obj = Find(e->name))
          obj->MoveTo({static_cast<float>(e->x) / 10.0f, static_cast<float>(e->y) / 10.0f, 0});
        break;
    }
  }
}

}  // namespace mc
