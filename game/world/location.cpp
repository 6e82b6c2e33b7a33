// Location scenes from JSON. The JSON reader stays inside this file.
#include "game/world/location.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/world/interactive_object.h"
#include "game/world/location_camera.h"
#include "game/world/location_overlay.h"
#include "game/world/navigation.h"
#include "game/world/skeleton_provider.h"
#include "game/world/tile_wall.h"

namespace mc {
namespace {

// The first fault of a file, thrown to the top of the build.
struct Fault {
  // The finished message, already naming file, object and field. LocationLoader::Build copies it
  // into the result's error as it stands.
  std::string text;
};

// Stream output keeps six significant digits and drops trailing zeros, so the limit 1e6 prints as
// 1e+06, where std::to_string would give 1000000.000000.
std::string Num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Reads one JSON object's fields; a wrong field throws a fault naming the
// file, the object and the field.
class Fields {
 public:
  // Checking for an object here lets the readers below look up fields by name without testing the
  // type again. The fault names only `where`, since no field is involved yet.
  Fields(std::string file, std::string where, const Json& obj)
      : file_(std::move(file)), where_(std::move(where)), obj_(obj) {
    if (!obj_.is_object()) Fail("", "must be an object");
  }

  // A fault reads like: room.json: object "door": field "size": must not be negative. Being
  // noreturn, it can end a function that returns a value, as in ReadMode, and code after a failed
  // check may rely on that check.
  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    std::string t = file_ + ": " + where_;
    if (!field.empty()) t += ": field \"" + field + "\"";
    throw Fault{t + ": " + what};
  }

  // An unknown key is a fault, so a misspelt optional field gets reported instead of quietly
  // taking its default. A reader that learns a new field must add it to its list here as well, or
  // files using it are refused.
  void AllowOnly(std::initializer_list<const char*> names) const {
    std::set<std::string> known(names.begin(), names.end());
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!known.count(it.key())) Fail(it.key(), "unknown field");
  }

  bool Has(const char* name) const { return obj_.contains(name); }
  const std::string& where() const { return where_; }

