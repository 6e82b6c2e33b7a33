// GameField: the controller of a board screen. It owns the 7 x 9 grid, the
// item catalogue (chains of templates), the board's characters, the pointer
// interaction (tap, drag, drop, merge), the placements of new items, the
// board record in the store and the board screen's frame loop.
//
// Fields that name objects of the screen are Ref<>s that may be none: a
// missing window counts as not shown, a missing button or label does nothing.
// The screen builder (BuildBoardCore and the screen around it) makes the
// objects and sets these fields.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"
#include "engine/ui/ui.h"
#include "game/board/field_cell.h"
#include "game/board/merge_sequence.h"
#include "game/board/tile.h"
#include "game/common/links.h"

namespace mc {

class BoardCharacter;

// Two board items that could be merged (the hint pair).
struct TilePair {
  Ref<Tile> a, b;
};

class GameField : public ComponentOf<GameField>, public links::BoardLink {
 public:
  static inline Ref<GameField> instance;
  static constexpr int fieldWidth = 7;
  static constexpr int fieldHeight = 9;
  static constexpr int kCells = fieldWidth * fieldHeight;
  static inline bool startInCafeMode = false;

  // ------------------------------------------------------ identity
  std::string boardPrefix;  // in front of this board's stored keys
  std::string boardConfig;  // in front of this board's configuration keys

  // ------------------------------------------------------ grid
  Ref<GameObject> fieldTransform;  // grid container (GridLayout, 7 columns)
  Ref<GameObject> fieldCell1, fieldCell2;  // cell templates: even / odd index
  std::vector<Ref<FieldCell>> field;       // the 63 cells by index

  // ------------------------------------------------------ catalogue
  std::vector<MergeSequence> sequence;
  bool determinatedDrop = false;
  std::string boardDroplist;
  std::vector<std::string> boardCustomers;
  // The chains this board's customers order and its shop sells (the shared
  // catalogue also holds other boards' chains); empty: every chain.
  std::vector<std::string> boardChains;
  std::vector<Ref<Tile>> containerOnMergeMax;
  std::vector<Ref<Tile>> onMergeRandomTile;
  int onMergeRandomChance = 0;
  bool disableCardFromBubble = false;
  std::vector<Ref<BoardCharacter>> characters;  // SpriteCharacters (game/customers)

  // ------------------------------------------------------ templates
  Ref<GameObject> selection;          // selection frame (moved onto the tapped cell)
  Ref<GameObject> cursor;             // drawn above the dragged item, or none
  Ref<GameObject> locked;             // lock overlay template
  Ref<GameObject> energyIcon;         // energy mark template
  Ref<GameObject> specialEnergyIcon;  // special-energy counter template, or none
  Ref<GameObject> timerIcon;          // recharge timer template (child picture "icon1")
  Ref<GameObject> bubble;             // bubble overlay template
  Ref<GameObject> checkmark;          // order checkmark template
  Ref<GameObject> boardIsFull;        // floating message template
  Ref<GameObject> lootBox;            // loot box template

  // ------------------------------------------------------ interaction
  Ref<Tile> selectedTile;
  Ref<Tile> activeTile;
  Ref<FieldCell> parentCell;
  Ref<FieldCell> currentCell;
  Vec3 mousePosition;
  Ref<Tile> bubbleAd;
  float bubbleAdDelay = 10;

  // ------------------------------------------------------ screen state
  int mode = 0;  // 0 = board, 1 = location
  bool updateOrders = false;
  float updateInfo = 0;
  bool canShowExtranOffers = false;
  float eventsDelay = 4;
  std::vector<int> lvlForExp;  // empty = none
  bool updateTutorial = false;

