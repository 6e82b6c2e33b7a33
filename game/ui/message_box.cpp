// Message box.
#include "game/ui/message_box.h"

#include "engine/core/log.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"
#include "game/services/new_version.h"

namespace mc {

// Runs the one shared message box. Awake claims the static instance, Open passes a request to its
// Show, and Show wires the buttons, fills in the texts and keeps the two actions until a button is
// pressed or the next Show replaces them. Press takes the chosen action, closes the box and then
// runs it, while the close and back buttons only close.
void MessageBox::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (instance && instance.get() != this) {
    // The screen that was first keeps its box; a later copy removes itself.
    GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
}

void MessageBox::OnDestroy() {
  // A later copy that removed itself also comes through here and must not clear the first box's
  // claim.
  if (instance.get() == this) instance.reset();
}

void MessageBox::Wire() {
  auto wire = [](const Ref<Button>& b, std::function<void()> fn) {
    if (!b) return;
    // Show wires the buttons at each opening, so earlier listeners have to go first or they would
    // pile up on the same button.
    b->RemoveAllListeners();
    b->AddListener(std::move(fn));
  };
  wire(ok, [this] { Press(true); });
  wire(okCenter, [this] { Press(true); });
  wire(cancel, [this] { Press(false); });
  wire(close, [this] { CloseBox(); });
  wire(back, [this] { CloseBox(); });
  if (ok)
    if (auto* img = ok->GetComponent<Image>()) img->color = Color(0.7f, 1, 0.7f);
}

void MessageBox::Show(const std::string& titleKey, const std::string& textKey, Action ev,
                      bool showCancel, Action evCancel) {
  if (!anim) anim = GetComponent<WindowAnimation>();
  Wire();
  ScreenSfx("window");
  if (title) title->text = Localized(titleKey);
  if (text) text->text = Localized(textKey);
  ev_ = std::move(ev);
  evCancel_ = std::move(evCancel);
  // The ok and cancel pair is shown for a question, the single okCenter otherwise; both ok buttons
  // confirm.
  if (ok) ok->gameObject()->SetActive(showCancel);
  if (cancel) cancel->gameObject()->SetActive(showCancel);
  if (okCenter) okCenter->gameObject()->SetActive(!showCancel);
  if (anim) {
    anim->Show();
  } else {
    gameObject()->SetActive(true);
  }
}

void MessageBox::Open(const std::string& titleKey, const std::string& textKey, Action ev,
                      bool showCancel, Action evCancel) {
  if (!instance) {
    Log::Warn("Message box " + titleKey + "/" + textKey + " not shown: no message box");
    return;
  }
  instance->Show(titleKey, textKey, std::move(ev), showCancel, std::move(evCancel));
}

void MessageBox::OpenChapterComplete() {
  Open("chapter_complete_header", "chapter_complete_text", [] { NewVersion::GoToStore(); });
}

bool MessageBox::Shown() { return instance && instance->visible(); }

bool MessageBox::visible() const { return gameObject()->activeInHierarchy(); }

void MessageBox::Press(bool confirm) {
  // A second press during the closing animation must not run the action twice.
  if (closing() || !visible()) return;
  Action fn = confirm ? std::move(ev_) : std::move(evCancel_);
  // Both actions are dropped before the chosen one runs, because it may call Show and store new
  // ones that clearing afterwards would wipe out.
  ev_ = nullptr;
  evCancel_ = nullptr;
  // Closing first lets the action open the box again with a new message.
  CloseBox();
  if (fn) fn();
}

void MessageBox::CloseBox() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) {
    anim->Close();
  } else {
    gameObject()->SetActive(false);
  }
}

}  // namespace mc
