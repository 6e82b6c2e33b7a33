// The location caption.
#include "game/locations/location_caption.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"

namespace mc {

void LocationCaption::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  instance = this;
  links::caption.Bind(this, this);
}

void LocationCaption::ShowLocationCaption(const std::string& captionKey, const std::string& timeKey,
                                          std::function<void()> done) {
  Show(captionKey, timeKey, std::move(done));
}

void LocationCaption::OnDestroy() {
  // A waiting script goes with the screen: its action is dropped, never run
  // while the scene is being torn down.
  ev_ = nullptr;
  links::caption.Unbind(this);
  if (instance.get() == this) instance.reset();
}

CanvasGroup* LocationCaption::Group() const {
  GameObject* o = back ? back->gameObject() : gameObject();
  auto* g = o->GetComponent<CanvasGroup>();
  return g ? g : GetComponent<CanvasGroup>();
}

void LocationCaption::Show(const std::string& number, const std::string& title, std::function<void()> ev) {
  // A caption still up hands its waiting action over: it is done.
  if (auto previous = std::move(ev_)) previous();
  ScreenSfx("window");
  time = 0;
  t = 0;
  closing = false;
  if (tapToContinue) tapToContinue->gameObject()->SetActive(false);
  SetText(chapterNumber, Localized(number));
  SetText(chapterTitle, Localized(title));
  ev_ = std::move(ev);
  Wire(back, [this] { CloseCaption(); });
  gameObject()->SetActive(true);
  if (CanvasGroup* g = Group()) g->alpha = 0;
}

void LocationCaption::CloseCaption() {
  if (closing) return;
  ScreenSfx("btn");
  ScreenSfx("window");
  closing = true;
}

void LocationCaption::Update() {
  const float dt = Time::deltaTime();
  time += dt;
  if (tapToContinue && time > kTapAfter) {
    // From the tables as it shows: the label may have started before they were read.
    if (!tapToContinue->gameObject()->activeSelf()) tapToContinue->text = Localized("taptocontinue");
    tapToContinue->gameObject()->SetActive(true);
    tapToContinue->color = Color(1, 1, 1, std::fabs(std::sin(time - kTapAfter)));
  }
  if (closing) {
    t -= 2 * dt;
    if (t < 0) {
      t = 0;
      closing = false;
      gameObject()->SetActive(false);
      if (auto ev = std::move(ev_)) {
        ev_ = nullptr;
        ev();
      }
      return;
    }
  } else {
    t = std::min(t + 2 * dt, 0.9f);
    if (Input::GetKeyDown(kBackKey)) CloseCaption();
  }
  if (CanvasGroup* g = Group()) g->alpha = std::clamp(2 * t, 0.0f, 1.0f);
}

}  // namespace mc
