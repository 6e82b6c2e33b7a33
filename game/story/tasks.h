// The tasks window, where the player spends stars on the story, and the
// new-task banner that names the mission current after a step has played.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

class Tasks : public ComponentOf<Tasks> {
 public:
  static inline Ref<Tasks> instance;

  Ref<GameObject> frame;
  Ref<Button> close, back, ok;
  Ref<Text> missionTask, chapterNumber, chapterTitle, chapterProgress, coins;
  Ref<Image> chapterCover, missionCover, investigationProgress;
  std::vector<Ref<GameObject>> checkboxBg, checkbox;
  Ref<GameObject> hand, star, starTo;
  Ref<WindowAnimation> anim;  // the clock t and the closing flag

  // Opens the window; `ev` runs once a star has been applied (none: OK closes).
  void Show(std::function<void()> ev);
  void Close();
  static bool IsVisible();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  // The star in flight, if any.
  GameObject* flyingStar() const { return flying_.get(); }

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void Apply(std::function<void()> ev);
  Ref<GameObject> flying_;
};

class NewTask : public ComponentOf<NewTask> {
 public:
  static inline Ref<NewTask> instance;

  // Where the frame rests, from the right edge of the screen: its own right
  // edge keeps clear of the screen's.
  static constexpr float kRestX = -270;

  Ref<GameObject> frame;  // slides along x
  Ref<Text> missionTask;
  Ref<Image> missionCover;
  bool close = false;
  std::function<void()> ev;
  float t = 0;

  void Show(std::function<void()> ev);
  static bool IsVisible();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(frame); r(missionTask); r(missionCover); }
};

// The chapter's text key of the mission m (counted from 0): the
// id + "_mission_" + (m + 1) text, else the "_new_mission_" one.
std::string MissionText(const std::string& resourceId, int mission);
// The picture of the mission, "Chapters/<id>/Mission_<m + 1>".
std::string MissionPicture(const std::string& resourceId, int mission);

}  // namespace mc