  // The default stands in only for an absent field. A present empty text is returned empty, and a
  // null value counts as present and fails as not being a text.
  std::string Str(const char* name, std::string def = {}) const {
    if (!Has(name)) return def;
    if (!obj_[name].is_string()) Fail(name, "must be a text");
    return obj_[name].get<std::string>();
  }
  std::string RequiredStr(const char* name) const {
    if (!Has(name)) Fail(name, "is missing");
    std::string s = Str(name);
    if (s.empty()) Fail(name, "must not be empty");
    return s;
  }
  bool Bool(const char* name, bool def) const {
    if (!Has(name)) return def;
    if (!obj_[name].is_boolean()) Fail(name, "must be true or false");
    return obj_[name].get<bool>();
  }
  // A number written as 2.0 is refused, because the parser keeps it as a floating value. The value
  // is held as long long until the range check, so 3000000000 is reported rather than narrowed to
  // some other int.
  int Int(const char* name, int def, int min, int max) const {
    if (!Has(name)) return def;
    const Json& v = obj_[name];
    if (!v.is_number_integer()) Fail(name, "must be a whole number");
    const auto n = v.get<long long>();
    if (n < min || n > max) Fail(name, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(n);
  }
  float Float(const char* name, float def, float min = -1e6f, float max = 1e6f) const {
    if (!Has(name)) return def;
    const Json& v = obj_[name];
    if (!v.is_number()) Fail(name, "must be a number");
    const double d = v.get<double>();
    if (!(d >= min && d <= max)) Fail(name, "must be from " + Num(min) + " to " + Num(max));
    return static_cast<float>(d);
  }
  std::vector<std::string> Strings(const char* name) const {
    std::vector<std::string> out;
    if (!Has(name)) return out;
    const Json& v = obj_[name];
    if (!v.is_array()) Fail(name, "must be a list of texts");
    for (const auto& e : v) {
      if (!e.is_string()) Fail(name, "must be a list of texts");
      out.push_back(e.get<std::string>());
    }
    return out;
  }
  // Unlike the readers above, this one has no default: the caller must check Has first, because
  // the field is looked up directly. Equal counts ask for an exact length, as for the four numbers
  // of a wall's hole.
  std::vector<float> Numbers(const char* name, std::size_t minCount, std::size_t maxCount) const {
    const Json& v = obj_[name];
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount)
      Fail(name, minCount == maxCount ? "must be a list of " + std::to_string(minCount) + " numbers"
                                      : "must be a list of " + std::to_string(minCount) + " to " +
                                            std::to_string(maxCount) + " numbers");
    std::vector<float> out;
    for (const auto& e : v) {
      if (!e.is_number()) Fail(name, "must hold numbers only");
      const double d = e.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(name, "holds a number out of range");
      out.push_back(static_cast<float>(d));
    }
    return out;
  }
  // Two numbers are enough, and the height then comes from the default. A size of [2, 3] becomes
  // 2, 3, 1 because its default is 1, 1, 1, while a position of [4, 5] stands at height 0.
  Vec3 Vector(const char* name, Vec3 def) const {
    if (!Has(name)) return def;
    auto n = Numbers(name, 2, 3);
    return {n[0], n[1], n.size() > 2 ? n[2] : def.z};
  }
  Color Colour(const char* name, Color def) const {
    if (!Has(name)) return def;
    const std::string s = Str(name);
    // The length is tested first, so the loop can read characters 1 to 6 without further checks.
    if (s.size() != 7 || s[0] != '#') Fail(name, "must be a colour like \"#rrggbb\"");
    float c[3];
    for (int i = 0; i < 3; ++i) {
      int v = 0;
      for (int k = 0; k < 2; ++k) {
        // Channel i has its two digits at 1 + 2i and 2 + 2i. For "#ff8000" the green pair is 8
        // then 0: v goes 8, then 8 * 16 + 0 = 128, and the channel becomes 128 / 255, about 0.502.
        const char ch = s[static_cast<std::size_t>(1 + 2 * i + k)];
        v *= 16;
        if (ch >= '0' && ch <= '9') v += ch - '0';
        else if (ch >= 'a' && ch <= 'f') v += ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') v += ch - 'A' + 10;
        else Fail(name, "must be a colour like \"#rrggbb\"");
      }
      c[i] = static_cast<float>(v) / 255.f;
    }
    return {c[0], c[1], c[2], 1};
  }
  // A nested object, named in messages as where.name.
  Fields Sub(const char* name) const { return Fields(file_, where_ + ": " + name, obj_[name]); }
  // The elements of a list field.
  std::size_t Count(const char* name) const {
    // An absent list counts as empty, so loops over optional lists need no Has check. A field that
    // is present but not a list is a fault.
    if (!Has(name)) return 0;
    if (!obj_[name].is_array()) Fail(name, "must be a list");
    return obj_[name].size();
  }
  // The label replaces the current `where` instead of extending it, so callers that want the outer
  // name in the message put f.where() in front themselves. The index must be below Count(name).
  Fields Item(const char* name, std::size_t i, const std::string& label) const {
    return Fields(file_, label, obj_[name][i]);
  }
  // Gives the value unchecked. The object loops use it to look for a name before the element is
  // known to be an object, so that a fault can quote that name.
  const Json& Raw(const char* name) const { return obj_[name]; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::string where_;
  // A reference into the parsed document, not a copy. The document in LocationLoader::Build must
  // outlive every Fields made from it, nested ones included.
  const Json& obj_;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ---------------------------------------------------------------- state machines

AnimatorConditionMode ReadMode(const Fields& f, const std::string& s) {
  if (s == "if") return AnimatorConditionMode::If;
  if (s == "ifNot") return AnimatorConditionMode::IfNot;
  if (s == "greater") return AnimatorConditionMode::Greater;
  if (s == "less") return AnimatorConditionMode::Less;
  if (s == "equals") return AnimatorConditionMode::Equals;
  if (s == "notEqual") return AnimatorConditionMode::NotEqual;
  f.Fail("mode", "must be one of if, ifNot, greater, less, equals, notEqual");
}

std::shared_ptr<AnimatorController> ReadAnimator(const Fields& f) {
  f.AllowOnly({"parameters", "states", "transitions", "default"});
  auto c = std::make_shared<AnimatorController>();
  for (std::size_t i = 0; i < f.Count("parameters"); ++i) {
    Fields p = f.Item("parameters", i, f.where() + ": parameter " + std::to_string(i));
    p.AllowOnly({"name", "type", "default"});
    AnimatorControllerParameter par;
    par.name = p.RequiredStr("name");
    // The type decides how "default" is read, so it has to be known first. With no type given, the
    // parameter is a bool that starts false.
    const std::string type = p.Str("type", "bool");
    if (type == "bool") {
      par.type = AnimatorControllerParameterType::Bool;
      par.defaultBool = p.Bool("default", false);
    } else if (type == "trigger") {
      par.type = AnimatorControllerParameterType::Trigger;
      if (p.Has("default")) p.Fail("default", "a trigger has no default");
    } else if (type == "int") {
      par.type = AnimatorControllerParameterType::Int;
      par.defaultInt = p.Int("default", 0, -1000000, 1000000);
    } else if (type == "float") {
      par.type = AnimatorControllerParameterType::Float;
      par.defaultFloat = p.Float("default", 0);
    } else {
      p.Fail("type", "must be bool, trigger, int or float");
    }
    c->parameters.push_back(par);
  }
  // Count is 0 for a missing list and for an empty one, so both end here.
  if (!f.Count("states")) f.Fail("states", "a state machine needs at least one state");
  for (std::size_t i = 0; i < f.Count("states"); ++i) {
    Fields s = f.Item("states", i, f.where() + ": state " + std::to_string(i));
    s.AllowOnly({"name", "length", "loop", "next", "speed", "frames", "backFrames"});
    AnimatorStateDef st;
    st.name = s.RequiredStr("name");
    st.length = s.Float("length", 1, 0, 3600);
    st.loop = s.Bool("loop", false);
    st.next = s.Str("next");
    st.speed = s.Float("speed", 1, 0, 100);
    st.frames = s.Strings("frames");
    st.backFrames = s.Strings("backFrames");
    c->states.push_back(st);
  }
  for (std::size_t i = 0; i < f.Count("transitions"); ++i) {
    Fields t = f.Item("transitions", i, f.where() + ": transition " + std::to_string(i));
    t.AllowOnly({"from", "to", "when", "exitTime"});
    AnimatorTransition tr;
    tr.from = t.Str("from");
    // Leaving "from" out and writing "any" give the same empty name. The word is therefore
    // reserved: a state that is itself called any cannot be the source of a transition.
    if (tr.from == "any") tr.from.clear();
    tr.to = t.RequiredStr("to");
    tr.hasExitTime = t.Bool("exitTime", false);
    for (std::size_t k = 0; k < t.Count("when"); ++k) {
      Fields w = t.Item("when", k, t.where() + ": condition " + std::to_string(k));
      w.AllowOnly({"parameter", "mode", "value"});
      AnimatorCondition cond;
      cond.parameter = w.RequiredStr("parameter");
      // A condition that gives only a parameter reads as mode "if" with threshold 0.
      cond.mode = ReadMode(w, w.Str("mode", "if"));
      cond.threshold = w.Float("value", 0);
      tr.conditions.push_back(cond);
    }
    c->transitions.push_back(tr);
  }
  c->defaultState = f.Str("default");
  // Validate runs once the machine is complete, default state included. A non-empty answer is its
  // message, and it is reported against the whole animator because no single field is known to be
  // at fault.
  if (std::string e = c->Validate(); !e.empty()) f.Fail("", e);
  return c;
}

// The caller, AttachSkeleton, has already checked the allowed fields, since the same JSON object
// also holds the playback settings. This part reads only the animations.
std::shared_ptr<SkeletonData> ReadSkeleton(const Fields& f, const std::string& name) {
  auto d = std::make_shared<SkeletonData>();
  d->name = name;
  if (!f.Count("animations")) f.Fail("animations", "a skeleton needs at least one animation");
  for (std::size_t i = 0; i < f.Count("animations"); ++i) {
    Fields a = f.Item("animations", i, f.where() + ": animation " + std::to_string(i));
    a.AllowOnly({"name", "duration", "frames"});
    SkeletonClip clip;
    clip.name = a.RequiredStr("name");
    clip.duration = a.Float("duration", 1, 0, 3600);
    clip.frames = a.Strings("frames");
    // Clips are looked up by name, so a name may occur once. Only earlier clips are compared,
    // which puts the fault on the second of the two.
    for (auto& other : d->animations)
      if (other.name == clip.name) a.Fail("name", "animation " + Quoted(clip.name) + " twice");
    d->animations.push_back(clip);
  }
  return d;
}

// ---------------------------------------------------------------- the builder

class Builder {
 public:
  Builder(std::string file, GameObject* root, IsoWorld* world) : file_(std::move(file)), root_(root), world_(world) {}

  // The order of the sections matters. The projection must be set before the camera converts
  // ground points, the navigation grid gives the floor its default size, the objects collect the
  // footprints to block, and the camera takes its default bounds from the finished floor. The
  // first fault leaves by exception, and LocationLoader::Build clears what was made so far.
  void Build(const Json& doc, Location& loc) {
    Fields top(file_, "location", doc);
    top.AllowOnly({"name", "world", "floor", "navigation", "camera", "objects"});
    loc.locationName = top.RequiredStr("name");
    root_->name = loc.locationName;
    if (top.Has("world")) ReadWorld(top.Sub("world"));
    std::shared_ptr<NavigationData> nav;
    if (top.Has("navigation")) nav = ReadNavigation(top.Sub("navigation"));
    if (top.Has("floor")) ReadFloor(top.Sub("floor"), nav.get());
    for (std::size_t i = 0; i < top.Count("objects"); ++i) {
      const Json& o = top.Raw("objects")[i];
      std::string label = "object " + std::to_string(i);
      // The label is made from the raw element, before Fields checks it, so a fault can quote the
      // object's name. An element without a usable name is called by its index, as in object 3.
      if (o.is_object() && o.contains("name") && o["name"].is_string()) label = "object " + Quoted(o["name"].get<std::string>());
      Fields of(file_, label, o);
      BuildObject(of, root_, true);
    }
    if (nav) {
      // Footprints that block walking are taken off the authored grid.
      for (auto& [rect, label] : blockers_) Block(*nav, rect);
      // The component is added after all blocking, so it receives the grid with the footprints
      // already taken off. Without a navigation section the collected footprints have no effect.
      auto* comp = root_->AddComponent<NavigationComponent>();
      comp->SetNavigationData(nav);
      loc.navigation = comp;
    }
    loc.camera = BuildCamera(top.Has("camera") ? &doc["camera"] : nullptr);
  }

 private:
  void ReadWorld(const Fields& f) {
    f.AllowOnly({"tileSize", "tileHeight", "pixelsPerUnit", "background"});
    world_->projection.tileSize = f.Float("tileSize", 1, 0.01f, 100);
    // The default is the tile size set just above, so this line must follow it: a file with only
    // "tileSize": 2 gets a tile height of 2 as well.
    world_->projection.tileHeight = f.Float("tileHeight", world_->projection.tileSize, 0.01f, 100);
    world_->pixelsPerUnit = f.Float("pixelsPerUnit", 100, 1, 10000);
    world_->background = f.Colour("background", world_->background);
  }

  std::shared_ptr<NavigationData> ReadNavigation(const Fields& f) {
    f.AllowOnly({"sizeX", "sizeY", "divider", "defaultWalkable", "rows"});
    const int sx = f.Int("sizeX", 0, 0, 1000), sy = f.Int("sizeY", 0, 0, 1000);
    // A divider outside 1..5 is clamped by the data, with a log line.
    const int divider = f.Int("divider", 1, -1000, 1000);
    const bool def = f.Bool("defaultWalkable", true);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (f.Has("rows")) {
      // Rows are measured against the clamped divider, because that is the grid the data will
      // have, while the constructor below still gets the raw value and can log it. With sizeX 4,
      // divider 2 needs 8 characters per row, and divider 9 counts as 5 and needs 20.
      const int w = sx * std::clamp(divider, NavigationData::MIN_TILE_DIVIDER, NavigationData::MAX_TILE_DIVIDER);
      const int h = sy * std::clamp(divider, NavigationData::MIN_TILE_DIVIDER, NavigationData::MAX_TILE_DIVIDER);
      const auto rows = f.Strings("rows");
      // Too many rows are a fault, but fewer are accepted, and `bytes` is then shorter than w * h.
      // Without a "rows" field `bytes` stays unset, which is different from an empty list.
      if (static_cast<int>(rows.size()) > h) f.Fail("rows", std::to_string(rows.size()) + " rows for a grid of " + std::to_string(h));
      bytes.emplace();
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != w)
          f.Fail("rows", "row " + std::to_string(r) + " has " + std::to_string(rows[r].size()) + " cells, the grid " + std::to_string(w));
        for (char c : rows[r]) {
          if (c != '1' && c != '0' && c != '.' && c != '#') f.Fail("rows", "cells are 1 or . (walkable) and 0 or # (blocked)");
          // Cells are stored row by row. As each row was checked to be exactly w long, cell x of
          // row r lands at r * w + x.
          bytes->push_back(c == '1' || c == '.' ? 1 : 0);
        }
      }
    }
    return std::make_shared<NavigationData>(sx, sy, divider, def, std::move(bytes), file_ + ": navigation");
  }

