// NewVersion: the start-up window that asks the player to update the game
// before playing. It hides itself when created; its check shows it only when
// a minimum version is set and the running version is older.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class NewVersion : public ComponentOf<NewVersion> {
 public:
  static inline Ref<NewVersion> instance;

  Ref<Button> updateButton;
  // Oldest version that may still be played; empty: every version may.
  std::string minimumVersion;

  // The application's page in the store (a setting of the app).
  static void SetStoreUrl(const std::string& address);
  static const std::string& storeUrl();
  // Opens the application's page in the store.
  static void GoToStore();
  // Whether version text `a` ("1.4", "1.10.2") is older than `b`.
  static bool VersionLess(const std::string& a, const std::string& b);

  // Decides whether the window shows.
  void Check();
  void Show();
  bool shown() const;

  void Awake() override;
  void RemapRefs(const RefRemapper& r) override { r(updateButton); }

 private:
  void Bind();
  void OnUpdate();
  bool bound_ = false;
};

}  // namespace mc
