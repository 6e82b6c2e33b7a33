// The content files read as JSON records: the weekly events
// (events/events.json), the renovatable locations (renovation/locations.json)
// and a video clip (video/<clip>.json). Every text reads as the entries that
// are good and a fault for each one left out; nothing else happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/desktop/frame_video.h"
#include "game/events/event_catalogue.h"
#include "game/locations/location_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mc::Log::SetEcho(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> faults;
  for (const mc::EventSpec& e : mc::EventCatalogue::Load("events.json", text, faults))
    if (e.eventScene.empty() || e.boardPrefix.empty() || e.eventName.empty()) std::abort();
  for (const mc::LocationSpec& l : mc::LocationCatalogue::Load("locations.json", text, faults))
    if (l.name.empty() || l.expDivider < 1 || l.expHrDivider < 1 || l.startPrice < 0) std::abort();
  std::string error;
  if (auto clip = mc::FrameVideo::Parse(text, error)) {
    if (!(clip->fps > 0) || clip->frames < 1 || !(clip->seconds() > 0)) std::abort();
  }
  return 0;
}