  void ReadFloor(const Fields& f, const NavigationData* nav) {
    f.AllowOnly({"sizeX", "sizeY", "sprites", "rows"});
    IsoFloor& fl = world_->floor;
    // Without a size of its own the floor takes that of the navigation grid, counted in tiles and
    // not in divided cells. With neither, it is 0 by 0.
    fl.sizeX = f.Int("sizeX", nav ? nav->sizeX() : 0, 0, 1000);
    fl.sizeY = f.Int("sizeY", nav ? nav->sizeY() : 0, 0, 1000);
    fl.sprites = f.Strings("sprites");
    if (fl.sprites.empty()) f.Fail("sprites", "the floor needs at least one picture");
    const auto rows = f.Strings("rows");
    // Rows are optional, and without them `tiles` stays empty. When given they must cover the
    // floor exactly, so tile x of row y lands at y * sizeX + x.
    if (!rows.empty()) {
      if (static_cast<int>(rows.size()) != fl.sizeY) f.Fail("rows", "one row per tile row (" + std::to_string(fl.sizeY) + ")");
      for (const auto& r : rows) {
        if (static_cast<int>(r.size()) != fl.sizeX) f.Fail("rows", "every row has " + std::to_string(fl.sizeX) + " tiles");
        for (char c : r) {
          // The digit tests come first, so the subtraction cannot go negative before the cast to
          // an unsigned type. With three sprites '2' is accepted and '3' is not, and one digit per
          // tile limits rows to the first ten pictures.
          if (c < '0' || c > '9' || static_cast<std::size_t>(c - '0') >= fl.sprites.size())
            f.Fail("rows", "tiles are digits naming a picture of \"sprites\"");
          fl.tiles.push_back(static_cast<std::uint8_t>(c - '0'));
        }
      }
    }
  }

