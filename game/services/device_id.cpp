// The device identity label.
#include "game/services/device_id.h"

#include "engine/ui/ui.h"
#include "game/services/backend.h"
#include "game/services/options.h"

namespace mc {

// Fills the text beside it with the identifier's first 10 characters and links a button to the
// mail, skipping either if absent.
void DeviceID::Start() {
  if (Text* label = GetComponent<Text>()) label->text = Backend::GetDeviceID().substr(0, kShownChars);
  if (Button* b = GetComponent<Button>()) b->AddListener([] { Options::SendEmail(); });
}

}  // namespace mc
