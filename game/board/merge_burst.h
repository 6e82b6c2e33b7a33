// The burst of sparkles at the cell of a merge.
//
// The sparkles are made once, from the board's sparkle template, the first
// time a merge plays; every later merge moves them to its cell and plays them
// again. Playing only moves and tints them: nothing is made, shown, hidden or
// removed while a burst runs, so a burst costs the board no work beyond its
// own few pictures and changes nothing that a rule or a wait looks at. Their
// directions come from a LookRandom, never from the game's own draws.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class Image;

class MergeBurst : public ComponentOf<MergeBurst> {
 public:
  static constexpr int kSparkles = 8;
  static constexpr float kSeconds = 0.5f;
  static constexpr float kReach = 150;  // how far a sparkle flies, in board units

  Ref<GameObject> sparkle;  // the template: an object with an Image

  // Starts a burst at `at` (world position); a burst under way starts over.
  void Play(Vec3 at, int level);
  bool playing() const { return left_ > 0; }
  // The sparkles made so far (none before the first burst).
  const std::vector<Ref<Image>>& sparkles() const { return sparkles_; }

  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  struct Flight {
    Vec3 dir;
    float reach = 0, spin = 0, size = 1;
  };
  void MakeSparkles();
  // Places the sparkles at `p` of the burst (0 to 1); at 1 they are off.
  void Draw(float p);
  std::vector<Ref<Image>> sparkles_;
  std::vector<Flight> flights_;
  Vec3 at_;
  float left_ = 0;
};

}  // namespace mc