  void Block(NavigationData& nav, const GroundRect& r) {
    // The cells whose centres lie inside the footprint.
    const int d = nav.divider();
    // Cell x has its centre at (x + 0.5) / d. A footprint from 1 with width 2 and divider 2 gives
    // ceil(1.5) = 2 to floor(5.5) = 5, four cells. A thin one from 1.6 with width 0.3 and divider
    // 1 gives 2 to 1, so the loop does not run and nothing is blocked. A centre exactly on an edge
    // counts as inside.
    const int x0 = static_cast<int>(std::ceil(r.x * d - 0.5f)), x1 = static_cast<int>(std::floor((r.x + r.width) * d - 0.5f));
    const int y0 = static_cast<int>(std::ceil(r.y * d - 0.5f)), y1 = static_cast<int>(std::floor((r.y + r.height) * d - 0.5f));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) nav.SetData(x, y, false);
  }

  // Children and the state machine are built before the isoView and interactive components, whose
  // Awake searches the children for an Animator. Keep that order when adding fields. Child objects
  // come through here again with topLevel false and get no IsoObject of their own.
  void BuildObject(const Fields& f, GameObject* parent, bool topLevel) {
    f.AllowOnly({"name", "position", "size", "active", "blocks", "sprite", "offset", "onGround", "flip", "tint",
                 "view", "isoView", "movePoint", "interactive", "states", "wall", "animator", "skeleton",
                 "provider", "children"});
    const std::string name = f.RequiredStr("name");
    if (topLevel) {
      // Only objects directly in the location need unique names. Children are not entered in
      // names_, so two doors may each have a child called handle.
      if (names_.count(name)) f.Fail("name", "another object is named " + Quoted(name));
      names_.insert(name);
    } else if (f.Has("position") || f.Has("size") || f.Has("blocks")) {
      f.Fail(f.Has("position") ? "position" : f.Has("size") ? "size" : "blocks",
             "only objects of the location stand on the ground; a child rides on its parent");
    }
    GameObject* go = GameObject::Create(name, parent);
    IsoObject* iso = nullptr;
    if (topLevel) {
      iso = go->AddComponent<IsoObject>();
      iso->size = f.Vector("size", {1, 1, 1});
      if (iso->size.x < 0 || iso->size.y < 0 || iso->size.z < 0) f.Fail("size", "must not be negative");
      iso->SetPosition(f.Vector("position", {0, 0, 0}));
      if (f.Bool("blocks", false)) {
        const Vec3 p = iso->position();
        // Position is the corner with the smallest x and y, and the size extends from it: position
        // [3, 2] with size [2, 1] covers x 3 to 5 and y 2 to 3. Height plays no part. The
        // rectangle is only noted here, and Build takes it off the grid after the last object.
        blockers_.push_back({{p.x, p.y, iso->size.x, iso->size.y}, name});
      }
    }
    // Any one of these fields creates the sprite, so a tint alone gives a sprite with an empty
    // picture name.
    if (f.Has("sprite") || f.Has("offset") || f.Has("onGround") || f.Has("flip") || f.Has("tint")) {
      auto* sp = go->AddComponent<IsoSprite>();
      sp->sprite = f.Str("sprite");
      const Vec3 off = f.Vector("offset", {});
      sp->offset = {off.x, off.y, 0};
      sp->onGround = f.Bool("onGround", false);
      sp->flipX = f.Bool("flip", false);
      sp->color = f.Colour("tint", Color::White());
    }
    for (std::size_t i = 0; i < f.Count("children"); ++i) {
      const Json& c = f.Raw("children")[i];
      std::string label = f.where() + ": child " + std::to_string(i);
      if (c.is_object() && c.contains("name") && c["name"].is_string())
        label = f.where() + ": child " + Quoted(c["name"].get<std::string>());
      // Labels grow with depth, as in object "door": child "handle", which lets a fault point at
      // the exact place in the tree.
      BuildObject(Fields(f.file(), label, c), go, false);
    }
    if (f.Has("animator")) {
      auto a = std::make_unique<Animator>();
      a->controller = ReadAnimator(f.Sub("animator"));
      go->AttachComponent(std::move(a));
    }
    if (f.Has("skeleton")) AttachSkeleton(go, f.Sub("skeleton"), name);
    if (f.Has("provider")) {
      Fields p = f.Sub("provider");
      p.AllowOnly({"front", "back"});
      // Both sides are checked before Sub looks them up, because Sub reads the field without
      // testing that it exists.
      if (!p.Has("front") || !p.Has("back")) p.Fail(p.Has("front") ? "back" : "front", "is missing");
      for (const char* side : {"front", "back"}) {
        Fields s = p.Sub(side);
        // An object called hero gets the children hero_f and hero_b unless the file names them. An
        // authored name need only contain the mark somewhere, not end with it.
        const std::string childName = s.Str("name", name + (side[0] == 'f' ? "_f" : "_b"));
        if (childName.find(side[0] == 'f' ? "_f" : "_b") == std::string::npos)
          s.Fail("name", std::string("the ") + side + " skeleton's name must contain " + (side[0] == 'f' ? "\"_f\"" : "\"_b\""));
        GameObject* child = GameObject::Create(childName, go);
        AttachSkeleton(child, s, childName);
      }
      // Added after both skeleton children exist, so the provider never stands on an object
      // without them.
      go->AddComponent<SkeletonProvider>();
    }
    if (f.Bool("view", false)) go->AddComponent<View>();
    if (f.Bool("isoView", false)) go->AddComponent<IsoView>();
    if (f.Has("movePoint")) {
      Fields m = f.Sub("movePoint");
      m.AllowOnly({"facing"});
      if (!iso) m.Fail("", "a move point must stand on the ground");
      auto* mp = go->AddComponent<MovePoint>();
      // The stored rotation is the facing plus 225 degrees about the height axis, so facing 90 is
      // stored as 315. MovePoint::facing() and the end of a walk subtract the same 225.
      mp->destRotation = MovePoint::FacingRotation(m.Float("facing", 0, -3600, 3600));
    }
    if (f.Has("states")) {
      Fields s = f.Sub("states");
      s.AllowOnly({"states", "current", "pictures"});
      auto so = std::make_unique<StateObject>();
      so->_states = s.Strings("states");
      if (so->_states->empty()) s.Fail("states", "must name at least one state");
      // Written directly rather than through SetCurrentState, so the starting state is not
      // announced as a change. Its picture is shown by StateObject::Start. With no "current" the
      // first state is used, which is why the empty list is refused above.
      so->_currentState = s.Str("current", so->_states->front());
      if (!so->HasState(so->_currentState)) s.Fail("current", Quoted(so->_currentState) + " is not one of the states");
      so->pictures = s.Strings("pictures");
      if (!so->pictures.empty() && so->pictures.size() != so->_states->size())
        s.Fail("pictures", "one picture per state");
      // StateObject shows its pictures through the IsoSprite of the same object and does nothing
      // without one, so a sprite is added when the object has none yet.
      if (!so->pictures.empty() && !go->GetComponent<IsoSprite>()) go->AddComponent<IsoSprite>();
      go->AttachComponent(std::move(so));
    }
    if (f.Has("interactive")) {
      Fields i = f.Sub("interactive");
      i.AllowOnly({"angle", "fixObject", "fixOffset"});
      // The fields are filled before the component is attached because its Awake copies `angle`
      // into the default and target facing. Set afterwards, the object would turn from the
      // authored angle back to 0.
      auto io = std::make_unique<InteractiveObjectComponent>();
      io->angle = i.Float("angle", 0, -3600, 3600);
      io->fixObject = i.Bool("fixObject", false);
      io->fixOffset = i.Vector("fixOffset", {});
      go->AttachComponent(std::move(io));
    }
    if (f.Has("wall")) {
      Fields w = f.Sub("wall");
      w.AllowOnly({"sprite", "hole"});
      if (!iso) w.Fail("", "a wall must stand on the ground");
      auto wall = std::make_unique<TileWall>();
      wall->_sprite = w.RequiredStr("sprite");
      if (w.Has("hole")) {
        auto h = w.Numbers("hole", 4, 4);
        if (h[2] < 0 || h[3] < 0) w.Fail("hole", "width and height must not be negative");
        wall->_holeRect = {h[0], h[1], h[2], h[3]};
      }
      go->AttachComponent(std::move(wall));
    }
    // Switched off last, when the children and components are all in place.
    if (!f.Bool("active", true)) go->SetActive(false);
  }

  // Serves both an object's own skeleton and the two sides of a provider. "name" is allowed for
  // the sake of the sides, and the name actually used is the one passed in.
  void AttachSkeleton(GameObject* go, const Fields& s, const std::string& name) {
    s.AllowOnly({"name", "animations", "start", "loop", "timeScale"});
    auto sk = std::make_unique<SkeletonAnimation>();
    sk->skeletonData = ReadSkeleton(s, name);
    sk->startingAnimation = s.Str("start");
    sk->startingLoop = s.Bool("loop", true);
    sk->timeScale = s.Float("timeScale", 1, 0, 100);
    // An empty start is allowed and skips the lookup. Otherwise the clip must be among the
    // animations just read.
    if (!sk->startingAnimation.empty() && !sk->skeletonData->FindAnimation(sk->startingAnimation))
      s.Fail("start", "no animation " + Quoted(sk->startingAnimation));
    go->AttachComponent(std::move(sk));
  }

  LocationCameraBehaviour* BuildCamera(const Json* cam) {
    GameObject* go = GameObject::Create("Camera", root_);
    auto* ic = go->AddComponent<IsoCamera>();
    world_->camera = ic;
    auto behaviour = std::make_unique<LocationCameraBehaviour>();
    behaviour->camera = ic;
    // By default the camera starts over the floor's middle and may pan over all of it.
    const IsoFloor& fl = world_->floor;
    // All four floor corners are projected, since which of them is leftmost or lowest depends on
    // the projection. Without a floor they are the same point, and the default bounds shrink to
    // it.
    const Vec3 a = world_->ToFlat({0, 0, 0}), b = world_->ToFlat({static_cast<float>(fl.sizeX), 0, 0}),
               c = world_->ToFlat({0, static_cast<float>(fl.sizeY), 0}),
               d = world_->ToFlat({static_cast<float>(fl.sizeX), static_cast<float>(fl.sizeY), 0});
    behaviour->minX = std::min({a.x, b.x, c.x, d.x});
    behaviour->maxX = std::max({a.x, b.x, c.x, d.x});
    behaviour->minY = std::min({a.y, b.y, c.y, d.y});
    behaviour->maxY = std::max({a.y, b.y, c.y, d.y});
    Vec3 start = world_->ToFlat({fl.sizeX / 2.f, fl.sizeY / 2.f, 0});
    float size = 5;
    if (cam) {
      Fields f(file_, "camera", *cam);
      f.AllowOnly({"position", "lookAt", "size", "bounds", "zoom"});
      if (f.Has("position") && f.Has("lookAt")) f.Fail("lookAt", "give either position or lookAt");
      if (f.Has("position")) start = f.Vector("position", start);
      // "lookAt" is a ground point and goes through the projection, while "position" is already in
      // flat coordinates. That is why a file may give only one of them.
      if (f.Has("lookAt")) start = world_->ToFlat(f.Vector("lookAt", {}));
      if (f.Has("bounds")) {
        auto bd = f.Numbers("bounds", 4, 4);
        if (bd[0] > bd[1] || bd[2] > bd[3]) f.Fail("bounds", "must be [minX, maxX, minY, maxY]");
        behaviour->minX = bd[0];
        behaviour->maxX = bd[1];
        behaviour->minY = bd[2];
        behaviour->maxY = bd[3];
      }
      if (f.Has("zoom")) {
        auto z = f.Numbers("zoom", 2, 2);
        // Written as a negated comparison so that a NaN would fail too. Smallest and largest may
        // be equal, and their order is what the clamp of the size below needs.
        if (!(z[0] > 0) || z[0] > z[1]) f.Fail("zoom", "must be [smallest, largest] sizes above 0");
        behaviour->camMin = z[0];
        behaviour->camMax = z[1];
      }
      size = f.Float("size", size, 0.1f, 1000);
    }
    go->localPosition = {start.x, start.y, -10};
    // The size is held within the zoom limits, so this must come after "zoom" is read: with zoom
    // [3, 8] a size of 12 starts at 8, and no size at all starts at 5.
    ic->orthographicSize = std::clamp(size, behaviour->camMin, behaviour->camMax);
    // The plain pointer is taken before the move empties `behaviour`. The game object owns the
    // component from then on.
    LocationCameraBehaviour* raw = behaviour.get();
    go->AttachComponent(std::move(behaviour));
    return raw;
  }

  std::string file_;
  GameObject* root_;
  IsoWorld* world_;
  std::set<std::string> names_;
  std::vector<std::pair<GroundRect, std::string>> blockers_;
};

}  // namespace

