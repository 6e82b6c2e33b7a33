// The general message box: a localised title and text with OK, or OK and
// Cancel. One box serves the whole board screen through `instance`.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

class MessageBox : public ComponentOf<MessageBox> {
 public:
  using Action = std::function<void()>;
  static inline Ref<MessageBox> instance;

  Ref<GameObject> frame;
  Ref<Button> close, back, ok, cancel, okCenter;
  Ref<Text> text, title;
  Ref<WindowAnimation> anim;

  // Opens the box. OK (`ok` or `okCenter`) runs `ev`, Cancel runs `evCancel`;
  // either closes the box. Only `okCenter` is offered without `showCancel`.
  void Show(const std::string& titleKey, const std::string& textKey, Action ev = nullptr,
            bool showCancel = false, Action evCancel = nullptr);
  // Shows through the instance; logged and dropped when the screen has none.
  static void Open(const std::string& titleKey, const std::string& textKey, Action ev = nullptr,
                   bool showCancel = false, Action evCancel = nullptr);
  static bool Shown();
  // The end of the story: every chapter is played. OK opens the game's page
  // in the app store, where a new version would bring new chapters.
  static void OpenChapterComplete();

  bool visible() const;
  bool closing() const { return anim && anim->closeWindow; }

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override {
    r(frame); r(close); r(back); r(ok); r(cancel); r(okCenter); r(text); r(title); r(anim);
  }

 private:
  void Wire();
  void Press(bool confirm);
  void CloseBox();
  Action ev_, evCancel_;
};

}  // namespace mc