  // ------------------------------------------------------ screen objects
  Ref<CanvasGroup> fieldCG;
  Ref<GameObject> topUI, bottomUI;
  std::vector<Ref<GameObject>> backgrounds;
  std::vector<Ref<GameObject>> locations;
  Ref<GameObject> menu;
  // Top bar: labels (collectibles fly to their objects) and marks.
  Ref<Text> lvlLabel, energyLabel, coinsLabel, gemsLabel;
  Ref<Image> lvlFill;                 // level bar fill
  Ref<GameObject> energyTimer;        // energy recharge timer object
  Ref<Text> energyTimerLabel;
  Ref<GameObject> unlimEnergy;        // the unlimited-energy (infinity) mark
  Ref<GameObject> shopNotification, mapNotification;
  // Buttons of the board screen.
  Ref<GameObject> settings, addEnergy, addCoins, addLvl, storage, shop, collectables, cafes,
      renovation, renovationBack, map, play, deliveryRushPlay, deliveryRushMainScreen, maingame;
  Ref<GameObject> tutorialCustomer;   // the tutorial customer button, or none
  // Item information panel.
  Ref<GameObject> infoWindow;
  Ref<Text> infoHeader, infoHeaderCenter, info;
  Ref<GameObject> infoIcon;
  Ref<Image> infoImage;
  Ref<GameObject> infoButton;
  Ref<GameObject> sell, duplicate, unlock, skip, watch, undo;
  Ref<Text> sellPrice, duplicatePrice, unlockPrice, skipPrice, skipTime, watchTimer;
  Ref<GameObject> itemInfo;           // chain window (ItemInfo)
  Ref<Tile> infoTile;
  // Inventory and storage.
  Ref<GameObject> inventory;
  Ref<Image> inventoryIcon;
  Ref<Text> inventoryCount;
  Ref<GameObject> inventoryCountLabel;
  Ref<GameObject> storageWindow;
  // The screen's windows (each may be none); the pause rule asks the
  // register of windows (game/common/windows.h), which they are in.
  Ref<GameObject> coinsWindow, energyWindow, messageBox, newLevelWindow, newLocationWindow,
      chapterTitle, videoPlayer, locationCaption, tasksWindow, optionsWindow, tutorialWindow;
  Ref<GameObject> customersArea;      // the customers row (its first child is not a card)
  Ref<GameObject> customerSlot;       // customer card template
  int limitCustomers = 0;
  float moveCustomersArea = 0;
  std::vector<Ref<GameObject>> vowels;  // the "wow" pictures
  // Hints and the help hand.
  float hintUpdated = 1;
  std::optional<TilePair> hintTiles;
  float hintTile = 0;
  Ref<CanvasGroup> hand;
  float handT = 0;
  int handN = 0;
  Vec3 handA, handB;
  // Sounds: clip names of content/ (empty = no source).
  std::string sfxMerge, sfxWoosh, sfxBtn, sfxBox, sfxOrder, sfxChapter, sfxMissionApply,
      sfxNewLvl;

  // ------------------------------------------------------ the screen around it
  // The parts of the screen above the board (the customers row, the level
  // bar, the energy, the delivery rush, the bar buttons), answered by the
  // screen's BoardScreenLinks (game/common/links.h says what each does when
  // the board has no screen).
  links::Link<links::BoardScreenLink> screen;

  // ================================================================ lookups
  MergeSequence* FindSequence(const std::string& name);
  MergeSequence* FindSequenceFromTile(const std::string& itemName);
  Tile* FindTile(const std::string& itemName);
  int TileLvl(const std::string& itemName);
  int TileGeneratorLvl(const std::string& itemName);
  int TileValue(const std::string& itemName);
  bool TileMaxLvl(const std::string& itemName);
  std::string TileSequenceName(const std::string& itemName);
  bool IsEnergyTile(const std::string& itemName);
  bool SameType(Tile* a, Tile* b);
  bool HasTileOnBoard(const std::string& itemName);
  Tile* FindAnyGeneratorOfType(const std::string& chain);
  std::vector<std::string> FindGenerator(const std::string& chain, bool any);
  std::vector<Tile*> GetAllGenerators();
  void RemoveTileFromBoard(const std::string& itemName);
  // The cell at (x, y), none outside the grid.
  FieldCell* Cell(int x, int y) const;
  FieldCell* Cell(int index) const;
  FieldCell* CellOf(const Tile* item) const;
  Tile* TileAt(int index) const;

