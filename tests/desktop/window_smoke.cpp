// Opens the real window with a small scene for a few frames and saves a
// screenshot: a check by eye of the window path (run under xvfb-run when
// there is no display).  Usage: window_smoke OUT.png [frames]
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/desktop/desktop_window.h"
#include "engine/ui/ui.h"

namespace {

// Builds a fixed scene of coloured boxes and a label, steps the engine while presenting frames,
// then writes a screenshot to the path in the first argument. The boxes exercise nesting, group
// alpha, rotation and partial fill. The exit code tells failures apart: 64 for a missing argument,
// 1 when the window does not open, 2 when the screenshot is not saved.
mc::GameObject* Box(const char* name, mc::GameObject* parent, mc::Vec3 pos, mc::Vec3 size,
                    mc::Color c) {
  auto* o = mc::GameObject::Create(name, parent);
  o->localPosition = pos;
  o->AddComponent<mc::RectTransform>()->size = size;
  o->AddComponent<mc::Image>()->color = c;
  return o;
}

void Build(mc::Scene&) {
  using mc::Color;
  Box("sky", nullptr, {540, 960}, {1080, 1920}, Color(0.15f, 0.2f, 0.35f));
  Box("red", nullptr, {270, 1500}, {300, 300}, Color::Red());
  Box("blue", nullptr, {700, 1000}, {500, 500}, Color(0, 0.3f, 1));
  auto* group = mc::GameObject::Create("fade");
  group->localPosition = {700, 1000};
  group->AddComponent<mc::CanvasGroup>()->alpha = 0.5f;
  // Zero offset from its parent puts this box at the blue one's centre, so the group's half alpha
  // shows against blue.
  Box("white", group, {0, 0}, {250, 250}, Color::White());
  auto* spin = Box("spinner", nullptr, {270, 900}, {300, 60}, Color(1, 0.8f, 0));
  spin->localRotation = 30;
  auto* bar = Box("bar", nullptr, {540, 500}, {800, 60}, Color::Green());
  bar->GetComponent<mc::Image>()->fillAmount = 0.6f;
  auto* label = mc::GameObject::Create("label");
  label->localPosition = {540, 250};
  label->AddComponent<mc::RectTransform>()->size = {900, 200};
  auto* t = label->AddComponent<mc::Text>();
  t->text = "mergecase: the window works";
  t->fontSize = 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  int frames = argc > 2 ? std::atoi(argv[2]) : 30;
  mc::Engine engine;
  engine.scenes().Register("smoke", Build);
  engine.scenes().LoadScene("smoke");
  mc::DesktopWindow window;
  if (!window.Open("mergecase window check")) return 1;
  // The default 30 frames advance the engine by half a second; the loop ends early when PumpEvents
  // returns false, and the screenshot is still attempted.
  for (int i = 0; i < frames && window.PumpEvents(); ++i) {
    engine.Step(1.0 / 60);
    window.Present();
  }
  return window.SaveScreenshot(argv[1]) ? 0 : 2;
}
