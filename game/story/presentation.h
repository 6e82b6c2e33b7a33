// The chapter's full-screen presentations, each reporting back once when it
// is done: the chapter-begin text, the chapter title card, the
// investigation-complete window with the case reward, and the story video
// with its subtitles.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

// An action that runs at most once, however often it is asked to.
class OnceAction {
 public:
  OnceAction() = default;
  explicit OnceAction(std::function<void()> a) : a_(std::move(a)) {}
  void operator()() {
    auto a = std::move(a_);
    a_ = nullptr;
    if (a) a();
  }
  bool pending() const { return static_cast<bool>(a_); }

 private:
  std::function<void()> a_;
};

// The shared opening and closing clock of the presentations: t rises at 2
// per second up to 0.9, falls at 2 per second once closing, hides below 0.
struct PresentationClock {
  float t = 0;
  bool closeWindow = false;
  // Returns false when the window has just hidden itself.
  bool Step(GameObject* window, bool closing, float dt);
};

class ChapterBegin : public ComponentOf<ChapterBegin> {
 public:
  static inline Ref<ChapterBegin> instance;
  Ref<Button> back;
  Ref<Text> chapterTitle;
  Ref<CanvasGroup> group;
  float maxTime = 3;
  float time = 0;
  PresentationClock clock;

  void Show(const std::string& textKey, std::function<void()> ev);
  void Close();
  static bool IsVisible();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(back); r(chapterTitle); r(group); }

 private:
  OnceAction ev_;
};

class ChapterTitle : public ComponentOf<ChapterTitle> {
 public:
  static inline Ref<ChapterTitle> instance;
  Ref<Button> back;
  Ref<Text> chapterNumber, chapterTitle, tapToContinue;
  Ref<CanvasGroup> group;
  float time = 0;
  PresentationClock clock;

  void Show(std::function<void()> ev);
  static bool IsVisible();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override {
    r(back); r(chapterNumber); r(chapterTitle); r(tapToContinue); r(group);
  }

 private:
  void Finish();
  OnceAction ev_;
};

class InvestigationComplete : public ComponentOf<InvestigationComplete> {
 public:
  static inline Ref<InvestigationComplete> instance;
  Ref<Button> play;
  Ref<GameObject> frame;
  Ref<Text> reward;
  // The celebration picture; `appear` restarts its "Appearance" animation
  // (the skeletal clip when the picture has one).
  Ref<GameObject> skeletonAnimation;
  std::function<void(GameObject*)> appear;
  Ref<CanvasGroup> group;
  float time = 0;
  PresentationClock clock;

  void Show(int rewardGems, std::function<void()> ev);
  static bool IsVisible();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(play); r(frame); r(reward); r(skeletonAnimation); r(group); }

 private:
  OnceAction ev_;
};

struct GameVideoPlayerSubtitle {
  float start = 0, end = 0;  // seconds of video time
  std::string subtitle;      // a text key
  bool center = false;       // the centre label instead of the bottom one
};

class GameVideoPlayer : public ComponentOf<GameVideoPlayer> {
 public:
  static inline Ref<GameVideoPlayer> instance;
  bool playing = false;
  Ref<GameObject> texture;  // the picture the video shows in
  std::string clip = "story";       // the video clip (platform video player)
  std::string soundtrack = "video";  // a sound of content/sounds
  Ref<Text> subtitle, subtitlecenter;
  Ref<Button> skip;
  std::vector<GameVideoPlayerSubtitle> subtitles;
  float videoTime = 0;  // seconds since the clip started

  void Play(std::function<void()> ev);
  static bool Playing();

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(texture); r(subtitle); r(subtitlecenter); r(skip); }

 private:
  void ShowFrame();  // the clip's current picture in `texture`
  OnceAction ev_;
  // The texture's own picture, shown where a clip has none.
  std::string restSprite_;
  Color restColor_;
  bool restKnown_ = false;
  bool skipped_ = false;
  int sound_ = 0;
};

}  // namespace mc
