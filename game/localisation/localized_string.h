// LocalizedString: a text label whose text as built is a key of the text
// tables; on its first frame it shows the key's text instead.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class LocalizedString : public ComponentOf<LocalizedString> {
 public:
  std::string key;

  static std::string Localize(const std::string& key, bool returnEmpty = false);
  // Sets the key and shows its text now.
  void UpdateFromKey(const std::string& theKey);
  // Shows the key's text now (the label's own text serves as key when none is set).
  void Refresh();

  void Start() override;
};

}  // namespace mc
