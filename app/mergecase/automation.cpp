// The automation driver behind `mergecase --headless`.
#include "app/mergecase/automation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"

namespace mc {
namespace {

// Answers one-line text commands by steering the running game and by reading or writing its stored
// values. Run trims a line, splits off the first word and passes the rest to a handler. Handlers
// that press or type set the input and then step a frame, because the game reacts only when it is
// stepped. Find turns a path into an object for tap, drag and tree. Failures come back as answers
// starting with "error: ". Added commands and tree fields live in tables shared by the whole
// process, not by one Automation.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// One decimal, dropped when it is zero: 12.34 gives "12.3" and 12.0 gives "12". -0.04 prints as
// "-0.0", is cut to "-0" and ends as "0". Infinity and NaN have no form in JSON and become "0".
std::string Number(float v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

// Where a press on the object lands: the centre of its rectangle.
Vec3 ScreenPoint(const GameObject& obj) {
  if (auto* rt = obj.GetComponent<RectTransform>()) return rt->WorldBox().center();
  return obj.position();
}

bool OnScreen(Vec3 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width) &&
         p.y <= static_cast<float>(Screen::height);
}

bool Handles(const GameObject& o) {
  for (auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
  return false;
}

// The object whose handlers a press on `hit` reaches: the first one from
// the hit upwards that has any, as the pointer phase finds it.
GameObject* Receiver(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent())
    if (Handles(*o)) return o;
  return nullptr;
}

bool Within(const GameObject* o, const GameObject* root) { return o && (o == root || o->IsChildOf(root)); }

// Whether the receiver acts on presses now: a button that is not
// interactable, or anything under a fading group that is not, ignores them.
bool TakesPresses(const GameObject& receiver) {
  if (auto* b = receiver.GetComponent<Button>(); b && b->enabled && !b->IsInteractable()) return false;
  for (const GameObject* o = &receiver; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

// Why a press at `p` would not reach the object at `path`, or nothing when
// it would. It reaches it when the topmost object there is the target or
// lies inside it, or is what holds the target (a button around its label),
// and that object takes presses now. `receiver` is what takes the press.
std::optional<std::string> PressProblem(const std::string& path, GameObject& target, Vec3 p,
                                        GameObject*& receiver) {
  receiver = nullptr;
  if (!OnScreen(p)) return path + " is off the screen";
  GameObject* hit = EventSystem::HitTest(p);
  receiver = Receiver(hit);
  const bool inside = Within(hit, &target) || Within(receiver, &target);
  const bool holds = hit && receiver && target.IsChildOf(hit) && (receiver == hit || hit->IsChildOf(receiver));
  if (!inside && !holds && hit) return path + " is covered by " + (receiver ? receiver : hit)->Path();
  if (!receiver || !TakesPresses(*receiver)) return path + " takes no presses now";
  return std::nullopt;
}

// Only the first run of spaces separates, so `rest` keeps its inner spaces: "set Name red car"
// leaves "Name red car", and a second split gives the value "red car". With no space, `head` is
// the whole line and `rest` is empty. The first path of a drag therefore cannot contain a space.
void SplitFirst(const std::string& line, std::string& head, std::string& rest) {
  auto sp = line.find(' ');
  head = line.substr(0, sp);
  rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
}

// A static inside a function is built on first use, so subsystems may register even while other
// globals are still being set up.
std::vector<Automation::TreeFields>& TreeFieldMakers() {
  static std::vector<Automation::TreeFields> makers;
  return makers;
}

std::vector<Automation::BusyCheck>& BusyChecks() {
  static std::vector<Automation::BusyCheck> checks;
  return checks;
}

std::size_t WebInFlight() {
  Platform& p = Platform::Get();
  return p.web ? p.web->inFlight() : 0;
}

std::map<std::string, Automation::Command>& ExtraCommands() {
  static std::map<std::string, Automation::Command> commands;
  return commands;
}

// One part of a path: a name and which object of that name (1 = the first).
struct PathPart {
  std::string name;
  int index = 1;
  bool indexed = false;
};

// "Name" or "Name[n]"; false with `error` set when the index is not a
// whole number from 1.
bool ParsePart(const std::string& raw, PathPart& part, std::string& error) {
  part = PathPart{raw};
  const std::size_t open = raw.rfind('[');
  // Text that does not end in an index is a plain name, brackets included.
  if (raw.empty() || raw.back() != ']' || open == std::string::npos) return true;
  // For "Slot[2]" the bracket is at 4 and the size is 7, so one character is taken from position
  // 5: "2".
  const std::string inside = raw.substr(open + 1, raw.size() - open - 2);
  auto n = text::ParseInt(inside);
  // The digit test also refuses signs and spaces, whatever ParseInt itself would accept.
  if (!n || *n < 1 || inside.find_first_not_of("0123456789") != std::string::npos) {
    error = "bad index in " + raw + ": an index is a whole number from 1";
    return false;
  }
  part.name = raw.substr(0, open);
  part.index = *n;
  part.indexed = true;
  return true;
}

// The index-th live child of `parent` named `name`, or none.
GameObject* NthChild(const GameObject& parent, const std::string& name, int index) {
  // `index` is counted down only for a live child of the right name, because && stops at the first
  // test that fails. Dead children have no number, so the later ones move up.
  for (const auto& c : parent.children())
    if (c->alive() && c->name == name && --index == 0) return c.get();
  return nullptr;
}

// Starts at part 1 because `from` already stands for part 0. A missing child makes `from` null,
// which ends the walk; a path of one part returns `from` itself.
GameObject* Below(GameObject* from, const std::vector<PathPart>& parts) {
  for (std::size_t i = 1; from && i < parts.size(); ++i)
    from = NthChild(*from, parts[i].name, parts[i].index);
  return from;
}

}  // namespace

Vec3 Automation::PointOf(const GameObject& obj) { return ScreenPoint(obj); }

void Automation::AddTreeFields(TreeFields fn) { TreeFieldMakers().push_back(std::move(fn)); }

// A second command of the same name replaces the first.
void Automation::AddCommand(const std::string& name, Command fn) { ExtraCommands()[name] = std::move(fn); }

void Automation::AddBusyCheck(BusyCheck fn) { BusyChecks().push_back(std::move(fn)); }

std::string Automation::Busy() {
  std::string out;
  auto add = [&](const std::string& what) {
    if (what.empty()) return;
    if (!out.empty()) out += ", ";
    out += what;
  };
  if (const std::size_t n = WebInFlight())
    add(n == 1 ? std::string("a web request") : std::to_string(n) + " web requests");
  for (auto& check : BusyChecks()) add(check());
  return out;
}

bool Automation::FramesUntil(const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto next = start;
  double played = 0;
  while (!done()) {
    const double real = std::chrono::duration<double>(Clock::now() - start).count();
    if (played >= seconds) return false;
    if (observer_ ? observer_->RealTimeUp(real >= seconds) : real >= seconds) return false;
    if (WebInFlight() > 0 && (!observer_ || observer_->KeepsPace())) {
      // Keep pace with the clock on the wall: one frame per frame time.
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
      std::this_thread::sleep_until(next);
    } else {
      next = Clock::now();
    }
    Frame();
    played += kFrame;
  }
  return true;
}

// Hidden objects are found as well, since only dead roots and children are passed over. Commands
// that need a visible object check that themselves.
GameObject* Automation::Find(const std::string& path, std::string& error) {
  error.clear();
  std::vector<PathPart> parts;
  for (const auto& raw : text::Split(path, '/')) {
    PathPart part;
    if (!ParsePart(raw, part, error)) return nullptr;
    parts.push_back(std::move(part));
  }
  Engine* e = Engine::CurrentOrNull();
  if (parts.empty() || !e) {
    error = "no object at " + path;
    return nullptr;
  }
  // Scene roots count across every loaded scene in load order. A root given
  // by its name alone is the first of that name under which the rest of
  // the path exists; an indexed one is exactly that root.
  int seen = 0;
  for (Scene* s : e->scenes().loadedScenes()) {
    for (auto& root : s->roots) {
      if (!root->alive() || root->name != parts[0].name) continue;
      ++seen;
      // With two roots "Panel" of which only the second has a child "Ok", "Panel/Ok" finds the
      // second, while "Panel[1]/Ok" finds nothing.
      if (parts[0].indexed && seen != parts[0].index) continue;
      if (GameObject* found = Below(root.get(), parts)) return found;
      // This leaves only the current scene's loop. Later scenes add nothing, because `seen` is
      // then already past the index.
      if (parts[0].indexed) break;
    }
  }
  error = "no object at " + path;
  return nullptr;
}

Automation::Automation(Engine& engine, ShotFn shot) : engine_(engine), shot_(std::move(shot)) {}

void Automation::Frame() { engine_.Step(kFrame); }

// Calls itself for each child, so hidden objects are listed too, with "shown" false. A missing
// Text component gives null and an empty one gives "". Added fields are written between "position"
// and "children", so each must bring its own leading comma and no trailing one.
std::string Automation::TreeJson(const GameObject& obj) {
  std::string out = "{\"name\":" + JsonString(obj.name) +
                    ",\"shown\":" + (obj.activeInHierarchy() ? "true" : "false");
  auto* text = obj.GetComponent<Text>();
  out += ",\"text\":" + (text ? JsonString(text->text) : std::string("null"));
  auto* img = obj.GetComponent<Image>();
  out += ",\"sprite\":" + (img && !img->sprite.empty() ? JsonString(img->sprite) : std::string("null"));
  Vec3 p = ScreenPoint(obj);
  out += ",\"position\":[" + Number(p.x) + "," + Number(p.y) + "]";
  for (auto& fields : TreeFieldMakers()) fields(obj, out);
  out += ",\"children\":[";
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    if (i) out += ",";
    out += TreeJson(*obj.GetChild(i));
  }
  return out + "]}";
}

std::string Automation::AllScenesJson() {
  std::string out = "[";
  // The flag runs across all scenes, since their roots form one flat array.
  bool first = true;
  for (Scene* s : Engine::Current().scenes().loadedScenes()) {
    for (auto& r : s->roots) {
      if (!first) out += ",";
      first = false;
      out += TreeJson(*r);
    }
  }
  return out + "]";
}

std::optional<std::string> Automation::Run(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
    line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(line.begin());
  if (line.empty() || line[0] == '#') return std::nullopt;
  if (observer_) observer_->CommandStarted(line);
  std::string answer = RunCommand(line);
  if (observer_) observer_->CommandEnded(answer);
  return answer;
}

std::string Automation::RunCommand(const std::string& line) {
  std::string cmd, rest;
  SplitFirst(line, cmd, rest);
  if (cmd == "wait") return Wait(rest);
  if (cmd == "tap") return Tap(rest);
  if (cmd == "drag") {
    std::string a, b;
    SplitFirst(rest, a, b);
    if (a.empty() || b.empty()) return "error: drag needs two paths";
    return Drag(a, b);
  }
  if (cmd == "key") return Key(rest);
  if (cmd == "type") return Type(rest);
  if (cmd == "get") return Get(rest);
  if (cmd == "set") return Set(rest);
  if (cmd == "del") {
    if (rest.empty()) return "error: del needs a key";
    Backend::DeleteKey(rest);
    return "ok";
  }
  if (cmd == "keys") return Keys();
  if (cmd == "tree") {
    if (rest.empty()) return AllScenesJson();
    std::string error;
    GameObject* obj = Find(rest, error);
    if (!obj) return "error: " + error;
    return TreeJson(*obj);
  }
  if (cmd == "shot") {
    if (rest.empty()) return "error: shot needs a file name";
    if (!shot_) return "error: no renderer";
    std::string err = shot_(rest);
    return err.empty() ? "ok" : "error: " + err;
  }
  if (cmd == "settle") return Settle(rest);
  if (cmd == "quit") {
    quit_ = true;
    return "ok";
  }
  if (auto it = ExtraCommands().find(cmd); it != ExtraCommands().end()) return it->second(*this, rest);
  return "error: unknown command " + cmd;
}

std::string Automation::Wait(const std::string& arg) {
  auto v = text::ParseDouble(arg);
  // Zero is accepted; infinity and NaN are not, as neither could be split into frames.
  if (!v || !std::isfinite(*v) || *v < 0) return "error: wait needs a number of seconds";
  if (*v > kMaxWait)
    return "error: wait is at most " + std::to_string(static_cast<long long>(kMaxWait)) +
           " seconds (7 days); split a longer wait";
  engine_.Advance(*v, kFrame);
  return "ok";
}

std::string Automation::Settle(const std::string& arg) {
  double seconds = 10;
  if (!arg.empty()) {
    auto v = text::ParseDouble(arg);
    if (!v || !std::isfinite(*v) || *v < 0 || *v > kMaxSettle)
      return "error: settle takes a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSettle));
    seconds = *v;
  }
  // Settled once nothing has been under way for two frames running: what
  // ends in one frame may start the next thing in the next.
  int quiet = 0;
  const bool settled = FramesUntil([&] {
    quiet = Busy().empty() ? quiet + 1 : 0;
    return quiet >= 2;
  }, seconds);
  if (settled) return "ok";
  char n[32];
  std::snprintf(n, sizeof n, "%g", seconds);
  return std::string("error: still busy after ") + n + " s: " + Busy();
}

std::string Automation::Tap(const std::string& path) {
  if (path.empty()) return "error: tap needs a path";
  std::string error;
  GameObject* obj = Find(path, error);
  if (!obj) return "error: " + error;
  if (!obj->activeInHierarchy()) return "error: " + path + " is hidden";
  Input& in = engine_.input();
  in.SetPointer(ScreenPoint(*obj), false);
  Frame();
  // The frame may have moved, covered or taken the target away.
  if (!obj->alive() || !obj->activeInHierarchy()) return "error: " + path + " went away before the press";
  const Vec3 p = ScreenPoint(*obj);
  GameObject* receiver = nullptr;
  if (auto problem = PressProblem(path, *obj, p, receiver)) return "error: " + *problem;
  Ref<GameObject> expected(receiver);
  in.SetPointer(p, true);
  Frame();
  // The press is the target's only if the pointer phase gave it to it. A
  // receiver that the press itself takes away (a box that closes on the
  // press) took it, too.
  GameObject* took = EventSystem::pressed();
  const bool received = expected ? took == expected.get() : took == nullptr;
  in.SetPointer(p, false);
  Frame();
  if (!received) return "error: " + path + " is covered by " + (took ? took->Path() : std::string("nothing"));
  return "ok";
}

std::string Automation::Drag(const std::string& from, const std::string& to) {
  std::string error;
  GameObject* a = Find(from, error);
  if (!a) return "error: " + error;
  if (!a->activeInHierarchy()) return "error: " + from + " is hidden";
  GameObject* b = Find(to, error);
  if (!b) return "error: " + error;
  if (!b->activeInHierarchy()) return "error: " + to + " is hidden";
  Input& in = engine_.input();
  in.SetPointer(ScreenPoint(*a), false);
  Frame();
  if (!a->alive() || !b->alive()) return "error: " + from + " or " + to + " went away before the press";
  const Vec3 pa = ScreenPoint(*a), pb = ScreenPoint(*b);
  // Both ends as they are before anything is lifted: the dragged item
  // itself will lie over the end while it is carried there.
  GameObject* receiver = nullptr;
  GameObject* atEnd = nullptr;
  if (auto problem = PressProblem(from, *a, pa, receiver)) return "error: " + *problem;
  Ref<GameObject> expected(receiver);
  // The drop needs the pointer to reach the end, not the end to take presses.
  if (auto problem = PressProblem(to, *b, pb, atEnd); problem && !text::EndsWith(*problem, "takes no presses now"))
    return "error: " + *problem;
  in.SetPointer(pa, true);
  Frame();
  GameObject* took = EventSystem::pressed();
  if (!expected || took != expected.get()) {
    in.SetPointer(pa, false);
    Frame();
    return "error: " + from + " is covered by " + (took ? took->Path() : std::string("nothing"));
  }
  // Small steps, so every cell on the way sees the pointer enter.
  const int steps = std::max(4, static_cast<int>(Vec3::Distance(pa, pb) / 20));
  for (int i = 1; i <= steps; ++i) {
    in.SetPointer(pa + (pb - pa) * (static_cast<float>(i) / steps), true);
    Frame();
  }
  in.SetPointer(pb, false);
  Frame();
  return "ok";
}

std::string Automation::Key(const std::string& name) {
  std::string k = text::ToLower(name);
  // The type needs its namespace here because plain `Key` names this member function.
  mc::Key key;
  if (k == "back" || k == "escape") key = Key::Escape;
  else if (k == "space") key = Key::Space;
  else if (k == "f5") key = Key::F5;
  else if (k == "f3") key = Key::F3;
  else if (k == "backspace") key = Key::Backspace;
  else if (k == "enter" || k == "return") key = Key::Return;
  else return "error: unknown key " + name;
  engine_.input().PressKey(key);
  Frame();
  return "ok";
}

std::string Automation::Type(const std::string& text) {
  // Refused here, so that "ok" is not answered for text no field would receive.
  if (!InputField::focused()) return "error: no text field has the focus (tap one first)";
  engine_.input().TypeText(text);
  Frame();
  return "ok";
}

// Searches the device's prefs directly. A missing key and a stored empty text both answer with an
// empty line.
std::string Automation::Get(const std::string& key) {
  if (key.empty()) return "error: get needs a key";
  for (auto& [k, v] : Platform::Get().prefs->All())
    if (k == key) return v.isInt ? std::to_string(v.i) : v.s;
  return "";
}

std::string Automation::Set(const std::string& rest) {
  std::string key, value;
  SplitFirst(rest, key, value);
  // An empty value is refused, so `set` cannot store empty text.
  if (key.empty() || value.empty()) return "error: set needs a key and a value";
  if (auto i = text::ParseInt(value)) {
    Backend::SetInt(key, *i);
  } else {
    Backend::SetString(key, value);
  }
  return "ok";
}

std::string Automation::Keys() {
  std::vector<std::string> keys;
  for (auto& [k, v] : Platform::Get().prefs->All()) keys.push_back(k);
  // Sorted so that the answer does not depend on the order in which the store lists its keys.
  std::sort(keys.begin(), keys.end());
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) out += (i ? "," : "") + JsonString(keys[i]);
  return out + "]";
}

}  // namespace mc
