// The bot's look at the screen.
#include "app/sim/screen_view.h"

#include <algorithm>
#include <cstdlib>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "app/mergecase/automation.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"

namespace mc::sim {

const Seen* Seen::Child(std::string_view childName) const {
  for (const Seen& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

const Seen* Seen::At(std::string_view relative) const {
  const Seen* at = this;
  while (at && !relative.empty()) {
    const std::size_t slash = relative.find('/');
    std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    // "Name[n]": the n-th child of that name.
    int index = 1;
    if (const std::size_t open = part.rfind('['); open != std::string_view::npos && part.back() == ']') {
      index = std::atoi(std::string(part.substr(open + 1, part.size() - open - 2)).c_str());
      part = part.substr(0, open);
    }
    const Seen* found = nullptr;
    for (const Seen& c : at->children)
      if (c.name == part && --index == 0) {
        found = &c;
        break;
      }
    at = found;
  }
  return at;
}

bool Seen::Shows(std::string_view relative) const {
  const Seen* s = At(relative);
  return s && s->shown;
}

namespace {

// The object's first live component of kind T, as GetComponent finds it,
// with the answer for each class kept: a look asks it of every shown
// object, and the screen holds many classes of component.
template <typename T>
T* First(const GameObject& obj) {
  static std::unordered_map<std::type_index, bool> isT;
  for (const auto& c : obj.components()) {
    if (!c->alive()) continue;
    const Component& component = *c;
    auto [it, fresh] = isT.try_emplace(std::type_index(typeid(component)), false);
    if (fresh) it->second = dynamic_cast<T*>(c.get()) != nullptr;
    if (it->second) return static_cast<T*>(dynamic_cast<T*>(c.get()));
  }
  return nullptr;
}

}  // namespace

Seen ScreenView::Look(const GameObject& obj, const std::string& path, const std::vector<std::string>& leaveOut) {
  Seen s;
  s.name = obj.name;
  s.path = path;
  s.shown = obj.activeInHierarchy();
  if (!s.shown) return s;
  if (auto* t = First<Text>(obj)) {
    s.hasText = true;
    s.text = t->text;
  }
  if (auto* img = First<Image>(obj)) s.sprite = img->sprite;
  const Vec3 p = Automation::PointOf(obj);
  s.x = p.x;
  s.y = p.y;
  if (std::find(leaveOut.begin(), leaveOut.end(), path) != leaveOut.end()) return s;
  // Siblings of one name are told apart as `tap` tells them: Name[n].
  // (A look is taken before every action: the names are counted in a small
  // list, most objects having a few children.)
  s.children.reserve(obj.childCount());
  std::vector<std::pair<std::string_view, int>> seen;
  std::string childPath;
  for (const auto& c : obj.children()) {
    if (!c->alive()) continue;
    int n = 1;
    auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == c->name; });
    if (it == seen.end()) {
      seen.emplace_back(c->name, 1);
    } else {
      n = ++it->second;
    }
    childPath.reserve(path.size() + 1 + c->name.size() + 6);
    childPath.assign(path).append("/").append(c->name);
    if (n > 1) childPath.append("[").append(std::to_string(n)).append("]");
    s.children.push_back(Look(*c, childPath, leaveOut));
  }
  return s;
}

ScreenView ScreenView::Take(const std::vector<std::string>& roots, const std::vector<std::string>& leaveOut) {
  ScreenView v;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return v;
  for (const std::string& name : roots) {
    for (Scene* scene : e->scenes().loadedScenes()) {
      bool found = false;
      for (auto& root : scene->roots) {
        if (!root->alive() || root->name != name) continue;
        v.roots_.push_back(Look(*root, name, leaveOut));
        found = true;
        break;
      }
      if (found) break;
    }
  }
  return v;
}

const Seen* ScreenView::At(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  for (const Seen& r : roots_)
    if (r.name == root) return slash == std::string_view::npos ? &r : r.At(path.substr(slash + 1));
  return nullptr;
}

bool ScreenView::Shows(std::string_view path) const {
  const Seen* s = At(path);
  return s && s->shown;
}

std::string ScreenView::TextAt(std::string_view path) const {
  const Seen* s = At(path);
  return s ? s->text : std::string();
}

}  // namespace mc::sim
