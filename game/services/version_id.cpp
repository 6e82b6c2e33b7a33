// The version label.
#include "game/services/version_id.h"

#include "engine/device/platform.h"
#include "engine/ui/ui.h"
#include "game/services/game_version.h"

namespace mc {

// Joins the application version and the build number with a dot, and rewrites the label with it on
// each Update.
std::string VersionID::VersionText() {
  return Platform::Get().device->AppVersion() + "." + GameVersion::BuildNumber();
}

void VersionID::Update() {
  if (Text* label = GetComponent<Text>()) label->text = VersionText();
}

}  // namespace mc
