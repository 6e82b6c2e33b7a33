// Builds the board screen in code: the board core (grid,
// catalogue, templates, top-bar counters, storage button), then the bars'
// buttons, the item information panel, the inventory button, the help hand,
// the background and every window of the screen, and hands GameField the
// references and the links (game/common/links.h) that reach this screen's
// systems.
//
// Object names (paths from the scene root, for automation):
//   GameField                          the board controller (at the screen centre)
//   GameField/Background_default       the screen's background (matched by "default")
//   GameField/Board/Field/<0..62>      the cells; GameField/Board/Selection
//   GameField/TopBar/{Lvl,Energy,Coins,Gems}/Label        counters
//   GameField/TopBar/Lvl               addLvl;  .../Lvl/Bar/Fill  the level bar
//   GameField/TopBar/Energy            addEnergy; .../Energy/Timer/Label, .../Energy/Unlimited
//   GameField/TopBar/Coins             addCoins (the stars)
//   GameField/TopBar/settings          the options button
//   GameField/BottomBar/{map,shop,storage,play,renovation,cafes,renovationBack}
//   GameField/BottomBar/{map,shop}/dot  the notification dots
//   GameField/BottomBar/inventory      the inventory button (.../icon, .../count/label)
//   GameField/InfoPanel/{icon,icon/image,header,headerCenter,text,infoButton}
//   GameField/InfoPanel/{sell,duplicate,unlock,skip,watch,undo} with their labels
//       sell/price, duplicate/price, unlock/price, skip/price, skip/time, watch/timer
//   GameField/Hand                     the help hand
//   GameField/{Storage,ItemInfo,BuyEnergy,Coins,NewLevel,MessageBox,PopupWindow}
//       the windows; their inside names are listed in window_builders.h
#pragma once
#include <string>

#include "game/screens/board_builder.h"

namespace mc {

class Scene;
class GameField;
class BoardSounds;
class BoardButtons;
class BoardScreenLinks;
class InfoPanel;
class MergeHints;
class InventoryButton;
class LevelBar;
class TopBar;
class EnergyRecharge;
class BubbleAds;
class MessageBox;
class PopupWindow;
class Storage;
class ItemInfo;
class BuyEnergy;
class Coins;
class NewLevel;

struct BoardScreen {
  BoardCore core;
  GameField* field = nullptr;
  // Systems, on the GameField's object.
  BoardSounds* sounds = nullptr;
  BoardButtons* buttons = nullptr;
  BoardScreenLinks* links = nullptr;  // the answers to the board (GameField::screen)
  InfoPanel* infoPanel = nullptr;
  MergeHints* hints = nullptr;
  InventoryButton* inventory = nullptr;
  LevelBar* levelBar = nullptr;
  TopBar* topBar = nullptr;
  EnergyRecharge* energy = nullptr;
  BubbleAds* bubbles = nullptr;
  // Windows.
  MessageBox* messageBox = nullptr;
  PopupWindow* popup = nullptr;
  Storage* storage = nullptr;
  ItemInfo* itemInfo = nullptr;
  BuyEnergy* buyEnergy = nullptr;
  Coins* coins = nullptr;
  NewLevel* newLevel = nullptr;
  std::string error;  // broken content: nothing was built
  bool ok() const { return error.empty() && field; }
};

BoardScreen BuildBoardScreen(Scene& scene, const BoardCoreOptions& options);
BoardScreen BuildBoardScreen(Scene& scene);

}  // namespace mc