  // ================================================================ pointer
  void Info(FieldCell* cell);
  void Enter(FieldCell* cell);
  void Tap(FieldCell* cell);
  void Drag(FieldCell* cell);
  void EndDrag();
  void Vibrate(bool peek);

  // ================================================================ placement
  Tile* Spawn(Tile* tmpl, FieldCell* cell, bool locked);
  Tile* Spawn(Vec3 from, Tile* tmpl, bool locked, float amplitude, float moveTimescale);
  Tile* Spawn(int x, int y, const std::string& itemName);
  void Message(const std::string& key);
  void OpenLootBox(Tile* item);
  // Gives an item to the inventory ("Inventory" when primary).
  void AddItem(const std::string& itemName, bool primary);
  void UpdateInventory();

  // ================================================================ persistence
  void Save();
  void Load();
  // Throws the board in memory away and loads it again from the store (after
  // a cloud restore overwrote the store).
  void ReloadFromStore() override;
  void LoadDefault();
  void ReinitTilesOnBoard() override;
  static void DeleteBoardKeys(const std::string& prefix);
  // The board record text of the items on the board now.
  std::string BoardText() const;
  void WriteBoardText(std::string& out) const;

  // ================================================================ screen
  // The screen's systems (item panel, hints, inventory button, top bar,
  // sounds, bubble clock) are components on this object; these operations
  // hand over to them and do only the board's own part when one is absent.
  void UpdateInfo(Tile* item);
  Tile* CurrentInfoTile() const { return infoTile.get(); }
  void ShowInfo(const std::string& itemName);
  void UpdateHints(float delay);
  void UpdateHintsNow();
  void SetUpdateOrders() { updateOrders = true; }
  void Sfx(const std::string& name, float pitch = 1) override;
  bool IsPaused() const;
  // A story scene plays on the location (not the story waiting for the
  // player on the board). The location view's buttons and pop-ups keep out
  // of its way until it ends. The story plays on the main board only.
  bool StoryPlays() const { return boardConfig.empty() && links::story->PlaysAScene(); }
  bool IsPlaying() const override { return mode == kBoardMode; }
  std::string BoardPrefix() const override { return boardPrefix; }
  // Board mode.
  void Play();
  // Presses the map button of the screen (location mode when the player may
  // go there); a board without a screen goes to location mode at once.
  void Map();
  // The one writer of `mode`, used by the buttons, the story and the
  // automation. Board mode shows the board's buttons (map, shop, storage)
  // with its background and sounds; location mode shows the location's
  // (play, renovation, cafes, characters), and a map notification opens the
  // tasks window there.
  static constexpr int kBoardMode = 0, kLocationMode = 1;
  void SetMode(int mode);
  void waitThenCallback(float seconds, std::function<void()> action);
  // Per-frame bubble clock.
  void UpdateAds();
  bool CanShowHelpHand() const;
  void UpdateBoardCheckmarsk();
  // Tutorial steps the board itself moves on.
  void AdvanceTutorial(int step);
  void CompleteTutorial();
  // Bursts the bubble now (the bubble clock decides when).
  void BurstBubble();
  static float easeInOutBack(float x);

  // ================================================================ lifecycle
  // Builds the grid from fieldCell1/2 under fieldTransform (once).
  void CreateField();
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Going to the background schedules the energy and recharge reminders.
  void OnApplicationPause(bool paused) override;
  void SendNotifications();
  void RemapRefs(const RefRemapper& r) override;

