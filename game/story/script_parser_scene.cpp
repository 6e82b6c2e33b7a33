// The commands that address scene objects by name (walks, placements,
// animations, visibility, states, the camera) and the registries they look
// names up in.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "game/story/restore_entry.h"
#include "game/story/script_parser.h"
#include "game/world/interactive_object.h"
#include "game/world/location_camera.h"
#include "game/world/scene_registry.h"
#include "game/world/skeleton_provider.h"

namespace mc {

using script::Call;

ScriptParser::ScriptParser() = default;

// The registry, the restore book and the state of a running script are not in this list, so a copy
// does not take them over. Its lookups find nothing until MakeRegistry has run on it.
ScriptParser::ScriptParser(const ScriptParser& o)
    : ComponentOf<ScriptParser>(o),
      commonCode(o.commonCode),
      commonCodeName(o.commonCodeName),
      chapters(o.chapters),
      seed(o.seed) {}

// Defaulted here, where scene_registry.h is included, because destroying the unique_ptr in
// registry_ needs the complete SceneRegistry type.
ScriptParser::~ScriptParser() = default;

// The subscription holds a Ref and tests it, so a scene reported after the runner has gone is
// ignored. Calling this again replaces the earlier registry.
void ScriptParser::MakeRegistry() {
  registry_ = std::make_unique<SceneRegistry>();
  Ref<ScriptParser> self(this);
  registry_->Subscribe([self](Scene& s) {
    if (self) self->OnSceneLoaded(s);
  });
}

// Afterwards the lookups below give null, and FindEntityPos the zero vector, so tasks still queued
// pass over their objects and end.
void ScriptParser::ReleaseRegistry() {
  registry_.reset();
}

// ------------------------------------------------------------------ lookups

GameObject* ScriptParser::FindEntity(const std::string& n) const { return registry_ ? registry_->FindEntity(n) : nullptr; }
GameObject* ScriptParser::FindEntityEx(const std::string& n) const {
  return registry_ ? registry_->FindEntityEx(n) : nullptr;
}
// The zero vector also stands for "no registry". CommandMoveCamera and CommandCameraTo take it as
// "nothing to go to" and end without moving the camera.
Vec3 ScriptParser::FindEntityPos(const std::string& n) const { return registry_ ? registry_->FindEntityPos(n) : Vec3{}; }
Animator* ScriptParser::FindAnimator(const std::string& n) const {
  return registry_ ? registry_->FindAnimator(n) : nullptr;
}
Animator* ScriptParser::FindAnimatorEx(const std::string& n) const {
  return registry_ ? registry_->FindAnimatorEx(n) : nullptr;
}
MovePoint* ScriptParser::FindMovePoint(const std::string& n) const {
  return registry_ ? registry_->FindMovePoint(n) : nullptr;
}
SkeletonAnimation* ScriptParser::FindSkeletonAnimation(const std::string& n) const {
  return registry_ ? registry_->FindSkeletonAnimation(n) : nullptr;
}
View* ScriptParser::FindView(const std::string& n) const { return registry_ ? registry_->FindView(n) : nullptr; }
InteractiveObjectComponent* ScriptParser::Find(const std::string& n) const {
  return registry_ ? registry_->Find(n) : nullptr;
}
IsoView* ScriptParser::FindIsoView(const std::string& n) const { return registry_ ? registry_->FindIsoView(n) : nullptr; }

// ------------------------------------------------------------------ helpers

namespace {

// Accepts null, so a lookup's result can be passed in without a test of its own.
SkeletonProviderBase* ProviderIn(GameObject* o) {
  return o ? o->GetComponentInChildren<SkeletonProviderBase>(true) : nullptr;
}

// Sets a parameter of this name when the machine has one of the kind; other
// kinds are left alone (SetupAnim names a bool or a trigger, never both).
void SetIfParameter(Animator* a, const std::string& name, AnimatorControllerParameterType type) {
  // Name and type must both match. The first such parameter is set and the search ends; with no
  // match the machine is left as it was.
  for (const auto& p : a->parameters()) {
    if (p.name != name || p.type != type) continue;
    if (type == AnimatorControllerParameterType::Bool) a->SetBool(name, true);
    if (type == AnimatorControllerParameterType::Trigger) a->SetTrigger(name);
    return;
  }
}

}  // namespace

// Entries go into the book of the current chapter and scene (see Book). Before a scene change is
// issued that is already the right book, so the entry is written while the command is read and
// null is returned. After one, the book would still be that of the location being left, so the
// write is handed back for the task to make when its turn comes. Callers must therefore test the
// result before calling it.
std::function<void()> ScriptParser::FileEntry(std::function<void()> write) {
  if (!sceneChangeIssued_) {
    write();
    return nullptr;
  }
  return write;
}

// ------------------------------------------------------------------ commands

void ScriptParser::CommandWalk(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1), to = c.String(2);
  const float speed = c.Number(3);
  const bool animate = c.Bool(4);
  // Needs both the walker and a point with a ground position; otherwise no entry is made. The
  // entry carries the found object's own name, not the spelling used in the script.
  auto entry = FileEntry([self, who, to] {
    if (!self) return;
    GameObject* e = self->FindEntity(who);
    MovePoint* p = self->FindMovePoint(to);
    auto ground = p ? p->groundPosition() : std::nullopt;
    if (e && ground) self->AddMoveState(e->name, ground->x, ground->y);
  });
  // Each early exit calls done, since that is how a task reports its end; a path without it would
  // leave the script waiting.
  AddGameTask([self, who, to, speed, animate, entry](const TaskDone& done) {
    if (!self) return done();
    if (entry) entry();
    InteractiveObjectComponent* obj = self->Find(who);
    // An entity that is not yet interactive gets the component here, because Walk is a method of
    // that component. Adding it to the registry lets later lookups through Find see it too.
    if (!obj) {
      if (GameObject* e = self->FindEntity(who)) {
        obj = e->GetComponent<InteractiveObjectComponent>();
        if (!obj) obj = e->AddComponent<InteractiveObjectComponent>();
        if (self->registry_) self->registry_->Add(obj);
      }
    }
    // The reset has to come before the Walk flag is set, or it would clear that flag again.
    if (Animator* a = self->FindAnimator(who)) a->ResetParameters();
    Animator* machine = self->FindAnimatorEx(who);
    SkeletonProviderBase* provider = obj ? ProviderIn(obj->gameObject()) : nullptr;
    if (animate) {
      if (machine) {
        machine->SetBool("Walk", true);
        machine->Play("Walk");
      }
      if (provider) provider->Play("Walk", true);
    }
    MovePoint* point = self->FindMovePoint(to);
    if (!point || !obj) return done();
    // The walk ends some time after this function returns. The Refs let the callback see that the
    // machine, the point or the walker has been destroyed meanwhile.
    Ref<Animator> rm(machine);
    Ref<MovePoint> rp(point);
    Ref<InteractiveObjectComponent> ro(obj);
    // Compared in lower case and as a part of the name, so "Vesperin_2" counts as well. For this
    // walker the camera moves to the point once the walk has ended.
    const bool detective = text::Contains(text::ToLower(who), "vesperin");
    auto ended = self->EndsWithItsLocation(done, "Walk of " + who);
    obj->Walk(speed, point, [rm, rp, ro, animate, detective, ended] {
      if (detective && rp)
        if (LocationCameraBehaviour* cam = LocationCameraBehaviour::Current())
          cam->MoveCamera(rp->gameObject()->position(), 1, 0, -1, true, nullptr);
      // Idle is set before ended() is called, so an animation started by the next task is not
      // replaced by it.
      if (animate) {
        if (rm) {
          rm->SetBool("Walk", false);
          rm->Play("Idle");
        }
        if (SkeletonProviderBase* p = ro ? ProviderIn(ro->gameObject()) : nullptr) p->Play("Idle", true);
      }
      ended();
    });
  }, "Walk");
}

