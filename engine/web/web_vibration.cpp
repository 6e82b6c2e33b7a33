/*
 * Each call adds to the count, then passes its length to the browser, skipping it without
 * navigator.vibrate.
 */
#include "engine/web/web_vibration.h"

#include <emscripten.h>

namespace {
EM_JS(void, mc_vibrate, (int ms), {
  if (navigator.vibrate) { try { navigator.vibrate(ms); } catch (e) {} }
});
}  // namespace

namespace mc {

void WebVibration::Peek() {
  ++count;
  mc_vibrate(20);
}

void WebVibration::Pop() {
  ++count;
  mc_vibrate(60);
}

}  // namespace mc
