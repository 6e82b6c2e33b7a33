// The bot's policy.
#include "app/sim/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace mc::sim {
namespace {

// Plays the game through a Hands object, a small step at a time, from what the screen shows. A
// call of Play looks at the screen, lets Windows deal with what lies on top, reads board and
// cards, and goes down a fixed list of actions until one has used the turn; if none does, it
// idles. The learnt tables (next_, drops_, usable_, mergeFailures_) go by item name, whereas
// orders and storage go by picture; nameOfPicture_, filled by ReadBoard, joins the two. Merges and
// generator taps end in Learn, which compares the boards before and after, so later turns choose
// better.
constexpr const char* kField = "GameField";
constexpr const char* kBoard = "GameField/Board/Field";
constexpr const char* kRow = "GameField/Customers/Row";

// The first whole number in a text ("+5", "Investigate  1", "100"); `def` when none.
int NumberIn(const std::string& s, int def = 0) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      long v = 0;
      // The bound is tested before the multiplication, so v ends at 999999999 at most and fits an
      // int; further digits are dropped. A minus sign is not read: "-5" gives 5.
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
      return static_cast<int>(v);
    }
  }
  return def;
}

// "mm:ss" (or "h:mm:ss") as seconds; negative when the text is no such time.
double ClockText(const std::string& s) {
  double total = 0;
  int parts = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j == i) return -1;
    // Each part shifts the ones before it by sixty: "1:05" gives 1, then 1 * 60 + 5 = 65, and
    // "1:00:05" gives 3605.
    total = total * 60 + std::atof(s.substr(i, j - i).c_str());
    ++parts;
    if (j < s.size() && s[j] != ':') return -1;
    i = j + 1;
  }
  // A lone number such as "45" has one part and is refused, and so is an empty text.
  return parts >= 2 ? total : -1;
}

std::string Fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

bool Covered(const std::string& answer) { return answer.find(" is covered by ") != std::string::npos; }

}  // namespace

// One item as ReadBoard saw it at one moment. Merges and drops are learnt by its name; orders are
// matched by its picture. charged, recharging, locked and bubble mean that the matching mark is
// shown, generator merely that one of a generator's marks exists.
struct Bot::Item {
  int cell = -1;
  std::string cellPath;
  std::string name, sprite;
  bool generator = false, charged = false, recharging = false, locked = false, bubble = false;
  float x = 0, y = 0;
};

// A customer's order. wants has one entry per shown slot, so a picture can occur twice and then
// counts twice in Play's multiset. star marks the cards that Serve takes first.
struct Bot::Card {
  std::string path, name;
  std::vector<std::string> wants;  // pictures
  bool ready = false, star = false;
};

// A snapshot: acting on the game does not change it, so whoever needs the result of an action
// reads a second Board. at, cellPaths, cx and cy are indexed by the cell's number and grow
// together; at leads on into items.
struct Bot::Board {
  bool shown = false;
  std::vector<Item> items;
  std::vector<int> at;  // per cell: the index of its item in `items`, or -1
  std::vector<std::string> cellPaths;
  std::vector<float> cx, cy;
  int free = 0;
  float spacing = 150;
  // Null for a number outside the board as well as for an empty cell, so callers may pass -1
  // without a check of their own. The pointer leads into items and is good only while this Board
  // lives.
  const Item* In(int cell) const {
    return cell >= 0 && cell < static_cast<int>(at.size()) && at[cell] >= 0 ? &items[at[cell]] : nullptr;
  }
  // Cells next to `cell` (left, right, above, below), by their places on the screen.
  std::vector<int> Neighbours(int cell) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < cx.size(); ++i) {
      // The factor 1.2 lets in straight neighbours and keeps out diagonals, which lie about 1.41
      // spacings away: with a spacing of 150 the limit is 180 and a diagonal is at 212.
      const float d = std::hypot(cx[i] - cx[cell], cy[i] - cy[cell]);
      if (static_cast<int>(i) != cell && d < spacing * 1.2f) out.push_back(static_cast<int>(i));
    }
    return out;
  }
};

Bot::Bot(Hands& hands) : hands_(hands) {}

// Tells a story scene by where the bars are: the bottom bar below zero, or the top bar above the
// screen's height. If a bar is missing or the bottom one is hidden the answer is false, so the bot
// does not wait on a screen that has no bars to judge by.
bool Bot::BarsAway(const ScreenView& v) {
  // The screen is twice the middle of the screen's root.
  const Seen* root = v.At(kField);
  const Seen* bottom = v.At(std::string(kField) + "/BottomBar");
  const Seen* top = v.At(std::string(kField) + "/TopBar");
  if (!root || !bottom || !top || !bottom->shown) return false;
  return bottom->y < 0 || top->y > 2 * root->y;
}

// Each failure raises the count and also restarts the waiting time that AvoidMerging measures;
// Learn erases the entry once a merge of this name works.
void Bot::Failed(const std::string& name) {
  Failures& f = mergeFailures_[name];
  ++f.count;
  f.at = hands_.Clock();
}

bool Bot::AvoidMerging(const std::string& name) const {
  // Tried again later: what the tutorial refused, or what a press that went
  // astray spoilt, merges then.
  auto it = mergeFailures_.find(name);
  // Ten minutes after two failures, twice as long after each further one.
  if (it == mergeFailures_.end() || it->second.count < 2) return false;
  // Counts of 2, 3 and 4 wait 600, 1200 and 2400 seconds. The exponent stops at 6, so from the
  // eighth failure on it is 38400 seconds and the shift cannot overflow.
  return hands_.Clock() - it->second.at < 600.0 * (1 << std::min(it->second.count - 2, 6));
}

// Takes an item for an obstacle, such as a crate, from experience alone: merging it failed at
// least twice, it has not merged so far, and UseRewards has not found it usable. Merge counts such
// items around a target, and MakeRoom leaves them where they are.
bool Bot::Fixed(const std::string& name) const {
  auto it = mergeFailures_.find(name);
  if (it == mergeFailures_.end() || it->second.count < 2 || merged_.count(name)) return false;
  auto use = usable_.find(name);
  return use == usable_.end() || !use->second;
}

std::string Bot::Do(const std::string& command, const std::string& why) { return hands_.Do(command, why); }

