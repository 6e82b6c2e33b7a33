// Options: the settings window with the vibration, sound and music switches
// and the contact button that writes a support mail. One window survives
// every scene change; the board's settings button opens it (Options::Show).
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

class Options : public ComponentOf<Options> {
 public:
  static inline Ref<Options> instance;

  // A stored switch: the "off" button shows while `key` is absent, the "on"
  // button while it is present.
  struct Switch {
    std::string key;
    Ref<Button> off;
    Ref<Button> on;
  };
  Switch vibrate{"NoVibrate", {}, {}};
  Switch sound{"NoSound", {}, {}};
  Switch music{"NoMusic", {}, {}};
  Ref<Button> closeButton;
  Ref<Button> backButton;
  Ref<Button> contactButton;
  Ref<WindowAnimation> window;

  // Opens the options window.
  static void Show();
  // Opens the mail application with the support mail.
  static void SendEmail();
  // The platform's URL escaping with every "+" replaced by "%20".
  static std::string MyEscapeURL(const std::string& text);
  // The support mail address (a setting of the app).
  static void SetSupportAddress(const std::string& address);
  static const std::string& supportAddress();

  void Open();
  void CloseWindow();
  bool shown() const;

  void Awake() override;
  void Start() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void Bind();
  void BindSwitch(Switch& s);
  static void RefreshSwitch(const Switch& s);
  static void Toggle(const Switch& s, bool on);
  bool bound_ = false;
  bool opened_ = false;
  bool duplicate_ = false;
};

}  // namespace mc
