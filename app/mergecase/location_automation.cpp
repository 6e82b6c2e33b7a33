// Automation commands and tree fields of the locations.
#include "app/mergecase/location_automation.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "app/mergecase/automation.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/iso/iso_world.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"
#include "game/services/loading.h"
#include "game/world/interactive_object.h"
#include "game/world/location.h"
#include "game/world/location_camera.h"
#include "game/world/location_overlay.h"
#include "game/world/navigation.h"
#include "game/world/scene_registry.h"
#include "game/world/skeleton_provider.h"

namespace mc {
namespace {

// Keeps the one SceneRegistry that Walk, SetState and CameraCmd look names up in.
// RegisterLocationAutomation fills it before it adds those commands, which is why they dereference
// it without a check.
std::unique_ptr<SceneRegistry>& Registry() {
  static std::unique_ptr<SceneRegistry> registry;
  return registry;
}

std::string Num(float v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Str(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> Words(const std::string& s) { return text::Split(s, ' '); }

// Ground coordinates, speeds and glides the commands take: beyond these the
// world's single-precision positions lose their meaning.
constexpr double kMaxGround = 1e6;
constexpr double kMaxSpeed = 1e6;
constexpr double kMaxGlide = 60;

// A number within [lo, hi]; none when the text is no number or lies outside.
std::optional<float> Number(const std::string& s, double lo, double hi) {
  auto d = text::ParseDouble(s);
  // NaN would pass both comparisons, so finiteness is asked first. The range is tested in double,
  // before the value is narrowed to float.
  if (!d || !std::isfinite(*d) || *d < lo || *d > hi) return std::nullopt;
  return static_cast<float>(*d);
}

std::optional<float> Ground(const std::string& s) { return Number(s, -kMaxGround, kMaxGround); }

// The limits are spelled out by hand here: a change of kMaxGround needs a change of this text too.
std::string GroundRange(const char* cmd) {
  return std::string("error: ") + cmd + " takes ground coordinates from -1000000 to 1000000";
}

// The board screen is up and takes the player: the board controller, the
// server's time, and no loading overlay (which also covers the story
// bringing in its first location).
bool BoardUp() { return GameField::instance && Backend::timeRecieved() && !Loading::Visible(); }

// How long `location` waits for the board to come up.
constexpr double kBoardWait = 60;

// Appends to an object's JSON entry, so each field brings its own leading comma. Objects outside
// an iso world, and the one that carries the IsoWorld itself, get no fields; the others get
// "active" and then one field for each component they have.
void TreeFields(const GameObject& o, std::string& out) {
  if (!IsoWorld::Of(&o) || o.GetComponent<IsoWorld>()) return;
  out += ",\"active\":" + std::string(o.activeSelf() ? "true" : "false");
  if (auto* iso = o.GetComponent<IsoObject>()) {
    const Vec3 p = iso->position();
    out += ",\"ground\":[" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + "]";
  }
  if (auto* a = o.GetComponent<Animator>()) out += ",\"state\":" + Str(a->currentState());
  if (auto* k = o.GetComponent<SkeletonAnimation>()) {
    const std::string clip = k->CurrentAnimationName();
    // An unquoted null tells "no clip is playing" apart from a clip's name.
    out += ",\"clip\":" + (clip.empty() ? std::string("null") : Str(clip));
  }
  if (auto* i = o.GetComponent<InteractiveObjectComponent>()) out += ",\"facing\":" + Num(i->angle);
  if (auto* s = o.GetComponent<StateObject>()) out += ",\"objectState\":" + Str(s->currentState());
}

// Where a ground point of the current location is on the screen.
std::optional<Vec3> ScreenOf(float x, float y) {
  Location* loc = Location::Current();
  if (!loc || !loc->world || !loc->world->camera) return std::nullopt;
  // The ground point is turned into flat coordinates, moved by the world object's position and
  // then projected by the location's own camera. The result holds for this frame only: once the
  // camera moves, the same ground point lies elsewhere on the screen.
  const Vec3 flat = loc->world->ToFlat({x, y, 0}) + loc->world->gameObject()->position();
  return loc->world->camera->WorldToScreenPoint(flat);
}

std::string LocationCmd(Automation& a, const std::string& args) {
  if (args.empty()) return "error: location needs a name";
  Engine& e = a.engine();
  // Asked before the wait below, so that a misspelt name is answered at once and not after up to
  // 60 s.
  if (!e.scenes().Exists(args)) return "error: no location " + args;
  // Before the board is up the story would bring its own location over
  // this one: the command waits for it.
  if (!a.FramesUntil(BoardUp, kBoardWait))
    return "error: the board is not up after " + std::to_string(static_cast<int>(kBoardWait)) + " s; " + args +
           " not loaded";
  auto op = e.scenes().LoadSceneAsync(args);
  // The load makes progress only while frames run, so they are run here, ten at most.
  for (int i = 0; i < 10 && op && !op->isDone; ++i) a.Frame();
  if (!op || !op->isDone) return "error: " + args + " did not load";
  // Read only now, because the waits above ran frames in which the board could come or go.
  if (GameField* f = GameField::instance.get()) {
    f->SetMode(GameField::kLocationMode);
    // The answer comes once the board has faded and the location shows.
    for (int i = 0; i < 120 && f->fieldCG && f->fieldCG->gameObject()->activeSelf(); ++i) a.Frame();
  }
  a.Frame();
  return Location::Current() ? "ok" : "error: " + args + " is not a location";
}

std::string Press(Automation& a, Vec3 from, Vec3 to) {
  Input& in = a.engine().input();
  // A frame with the pointer up at the start point comes first, so that the press begins there and
  // not with a jump from wherever the pointer was.
  in.SetPointer(from, false);
  a.Frame();
  in.SetPointer(from, true);
  a.Frame();
  // One frame for every 20 screen units, but at least four: a drag of 200 takes 10 steps, one of
  // 50 takes 4. A tap has equal ends and takes none, which also keeps the division below from
  // dividing by zero.
  const int steps = from == to ? 0 : std::max(4, static_cast<int>(Vec3::Distance(from, to) / 20));
  for (int i = 1; i <= steps; ++i) {
    in.SetPointer(from + (to - from) * (static_cast<float>(i) / steps), true);
    a.Frame();
  }
  // Released at the exact end point, which the last step has already reached.
  in.SetPointer(to, false);
  a.Frame();
  return "ok";
}

std::string WTap(Automation& a, const std::string& args) {
  auto w = Words(args);
  if (w.size() != 2) return "error: wtap needs X Y";
  auto x = Ground(w[0]), y = Ground(w[1]);
  if (!x || !y) return GroundRange("wtap");
  auto p = ScreenOf(*x, *y);
  if (!p) return "error: no location";
  return Press(a, *p, *p);
}

std::string WDrag(Automation& a, const std::string& args) {
  auto w = Words(args);
  if (w.size() != 4) return "error: wdrag needs X1 Y1 X2 Y2";
  std::optional<float> v[4];
  for (int i = 0; i < 4; ++i)
    if (!(v[i] = Ground(w[static_cast<std::size_t>(i)]))) return GroundRange("wdrag");
  // Both ends are projected before the drag starts. The drag pans the camera, so projecting the
  // second end later would give another screen point.
  auto p = ScreenOf(*v[0], *v[1]), q = ScreenOf(*v[2], *v[3]);
  if (!p || !q) return "error: no location";
  return Press(a, *p, *q);
}

std::string Walk(Automation&, const std::string& args) {
  auto w = Words(args);
  if (w.size() < 2 || w.size() > 3) return "error: walk needs NAME POINT [SPEED]";
  SceneRegistry& r = *Registry();
  InteractiveObjectComponent* obj = r.Find(w[0]);
  MovePoint* point = r.FindMovePoint(w[1]);
  if (!obj) return "error: no character " + w[0];
  if (!point) return "error: no move point " + w[1];
  float speed = 1;
  if (w.size() == 3) {
    auto s = Number(w[2], 0, kMaxSpeed);
    // Number accepts its lower bound, so a speed of 0 has to be turned away separately.
    if (!s || *s <= 0) return "error: walk takes a speed above 0 and at most 1000000";
    speed = *s;
  }
  // As the story's Walk: walking pictures on the way, idle ones on arrival.
  Animator* anim = r.FindAnimatorEx(w[0]);
  SkeletonProvider* prov = obj->provider();
  if (anim) {
    anim->ResetParameters();
    anim->SetBool("Walk", true);
    anim->Play("Walk");
  }
  if (prov) prov->Play("Walk", true);
  // The callback can run long after this command has returned, so it holds Refs and tests each one
  // before using it.
  Ref<Animator> ra(anim);
  Ref<SkeletonProvider> rp(prov);
  obj->Walk(speed, point, [ra, rp] {
    if (ra) {
      ra->SetBool("Walk", false);
      ra->Play("Idle");
    }
    if (rp) rp->Play("Idle", true);
  });
  // The answer means that the walk has begun, not that the character has arrived; the caller lets
  // frames pass for that.
  return "ok";
}

std::string SetState(Automation&, const std::string& args) {
  auto w = Words(args);
  if (w.size() != 2) return "error: setstate needs NAME STATE";
  InteractiveObjectComponent* obj = Registry()->Find(w[0]);
  if (!obj) return "error: no interactive object " + w[0];
  // The state's name is passed on unchecked: "ok" says only that the object was found.
  obj->SetState(w[1]);
  return "ok";
}

std::string CameraCmd(Automation& a, const std::string& args) {
  auto w = Words(args);
  if (w.empty() || w.size() > 2) return "error: camera needs NAME [SECONDS]";
  float seconds = 1;
  if (w.size() == 2) {
    auto s = Number(w[1], 0, kMaxGlide);
    if (!s) return "error: camera takes a glide of 0 to 60 seconds";
    seconds = *s;
  }
  LocationCameraBehaviour* cam = LocationCameraBehaviour::Current();
  if (!cam) return "error: no location camera";
  // The position below is a plain Vec3, which cannot say "not found", so the object is looked up
  // first.
  if (!Registry()->FindEntity(w[0])) return "error: no object " + w[0];
  const Vec3 to = Registry()->FindEntityPos(w[0]);
  // Shared with the callback, which may still run after this command has given up waiting and its
  // locals are gone.
  auto done = std::make_shared<bool>(false);
  const double start = Time::time();
  cam->MoveCamera(to, seconds, 0, -1, true, [done] { *done = true; });
  // At 1/60 s a frame this is 120 s, twice the longest glide accepted, so it runs out only when
  // the callback does not come.
  for (int i = 0; i < 60 * 120 && !*done; ++i) a.Frame();
  if (!*done) return "error: the glide did not end";
  // The game time the glide took, as in "ok 1.5".
  return "ok " + Num(static_cast<float>(Time::time() - start));
}

std::string Overlay(Automation&, const std::string& args) {
  if (args == "on") LocationOverlay::enabled = true;
  else if (args == "off") LocationOverlay::enabled = false;
  else return "error: overlay on|off";
  return "ok";
}

std::string PathCmd(Automation& a, const std::string& args) {
  auto w = Words(args);
  if (w.size() != 4) return "error: path needs X1 Y1 X2 Y2";
  std::optional<float> v[4];
  for (int i = 0; i < 4; ++i)
    if (!(v[i] = Ground(w[static_cast<std::size_t>(i)]))) return GroundRange("path");
  Location* loc = Location::Current();
  if (!loc || !loc->navigation) return "error: no walkable grid";
  auto path = loc->navigation->GetPath({*v[0], *v[1], 0}, {*v[2], *v[3], 0});
  a.Frame();  // the overlay shows it
  // No path at all answers "none"; a path without cells would answer "[]". The cells (2,3) and
  // (2,4) come out as [[2,3],[2,4]].
  if (!path) return "none";
  std::string out = "[";
  for (std::size_t i = 0; i < path->size(); ++i)
    out += (i ? ",[" : "[") + std::to_string((*path)[i].x()) + "," + std::to_string((*path)[i].y()) + "]";
  return out + "]";
}

}  // namespace

void StartInLocation(Engine& engine, const std::string& name) {
  if (!engine.scenes().Exists(name)) {
    Log::Error("--location: no location " + name);
    return;
  }
  // The pump's progress, kept alive by its capture after this function returns. An empty `load`
  // means waiting for the board, a set one means waiting for the scene, and `done` turns the pump
  // into a no-op, as it stays registered with the engine.
  struct Start {
    std::string name;
    std::shared_ptr<AsyncOperation> load;
    bool done = false;
  };
  auto start = std::make_shared<Start>();
  start->name = name;
  Engine* e = &engine;
  engine.AddFramePump([start, e] {
    if (start->done) return;
    GameField* f = GameField::instance.get();
    if (!start->load) {
      // Once the story has brought its own location, so that it does not
      // replace this one.
      if (BoardUp()) start->load = e->scenes().LoadSceneAsync(start->name);
      return;
    }
    // Without a board controller there is no mode to switch, so the pump tries again on the next
    // frame.
    if (!start->load->isDone || !f) return;
    f->SetMode(GameField::kLocationMode);
    start->done = true;
  });
}

void RegisterLocationAutomation(Engine& engine) {
  // Replaced on every call, since a registry belongs to one engine. The commands below are added
  // once per process and reach the current registry through Registry(), so a second engine needs
  // only this line.
  Registry() = std::make_unique<SceneRegistry>(&engine);
  static bool added = false;
  if (added) return;
  added = true;
  Automation::AddTreeFields(TreeFields);
  Automation::AddCommand("location", LocationCmd);
  Automation::AddCommand("board", [](Automation& a, const std::string&) {
    // Without a board controller nothing is switched, and the answer is "ok" all the same.
    if (GameField* f = GameField::instance.get()) f->SetMode(GameField::kBoardMode);
    a.Frame();
    return std::string("ok");
  });
  Automation::AddCommand("wtap", WTap);
  Automation::AddCommand("wdrag", WDrag);
  Automation::AddCommand("walk", Walk);
  Automation::AddCommand("setstate", SetState);
  Automation::AddCommand("camera", CameraCmd);
  Automation::AddCommand("overlay", Overlay);
  Automation::AddCommand("path", PathCmd);
}

}  // namespace mc
