// The device preference store of the page: the desktop's file store
// (written whole and atomically at the end of a frame with changes) in the
// data folder, which the page mounts on the browser's IndexedDB. After each
// write the folder is synchronised to IndexedDB, so a reload or a closed tab
// finds the game as it was at its last frame with changes. Writes that come
// while a synchronisation runs are taken by one more right after it.
#pragma once
#include <memory>
#include <string>

#include "engine/desktop/file_prefs.h"

namespace mc {

class WebPrefs : public DevicePrefs {
 public:
  // `folder` must lie in the IndexedDB mount (see app/web/pre.js).
  explicit WebPrefs(std::string folder);
  ~WebPrefs() override;

  int GetInt(const std::string& key, int def) const override { return file_.GetInt(key, def); }
  void SetInt(const std::string& key, int value) override { file_.SetInt(key, value); }
  std::string GetString(const std::string& key, const std::string& def) const override {
    return file_.GetString(key, def);
  }
  const std::string* FindString(const std::string& key) const override { return file_.FindString(key); }
  void SetString(const std::string& key, const std::string& value) override { file_.SetString(key, value); }
  bool HasKey(const std::string& key) const override { return file_.HasKey(key); }
  void DeleteKey(const std::string& key) override { file_.DeleteKey(key); }
  void DeleteAll() override { file_.DeleteAll(); }
  std::vector<std::pair<std::string, Value>> All() const override { return file_.All(); }
  bool LostEntries() const override { return file_.LostEntries(); }
  // Writes the file when something changed and hands it to IndexedDB.
  void Flush() override;

  // Asks for the data folder to be copied to IndexedDB (also for files
  // other than the store, such as the device id).
  static void Persist();
  // Synchronisations finished since the page opened (for the page's tests).
  static int persisted();

 private:
  FilePrefs file_;
};

}  // namespace mc
