// Backend: the long-lived service object of the start-up scene.
//
// It owns the key-value store (device preferences plus the mirror that the
// cloud save uploads), the configuration in force and its statics, the game
// time taken from the save server, the cloud save, local notifications and
// scene changes. Every other part of the game reads and writes its state only
// through the static store operations below.
//
// Mirror order: `playerPrefs` enumerates in insertion order (OrderedMap). A
// new key goes to the end, a new value keeps the key's place, a deleted key
// that is written again goes to the end. The serialised mirror and the cloud
// copy are written in that order.
//
// Tests of other subsystems that need a game time without a server can add a
// Backend, set `enabled = false` (no start-up requests) and call
// ApplyServerTime(t); currentTime() then reads t until the next call.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/date_time.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/vec.h"
#include "game/services/ordered_map.h"

namespace mc {

struct WebRequest;

// Small icons of the local notifications.
enum class NotificationIcon { Clock, Event, Heart };
const char* NotificationIconName(NotificationIcon icon);

class Backend : public ComponentOf<Backend> {
 public:
  static inline Ref<Backend> instance;

  // ------------------------------------------------------------ store
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int val);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  // The stored string where the device store keeps it, or none: for long
  // texts read often. Valid until the store next changes.
  static const std::string* FindString(const std::string& key);
  static void SetString(const std::string& key, const std::string& val);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Deletes every mirrored key whose lower-case form contains the
  // lower-case `prefix` anywhere (a substring test); "" deletes them all.
  static void DeleteKeys(const std::string& prefix);
  // Loads the mirror once per process (wiping the device store while the
  // board tutorial is unfinished). Always true.
  static bool InitPlayerPrefs();
  // Writes the serialised mirror to the device string "PlayerPrefs".
  static void SavePlayerPrefs();
  // Reads "key~value|key~value|" text.
  static OrderedMap GetPlayerPrefsFromString(std::string_view text);
  // The serialised form of a mirror.
  static std::string SerializePlayerPrefs(const OrderedMap& prefs);
  // Asks for a cloud upload `delay` seconds from now; only ever pushes it later.
  static void Save(float delay);
  // Store writes made while one lives rebuild the mirror text once, when
  // the last one goes, instead of once per write: a thousand keys written
  // together cost one mirror. What is stored is the same.
  class Batch {
   public:
    Batch() { ++batchDepth_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };
  // Whether the store can carry `key` = `value` in the mirror and the cloud
  // copy (no "~", "|" or line break, not a key of the store itself).
  static bool Mirrorable(const std::string& key, const std::string& value);

  // The mirror; absent until first loaded.
  static inline std::optional<OrderedMap> playerPrefs;

  // ---------------------------------------------------- configuration
  static OrderedMap GetConfigFromString(std::string_view text);
  Routine LoadConfig();
  void ReloadConfigFromPlayerPrefs();
  void SetConfigValues();
  // Names the configuration in force (OrderedMap::revision; 0 for none): what
  // is worked out from the configuration is kept while this stands.
  static std::uint64_t ConfigRevision();
  static int RemoteGetInt(const std::string& name, int _default);
  static std::string RemoteGetString(const std::string& name, const std::string& _default);
  static bool RemoteGetBool(const std::string& name, bool _default);
  int LookUpRemoteInt(const std::string& name, int _default) const;
  std::string LookUpRemoteString(const std::string& name, const std::string& _default) const;
  bool LookUpRemoteBool(const std::string& name, bool _default) const;
  // Puts the player into a group of every test named by "ABTests". Runs
  // once per process when the configuration load has finished.
  static void InitABTests();
  void StartABTests();

  // The configuration in force; absent until the first one is applied.
  std::optional<OrderedMap> remoteConfig;

  // Configuration statics (compiled-in defaults; SetConfigValues updates them).
  static inline bool DisableDeveloperMode = false;
  static inline bool CheckTimeOnPause = false;
  static inline int EnergyPrice = 25;
  static inline int EnergyPriceIncrease = 5;
  static inline int EnergyPriceMax = 65;
  static inline int AdOrder = 2;
  static inline int AdDelayDay1 = 90;
  static inline int AdDelayDay2 = 60;
  static inline int AdDelayDay3 = 45;
  static inline int ReviewOrder = 20;
  static inline int EventsShow = 5;
  static inline bool DisableGeneratorSell = true;
  static inline int ShopEnergyItemPrice = 20;
  static inline int ShopItemPrice = 5;
  static inline int ShopEnergyItemCount = 5;
  static inline int ShopItemCount = 5;
  static inline int DuplicaterGeneratorPrice = 20;
  static inline int DuplicaterItemPrice = 5;
  static inline int UnlockCellPrice = 25;
  static inline int BubbleAd = 120;
  static inline int BubbleAdLvl = 2;
  static inline int BubbleAdCardChance = 50;
  static inline int FirstAd = 24;
  static inline int ChestPrice = 25;
  static inline int CollectableLevelupFactor = 100;
  static inline int LegendaryLevelupFactor = 100;
  static inline bool ShowAdWhenEndRenovation = true;
  static inline bool DisableVibrateOnMergeAndroid = false;
  static inline bool DisableVibrateOnSpawnAndroid = false;

