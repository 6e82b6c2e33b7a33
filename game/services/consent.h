// Consent: the start-up window in which the player agrees to the terms of a
// version. It hides itself when created; its check shows it only when asking
// is switched on and the player has not agreed yet ("GameVersion" absent).
#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class Consent : public ComponentOf<Consent> {
 public:
  static inline Ref<Consent> instance;

  Ref<Button> agreeButton;
  // This game asks for no consent of its own.
  bool askConsent = false;

  // Decides whether the window shows.
  void Check();
  void Show();
  // Stores "GameVersion" = the application version and closes.
  void Agree();
  bool shown() const;

  void Awake() override;
  void RemapRefs(const RefRemapper& r) override { r(agreeButton); }

 private:
  void Bind();
  bool bound_ = false;
};

}  // namespace mc
