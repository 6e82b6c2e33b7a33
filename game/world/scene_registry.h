// The registries of named scene objects that the story's commands address,
// and the lookups over them. The story runner owns one; it is rebuilt after
// every scene load (before the subscribers hear of the load), from every
// object of the five kinds in every loaded scene, active or inactive.
//
// Every name comparison ignores letter case; a component's name is its scene
// object's name.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "game/world/interactive_object.h"

namespace mc {

class Engine;
class Scene;

class SceneRegistry {
 public:
  std::vector<Ref<MovePoint>> movePoints;
  std::vector<Ref<SkeletonAnimation>> skeletonAnimations;
  std::vector<Ref<View>> views;
  std::vector<Ref<InteractiveObjectComponent>> interactiveObjectComponents;
  std::vector<Ref<IsoView>> isoViews;

  // Listens to the engine's scene loads (the current engine when none).
  explicit SceneRegistry(Engine* engine = nullptr);
  ~SceneRegistry();
  SceneRegistry(const SceneRegistry&) = delete;
  SceneRegistry& operator=(const SceneRegistry&) = delete;

  // "A scene finished loading": called after the registries were rebuilt,
  // in subscription order. Returns an id for Unsubscribe.
  using SceneLoaded = std::function<void(Scene&)>;
  int Subscribe(SceneLoaded fn);
  void Unsubscribe(int id);

  // Empties the five lists.
  void ClearScene();
  // ClearScene, then collects from every loaded scene.
  void Rebuild();
  // Adds an interactive object made after the load (the Walk command does).
  void Add(InteractiveObjectComponent* obj);

  MovePoint* FindMovePoint(const std::string& name) const;
  View* FindView(const std::string& name) const;
  IsoView* FindIsoView(const std::string& name) const;
  SkeletonAnimation* FindSkeletonAnimation(const std::string& name) const;
  // The interactive object whose state machine's object, or whose own object, has the name.
  InteractiveObjectComponent* Find(const std::string& name) const;
  // Among the iso views, then the interactive objects: the state machine
  // whose object has the name.
  Animator* FindAnimator(const std::string& name) const;
  // The object of the first hit among move point, state machine,
  // interactive object, view, iso view and skeleton, in this order.
  GameObject* FindEntityEx(const std::string& name) const;
  // FindEntityEx(name), else FindEntityEx(name + "Iso").
  GameObject* FindEntity(const std::string& name) const;
  // World (flat scene) position of FindEntity, or the zero vector.
  Vec3 FindEntityPos(const std::string& name) const;
  // FindAnimator(name), else the state machine on FindEntity(name)'s object.
  Animator* FindAnimatorEx(const std::string& name) const;

  // Case-insensitive name equality, as every lookup uses it.
  static bool SameName(const std::string& a, const std::string& b);

 private:
  void OnSceneLoaded(Scene& scene);
  struct Subscriber {
    int id;
    SceneLoaded fn;
  };
  std::vector<Subscriber> subscribers_;
  int nextId_ = 1;
  // The engine's callback holds this; it is cleared when the registry goes.
  std::shared_ptr<SceneRegistry*> self_;
};

}  // namespace mc
