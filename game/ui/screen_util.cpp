// Shared helpers of the board screen.
#include "game/ui/screen_util.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/common/links.h"
#include "game/localisation/localization_loader.h"
#include "game/services/game_events.h"

namespace mc {

// Gives board-screen code one-line access to texts, sounds and events, and lets it pass null
// buttons, labels, pictures and objects, which are skipped.
std::string Localized(const std::string& key) { return LocalizationLoader::Localize(key, false); }

void ScreenSfx(const std::string& name, float pitch) { links::board->Sfx(name, pitch); }

void ReportEvent(const std::string& ev, const std::string& p1, const std::string& p2,
                 const std::string& p3) {
  GameEvents::Event(ev, p1, p2, p3);
}

void Wire(Button* b, std::function<void()> action) {
  if (!b) return;
  // Listeners add up, so the old ones go first; otherwise a button wired twice would run both
  // actions on one press.
  b->RemoveAllListeners();
  b->AddListener(std::move(action));
}

void SetShown(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

void SetText(Text* t, const std::string& s) {
  if (t) t->text = s;
}

bool IsShown(const GameObject* o) { return o && o->activeInHierarchy(); }

void ShowPicture(Image* img, const std::string& sprite) {
  if (!img) return;
  img->sprite = sprite;
  // Comes before the fit is worked out, since the picture's size is read below.
  img->SetNativeSize();
  GameObject* o = img->gameObject();
  auto* own = o->GetComponent<RectTransform>();
  auto* box = o->parent() ? o->parent()->GetComponent<RectTransform>() : nullptr;
  float fit = 1;
  // The 1.0 cap keeps small pictures from growing. A 200 x 100 picture in a 100 x 100 parent gets
  // min(1, 0.5, 1) = 0.5. A picture without a size keeps scale 1, which also avoids dividing by
  // zero.
  if (own && box && own->size.x > 0 && own->size.y > 0)
    fit = std::min({1.0f, box->size.x / own->size.x, box->size.y / own->size.y});
  o->localScale = {fit, fit, 1};
}

std::string PictureOf(const Component* item) {
  if (!item) return "";
  auto* img = item->GetComponent<Image>();
  return img ? img->sprite : "";
}

}  // namespace mc
