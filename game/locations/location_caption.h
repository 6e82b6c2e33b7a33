// The location caption: a full-screen title card with a number and a title
// (two text keys) that a story script shows when a location or chapter scene
// begins. After three seconds "tap to continue" pulses; a tap or the back
// key closes it, and its action runs once it has gone.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/links.h"

namespace mc {

class LocationCaption : public ComponentOf<LocationCaption>, public links::CaptionLink {
 public:
  static inline Ref<LocationCaption> instance;
  static constexpr float kTapAfter = 3;

  Ref<Button> back;  // covers the caption; carries its fading group
  Ref<Text> chapterNumber, chapterTitle, tapToContinue;
  float time = 0;
  float t = 0;
  bool closing = false;

  void Show(const std::string& number, const std::string& title, std::function<void()> ev = nullptr);
  void CloseCaption();
  // The story's ShowLocationCaption: the chapter's number and title keys.
  void ShowLocationCaption(const std::string& captionKey, const std::string& timeKey,
                           std::function<void()> done) override;
  bool visible() const { return gameObject()->activeInHierarchy(); }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(back); r(chapterNumber); r(chapterTitle); r(tapToContinue); }

 private:
  CanvasGroup* Group() const;
  std::function<void()> ev_;
};

}  // namespace mc