void Bot::Pause() { Do("idle " + Fmt(kPace), ""); }

// False means that the press did not land, even when the window in its way was closed just now.
// The press is not repeated here, because the screen may no longer be the one the caller chose it
// from.
bool Bot::Tap(const std::string& path, const std::string& why) {
  const std::string answer = Do("tap " + path, why);
  if (answer == "ok") return true;
  // Something the bot did not expect lies over it: close that window.
  if (Covered(answer)) {
    const std::string by = answer.substr(answer.find(" is covered by ") + 15);
    // Cuts the covering path down to its first two parts: "GameField/Shop/frame/ok" becomes
    // "GameField/Shop". The 15 skipped above is the length of " is covered by ".
    const std::size_t second = by.find('/', by.find('/') + 1);
    const std::string window = by.substr(0, second);
    // The board is no window, so a cover that belongs to it is left alone.
    if (window != "GameField/Board" && window.rfind("GameField/", 0) == 0) {
      // Do and not Tap: if the close button were covered as well, Tap would call itself again.
      if (Do("tap " + window + "/frame/close", "close what lies over it") != "ok") Do("key back", "close it");
    }
  }
  Do("wait 0.1", "");
  return false;
}

// Ranks items for Merge, Generate and MakeRoom. An item with a learnt predecessor is one level
// above it, and so on down the chain: with a to b and b to c learnt, and no number in the name a,
// c is level 3.
int Bot::Level(const std::string& name) const {
  // Learnt chains first; else the number the name ends in (the catalogue's
  // own way of naming levels); else 1.
  for (const auto& [from, to] : next_)
    if (to == name) return Level(from) + 1;
  // Collects the digits at the end of the name, which count only after an underscore: "cup_12"
  // gives 12, "cup12" gives 1, and "cup_0" is raised to 1.
  std::size_t end = name.size();
  std::size_t start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start < end && start > 0 && name[start - 1] == '_') return std::max(1, NumberIn(name.substr(start)));
  return 1;
}

// Works back from the pictures wanted to the names of what can be merged into them. With cup_1 to
// cup_2 to cup_3 learnt and cup_3 wanted, the set holds all three, the wanted item included.
std::set<std::string> Bot::Feeders(const std::multiset<std::string>& wanted) const {
  std::set<std::string> out;
  for (const std::string& picture : wanted) {
    auto it = nameOfPicture_.find(picture);
    // A picture not yet seen on the board has no known name, so its own text is used; that matches
    // an item only where name and picture are spelt alike.
    std::string name = it == nameOfPicture_.end() ? picture : it->second;
    // Walk down the learnt chain.
    for (int guard = 0; guard < 32 && out.insert(name).second; ++guard) {
      // The walk ends at a name already in the set, which covers a chain shared by two orders as
      // well as one that loops back on itself; guard limits it to 32 steps.
      std::string prev;
      for (const auto& [from, to] : next_)
        if (to == name) prev = from;
      if (prev.empty()) break;
      name = prev;
    }
  }
  return out;
}

// Besides reading, this teaches nameOfPicture_, which Feeders needs to translate orders. Items are
// recognised by catalogue_, so Play must have filled that first; with an empty catalogue every
// cell looks free.
Bot::Board Bot::ReadBoard(const ScreenView& v) {
  Board b;
  const Seen* field = v.At(kBoard);
  const Seen* board = v.At("GameField/Board");
  b.shown = board && board->shown && field && field->shown;
  if (!field) return b;
  for (const Seen& cell : field->children) {
    // The index comes from the number in the cell's name and not from its place among the
    // children; a child without a number is no cell.
    const int index = NumberIn(cell.name, -1);
    if (index < 0) continue;
    // Cells may come in any order: the arrays grow to the highest number seen, and a new entry
    // counts as empty until an item is found for it.
    if (index >= static_cast<int>(b.at.size())) {
      b.at.resize(index + 1, -1);
      b.cellPaths.resize(index + 1);
      b.cx.resize(index + 1);
      b.cy.resize(index + 1);
    }
    b.cellPaths[index] = cell.path;
    b.cx[index] = cell.x;
    b.cy[index] = cell.y;
    for (const Seen& child : cell.children) {
      // The first shown child that the catalogue knows is the cell's item; the break below ends
      // the search, so marks and other decoration are not taken for a second one.
      if (!child.shown || !catalogue_.count(child.name)) continue;
      Item it;
      it.cell = index;
      it.cellPath = cell.path;
      it.name = child.name;
      it.sprite = child.sprite;
      it.x = child.x;
      it.y = child.y;
      for (const Seen& o : child.children) {
        // The marks make it a generator whether they show or not, and which of them shows gives
        // its state. A generator that has run out is therefore still known as one.
        if (o.name == "EnergyMark" || o.name == "Timer" || o.name == "SpecialEnergy") it.generator = true;
        if (o.name == "EnergyMark" && o.shown) it.charged = true;
        if (o.name == "Timer" && o.shown) it.recharging = true;
        if (o.name == "Lock" && o.shown) it.locked = true;
        if (o.name == "Bubble" && o.shown) it.bubble = true;
      }
      if (!it.sprite.empty()) nameOfPicture_[it.sprite] = it.name;
      b.at[index] = static_cast<int>(b.items.size());
      b.items.push_back(it);
      break;
    }
  }
  for (int a : b.at) b.free += a < 0;
  // The distance between neighbouring cells.
  float best = std::numeric_limits<float>::max();
  // Measures from cell 0 to its nearest other cell. Distances up to 1 are passed over, so a cell
  // at the same spot cannot shrink the spacing to nothing; if no distance is left, the default
  // stays.
  for (std::size_t i = 1; i < b.cx.size(); ++i) {
    const float d = std::hypot(b.cx[i] - b.cx[0], b.cy[i] - b.cy[0]);
    if (d > 1) best = std::min(best, d);
  }
  if (best < std::numeric_limits<float>::max()) b.spacing = best;
  return b;
}

