// A bot that plays the game as a player does: it looks at the screen (the
// scene tree: names, shown flags, texts, pictures, positions) and acts
// only through what a player's hands can do: presses and drags on the
// objects it sees, keys, and waiting. It never reads or writes the store
// and never calls the game's rules; what it knows of the game it learns by
// watching (which items merge into what, what a generator drops, which
// items can be used).
//
// Its policy, first that applies: deal with what lies on top (read the
// story on, answer messages, collect level-ups, case rewards and chests,
// spend stars in the tasks window, buy energy when the gems cover it), take
// the board tutorial's step, watch while a story scene plays, go to the
// board, serve ready orders, pay stars, send the delivery rush, put rewards
// from the inventory on the board, use rewards lying there, merge the
// highest pairs (keeping what the orders ask for), tap generators while
// there is energy, make room through storage or by removing the least
// useful item when the board is full, play an event a while when it is
// offered, and wait (for energy, a recharge, or anything) when nothing
// else helps. Each action takes a player's second of game time.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sim/screen_view.h"

namespace mc::sim {

// A player's eyes and hands on the game.
class Hands {
 public:
  virtual ~Hands() = default;
  // One automation command a player's hands can give (tap, drag, key,
  // wait, idle), with the reason for the log; its answer.
  virtual std::string Do(const std::string& command, const std::string& why) = 0;
  // The screen, leaving out what a look at the game has no need of (the
  // templates, the character list and the renovation view's parts)...
  virtual ScreenView Look() = 0;
  // ...and all of it.
  virtual ScreenView LookAll() = 0;
  // Game seconds since the start: the player's watch.
  virtual double Clock() const = 0;
};

// What the bot did in one turn.
struct Turn {
  bool waited = false;   // nothing helped: it waited for energy, a recharge or anything
  double seconds = 0;    // how long that wait was
};

struct BotCounts {
  long merges = 0;     // merges seen to happen
  long drops = 0;      // items seen to drop from a generator
  long served = 0;     // orders served
  long collected = 0;  // rewards used from the board
  long stored = 0;     // items put into storage
  long removed = 0;    // items removed to make room
  long energyBought = 0;
};

class Bot {
 public:
  explicit Bot(Hands& hands);
  // Looks once and does one thing (or waits).
  Turn Play();
  const BotCounts& counts() const { return counts_; }
  // Why the bot last waited, in words ("energy 0; the next point in 01:12").
  const std::string& waitingFor() const { return waitingFor_; }
  // The screen in words, for a report: what is open, the bars, the board
  // row by row, the customers and their orders.
  static std::string Describe(const ScreenView& view);

  // Seconds of game time a player takes for one action.
  static constexpr double kPace = 1.0;

 private:
  struct Item;
  struct Card;
  struct Board;

  bool Windows(const ScreenView& v);
  bool Tutorial(const ScreenView& v, const Board& b, const std::vector<Card>& cards);
  bool Location(const ScreenView& v);
  static bool BarsAway(const ScreenView& v);
  bool Serve(const std::vector<Card>& cards);
  bool PayStars(const ScreenView& v);
  bool Rush(const ScreenView& v);
  bool Inventory(const ScreenView& v, const Board& b);
  bool UseRewards(const Board& b, const std::multiset<std::string>& wanted);
  bool Merge(const Board& b, const std::multiset<std::string>& wanted);
  bool Generate(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted);
  bool MakeRoom(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted);
  bool TakeFromStorage(const ScreenView& v, const Board& b, const std::multiset<std::string>& wanted);
  Turn Wait(const ScreenView& v, const Board& b);
  Turn Idle(double seconds);
  void LeaveEvent();

  std::string Do(const std::string& command, const std::string& why);
  bool Tap(const std::string& path, const std::string& why);
  void Pause();
  Board ReadBoard(const ScreenView& v);
  std::vector<Card> ReadCards(const ScreenView& v);
  int Level(const std::string& name) const;
  // The item names that lead up the learnt chains to a wanted picture.
  std::set<std::string> Feeders(const std::multiset<std::string>& wanted) const;
  void Learn(const Board& before, const ScreenView& after, int fromCell, int toCell);

  Hands& hands_;
  BotCounts counts_;
  std::string waitingFor_;
  std::set<std::string> catalogue_;                  // item names, from the templates the screen holds
  std::map<std::string, std::string> next_;          // learnt: two of these merge into that
  std::map<std::string, std::string> nameOfPicture_;  // learnt: the item that shows a picture
  std::map<std::string, std::set<std::string>> drops_;  // learnt: what a generator dropped
  // Names whose pairs were seen not to merge (a crate, the top of a chain,
  // or a rule of the moment such as the tutorial's): how often, and when last.
  struct Failures {
    int count = 0;
    double at = 0;
  };
  std::map<std::string, Failures> mergeFailures_;
  std::set<std::string> merged_;                     // names seen to merge
  std::set<std::string> unsellable_;                 // names the item panel offers no removal for
  void Failed(const std::string& name);
  // Whether to leave pairs of this name alone for now.
  bool AvoidMerging(const std::string& name) const;
  // Seen never to move or merge: a crate.
  bool Fixed(const std::string& name) const;
  std::map<std::string, bool> usable_;               // learnt: a second tap uses it up
  std::vector<std::string> rushWants_;               // the rush delivery's pictures, as last seen
  bool rushSeen_ = false;
  bool storageFull_ = false;
  int storageRetries_ = 0;
  std::vector<std::string> stored_;                  // what the bot put into storage, by picture
  int selectedCell_ = -1;                            // the cell the bot's last tap selected
  int energyPrice_ = 0;                              // the energy window's price, once seen
  double energyPeriod_ = 0;                          // seconds an energy point takes, as the timer showed
  // Energy points a player comes back for.
  static constexpr int kEnergySession = 20;
  double lastRushLook_ = -1e9;
  double starsUnwantedUntil_ = 0;  // the star button showed no tasks: the story wants none
  // Events: played for kEventTurns turns, at most once in kEventEvery seconds.
  static constexpr int kEventTurns = 60;
  static constexpr double kEventEvery = 2 * 3600;
  double lastEventVisit_ = -1e9;
  int eventTurns_ = 0;
  // The tutorial's highlight the bot last acted on, and how often.
  float tutorialX_ = -1, tutorialY_ = -1;
  std::string tutorialText_;
  int tutorialTries_ = 0;
};

}  // namespace mc::sim
