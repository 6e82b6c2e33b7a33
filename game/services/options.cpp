// The options window and the support mail.
#include "game/services/options.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/common/links.h"
#include "game/common/windows.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/common/singleton.h"

namespace mc {
namespace {

// Runs the settings window: Awake claims the single instance, Start binds the buttons and hides
// the window, and Open refreshes the switches before showing it. No switch state is kept here:
// Toggle writes or deletes the stored key, and RefreshSwitch then picks the visible button from
// the store. Start and Open can come in either order, so both go through Bind, which acts once.
// The contact button builds a mailto link and hands it to the device.
constexpr float kWindowScale = 0.9f;

std::string& SupportAddressSetting() {
  static std::string address = "support@mergecase.example.invalid";
  return address;
}

// Form-style URL escaping: letters, digits and "-_." stay, a space becomes
// "+", every other byte (UTF-8 included) becomes %XX.
std::string EscapeURL(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // In the worst case every byte becomes three characters, so this one reservation is enough.
  out.reserve(s.size() * 3);
  // Read as unsigned, bytes above 127 are valid input for isalnum and give hex indexes from 0 to
  // 15: C3 becomes %C3.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

void Options::SetSupportAddress(const std::string& address) { SupportAddressSetting() = address; }
const std::string& Options::supportAddress() { return SupportAddressSetting(); }

// A plus sign in the text is already %2B here, so each "+" left stands for a space: "a+b c"
// becomes "a%2Bb+c", then "a%2Bb%20c".
std::string Options::MyEscapeURL(const std::string& t) {
  return text::ReplaceAll(EscapeURL(t), "+", "%20");
}

void Options::SendEmail() {
  auto& device = *Platform::Get().device;
  const std::string subject =
      MyEscapeURL(LocalizationLoader::Localize("emailheader") + ". " +
                  LocalizationLoader::Localize("emailid") + " " + Backend::GetDeviceID());
  const std::string body =
      MyEscapeURL(LocalizationLoader::Localize("emaildevice") + " " + device.Name() + " " +
                  device.Model() + "\n\n" + LocalizationLoader::Localize("email"));
  device.OpenURL("mailto:" + supportAddress() + "?subject=" + subject + "&body=" + body);
}

void Options::Show() {
  Options* o = instance.get();
  if (!o) {
    Log::Warn("Options::Show: no options window");
    return;
  }
  o->Open();
}

void Options::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  duplicate_ = !ClaimInstance(instance, this);
}

void Options::Start() {
  if (duplicate_) return;
  Bind();
  // Hidden from the first frame on, unless it was opened before it.
  if (!opened_) gameObject()->SetActive(false);
}

void Options::RemapRefs(const RefRemapper& r) {
  for (Switch* s : {&vibrate, &sound, &music}) {
    r(s->off);
    r(s->on);
  }
  r(closeButton);
  r(backButton);
  r(contactButton);
  r(window);
}

void Options::Bind() {
  // A second pass would add each listener again, and one press would then run its action twice.
  if (bound_) return;
  bound_ = true;
  if (window) window->scaleFactor = kWindowScale;
  BindSwitch(vibrate);
  BindSwitch(sound);
  BindSwitch(music);
  auto close = [this] {
    links::board->Sfx("btn", 1);
    links::board->Sfx("window", 1);
    CloseWindow();
  };
  if (closeButton) closeButton->AddListener(close);
  if (backButton) backButton->AddListener(close);
  if (contactButton) contactButton->AddListener([] { SendEmail(); });
}

void Options::BindSwitch(Switch& s) {
  // The listeners point at the member switch, not a copy, so they read its key and buttons as they
  // are when pressed.
  const Switch* sw = &s;
  if (s.off) s.off->AddListener([sw] { Toggle(*sw, true); });
  if (s.on) s.on->AddListener([sw] { Toggle(*sw, false); });
}

void Options::RefreshSwitch(const Switch& s) {
  const bool present = Backend::HasKey(s.key);
  if (s.off) s.off->gameObject()->SetActive(!present);
  if (s.on) s.on->gameObject()->SetActive(present);
}

// `on`: the "off" button was pressed and the key is stored.
void Options::Toggle(const Switch& s, bool on) {
  links::board->Sfx("btn", 1);
  if (on)
    Backend::SetInt(s.key, 1);
  else
    Backend::DeleteKey(s.key);
  RefreshSwitch(s);
}

void Options::Open() {
  Bind();
  // Start may still be to come; the flag stops it from hiding a window opened early.
  opened_ = true;
  links::board->Sfx("window", 1);
  RefreshSwitch(vibrate);
  RefreshSwitch(sound);
  RefreshSwitch(music);
  if (window) {
    window->scaleFactor = kWindowScale;
    window->Show();
  } else {
    gameObject()->SetActive(true);
  }
}

void Options::CloseWindow() {
  if (window)
    window->Close();
  else
    gameObject()->SetActive(false);
}

bool Options::shown() const { return gameObject()->activeSelf(); }

}  // namespace mc