// ---------------------------------------------------------------- Location

Location* Location::Current() {
  // The active scene is searched first, then the loaded ones in their order. Only root objects are
  // looked at, which is where Build puts the component. The result is null without an engine or a
  // live location.
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  auto inScene = [](Scene* s) -> Location* {
    if (!s) return nullptr;
    for (auto& r : s->roots)
      if (auto* l = r->GetComponent<Location>(); l && l->alive()) return l;
    return nullptr;
  };
  if (Location* l = inScene(e->scenes().activeScene())) return l;
  for (Scene* s : e->scenes().loadedScenes())
    if (Location* l = inScene(s)) return l;
  return nullptr;
}

void Location::RemapRefs(const RefRemapper& r) {
  r(world);
  r(navigation);
  r(camera);
}

void Location::Update() {
  GameField* f = GameField::instance.get();
  // Without a board the location is shown, and with one only in mode 1. This is worked out on each
  // update, so a background switched on later in that mode goes off again. Nothing here switches
  // the backgrounds back on.
  const bool shown = !f || f->mode == 1;
  if (world) world->visible = shown;
  // In location mode the location is the backdrop: the board's own goes.
  if (f && f->mode == 1)
    for (auto& b : f->backgrounds)
      if (b && b->activeSelf()) b->SetActive(false);
}

