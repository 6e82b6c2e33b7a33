// Labels that show the text of their key.
#include "game/localisation/localized_string.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/localisation/localization_loader.h"

namespace mc {

// Swaps a label's text for the table text of its key, which Start takes from the label and
// UpdateFromKey from its caller.
std::string LocalizedString::Localize(const std::string& k, bool returnEmpty) {
  return LocalizationLoader::Localize(k, returnEmpty);
}

void LocalizedString::Start() {
  Text* label = GetComponent<Text>();
  if (!label) {
    Log::Warn("LocalizedString no text component for :" + gameObject()->name);
    return;
  }
  key = label->text;
  Refresh();
}

void LocalizedString::UpdateFromKey(const std::string& theKey) {
  key = theKey;
  Refresh();
}

void LocalizedString::Refresh() {
  Text* label = GetComponent<Text>();
  if (!label) return;
  if (key.empty()) key = label->text;
  if (key.empty()) return;
  // An unknown key is shown as it is. `key` itself stays unchanged, so a later Refresh looks it up
  // again.
  label->text = Localize(key, false);
}

}  // namespace mc
