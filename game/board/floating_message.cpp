// The rising, fading board message.
#include "game/board/floating_message.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/localisation/localization_loader.h"
#include "game/localisation/localized_string.h"

namespace mc {

// Makes sure there is a CanvasGroup for Update to fade. The key goes to a LocalizedString if the
// copy has one, else its translation is put into the plain label.
void FloatingMessage::Start() {
  if (!gameObject()->GetComponent<CanvasGroup>()) gameObject()->AddComponent<CanvasGroup>();
  if (key.empty()) return;
  if (auto* ls = gameObject()->GetComponentInChildren<LocalizedString>(true)) {
    ls->UpdateFromKey(key);
  } else if (auto* label = gameObject()->GetComponentInChildren<Text>(true)) {
    label->text = LocalizationLoader::Localize(key);
  }
}

void FloatingMessage::Update() {
  const float dt = Time::deltaTime();
  time += dt;
  gameObject()->localPosition += Vec3::Up() * (kRise * dt);
  // At 0.5 s the formula gives 1, at 0.75 s 0.5 and at 1 s 0, so the fade starts without a jump;
  // the max catches a frame that overshoots the end.
  if (auto* g = gameObject()->GetComponent<CanvasGroup>())
    g->alpha = time < kDuration / 2 ? 1.0f : std::max(0.0f, 2 * (kDuration - time));
  if (time >= kDuration) GameObject::Destroy(gameObject());
}

}  // namespace mc