  // ================================================================ helpers
  // Board level and location, the keys that filter drops.
  int BoardLvl() const;
  int BoardLocation() const;
  int TutorialStep() const;
  // Takes an item off the board for good: clears every reference the board
  // keeps to it, detaches it from its cell and destroys it.
  void DestroyTile(Tile* item);
  // Clears the references the board's operations keep to the item.
  void ForgetTile(const Tile* item);
  // Moves the item out of its cell to the board controller (drawn above the board).
  void DetachToBoard(Tile* item);
  // Item templates whose level and location fit the board's, in order.
  std::vector<Tile*> Candidates(const std::vector<Ref<Tile>>& list, bool mainBoardKeys = false,
                                bool skipGenerators = false);
  // The world position of a cell's item place.
  Vec3 PlaceIn(FieldCell* cell, const Tile* item) const;
  void HideSelection();

 private:
  // Start-up, in order.
  void ReadStartConfig();
  void ApplyFirstStartDefaults();
  void HideTemplates();
  void ReadMergeConfig();
  void ShowBackground();
  // One frame, in order.
  void UpdateCustomers();
  void UpdateCloudCopyPrompt();
  void UpdateEventsLatch(float dt);
  void UpdateDeliveryRushAndAdverts();
  void UpdateBackKey();
  void UpdateBars(float dt);
  void UpdateBoardLayout();
  void UpdateOrders();
  void UpdateMenu();
  void UpdateDraggedTile();
  void UpdateTopBar();
  void UpdateLevelBar();
  void UpdateInfoCountdown(float dt);
  void UpdateEnergy();
  void UpdateModeFade(float dt);
  void UpdateTutorial();

  // Drop handling.
  void ReturnTile(Tile* item, bool swapped, Tile* dragged);
  void Merge(Tile* target, Tile* dragged);
  void BreakCrate(FieldCell* at, int dx, int dy);
  void MakeBubble(Tile* made);
  bool DropToStorage(Tile* item);
  void ClearDrag();
  bool PointerOverStorage() const;

  // Loading.
  // Places the stored board's items, or the starting board when none is
  // stored (false then).
  bool PlaceStored();
  void LoadRecord(std::string_view record);
  // While Load places the stored (or starting) items: the templates whose
  // "Found" key has been seen to, so that a board of forty crates asks the
  // store once; whether hints are due, which Load then updates once; and
  // whether the catalogue's size was looked at (placing changes no chain).
  struct LoadBatch {
    std::vector<const Tile*> found;
    bool hints = false;
    bool catalogueSized = false;
  };
  LoadBatch* loadBatch_ = nullptr;
  Tile* ChainTemplate(const std::string& chain, int level);

  Routine WaitThen(float seconds, std::function<void()> action);
  void MoveSelectionTo(FieldCell* cell);
  void ShowSelection();
  bool TutorialAllowsUse(const Tile* item) const;
  GameObject* AttachOverlay(const Ref<GameObject>& overlay, Tile* item, bool shown);
  static bool Shown(const Ref<GameObject>& obj);

  Vec3 topBase_, bottomBase_;
  bool basesKnown_ = false;


  struct CatalogueEntry {
    Ref<Tile> tile;
    std::size_t chain = 0;  // index into sequence
    int level = 0;          // 1-based place in the chain
  };
  // The first chain and place of an item name, or none.
  const CatalogueEntry* Entry(const std::string& itemName);
  // The index of names: open addressing in a power-of-two table, because
  // every placement looks its item up and a map of nodes costs a division
  // and a chain of cache misses per lookup.
  struct IndexSlot {
    bool used = false;
    std::uint64_t hash = 0;
    std::string name;
    CatalogueEntry entry;
  };
  std::vector<IndexSlot> tileIndex_;
  CatalogueEntry slowEntry_;
  std::size_t indexedTemplates_ = 0;
  bool layoutDone_ = false;
  bool duplicate_ = false;
  std::string saveKey_;  // boardPrefix + "Board", built where it is kept
};

}  // namespace mc