std::vector<Bot::Card> Bot::ReadCards(const ScreenView& v) {
  std::vector<Card> out;
  const Seen* row = v.At(kRow);
  if (!row || !row->shown) return out;
  for (const Seen& c : row->children) {
    // The rush's container sits in the same row but is no customer; Rush deals with it.
    if (!c.shown || c.name == "deliveryRushPlayContainer") continue;
    Card card;
    card.path = c.path;
    card.name = c.name;
    card.ready = c.Shows("completeOrder");
    card.star = c.Shows("xpIcon");
    if (const Seen* orders = c.At("ordersFrame/orders"))
      for (const Seen& slot : orders->children)
        if (const Seen* icon = slot.Child("icon"); slot.shown && icon && icon->shown && !icon->sprite.empty())
          card.wants.push_back(icon->sprite);
    out.push_back(card);
  }
  return out;
}

// ------------------------------------------------------------------ windows

bool Bot::Windows(const ScreenView& v) {
  const std::string f = kField;
  // What lies on top is dealt with first: the screen's children are drawn
  // (and take presses) in their order, the last on top.
  static const std::set<std::string> kOverlays = {
      "MessageBox", "LootBox", "NewLevel", "Tasks", "InvestigationComplete", "BuyEnergy", "Coins", "NewCafe",
      "DeliveryRush", "DeliveryRushInfo", "TheFair_fair", "TheFair_christmas", "Storage", "ItemInfo", "Shop",
      "Collection", "CustomerInfo", "Locations", "PopupWindow", "ChapterBegin", "ChapterTitle", "LocationCaption",
      "VideoPlayer", "Talk"};
  std::string top;
  if (const Seen* field = v.At(f))
    for (auto it = field->children.rbegin(); it != field->children.rend() && top.empty(); ++it)
      if (it->shown && kOverlays.count(it->name) && (it->name != "Talk" || it->Shows("frame"))) top = it->name;
  if (top.empty()) {
    // Options lies beside GameField and not under it, so the search above cannot find it.
    if (v.Shows("Options")) {
      Do("key back", "close the options");
      return true;
    }
    return false;
  }
  const std::string w = f + "/" + top + "/frame/";
  // A refused tap also returns true: the turn counts as used, and the next one looks at the screen
  // again instead of acting on a board that is still covered.
  auto tapThenPause = [&](const std::string& path, const std::string& why) {
    if (Tap(path, why)) Pause();
    return true;
  };
  if (top == "MessageBox") {
    // Decline what asks (quitting, rating, a cloud copy); confirm what tells.
    for (const char* b : {"cancel", "okCenter", "ok", "close"})
      if (v.Shows(w + b)) return tapThenPause(w + b, "answer the message");
    Do("key back", "close the message");
    return true;
  }
  if (top == "LootBox") {
    // A chest opens with a press on it; a press anywhere then takes what it held.
    if (v.Shows(f + "/LootBox/Chest")) return tapThenPause(f + "/LootBox/Chest", "open the chest");
    return tapThenPause(f + "/LootBox", "take what the chest held");
  }
  if (top == "NewLevel") {
    if (v.Shows(w + "reward")) return tapThenPause(w + "reward", "collect the level-up reward");
    return tapThenPause(w + "close", "close the level window");
  }
  if (top == "Tasks") {
    const int stars = NumberIn(v.TextAt(w + "coins"));
    if (stars > 0 && v.Shows(w + "ok")) return tapThenPause(w + "ok", "spend a star on the story");
    if (v.Shows(w + "close") && Tap(w + "close", "no star to spend")) return true;
    Do("key back", "no star to spend");
    return true;
  }
  if (top == "InvestigationComplete") return tapThenPause(w + "play", "collect the case reward");
  if (top == "BuyEnergy") {
    // The price is kept for Generate and Wait, so Generate can tell without opening this window
    // whether the gems suffice. If the label has no number, the last known price stays.
    energyPrice_ = NumberIn(v.TextAt(w + "buy/price"), energyPrice_);
    const int gems = NumberIn(v.TextAt(f + "/TopBar/Gems/Label"));
    if (energyPrice_ > 0 && gems >= energyPrice_ && v.Shows(w + "buy")) {
      // A player's second after it, as after every action: the energy flies
      // to its counter and the counters count before the bot reads them.
      if (Tap(w + "buy", "buy energy for " + std::to_string(energyPrice_) + " gems")) {
        ++counts_.energyBought;
        Pause();
      }
      return true;
    }
    return tapThenPause(w + "close", "too few gems for energy");
  }
  if (top == "Coins") return tapThenPause(w + "close", "close the stars window");
  if (top == "NewCafe") return tapThenPause(w + "getReward", "collect the new location's gift");
  if (top == "DeliveryRush") return tapThenPause(w + "awesome", "see the delivery rush");
  if (top == "DeliveryRushInfo") {
    // rushSeen_ keeps Rush from opening this window again for an hour. The wants are replaced
    // whole at each visit, and Play adds them to the customers' orders, so the bot works towards
    // both.
    rushSeen_ = true;
    rushWants_.clear();
    if (const Seen* items = v.At(w + "items"))
      items->Walk([&](const Seen& s) {
        if (s.shown && !s.sprite.empty() && s.name == "icon") rushWants_.push_back(s.sprite);
      });
    if (v.Shows(w + "send")) return tapThenPause(w + "send", "send the delivery");
    if (v.Shows(w + "claimWindow/claim")) return tapThenPause(w + "claimWindow/claim", "claim the rush's chest");
    return tapThenPause(w + "close", "the delivery is not ready");
  }
  if (top == "TheFair_fair" || top == "TheFair_christmas") {
    if (v.Shows(w + "revenue/closeRevenue")) return tapThenPause(w + "revenue/closeRevenue", "collect the event's earnings");
    // An event on offer: go and play it a while (once in a few hours).
    if (v.Shows(w + "letsgo") && hands_.Clock() - lastEventVisit_ >= kEventEvery) {
      // Two limits start here: kEventEvery until the next visit, and kEventTurns for the length of
      // this one. Before the first has passed, the offer is closed unplayed.
      lastEventVisit_ = hands_.Clock();
      eventTurns_ = 0;
      return tapThenPause(w + "letsgo", "play the event");
    }
    if (v.Shows(w + "closeButton")) return tapThenPause(w + "closeButton", "leave the event window");
    return tapThenPause(w + "close", "leave the event window");
  }
  if (top == "Storage") {
    // Opened to take something out (TakeFromStorage): the slot to take.
    const Seen* slots = v.At(w + "container");
    // What the slots show replaces what MakeRoom noted, so the list is right even if it had
    // drifted. The first filled slot is the one taken from.
    stored_.clear();
    std::string take;
    if (slots)
      for (const Seen& slot : slots->children)
        if (const Seen* icon = slot.Child("icon"); icon && icon->shown && !icon->sprite.empty()) {
          stored_.push_back(icon->sprite);
          if (take.empty()) take = slot.path + "/place";
        }
    if (!take.empty()) {
      if (Tap(take, "take an item out of storage")) {
        // Taking an item out leaves a place, so MakeRoom may try to store again.
        storageFull_ = false;
        Pause();
      }
      return true;
    }
    return tapThenPause(w + "close", "nothing in storage");
  }
  // The story's own screens.
  if (top == "ChapterBegin") {
    if (Tap(f + "/ChapterBegin/back", "read on")) Pause();
    else Do("wait 0.5", "the chapter's text");
    return true;
  }
  if (top == "ChapterTitle") return tapThenPause(f + "/ChapterTitle/back", "read on");
  if (top == "LocationCaption") return tapThenPause(f + "/LocationCaption/back", "read on");
  if (top == "VideoPlayer") {
    Do("wait 0.5", "watch the story's film");
    return true;
  }
  if (top == "Talk") return tapThenPause(f + "/Talk/frame", "read on");
  // Any other window: close it.
  if (v.Shows(w + "close")) return tapThenPause(w + "close", "close the window");
  Do("key back", "close the window");
  return true;
}

