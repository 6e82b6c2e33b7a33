// Builder of the start-up scene.
#include "game/services/startup_scene.h"

#include <string>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/localisation/localization_loader.h"
#include "game/localisation/localized_string.h"
#include "game/services/backend.h"
#include "game/services/consent.h"
#include "game/services/device_id.h"
#include "game/services/loading.h"
#include "game/services/music_settings_check.h"
#include "game/services/new_version.h"
#include "game/services/options.h"
#include "game/services/version_id.h"

namespace mc {
namespace {

constexpr int kFoodPictures = 4;
// The services' windows stay above every game scene's screens, and the
// loading overlay above them all.
constexpr int kServiceWindowOrder = 100;
constexpr int kLoadingOrder = 200;
// The options window's own scale (a window states only its base scale).
constexpr float kOptionsScale = 0.9f;
const Vec3 kScreenCentre{Screen::width / 2.0f, Screen::height / 2.0f};
const Color kPanel{0.16f, 0.12f, 0.2f, 1};
const Color kButton{0.95f, 0.7f, 0.25f, 1};

GameObject* Rect(const std::string& name, GameObject* parent, Vec3 pos, Vec3 size) {
  GameObject* o = GameObject::Create(name, parent);
  o->localPosition = pos;
  o->AddComponent<RectTransform>()->size = size;
  return o;
}

Image* Picture(GameObject* o, const std::string& sprite, Color color = Color::White()) {
  Image* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  return img;
}

// A label whose text is a key of the text tables.
Text* KeyLabel(const std::string& name, GameObject* parent, Vec3 pos, const std::string& key,
               float fontSize = 40, Vec3 size = {600, 80}) {
  GameObject* o = Rect(name, parent, pos, size);
  Text* t = o->AddComponent<Text>();
  t->text = key;
  t->fontSize = fontSize;
  o->AddComponent<LocalizedString>();
  return t;
}

Button* KeyButton(const std::string& name, GameObject* parent, Vec3 pos, const std::string& key,
                  Vec3 size = {360, 110}, float fontSize = 36) {
  GameObject* o = Rect(name, parent, pos, size);
  Picture(o, "button", kButton);
  Button* b = o->AddComponent<Button>();
  if (!key.empty()) KeyLabel("Label", o, {0, 0}, key, fontSize, size);
  return b;
}

// Screen pixels of a fully open window to canvas units of its frame.
struct Units {
  float k;
  float operator()(float px) const { return px / k; }
  Vec3 operator()(float x, float y) const { return {x / k, y / k}; }
};

void BuildLoading() {
  GameObject* root = Rect("Loading", nullptr, kScreenCentre, {Screen::width, Screen::height});
  root->SetSortingOrder(kLoadingOrder);
  Picture(root, "loading_background");
  CanvasGroup* group = root->AddComponent<CanvasGroup>();
  Loading* loading = root->AddComponent<Loading>();
  loading->canvas = group;
  GameObject* food = Rect("Food", root, {0, 120}, {600, 600});
  for (int i = 0; i < kFoodPictures; ++i) {
    GameObject* pic = Rect("Food" + std::to_string(i), food, {0, 0}, {600, 600});
    Picture(pic, "loading_food_" + std::to_string(i));
    loading->food.push_back(pic);
  }
  GameObject* icon = Rect("Icon", root, {0, -500}, {140, 140});
  Picture(icon, "loading_spinner");
  loading->icon = icon;
}

GameObject* StartupWindow(const std::string& name, const std::string& textKey) {
  GameObject* root = Rect(name, nullptr, kScreenCentre, {900, 700});
  root->SetSortingOrder(kServiceWindowOrder);
  Picture(root, "window_frame", kPanel);
  root->AddComponent<CanvasGroup>();
  KeyLabel("Text", root, {0, 120}, textKey);
  return root;
}

void BuildStartupWindows() {
  GameObject* nv = StartupWindow("NewVersion", "newversion");
  Button* update = KeyButton("Update", nv, {0, -200}, "update");
  nv->AddComponent<NewVersion>()->updateButton = update;

  GameObject* consent = StartupWindow("Consent", "consent");
  Button* agree = KeyButton("Agree", consent, {0, -200}, "agree");
  consent->AddComponent<Consent>()->agreeButton = agree;
}

Options::Switch MakeSwitch(GameObject* frame, const Units& u, const std::string& name, float y,
                           const std::string& labelKey, const std::string& key) {
  GameObject* row = Rect(name, frame, u(0, y), u(800, 120));
  KeyLabel("Label", row, u(-180, 0), labelKey, u(40), u(420, 80));
  Options::Switch s;
  s.key = key;
  s.off = KeyButton("Off", row, u(250, 0), "on", u(200, 100), u(36));
  s.on = KeyButton("On", row, u(250, 0), "off", u(200, 100), u(36));
  // The switch shows its state as a switch does: lit with its knob to the
  // right while the effect is on, grey with the knob to the left while off.
  auto state = [&](Button* b, Color tint, float knobX) {
    if (auto* img = b->GetComponent<Image>()) img->color = tint;
    if (GameObject* l = b->gameObject()->FindChild("Label")) l->localPosition = u(-knobX * 0.45f, 0);
    GameObject* knob = Rect("knob", b->gameObject(), u(knobX, 0), u(70, 70));
    Picture(knob, "button_round", Color(0.97f, 0.97f, 0.97f, 1));
  };
  state(s.off.get(), Color(0.35f, 0.75f, 0.35f, 1), 58);
  state(s.on.get(), Color(0.45f, 0.45f, 0.5f, 1), -58);
  return s;
}

void BuildOptions() {
  GameObject* root = Rect("Options", nullptr, kScreenCentre, {Screen::width, Screen::height});
  root->SetSortingOrder(kServiceWindowOrder);
  // A dark backdrop that keeps taps from reaching the screen below.
  Picture(root, "", Color(0, 0, 0, 0.6f));
  CanvasGroup* group = root->AddComponent<CanvasGroup>();
  Options* options = root->AddComponent<Options>();
  WindowAnimation* anim = root->AddComponent<WindowAnimation>();
  // The frame is scaled by the window animation, so it is laid out, as
  // every window's frame, in the canvas units of its open scale: the sizes
  // below are the screen pixels the open window takes.
  const Units u{WindowAnimation::OpenScale(kOptionsScale)};
  GameObject* frame = Rect("Frame", root, {0, 0}, u(900, 1200));
  Picture(frame, "window_frame", kPanel);
  anim->frame = frame;
  anim->group = group;
  anim->scaleFactor = kOptionsScale;
  options->window = anim;

  KeyLabel("Title", frame, u(0, 500), "settings", u(56), u(600, 80));
  // The "off" button of a switch reads "on": pressing it switches the effect off.
  options->vibrate = MakeSwitch(frame, u, "Vibrate", 300, "vibration", "NoVibrate");
  options->sound = MakeSwitch(frame, u, "Sound", 150, "sound", "NoSound");
  options->music = MakeSwitch(frame, u, "Music", 0, "music", "NoMusic");
  options->contactButton = KeyButton("Contact", frame, u(0, -170), "contactus", u(360, 110), u(36));
  options->closeButton = KeyButton("Close", frame, u(380, 540), "", u(100, 100), u(36));
  GameObject* cross = Rect("Label", options->closeButton->gameObject(), {}, u(100, 100));
  Text* x = cross->AddComponent<Text>();
  x->text = "X";
  x->fontSize = u(44);
  options->backButton = KeyButton("Back", frame, u(0, -330), "back", u(360, 110), u(36));

  GameObject* id = Rect("DeviceID", frame, u(-200, -520), u(400, 60));
  id->AddComponent<Text>()->fontSize = u(28);
  id->AddComponent<Image>()->color = Color::Clear();
  id->AddComponent<Button>();
  id->AddComponent<DeviceID>();
  GameObject* version = Rect("VersionID", frame, u(250, -520), u(300, 60));
  version->AddComponent<Text>()->fontSize = u(28);
  version->AddComponent<VersionID>();
}

}  // namespace

void BuildStartupScene(Scene& /*scene*/) {
  GameObject::Create("Backend")->AddComponent<Backend>();
  GameObject::Create("LocalizationLoader")->AddComponent<LocalizationLoader>();
  BuildStartupWindows();
  BuildOptions();
  // Its sorting order puts the overlay above every window, whenever they come.
  BuildLoading();
  GameObject::Create("Music")->AddComponent<MusicSettingsCheck>();
}

}  // namespace mc