void ScriptParser::CommandSetupAnim(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1), anim = c.String(2);
  // The three kinds of animation are tried one after another, not as alternatives: an object that
  // has several gets the animation on each. The task ends at once and does not wait for the clip.
  AddGameTask([self, who, anim](const TaskDone& done) {
    if (!self) return done();
    if (Animator* a = self->FindAnimatorEx(who)) {
      SetIfParameter(a, anim, AnimatorControllerParameterType::Bool);
      SetIfParameter(a, anim, AnimatorControllerParameterType::Trigger);
    }
    if (SkeletonAnimation* sk = self->FindSkeletonAnimation(who)) sk->SetAnimation(0, anim, false);
    if (SkeletonProviderBase* p = ProviderIn(self->FindEntity(who))) p->Play(anim, true);
    done();
  }, "SetupAnim");
}

void ScriptParser::CommandPlay(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1), anim = c.String(2);
  const float extra = c.Number(3);
  // An entry is made for a SkeletonAnimation alone; animations of an Animator or a provider are
  // not kept for the replay. The object found is passed along, so StateKey need not look it up
  // again.
  auto entry = FileEntry([self, who, anim] {
    if (!self) return;
    if (SkeletonAnimation* sk = self->FindSkeletonAnimation(who))
      self->FileState(who, "animend=" + anim, 'a', sk->gameObject());
  });
  AddGameTask([self, who, anim, extra, entry](const TaskDone& done) {
    if (!self) return done();
    if (entry) entry();
    if (anim.empty()) return done();
    // Here the kinds are alternatives, with the Animator first: once one is found, its length sets
    // the wait and the others are not tried. A state of 2.5 seconds with an extra of 0.5 waits 2.5
    // + 0.5 - 1 = 2 seconds.
    if (Animator* a = self->FindAnimatorEx(who)) {
      a->StopPlayback();
      a->Play(anim);
      const float length = a->GetCurrentAnimatorStateInfo(0).length;
      // One second shorter than the state, as the chapters are timed.
      return self->waitThenCallback(length + extra - 1, done);
    }
    if (SkeletonAnimation* sk = self->FindSkeletonAnimation(who)) {
      sk->SetAnimation(0, anim, false);
      float d = sk->Duration(anim);
      // A negative duration counts as one second, which the -1 below cancels, so the wait is then
      // just the extra time.
      if (d < 0) d = 1;
      return self->waitThenCallback(d + extra - 1, done);
    }
    // No length is asked of a provider, so this case ends at once. Names containing "Idle" or
    // "Walk" are played with true, as CommandWalk plays them; other names with false.
    if (SkeletonProviderBase* p = ProviderIn(self->FindEntity(who))) {
      p->Play(anim, text::Contains(anim, "Idle") || text::Contains(anim, "Walk"));
    }
    done();
  }, "Play");
}