// ---------------------------------------------------------------- loading

LocationLoadResult LocationLoader::Build(const std::string& file, const std::string& text) {
  LocationLoadResult r;
  // The root, world and Location exist before the text is parsed, so the caller gets a usable root
  // even when the file is broken.
  GameObject* root = GameObject::Create("Location");
  r.root = root;
  auto* world = root->AddComponent<IsoWorld>();
  auto* loc = root->AddComponent<Location>();
  loc->file = file;
  loc->world = world;
  r.location = loc;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const std::exception& e) {
    r.error = file + ": not JSON: " + e.what();
  }
  if (r.ok()) {
    try {
      Builder(file, root, world).Build(doc, *loc);
    } catch (const Fault& fault) {
      // Fault does not derive from std::exception, so it needs its own handler. Its text already
      // begins with the file name, which the handler below has to add.
      r.error = fault.text;
    } catch (const std::exception& e) {
      r.error = file + ": " + e.what();
    }
  }
  if (!r.ok()) {
    // A broken location shows an empty world rather than half of itself.
    Log::Error("Location " + r.error);
    while (root->childCount()) GameObject::DestroyImmediate(root->GetChild(root->childCount() - 1));
    // This component sits on the root, so removing the children does not reach it. It is present
    // when the fault came from the camera section, which is built after it.
    if (auto* nav = root->GetComponent<NavigationComponent>()) GameObject::Destroy(nav);
    loc->navigation.reset();
    loc->camera.reset();
    world->floor = {};
  }
  // Added on success and on failure alike, after the clean-up, so a broken location has its
  // overlay too.
  root->AddComponent<LocationOverlay>();
  return r;
}

