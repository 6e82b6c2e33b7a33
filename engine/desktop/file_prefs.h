// The device preference store as one file in the user's data folder.
//
// File format ("prefs.dat"), a text file of lines ended by "\n":
//   mergecase-prefs 1
//   I <key> <decimal int> <crc>
//   S <key> <value> <crc>
//   E <number of entries> <crc>
// <key> and <value> are escaped: every byte below 0x21, 0x7F, '%' and ' '
// is written as '%' and two upper-case hex digits; other bytes (UTF-8
// included) are written as they are, so any bytes round-trip and no field
// ever holds a space or a line break. An empty key or value is an empty
// field. <crc> is the CRC-32 (IEEE) of the line before its last space, as
// eight lower-case hex digits. A line whose check fails or that does not
// parse is skipped and logged, so a damaged file still yields every intact
// entry; a key met twice takes the later line. The "E" line comes last: a
// file without it, or whose count does not match, was cut short. A damaged
// or cut file reports LostEntries().
//
// Lines may end in "\r\n" (a file converted to CRLF reads whole). A header
// that names another version of the format ("mergecase-prefs 2") is
// refused: that file is moved aside as an unreadable one, below.
//
// A damaged or cut file that still yields entries is read, and copied as it
// was to "prefs.dat.damaged-N" (the first N free) before the first write
// replaces it: the lines that could not be read stay with the player. While
// the copy cannot be made, the file is not written over.
//
// A file that yields no entry at all (not one intact line, or it cannot be
// opened or is far too large) is not ours to overwrite: it is renamed to
// "prefs.dat.unreadable-N" (the first N free) with a log line, and the store
// starts empty. When even the rename fails, the store never writes the file.
//
// Durability: writes stay in memory until Flush(), which writes the whole
// store to "prefs.dat.tmp" in the same folder, fsyncs it, renames it over
// "prefs.dat" and fsyncs the folder. A process killed at any moment leaves
// either the old or the new file, never a mix.
#pragma once
#include <map>
#include <string>

#include "engine/device/platform.h"

namespace mc {

class FilePrefs : public DevicePrefs {
 public:
  static constexpr const char* kFileName = "prefs.dat";
  static constexpr const char* kTempName = "prefs.dat.tmp";

  // Loads `folder`/prefs.dat (creating the folder when missing).
  explicit FilePrefs(std::string folder);
  // Persists what is still pending.
  ~FilePrefs() override;
  FilePrefs(const FilePrefs&) = delete;
  FilePrefs& operator=(const FilePrefs&) = delete;

  int GetInt(const std::string& key, int def) const override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& def) const override;
  const std::string* FindString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::pair<std::string, Value>> All() const override;
  // Writes the store when something changed since the last successful write.
  void Flush() override;

  // True when changes wait for Flush (also after a failed write).
  bool dirty() const { return dirty_; }
  // Lines of the file that could not be read at construction.
  int skippedLines() const { return skipped_; }
  // The file read at construction was damaged, cut short or unreadable.
  bool LostEntries() const override { return lost_; }
  // Where an unreadable file was moved at construction; empty when none was.
  const std::string& setAside() const { return setAside_; }
  // Where a damaged file was copied before its first rewrite; empty when none was.
  const std::string& damagedCopy() const { return damagedCopy_; }
  const std::string& path() const { return path_; }

  // The file's text for a set of values (also used by tests).
  static std::string Serialise(const std::map<std::string, Value>& values);
  // Reads a file's text; returns the number of lines skipped. `complete`
  // tells whether the text ends with its end line and holds every entry it counts.
  static int Parse(const std::string& text, std::map<std::string, Value>& out,
                   bool* complete = nullptr);
  // Why a file's text is not read at all (its header names another version
  // of the format); empty when it is read.
  static std::string Refusal(const std::string& text);

 private:
  void Load();
  // Moves an unreadable file out of the way of the next write.
  void SetAside(const std::string& why);
  // Copies a damaged file aside before it is first written over; false
  // while that cannot be done.
  bool KeepDamagedCopy();
  bool WriteFile(const std::string& text);

  std::string folder_, path_, tempPath_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  bool failing_ = false;  // the last write failed (logged once per streak)
  bool readOnly_ = false;  // an unreadable file could not be moved: never overwrite it
  bool lost_ = false;      // the file read at construction was damaged or cut
  int skipped_ = 0;
  std::string setAside_;
  std::string damagedCopy_;
  bool copyFailing_ = false;  // the copy of a damaged file failed (logged once per streak)
};

}  // namespace mc
