// Passers-by.
#include "game/board/ambient_object_spawner.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/board/game_field.h"

namespace mc {

// Counts down a wait while no board is being played, then copies one random template under this
// object and draws the next wait. The countdown stands still during play and resumes where it
// stopped.
float AmbientObjectSpawner::Draw() const {
  return delayMax > delayMin ? Random::Range(delayMin, delayMax) : delayMin;
}

void AmbientObjectSpawner::Update() {
  GameField* f = GameField::instance.get();
  // With no board there is only the location.
  if (f && f->IsPlaying()) return;
  wait_ -= Time::deltaTime();
  if (wait_ > 0) return;
  SpawnOne();
  wait_ = Draw();
}

void AmbientObjectSpawner::SpawnOne() {
  if (objects.empty()) return;
  const auto& tmpl = objects[static_cast<std::size_t>(Random::Range(0, static_cast<int>(objects.size())))];
  // An empty reference skips this spawn, yet Update still draws a new wait.
  if (!tmpl) return;
  GameObject* copy = GameObject::Instantiate(*tmpl->gameObject(), gameObject());
  copy->localScale = tmpl->gameObject()->localScale;
  copy->SetActive(true);
}

}  // namespace mc
