// The dialogue window: one line at a time, the speaker's portrait (and the
// listener's), the speaker's name on the left or the right, and the text.
// StartDialog, Say and EndDialog drive it; each Say waits for the player.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

struct CharacterData;

class Talk : public ComponentOf<Talk> {
 public:
  static inline Ref<Talk> instance;

  Ref<GameObject> frame;
  Ref<CanvasGroup> group;  // the frame's fading group
  Ref<Button> skip, next;
  Ref<Text> nameLeft, nameRight, text;
  Ref<GameObject> nameLeftObject, nameRightObject;
  // Portraits named by character uid in lower case; their children are the
  // expressions, one of them "default".
  std::vector<Ref<GameObject>> characters;
  float t = 0;
  bool closeWindow = true;
  bool skipAll = false;

  // The detective and his butler speak from the left, everyone else from
  // the right; each side has one place for a portrait.
  static bool SpeaksOnLeft(const std::string& uid) { return uid == "vesperin" || uid == "pennyworth"; }

  // Starts a conversation (ends the skip mode of the previous one).
  void Show();
  void Close();
  // Shows one line; `action` runs once when the player moves on.
  void Say(const CharacterData* character, const std::string& emotionUid, const std::string& textKey,
           const std::string& collocutorUid, const std::string& nameKey,
           const std::string& collocutorEmotionUid, const std::string& emotionAnimationUid,
           bool isPlayAnimation, bool isShowCloud, std::function<void()> action);
  bool visible() const { return gameObject()->activeSelf(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void Apply();
  void ShowPortrait(GameObject& portrait, const std::string& emotion, const std::string& animated);
};

}  // namespace mc