LocationLoadResult LocationLoader::BuildFile(const std::string& dir, const std::string& file) {
  std::ifstream in(dir + "/" + file, std::ios::binary);
  if (!in) {
    // An empty object parses but lacks the required name, so Build takes its failure path and
    // returns the empty world. The error is then replaced by the real cause, and the log holds
    // both messages.
    LocationLoadResult r = Build(file, "{}");
    r.error = file + ": cannot be read";
    Log::Error("Location " + r.error);
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // An empty file gives an empty text here, which Build reports as not JSON.
  return Build(file, ss.str());
}

std::string LocationLoader::Check(const std::string& file, const std::string& text) {
  // Built into a scratch scene of its own, then dropped.
  Engine* e = Engine::CurrentOrNull();
  if (!e) return "no engine to check " + file + " in";
  LocationLoadResult r = Build(file, text);
  // The message is copied out before the scratch objects are destroyed. An empty text means the
  // location was built without a fault. The root is dropped in either case.
  std::string err = r.error;
  if (r.root) GameObject::DestroyImmediate(r.root);
  return err;
}

std::vector<LocationScenes::Entry> LocationScenes::ReadIndex(const std::string& contentDir, std::string* error) {
  std::vector<Entry> out;
  const std::string dir = contentDir + "/locations";
  auto fail = [&](const std::string& what) {
    Log::Error("Locations: " + what);
    // Only the first problem is kept for the caller, whose string must start out empty. Later ones
    // appear in the log alone.
    if (error && error->empty()) *error = what;
  };
  std::ifstream in(dir + "/index.json", std::ios::binary);
  if (!in) {
    fail("index.json: cannot be read");
    return out;
  }
  Json doc;
  try {
    doc = Json::parse(in);
  } catch (const std::exception& e) {
    fail(std::string("index.json: not JSON: ") + e.what());
    return out;
  }
  // A fault in the index itself ends the reading with an empty list. Faults of single entries
  // below skip just that entry, so one bad file does not take the other locations away.
  if (!doc.is_object() || !doc.contains("locations") || !doc["locations"].is_array()) {
    fail("index.json: field \"locations\": must be a list of file names");
    return out;
  }
  std::set<std::string> names;
  for (const auto& f : doc["locations"]) {
    if (!f.is_string()) {
      fail("index.json: field \"locations\": must be a list of file names");
      continue;
    }
    const std::string file = f.get<std::string>();
    // The name is joined to the folder path as it stands, so one with a slash, a backslash or two
    // dots in a row is refused: rooms/a.json and ../a.json, but also a..json.
    if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.find("..") != std::string::npos) {
      fail("index.json: " + Quoted(file) + " is not a file of the locations folder");
      continue;
    }
    std::ifstream lf(dir + "/" + file, std::ios::binary);
    Json ld;
    try {
      // Thrown so that an unreadable file and a broken one share the handler below, which logs the
      // cause and moves on to the next entry.
      if (!lf) throw std::runtime_error("cannot be read");
      ld = Json::parse(lf);
    } catch (const std::exception& e) {
      fail(file + ": " + e.what());
      continue;
    }
    if (!ld.is_object() || !ld.contains("name") || !ld["name"].is_string() || ld["name"].get<std::string>().empty()) {
      fail(file + ": location: field \"name\": is missing");
      continue;
    }
    const std::string name = ld["name"].get<std::string>();
    // The first file in index order keeps a name, and later files with the same name are left out.
    if (!names.insert(name).second) {
      fail(file + ": another location is named " + Quoted(name));
      continue;
    }
    out.push_back({name, file});
  }
  return out;
}

int LocationScenes::Register(SceneManager& scenes, const std::string& contentDir) {
  const std::string dir = contentDir + "/locations";
  int n = 0;
  for (const Entry& e : ReadIndex(contentDir)) {
    if (scenes.Exists(e.name)) {
      Log::Error("Locations: a scene named " + Quoted(e.name) + " exists already; " + e.file + " is left out");
      continue;
    }
    // Only the name is settled now. The location is built when the scene calls this function,
    // which reads the file afresh, so faults in its objects show up then. Folder and file name are
    // captured by value because the locals are gone by that time.
    scenes.Register(e.name, [dir, file = e.file](Scene&) { LocationLoader::BuildFile(dir, file); });
    ++n;
  }
  // Counts the scenes actually registered, without the entries skipped here or in ReadIndex.
  return n;
}

}  // namespace mc