void ScriptParser::CommandApplyAnim(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1);
  AddGameTask([self, who](const TaskDone& done) {
    // The machine that was found is the one reset (it may be found only
    // through the entity's own object).
    if (self)
      if (Animator* a = self->FindAnimatorEx(who)) a->ResetParameters();
    done();
  }, "ApplyAnim");
}

void ScriptParser::CommandResetAnim(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1);
  // Looks through FindAnimator, while CommandApplyAnim uses FindAnimatorEx. A machine that only
  // the latter can reach is not reset here.
  AddGameTask([self, who](const TaskDone& done) {
    if (self)
      if (Animator* a = self->FindAnimator(who)) a->ResetParameters();
    done();
  }, "ResetAnim");
}

void ScriptParser::CommandSetActive(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string name = c.String(1);
  const bool value = c.Bool(2);
  // "enable" and "disable" share the kind 'v', so the later one replaces the earlier: a script
  // that hides an object and then shows it leaves one entry, "enable".
  auto entry = FileEntry([self, name, value] {
    if (!self) return;
    // The object found is the one the entry is kept for.
    if (GameObject* o = self->FindEntity(name)) self->FileState(name, value ? "enable" : "disable", 'v', o);
  });
  AddGameTask([self, name, value, entry](const TaskDone& done) {
    if (!self) return done();
    if (entry) entry();
    if (GameObject* o = self->FindEntity(name)) o->SetActive(value);
    done();
  }, "SetActive");
}

void ScriptParser::CommandSetState(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string name = c.String(1), state = c.String(2);
  // An unknown object ends the task at once. A known one ends it 0.01 seconds after the state is
  // set, not within this call.
  AddGameTask([self, name, state](const TaskDone& done) {
    if (!self) return done();
    InteractiveObjectComponent* obj = self->Find(name);
    if (!obj) return done();
    obj->SetState(state);
    self->waitThenCallback(0.01f, done);
  }, "SetState");
}

void ScriptParser::CommandMoveCamera(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string name = c.String(1);
  const float time = c.Number(2), zoom = c.Number(3), zoomTime = c.Number(4);
  const bool easing = c.Bool(5);
  AddGameTask([self, name, time, zoom, zoomTime, easing](const TaskDone& done) {
    // A runner that has gone gives the zero vector, so the test below also returns before self is
    // used in the MoveCamera call. Keep that in mind when changing either line.
    const Vec3 pos = self ? self->FindEntityPos(name) : Vec3{};
    LocationCameraBehaviour* cam = LocationCameraBehaviour::Current();
    if ((pos.x == 0 && pos.y == 0 && pos.z == 0) || !cam) return done();
    cam->MoveCamera(pos, time, zoom, zoomTime, easing, self->EndsWithItsLocation(done, "MoveCamera to " + name));
  }, "MoveCamera");
}

void ScriptParser::CommandCameraTo(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const std::string name = c.String(1);
  const float speed = c.Number(2), zoom = c.Number(3);
  const bool easing = c.Bool(4);
  AddGameTask([self, name, speed, zoom, easing](const TaskDone& done) {
    // As in CommandMoveCamera, the zero vector covers both an unknown name and a runner that has
    // gone, and the early return protects the use of self below.
    const Vec3 pos = self ? self->FindEntityPos(name) : Vec3{};
    LocationCameraBehaviour* cam = LocationCameraBehaviour::Current();
    if ((pos.x == 0 && pos.y == 0 && pos.z == 0) || !cam) return done();
    cam->CameraTo(pos, speed, zoom, easing, self->EndsWithItsLocation(done, "CameraTo " + name));
  }, "CameraTo");
}

// SetTo and MoveTo: the object is placed on the point at once.
void ScriptParser::CommandSetTo(Call& c, const ScriptCommand& cmd) {
  Ref<ScriptParser> self(this);
  const std::string who = c.String(1), to = c.String(2);
  if (cmd.name == "MoveTo") (void)c.Number(3);  // the time has no effect
  AddGameTask([self, who, to](const TaskDone& done) {
    if (!self) return done();
    InteractiveObjectComponent* obj = self->Find(who);
    MovePoint* point = self->FindMovePoint(to);
    // A point without a ground position is treated like a missing one: the object stays where it
    // is and the task ends.
    if (!obj || !point || !point->groundPosition()) return done();
    // done is handed on, so the task ends when Move calls it. Unlike CommandWalk, this command
    // makes no restore entry.
    obj->Move(point, done);
  }, cmd.name.data());  // the table's names are literals, so end in a zero
}

}  // namespace mc