  // ---------------------------------------- cloud save and server time
  // Base address of the save server, ending with "/".
  static void SetServerUrl(const std::string& base);
  static const std::string& url();

  // False without a service object.
  static bool timeRecieved();
  // The device clock without a service object, else the game time.
  static DateTime currentTime();
  static DateTime UnixTimeStampToDateTime(double seconds);
  static std::string GetDeviceID();

  bool CloudGameAvailable() const;
  bool CloudGameForceReload() const;
  void RestoreFromData();
  void ClearSavedData();
  void SaveNow();
  Routine LoadAsync();
  Routine SaveAsync();
  Routine GetServerTime();
  // Changes scene through the service: a new time fetch, one second, then
  // the load. Without a service object the scene loads directly.
  static void LoadScene(const std::string& scene);
  // Loads by name, or by build index when the name is empty.
  Routine LoadGameScene(std::string scene, int buildIndex = 1);
  // Asks for a new server time (the fetch starts a second later).
  void RequestTimeFetch();
  // Puts a server time in force as a valid time reply does.
  void ApplyServerTime(DateTime serverNow);

  // Cloud copy texts. An entry that the copy cannot carry whole
  // (CloudCarries) is left out, with a log line: it stays on the device.
  static std::string BuildCloudCopy(const OrderedMap& prefs);
  // Whether a line `key`=`held` of the cloud copy reads back as exactly
  // that entry and leaves every other line alone. The copy is read with the
  // configuration reader, which removes every space, stops at the first
  // "#" outside developer mode, ignores a line whose key holds ";" and may
  // take a line with ":" for a version or test-group line.
  static bool CloudCarries(const std::string& key, const std::string& held);
  // Both forms: "2.0" lines or the serialised mirror. Values as held.
  static OrderedMap ReadCloudCopy(std::string_view text);
  // A held value is an integer when it is "!" and a decimal 32-bit number.
  static std::optional<int> CloudInt(const std::string& held);

  std::string savedData;
  int savedExp = 0;
  bool forceReload = false;
  static inline bool hasReloaded = false;
  bool gameLoaded = false;
  float saveTimer = 0;
  DateTime serverTime;
  DateTime startTime;
  DateTime _currentTime;
  bool _timeRecieved = false;
  bool checkTime = false;
  float checkTimeDelay = 0;
  bool prevPause = false;
  bool loading = false;
  static inline bool startScene = true;

  // ------------------------------------------------------ notifications
  void InitNotifications();
  static void CancelAllNotifications();
  // Schedules one notification for the device-clock moment `dt`. The
  // further options are accepted and have no effect on the desktop.
  static void SendNotification(NotificationIcon icon, DateTime dt, const std::string& title,
                               const std::string& message, const std::string& ticker = "",
                               const std::string& iconSmall = "",
                               const std::string& iconBig = "", bool sound = true,
                               bool vibrate = true, bool lights = true,
                               Color color = Color(0.5f, 0.5f, 0.5f),
                               const std::string& fileName = "");
  bool notificationsInitialized = false;

  // ---------------------------------------------------------- analytics
  static void Event(const std::string& ev);
  void LogEvent(const std::string& ev);

  // ---------------------------------------------------------- lifecycle
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  // Back to what a fresh process starts with: no mirror, default statics,
  // no restore yet, the start-up scene current. The automation driver and
  // tests use it between runs.
  static void ResetProcessState();

 private:
  // The device store wipe while the board tutorial is unfinished.
  static void WipeUnlessTutorialDone();
  // Whether the unfinished-tutorial rule wipes the store now: never for a
  // store that was found damaged.
  static bool WipeRuleApplies();
  // Once per process, before the store is read for the wipe rule or the
  // mirror: the device store and the mirror under "PlayerPrefs" hold the
  // same keys, so when the device store reports that it lost entries (a
  // damaged or cut file) each side gives back what the other lost; when the
  // tutorial's state went with both but the store holds a played game, the
  // tutorial counts as finished.
  static void RepairStore();
  static inline bool storeRepaired_ = false;
  static inline int batchDepth_ = 0;
  static inline bool batchPending_ = false;
  static void MirrorSet(const std::string& key, std::string held, bool mirrorable);
  static bool StoreKey(const std::string& key);
  void RunUploadTimer(float dt);
  void RunTimeCheck(float dt);
  void RefreshCurrentTime();
  void RunLoadingOverlay(float dt);
  void StartStartupSequence();
  Routine StartupSequence();
  Routine LoadSceneAfterTimeFetch(std::string scene);
  bool ReadCloudReply(const WebRequest& reply);

  RoutineHandle timeRoutine_;
  RoutineHandle saveRoutine_;
  RoutineHandle startupRoutine_;
  bool abTestsStarted_ = false;
  bool uploadWaiting_ = false;  // an upload asked for before the cloud load answered
  bool duplicate_ = false;
};

}  // namespace mc
