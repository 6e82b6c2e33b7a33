// Restore entries: how a chapter script changed a location, stored as text
// and replayed whenever the location loads. "Door=disable", "Cat=animend=Sleep",
// "Maid=move=125,-40" (a ground position times 10, truncated toward zero).
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mc {

struct RestoreEntry {
  enum class Kind { Enable, Disable, AnimEnd, Move };
  std::string name;
  Kind kind = Kind::Enable;
  std::string animation;  // AnimEnd
  int x = 0, y = 0;       // Move: tenths of a tile
};

// Parses a stored entry; none (with `why` set) for one to skip: fewer than
// two pieces, an unknown kind, "animend" without a name, "move" without two
// whole numbers.
std::optional<RestoreEntry> ParseRestoreEntry(std::string_view text, std::string* why = nullptr);
// The stored text of a move entry for a ground position.
std::string MoveStateText(float x, float y);

// The restore entries of one chapter and scene, as the runner keeps them
// between store writes. Each entry has a key: the object it acts on and its
// kind (shown or hidden, animation end, position). An entry whose key the
// book already holds replaces that entry in place: entries of other keys
// act on other things, so replaying the book leaves the scene as replaying
// every entry ever written would, and the book stays as long as the
// objects and kinds a chapter touches, however often it plays.
class RestoreBook {
 public:
  // A key is "" for an entry that never replaces nor is replaced.
  using KeyOf = std::function<std::string(const std::string& text)>;

  // Starts the book of `base` ("chapter00_2_state_") from the texts found
  // in the store, in order, of `storedCount` counted there. An entry that a
  // later one of the same key replaces is dropped (a store written before
  // entries replaced each other), and so is one the store lost; then every
  // entry and the count are to be written again, and the stored indices
  // past the new count deleted.
  void Load(std::string base, std::vector<std::string> texts, const KeyOf& keyOf, std::size_t storedCount);
  void Clear();
  bool loaded() const { return loaded_; }
  const std::string& base() const { return base_; }
  const std::vector<std::string>& entries() const { return texts_; }
  // Replaces the entry of this key, or appends one; false when the book
  // already held this very text.
  bool Put(const std::string& key, std::string text);

  // What the store needs to match the book.
  struct Writes {
    std::vector<std::size_t> entries;  // indices to write
    bool count = false;                // the count to write
    std::size_t dropFrom = 0, dropTo = 0;  // stored indices to delete
  };
  bool dirty() const { return !dirty_.empty() || countDirty_ || dropTo_ > dropFrom_; }
  Writes TakeWrites();

 private:
  std::string base_;
  bool loaded_ = false;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::size_t> dirty_;
  std::vector<bool> isDirty_;
  bool countDirty_ = false;
  std::size_t dropFrom_ = 0, dropTo_ = 0;
  void MarkDirty(std::size_t i);
};

}  // namespace mc
