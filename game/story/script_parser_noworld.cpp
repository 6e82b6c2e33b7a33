// Until the locations land: the runner without scene objects.
#if !__has_include("game/world/scene_registry.h")
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/story/script_parser.h"

namespace mc {
// An empty but complete type is enough here: the runner's destructor has to delete a unique_ptr to
// it, which an incomplete type would not allow.
class SceneRegistry {};

ScriptParser::ScriptParser() = default;
ScriptParser::ScriptParser(const ScriptParser& o)
    : ComponentOf<ScriptParser>(o), commonCode(o.commonCode), commonCodeName(o.commonCodeName),
      chapters(o.chapters), seed(o.seed) {}
ScriptParser::~ScriptParser() = default;
// No registry is made, so registry() stays null. The scene callback is still needed, because
// OnSceneLoaded completes the waiting ChangeLocation task; without it the story would stop at its
// first scene change. The callback holds a Ref, as it may be called after the runner has gone.
void ScriptParser::MakeRegistry() {
  Ref<ScriptParser> self(this);
  Engine::Current().scenes().AddSceneLoaded([self](Scene& s) {
    if (self) self->OnSceneLoaded(s);
  });
}
void ScriptParser::ReleaseRegistry() {}
GameObject* ScriptParser::FindEntity(const std::string&) const { return nullptr; }
GameObject* ScriptParser::FindEntityEx(const std::string&) const { return nullptr; }
Vec3 ScriptParser::FindEntityPos(const std::string&) const { return {}; }
Animator* ScriptParser::FindAnimator(const std::string&) const { return nullptr; }
Animator* ScriptParser::FindAnimatorEx(const std::string&) const { return nullptr; }
MovePoint* ScriptParser::FindMovePoint(const std::string&) const { return nullptr; }
SkeletonAnimation* ScriptParser::FindSkeletonAnimation(const std::string&) const { return nullptr; }
View* ScriptParser::FindView(const std::string&) const { return nullptr; }
InteractiveObjectComponent* ScriptParser::Find(const std::string&) const { return nullptr; }
IsoView* ScriptParser::FindIsoView(const std::string&) const { return nullptr; }
std::function<void()> ScriptParser::FileEntry(std::function<void()> write) { return write; }
void ScriptParser::RegisterSceneCommands() {
  // Each name still queues a task, so a call outside a frame remains a script error, and the task
  // completes at once so that chapters play on without scene objects. The names are string
  // literals, which keeps the captured pointers valid.
  for (const char* name : {"Walk", "SetTo", "MoveTo", "SetupAnim", "Play", "ApplyAnim", "ResetAnim", "SetActive",
                           "SetState", "MoveCamera", "CameraTo"})
    script->Register(name, [this, name](script::Call&) {
      AddGameTask([](const TaskDone& done) { done(); }, name);
    });
}
void ScriptParser::RestoreStates() {}
}  // namespace mc
#endif
