// Merge burst.
#include "game/board/merge_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/ui/ui.h"

namespace mc {

// Plays a ring of sparkles around a point by reusing one set of pictures. Play rolls a fresh
// flight for each sparkle, paired with it by index, and sets the countdown. Update runs the
// countdown down and hands the elapsed share to Draw. Draw works out every position, size and tint
// from that share alone, so a restart needs no cleanup.
void MergeBurst::RemapRefs(const RefRemapper& r) {
  r(sparkle);
  r(sparkles_);
}

void MergeBurst::MakeSparkles() {
  if (!sparkle || !sparkles_.empty()) return;
  for (int i = 0; i < kSparkles; ++i) {
    GameObject* o = GameObject::Instantiate(*sparkle, gameObject());
    o->name = "Sparkle";
    o->SetActive(true);
    Image* img = o->GetComponent<Image>();
    if (!img) {
      // A copy without an Image cannot be drawn, so the list may end up shorter than kSparkles, or
      // empty, in which case Play does nothing.
      GameObject::DestroyImmediate(o);
      continue;
    }
    // The pictures fly over the board and must not catch presses meant for it.
    img->raycastTarget = false;
    img->enabled = false;
    sparkles_.emplace_back(img);
  }
}

void MergeBurst::Play(Vec3 at, int level) {
  MakeSparkles();
  if (sparkles_.empty()) return;
  // Salted with the place and level: two merges at once burst apart.
  LookRandom look(static_cast<std::uint64_t>(level) * 0x9E3779B97F4A7C15ull ^
                  static_cast<std::uint64_t>(static_cast<std::int64_t>(at.x * 7 + at.y * 13)));
  const float n = static_cast<float>(sparkles_.size());
  flights_.assign(sparkles_.size(), {});
  for (std::size_t i = 0; i < flights_.size(); ++i) {
    // Each sparkle owns an equal slice of the circle and strays up to 0.3 of it: with 8 the slices
    // are 45 degrees, so neighbours stay at least 18 apart.
    const float a = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + look.Range(-0.3f, 0.3f)) / n;
    Flight& f = flights_[i];
    f.dir = {std::cos(a), std::sin(a), 0};
    f.reach = kReach * look.Range(0.7f, 1.2f);
    f.spin = look.Range(-360, 360);
    f.size = look.Range(0.45f, 0.75f) + 0.03f * static_cast<float>(std::min(level, 10));
  }
  at_ = at;
  left_ = kSeconds;
  for (auto& s : sparkles_)
    if (Image* img = s.get()) img->enabled = true;
  // Puts the sparkles at the new cell at once; otherwise they would show where the last burst left
  // them until the next Update.
  Draw(0);
}

void MergeBurst::Update() {
  if (left_ <= 0) return;
  // Clamping to 0 makes the last step draw exactly 1, which is what switches the pictures off.
  left_ = std::max(0.0f, left_ - Time::deltaTime());
  Draw(1 - left_ / kSeconds);
}

void MergeBurst::Draw(float p) {
  const float out = 1 - (1 - p) * (1 - p);  // fast out, slowing down
  const Vec3 scale = gameObject()->lossyScale();
  for (std::size_t i = 0; i < sparkles_.size() && i < flights_.size(); ++i) {
    Image* img = sparkles_[i].get();
    if (!img) continue;
    const Flight& f = flights_[i];
    GameObject* o = img->gameObject();
    // The reach is in board units and at_ in world units, hence the scale.
    o->SetPosition(at_ + f.dir * (f.reach * out * scale.x));
    // Grows from half size to full at p = 0.2, then shrinks to 0.6 at the end.
    const float s = f.size * (p < 0.2f ? 0.5f + 2.5f * p : 1 - 0.5f * (p - 0.2f));
    o->localScale = {s, s, 1};
    o->localRotation = f.spin * p;
    img->color.a = p < 0.6f ? 1 : std::max(0.0f, 1 - (p - 0.6f) / 0.4f);
    if (p >= 1) img->enabled = false;
  }
}

}  // namespace mc
