// The consent start-up window.
#include "game/services/consent.h"

#include "engine/device/platform.h"
#include "game/services/backend.h"

namespace mc {

// Hides the window at creation and lets Check bring it back. Show attaches the button before
// activating the object, and Agree stores the key whose presence keeps later checks from showing
// it.
void Consent::Awake() {
  instance = this;
  gameObject()->SetActive(false);
}

void Consent::Check() {
  if (askConsent && !Backend::HasKey("GameVersion")) Show();
}

void Consent::Bind() {
  // Show may run repeatedly; the flag keeps one press from calling Agree several times.
  if (bound_ || !agreeButton) return;
  bound_ = true;
  agreeButton->AddListener([this] { Agree(); });
}

void Consent::Show() {
  Bind();
  gameObject()->SetActive(true);
}

void Consent::Agree() {
  Backend::SetString("GameVersion", Platform::Get().device->AppVersion());
  gameObject()->SetActive(false);
}

bool Consent::shown() const { return gameObject()->activeSelf(); }

}  // namespace mc