// ------------------------------------------------------------------ tutorial

bool Bot::Tutorial(const ScreenView& v, const Board& b, const std::vector<Card>& cards) {
  // True means that a step was tried. Play tells two kinds of false apart by tutorialTries_: below
  // 8 it goes on with ordinary play, from 8 on it idles.
  const std::string f = kField;
  // An overlay that waits for a tap on itself (a step that only tells).
  if (Do("tap " + f + "/Tutorial", "the tutorial asks for a tap") == "ok") {
    Pause();
    return true;
  }
  if (Serve(cards)) return true;
  const Seen* area = v.At(f + "/Tutorial/visibleArea");
  if (!area || !b.shown) return false;
  const float x = area->x, y = area->y;
  const std::string says = v.TextAt(f + "/Tutorial/frame/text");
  // A moved highlight or a new text is a new step and starts the count again; shifts of up to 1
  // are taken for the same place.
  if (std::fabs(x - tutorialX_) > 1 || std::fabs(y - tutorialY_) > 1 || says != tutorialText_) tutorialTries_ = 0;
  tutorialX_ = x;
  tutorialY_ = y;
  tutorialText_ = says;
  // What it shows was done again and again, and the tutorial stays: wait.
  if (tutorialTries_ >= 8) {
    // Idle puts waitingFor_ into its reason, so it has to be set before Play idles on this false.
    waitingFor_ = "the tutorial to move on: it says \"" + says + "\", and doing what it shows changes nothing";
    return false;
  }
  // With a spacing of 150 the highlight must lie within 22.5 of an item, or of the middle between
  // two, so an item in the next cell is not mistaken for the one shown.
  const float near = b.spacing * 0.15f;
  // A generator under the highlight: tap it twice.
  for (const Item& it : b.items) {
    if (!it.generator || std::hypot(it.x - x, it.y - y) > near) continue;
    ++tutorialTries_;
    Tap(it.cellPath, "the tutorial shows this item");
    Tap(it.cellPath, "tap it again to use it");
    selectedCell_ = it.cell;
    Pause();
    // The board from before the taps goes in with a fresh look, so Learn can see what was dropped;
    // -1 says that nothing was merged.
    Learn(b, hands_.Look(), it.cell, -1);
    return true;
  }
  // Two equal items the highlight lies between: drag one onto the other
  // (the later cell onto the earlier first, the other way round next).
  for (std::size_t i = 0; i < b.items.size(); ++i) {
    for (std::size_t j = i + 1; j < b.items.size(); ++j) {
      const Item& a = b.items[i];
      const Item& c = b.items[j];
      // Up to 2.2 spacings are allowed, so the two may have another cell between them.
      if (a.name != c.name || std::hypot(a.x - c.x, a.y - c.y) > b.spacing * 2.2f) continue;
      if (std::hypot((a.x + c.x) / 2 - x, (a.y + c.y) / 2 - y) > near) continue;
      // With cells 7 and 12, an even count drags 12 onto 7 and an odd one 7 onto 12, so a tutorial
      // that accepts one direction only gets it by the second try.
      const Item& from = (tutorialTries_ % 2 == 0) == (a.cell > c.cell) ? a : c;
      const Item& to = &from == &a ? c : a;
      ++tutorialTries_;
        if (Do("drag " + from.cellPath + " " + to.cellPath, "the tutorial shows this merge") == "ok") {
        selectedCell_ = to.cell;
        Pause();
        Learn(b, hands_.Look(), from.cell, to.cell);
      } else {
        Do("wait 0.1", "");
      }
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------------ location

bool Bot::Location(const ScreenView& v) {
  // Handles the view away from the board: a star is spent first, otherwise the play button leads
  // back. False means that the button is hidden, and Play then waits for the story.
  const std::string f = kField;
  if (!v.Shows(f + "/BottomBar/play")) return false;
  if (NumberIn(v.TextAt(f + "/TopBar/Coins/Label")) > 0 && v.Shows(f + "/TopBar/Coins") &&
      hands_.Clock() >= starsUnwantedUntil_) {
    if (Tap(f + "/TopBar/Coins", "a star to spend on the story")) {
      Pause();
      // No Tasks window after the tap means that no star is wanted. The time is shared with
      // PayStars, and without it the bot would tap the counter again and again instead of going
      // back to the board.
      if (!hands_.Look().Shows(f + "/Tasks")) starsUnwantedUntil_ = hands_.Clock() + 3600;
      return true;
    }
  }
  if (Tap(f + "/BottomBar/play", "back to the board")) {
    Pause();
    return true;
  }
  // The play button shows but takes no presses while the story's scene plays.
  Do("wait 1", "the story plays");
  return true;
}

// ------------------------------------------------------------------ board

bool Bot::Serve(const std::vector<Card>& cards) {
  // The story's customer first: its order moves the story on.
  for (int pass = 0; pass < 2; ++pass)
    for (const Card& c : cards) {
      // Pass 0 takes ready cards with the star, pass 1 those without, so an ordinary order waits
      // as long as a starred one is ready.
      if (!c.ready || c.star != (pass == 0)) continue;
      if (Tap(c.path + "/completeOrder", "serve " + c.name)) {
        ++counts_.served;
        // Serving can take the selected item off the board; with -1 the next action selects its
        // item anew.
        selectedCell_ = -1;
        Pause();
        Pause();
      }
      return true;
    }
  return false;
}

// Does on the board what Location does for stars away from it. A refused tap gives false, so Play
// goes on to its next action in the same turn.
bool Bot::PayStars(const ScreenView& v) {
  const std::string f = kField;
  if (NumberIn(v.TextAt(f + "/TopBar/Coins/Label")) <= 0 || !v.Shows(f + "/TopBar/Coins")) return false;
  if (hands_.Clock() < starsUnwantedUntil_) return false;
  if (!Tap(f + "/TopBar/Coins", "a star to spend on the story")) return false;
  Pause();
  // A message instead of the tasks (the story has ended): no star is
  // wanted now; the bot asks again in an hour.
  if (!hands_.Look().Shows(f + "/Tasks")) starsUnwantedUntil_ = hands_.Clock() + 3600;
  return true;
}

bool Bot::Rush(const ScreenView& v) {
  const std::string button = std::string(kRow) + "/deliveryRushPlayContainer/deliveryRushPlay";
  if (!v.Shows(button)) {
    // Once the button has gone, the next delivery is a new one and may be looked at straight away,
    // without the hour's wait.
    rushSeen_ = false;
    return false;
  }
  // A ready delivery, or a look at what a new one asks for (once an hour).
  const bool ready = v.Shows(button + "/checkmark");
  if (!ready && rushSeen_ && hands_.Clock() - lastRushLook_ < 3600) return false;
  lastRushLook_ = hands_.Clock();
  if (Tap(button, ready ? "the delivery is ready" : "see what the delivery asks for")) Pause();
  return true;
}

bool Bot::Inventory(const ScreenView& v, const Board& b) {
  const std::string button = std::string(kField) + "/BottomBar/inventory";
  if (b.free < 1 || !v.Shows(button)) return false;
  if (!Tap(button, "put a reward from the inventory on the board")) return false;
  Pause();
  return true;
}

// Finds out by trial what an item does: one of unknown use is tapped and its cell read again. If
// the item has gone or changed, usable_ records its name as usable, otherwise as not, and the name
// is then passed over. Items an order wants are left alone, since using one may consume it.
bool Bot::UseRewards(const Board& b, const std::multiset<std::string>& wanted) {
  for (const Item& it : b.items) {
    if (it.generator || it.bubble || it.locked || wanted.count(it.sprite)) continue;
    auto known = usable_.find(it.name);
    if (known != usable_.end() && !known->second) continue;
    const bool trying = known == usable_.end();
    // The first tap selects and the second uses. If selectedCell_ already names this cell, one tap
    // is enough.
    if (selectedCell_ != it.cell) Tap(it.cellPath, trying ? "what does this item do?" : "collect " + it.name);
    Tap(it.cellPath, trying ? "tap it again" : "use it");
    selectedCell_ = it.cell;
    Pause();
    const Board after = ReadBoard(hands_.Look());
    const Item* now = after.In(it.cell);
    const bool used = !now || now->name != it.name;
    if (trying) usable_[it.name] = used;
    if (used) {
      ++counts_.collected;
      selectedCell_ = -1;
    }
    return true;
  }
  return false;
}

// With toCell set this judges a merge; with toCell at -1 it collects what the generator in
// fromCell dropped. The two screens must come from just before and just after the action, or other
// changes would be learnt as its effect.
void Bot::Learn(const Board& before, const ScreenView& after, int fromCell, int toCell) {
  const Board now = ReadBoard(after);
  if (toCell >= 0) {
    const Item* was = before.In(toCell);
    const Item* is = now.In(toCell);
    // The merge worked if the target cell now holds another name: cup_1 turned into cup_2 stores
    // cup_2 under cup_1 in next_. The same name or an empty cell counts as a failure.
    if (was && is && is->name != was->name) {
      next_[was->name] = is->name;
      ++counts_.merges;
      // merged_ keeps the name from being taken for an obstacle by Fixed, even if later merges
      // fail.
      merged_.insert(was->name);
      mergeFailures_.erase(was->name);
    } else if (was) {
      Failed(was->name);
    }
  }
  // New items in cells that were free: a generator's (or a crate's) drops.
  if (fromCell >= 0 && toCell < 0)
    if (const Item* gen = before.In(fromCell); gen && gen->generator)
      for (std::size_t c = 0; c < now.at.size(); ++c)
        if (now.In(static_cast<int>(c)) && !before.In(static_cast<int>(c))) {
          drops_[gen->name].insert(now.In(static_cast<int>(c))->name);
          ++counts_.drops;
        }
}

bool Bot::Merge(const Board& b, const std::multiset<std::string>& wanted) {
  // Pairs of equal items, the highest level first; what an order asks for
  // stays on the board (as many as are asked for).
  std::map<std::string, std::vector<const Item*>> groups;
  // Only bubbles are left out: equal generators form a group too, and locked items stay in because
  // they can be merged onto.
  for (const Item& it : b.items)
    if (!it.bubble) groups[it.name].push_back(&it);
  const std::set<std::string> feeders = Feeders(wanted);
  const Item* bestFrom = nullptr;
  const Item* bestTo = nullptr;
  int bestScore = std::numeric_limits<int>::min();
  for (auto& [name, items] : groups) {
    if (items.size() < 2) continue;
    if (AvoidMerging(name)) continue;
    // With three of a kind and one ordered, 3 - 1 = 2 leaves a pair and the merge may go ahead;
    // with two and one ordered it may not.
    const int keep = static_cast<int>(wanted.count(items.front()->sprite));
    if (static_cast<int>(items.size()) - keep < 2) continue;
    // Sources must be free to move; a locked item can still be merged onto.
    std::vector<const Item*> movable, rest;
    // rest gets the locked items. Without a movable one there is nothing to drag, however many
    // locked twins there are.
    for (const Item* it : items) (it->locked ? rest : movable).push_back(it);
    if (movable.empty()) continue;
    const Item* from = movable.front();
    const Item* to = nullptr;
    // Onto a locked twin first (it frees it), else onto the one with the
    // most crates around (a merge opens them).
    auto crates = [&](const Item* it) {
      // Counts the obstacles directly beside the item; what is one is judged by Fixed, so a crate
      // counts only after merging it has failed twice.
      int n = 0;
      for (int c : b.Neighbours(it->cell))
        if (const Item* o = b.In(c); o && Fixed(o->name)) ++n;
      return n;
    };
    if (!rest.empty()) {
      to = rest.front();
    } else {
      // With no locked twin, movable is the whole group, which has at least two members by the
      // test above, so index 1 exists.
      to = movable[1];
      for (std::size_t i = 0; i < movable.size(); ++i)
        for (std::size_t j = 0; j < movable.size(); ++j)
          if (i != j && crates(movable[j]) > crates(to)) {
            to = movable[j];
            from = movable[i];
          }
      if (from == to) from = movable[0] == to ? movable[1] : movable[0];
    }
    int score = Level(name) * 10;
    // The 1000 puts what leads to an order ahead of the rest: a level 1 feeder scores 1010, a
    // level 9 item that feeds nothing 90. Between feeders the higher level wins.
    if (feeders.count(name)) score += 1000;
    if (score > bestScore) {
      bestScore = score;
      bestFrom = from;
      bestTo = to;
    }
  }
  if (!bestFrom) return false;
  const std::string answer =
      Do("drag " + bestFrom->cellPath + " " + bestTo->cellPath, "merge two " + bestFrom->name);
  if (answer != "ok") {
    // A refused drag counts like a merge that changed nothing. After the second one AvoidMerging
    // passes over this name, and other pairs get their turn.
    Failed(bestFrom->name);
    Do("wait 0.1", "");
    return true;
  }
  selectedCell_ = bestTo->cell;
  Pause();
  Learn(b, hands_.Look(), bestFrom->cell, bestTo->cell);
  return true;
}

bool Bot::Generate(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted) {
  const std::string f = kField;
  const bool unlimited = v.Shows(f + "/TopBar/Energy/Unlimited");
  const int energy = NumberIn(v.TextAt(f + "/TopBar/Energy/Label"));
  const int gems = NumberIn(v.TextAt(f + "/TopBar/Gems/Label"));
  if (b.free < 1) return false;
  const std::set<std::string> feeders = Feeders(wanted);
  const Item* best = nullptr;
  int bestScore = std::numeric_limits<int>::min();
  for (const Item& it : b.items) {
    if (!it.generator || !it.charged || it.bubble || it.locked) continue;
    // Each learnt drop that feeds an order adds 100, so a level 2 generator with two such drops
    // scores 202; the level decides between generators that are equally useful.
    int score = Level(it.name);
    if (auto d = drops_.find(it.name); d != drops_.end())
      for (const std::string& n : d->second)
        if (feeders.count(n)) score += 100;
    if (score > bestScore) {
      bestScore = score;
      best = &it;
    }
  }
  if (!best) return false;
  // Out of energy: the energy window opens, where gems buy more.
  if (energy < 1 && !unlimited && energyPrice_ > 0 && gems < energyPrice_) return false;
  const std::string why = energy < 1 && !unlimited ? "out of energy: see what energy costs" : "tap " + best->name;
  if (selectedCell_ != best->cell) Tap(best->cellPath, why);
  Tap(best->cellPath, why);
  selectedCell_ = best->cell;
  Pause();
  Learn(b, hands_.Look(), best->cell, -1);
  return true;
}

bool Bot::MakeRoom(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted) {
  if (b.free > 0) return false;
  const std::string f = kField;
  // The least useful item: not asked for, not leading to what is asked
  // for, without a twin, the lowest level.
  const std::set<std::string> feeders = Feeders(wanted);
  std::map<std::string, int> counts;
  for (const Item& it : b.items) ++counts[it.name];
  std::vector<std::pair<int, const Item*>> candidates;
  for (const Item& it : b.items) {
    if (it.generator || it.bubble || it.locked || wanted.count(it.sprite) || Fixed(it.name)) continue;
    // The lowest score goes first. A level 2 item that feeds an order and has a twin scores 2 +
    // 100 + 20 = 122, a lone level 3 item that feeds nothing scores 3 and is given up before it.
    int score = Level(it.name);
    if (feeders.count(it.name)) score += 100;
    if (counts[it.name] > 1) score += 20;
    candidates.emplace_back(score, &it);
  }
  // Equal scores keep the order in which the board was read, so an unchanged board gives the same
  // choice on the next turn.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A turn deals with one item: the loop moves on only past names known to be unsellable, and only
  // while storage is full or its button is hidden.
  for (const auto& [score, worst] : candidates) {
    if (!storageFull_ && v.Shows(f + "/BottomBar/storage")) {
      const std::string answer =
          Do("drag " + worst->cellPath + " " + f + "/BottomBar/storage", "store " + worst->name + " to make room");
      Pause();
      const Board now = ReadBoard(hands_.Look());
      const Item* still = now.In(worst->cell);
      // The answer to the drag alone does not prove that the storage took the item, so the cell is
      // read again as well.
      if (answer == "ok" && (!still || still->name != worst->name)) {
        ++counts_.stored;
        stored_.push_back(worst->sprite);
        selectedCell_ = -1;
      } else {
        // Stops further storing until Windows takes something out and clears the flag; from the
        // next turn on items are removed instead.
        storageFull_ = true;
      }
      return true;
    }
    if (unsellable_.count(worst->name)) continue;
    // Remove it: select it, then the information panel's remove button.
    if (selectedCell_ != worst->cell) Tap(worst->cellPath, "select " + worst->name + " to remove it");
    selectedCell_ = worst->cell;
    // The remove button shows only for a selected item, so the tap has to come before this look.
    // If it is absent, the name is noted and the next turn passes on to another candidate.
    if (!hands_.Look().Shows(f + "/InfoPanel/sell")) {
      unsellable_.insert(worst->name);
      return true;
    }
    if (Tap(f + "/InfoPanel/sell", "remove " + worst->name + " to make room")) {
      ++counts_.removed;
      selectedCell_ = -1;
    }
    Pause();
    return true;
  }
  return false;
}

bool Bot::TakeFromStorage(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted) {
  // Something stored that an order asks for, or that has a twin on the
  // board, comes back once there is room for it.
  if (stored_.empty() || b.free < 3 || !v.Shows(std::string(kField) + "/BottomBar/storage")) return false;
  // stored_ holds pictures, so it is compared with the orders and with the items' pictures, not
  // with their names.
  bool useful = false;
  for (const std::string& s : stored_) {
    if (wanted.count(s)) useful = true;
    for (const Item& it : b.items) useful |= it.sprite == s;
  }
  // With ten free cells or more anything stored may come back, wanted or not.
  if (!useful && b.free < 10) return false;
  if (storageRetries_ > 3) return false;
  ++storageRetries_;
  // This only opens the window; on a later turn Windows finds it open and takes an item.
  if (Tap(std::string(kField) + "/BottomBar/storage", "take a stored item back")) Pause();
  return true;
}

// Runs when no action was possible. The first reason that fits sets waitingFor_ and the time; a
// reason that brings no time of its own keeps the 600 seconds.
Turn Bot::Wait(const ScreenView& v, const Board& b) {
  const std::string f = kField;
  const int energy = NumberIn(v.TextAt(f + "/TopBar/Energy/Label"));
  const double timer = ClockText(v.TextAt(f + "/TopBar/Energy/Timer/Label"));
  bool charged = false, recharging = false, generators = false;
  for (const Item& it : b.items) {
    generators |= it.generator;
    charged |= it.generator && it.charged && !it.bubble && !it.locked;
    recharging |= it.recharging;
  }
  double seconds = 600;
  if (!b.shown) {
    waitingFor_ = "the story to go on";
    seconds = 1;
  } else if (b.free < 1) {
    waitingFor_ = "room: the board is full (" + std::to_string(b.items.size()) +
                  " items), with no pair to merge, nothing to use, and nothing to store or remove";
  } else if (!generators) {
    waitingFor_ = "a generator: the board has none";
  } else if (charged && energy < 1 && v.Shows(f + "/TopBar/Energy/Timer")) {
    // As a player does: back once a few points are in, not for every one.
    const int points = energyPeriod_ > 0 ? kEnergySession : 1;
    waitingFor_ = "energy: " + std::to_string(energy) + " left, back once " + std::to_string(points) +
                  (points == 1 ? " point is" : " points are") + " in (the next in " +
                  v.TextAt(f + "/TopBar/Energy/Timer/Label") + ")" +
                  (energyPrice_ > 0 ? ", and energy costs " + std::to_string(energyPrice_) + " gems" : "");
    // The running point comes first, then a full period for each further one: with a timer of
    // 1:05, a period of 120 and five points that is 65 + 4 * 120 + 0.5 = 545.5 seconds. A timer
    // that cannot be read counts as 60.
    seconds = (timer > 0 ? timer : 60) + (points - 1) * energyPeriod_ + 0.5;
  } else if (!charged && recharging) {
    waitingFor_ = "a generator to recharge";
    seconds = 60;
  } else {
    waitingFor_ = "anything: energy " + std::to_string(energy) + ", " + std::to_string(b.items.size()) +
                  " items on the board and nothing the bot can do with them";
  }
  return Idle(seconds);
}

// waitingFor_ must be set by then. The turn reports the time that passed on the Hands' clock, not
// the time asked for, since the two can differ.
Turn Bot::Idle(double seconds) {
  const double start = hands_.Clock();
  Do("idle " + Fmt(seconds), "wait for " + waitingFor_);
  Turn t;
  t.waited = true;
  t.seconds = hands_.Clock() - start;
  return t;
}

// ------------------------------------------------------------------ a turn

Turn Bot::Play() {
  const std::string f = kField;
  // The catalogue is read through LookAll and then kept; if the templates are not there yet, the
  // set stays empty and the next turn tries again.
  if (catalogue_.empty()) {
    const ScreenView all = hands_.LookAll();
    if (const Seen* c = all.At(f + "/Templates/Catalogue"))
      for (const Seen& t : c->children) catalogue_.insert(t.name);
  }
  const ScreenView v = hands_.Look();
  if (!v.At(f) || v.Shows("Loading")) {
    Do("wait 0.5", "the game loads");
    return {};
  }
  if (Windows(v)) return {};
  const Board b = ReadBoard(v);
  const std::vector<Card> cards = ReadCards(v);
  // How long an energy point takes: the longest the timer has shown.
  if (v.Shows(f + "/TopBar/Energy/Timer/Label"))
    energyPeriod_ = std::max(energyPeriod_, std::ceil(ClockText(v.TextAt(f + "/TopBar/Energy/Timer/Label"))));
  const bool tutorial = v.Shows(f + "/Tutorial");
  if (tutorial && Tutorial(v, b, cards)) return {};
  if (tutorial && tutorialTries_ >= 8) {
    // Then a few more tries: what needed time (a recharge) may work now.
    tutorialTries_ = 6;
    return Idle(60);
  }
  // While a story scene plays the bars slide off the screen: the player
  // watches (the board, though shown, is no place to act then: a star paid
  // during a scene plays its step beside the scene).
  if (!tutorial && BarsAway(v)) {
    Do("wait 0.5", "the story plays");
    return {};
  }
  if (!b.shown) {
    if (Location(v)) return {};
    Do("wait 0.5", "the story plays");
    return {};
  }
  // On an event's board a while, then back to the story.
  const bool eventBoard = v.Shows(f + "/TopBar/maingame");
  // Counts turns on the event's board and leaves after kEventTurns, even if there is still
  // something to do there.
  if (eventBoard && ++eventTurns_ > kEventTurns) {
    LeaveEvent();
    return {};
  }
  std::multiset<std::string> wanted;
  for (const Card& c : cards) wanted.insert(c.wants.begin(), c.wants.end());
  // The multiset keeps duplicates, so two orders for one picture make Merge hold back two of that
  // item.
  wanted.insert(rushWants_.begin(), rushWants_.end());
  // The order is the priority, and || stops at the first action that used the turn. This matters
  // because v, b and cards show the moment before it: a second action would press on cells that
  // may have changed.
  if (Serve(cards) || PayStars(v) || Rush(v) || Inventory(v, b) || UseRewards(b, wanted) ||
      TakeFromStorage(v, b, wanted) || Merge(b, wanted) || Generate(v, b, wanted) || MakeRoom(v, b, wanted)) {
    if (b.free > 0) storageRetries_ = 0;
    return {};
  }
  // With nothing left to do on an event's board the bot goes back to the story instead of waiting
  // there.
  if (eventBoard) {
    LeaveEvent();
    return {};
  }
  return Wait(v, b);
}

void Bot::LeaveEvent() {
  if (Tap(std::string(kField) + "/TopBar/maingame", "back to the story from the event")) Pause();
  eventTurns_ = 0;
}

// ------------------------------------------------------------------ words

std::string Bot::Describe(const ScreenView& v) {
  // Puts the screen into words and learns nothing from it. It does not ask the catalogue what an
  // item is, so it can name things on the board that ReadBoard passes over.
  std::string out;
  const std::string f = kField;
  auto line = [&](const std::string& s) { out += s + "\n"; };
  // What is open over the game.
  std::string open;
  if (const Seen* field = v.At(f))
    for (const Seen& c : field->children) {
      static const std::set<std::string> parts = {"Background_default", "Renovation", "Board", "Customers",
                                                  "TopBar", "BottomBar", "Templates", "Characters", "InfoPanel",
                                                  "RenovateButton", "LocationsButton", "Hand"};
      // The names in parts belong to the ordinary screen; what else shows under GameField is
      // reported as open, save event buttons and names of a single character.
      if (!c.shown || parts.count(c.name) || c.name.rfind("EventButton", 0) == 0 || c.name.size() == 1) continue;
      std::string texts;
      c.Walk([&](const Seen& s) {
        // The limit is tested before a text is added, so the last one can carry the sum past 200.
        if (s.shown && s.hasText && !s.text.empty() && texts.size() < 200) texts += (texts.empty() ? "" : " | ") + s.text;
      });
      open += "  " + c.name + (texts.empty() ? "" : ": " + texts) + "\n";
    }
  if (v.Shows("Loading")) open += "  Loading\n";
  // The last newline is cut off because line adds one of its own.
  line(open.empty() ? "Open: nothing over the game" : "Open:\n" + open.substr(0, open.size() - 1));
  line(std::string("Mode: ") + (v.Shows(f + "/Board") ? "the board" : "the location"));
  if (!v.Shows(f + "/TopBar/Lvl/Label")) line("Top bar: hidden");
  else line("Top bar: level " + v.TextAt(f + "/TopBar/Lvl/Label") + ", energy " + v.TextAt(f + "/TopBar/Energy/Label") +
       (v.Shows(f + "/TopBar/Energy/Timer") ? " (next point in " + v.TextAt(f + "/TopBar/Energy/Timer/Label") + ")" : "") +
       (v.Shows(f + "/TopBar/Energy/Unlimited") ? " (unlimited)" : "") + ", stars " +
       v.TextAt(f + "/TopBar/Coins/Label") + ", gems " + v.TextAt(f + "/TopBar/Gems/Label"));
  std::string buttons;
  if (const Seen* bar = v.At(f + "/BottomBar"))
    for (const Seen& c : bar->children)
      if (c.shown) buttons += (buttons.empty() ? "" : ", ") + c.name;
  line("Buttons: " + (buttons.empty() ? std::string("none") : buttons));
  // The board, row by row as it is drawn (top row first).
  if (const Seen* field = v.At(kBoard)) {
    std::vector<const Seen*> cells;
    for (const Seen& c : field->children) cells.push_back(&c);
    // Heights within 1 of each other count as one row, so a slight offset does not split it. A
    // larger y is higher on the screen and comes first.
    std::stable_sort(cells.begin(), cells.end(), [](const Seen* a, const Seen* b) {
      if (std::fabs(a->y - b->y) > 1) return a->y > b->y;
      return a->x < b->x;
    });
    line("Board:");
    std::string row;
    float rowY = cells.empty() ? 0 : cells.front()->y;
    for (const Seen* c : cells) {
      if (std::fabs(c->y - rowY) > 1) {
        line("  " + row);
        row.clear();
        rowY = c->y;
      }
      std::string what = ".";
      for (const Seen& o : c->children) {
        if (!o.shown || o.sprite.empty() || o.name == "Selection") continue;
        what = o.name;
        for (const Seen& m : o.children) {
          if (m.name == "Timer" && m.shown) what += "(recharging)";
          if (m.name == "Lock" && m.shown) what += "(locked)";
          if (m.name == "Bubble" && m.shown) what += "(bubble)";
        }
        break;
      }
      char cell[40];
      // Names are padded to 14 characters to keep the columns in line, and cut at 39, the buffer
      // less its closing zero.
      std::snprintf(cell, sizeof cell, "%-14s", what.c_str());
      row += cell;
    }
    // The loop writes a row when the next one begins, so the last row is still waiting here.
    if (!row.empty()) line("  " + row);
  }
  if (const Seen* r = v.At(kRow)) {
    line("Customers:");
    for (const Seen& c : r->children) {
      if (!c.shown || c.name == "deliveryRushPlayContainer") continue;
      std::string wants;
      if (const Seen* orders = c.At("ordersFrame/orders"))
        for (const Seen& slot : orders->children)
          if (const Seen* icon = slot.Child("icon"); slot.shown && icon && icon->shown)
            wants += (wants.empty() ? "" : ", ") + icon->sprite;
      line("  " + c.name + " wants " + (wants.empty() ? std::string("nothing") : wants) +
           (c.Shows("completeOrder") ? " (ready to serve)" : ""));
    }
  }
  const std::string info = v.TextAt(f + "/InfoPanel/header") + " " + v.TextAt(f + "/InfoPanel/text");
  // The joining space is there even if both texts are empty, so a length above 1 means that at
  // least one of them says something.
  if (info.size() > 1) line("Item panel: " + info);
  return out;
}

}  // namespace mc::sim
