// The file store, persisted to IndexedDB.
#include "engine/web/web_prefs.h"

#include <emscripten.h>

namespace {

// One FS.syncfs at a time; a request during one runs again when it ends.
EM_JS(void, mc_prefs_persist, (), {
  const S = Module.mcPersist || (Module.mcPersist = { running: false, again: false, done: 0, failed: 0 });
  if (S.running) { S.again = true; return; }
  S.running = true;
  FS.syncfs(false, (err) => {
    S.running = false;
    if (err) { S.failed++; console.warn('Store: cannot write to IndexedDB: ' + err); } else S.done++;
    if (S.again) { S.again = false; _mc_prefs_persist_again(); }
  });
});

EM_JS(int, mc_prefs_persisted, (), { return Module.mcPersist ? Module.mcPersist.done : 0; });

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mc_prefs_persist_again() { mc_prefs_persist(); }

namespace mc {

WebPrefs::WebPrefs(std::string folder) : file_(std::move(folder)) {}

WebPrefs::~WebPrefs() { Flush(); }

void WebPrefs::Flush() {
  if (!file_.dirty()) return;
  file_.Flush();
  Persist();
}

void WebPrefs::Persist() { mc_prefs_persist(); }

int WebPrefs::persisted() { return mc_prefs_persisted(); }

}  // namespace mc
