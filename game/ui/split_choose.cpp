// Configuration split.
#include "game/ui/split_choose.h"

#include "game/services/backend.h"

namespace mc {

// Reads the flag once at start, so a later change leaves the shown object as it is.
void SplitChoose::Start() {
  const bool on = Backend::RemoteGetBool(variable, false);
  if (a) a->SetActive(!on);
  if (b) b->SetActive(on);
}

}  // namespace mc
