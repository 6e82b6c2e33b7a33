// What a bot sees: the scene tree as the automation's `tree` reports it
// (names, shown flags, texts, pictures, positions), taken in one pass.
// A hidden object is seen with its name and nothing else: a player cannot
// see into what is not drawn. Every object carries the path that
// `tap` and `drag` take ("Name[n]" for the n-th of siblings sharing a name).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mc {

class GameObject;

namespace sim {

struct Seen {
  std::string name;
  std::string path;
  std::string text;    // empty when the object has no text (or an empty one)
  std::string sprite;  // empty when it shows no picture
  bool shown = false;
  bool hasText = false;
  float x = 0, y = 0;
  std::vector<Seen> children;  // none for a hidden object

  // The child of that name (the first), or none.
  const Seen* Child(std::string_view childName) const;
  // The object at a path below this one ("frame/ok"), or none.
  const Seen* At(std::string_view relative) const;
  // Whether the object at the path below is there and shown.
  bool Shows(std::string_view relative) const;
  // Every shown object below this one, depth first, this one first.
  template <typename Fn>
  void Walk(Fn&& fn) const {
    fn(*this);
    for (const Seen& c : children) c.Walk(fn);
  }
};

class ScreenView {
 public:
  // Everything under the named scene roots, as the scenes hold it now;
  // the objects at the paths in `leaveOut` are seen without what they hold
  // (parts of the screen a look has no need of, to keep the look quick).
  static ScreenView Take(const std::vector<std::string>& roots, const std::vector<std::string>& leaveOut = {});
  // The object at a full path ("GameField/Tasks/frame/ok"), or none.
  const Seen* At(std::string_view path) const;
  bool Shows(std::string_view path) const;
  // The text at a path, or empty.
  std::string TextAt(std::string_view path) const;
  const std::vector<Seen>& roots() const { return roots_; }

  // One object as `tree` reports it, with its shown subtree.
  static Seen Look(const GameObject& obj, const std::string& path, const std::vector<std::string>& leaveOut = {});

 private:
  std::vector<Seen> roots_;
};

}  // namespace sim
}  // namespace mc
