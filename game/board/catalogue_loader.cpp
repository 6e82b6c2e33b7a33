// Board content from JSON: chains and item templates, characters, and the
// per-board values. The JSON reader stays inside this file.
#include "game/board/catalogue_loader.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/ui/ui.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/board/board_character.h"

namespace mc {
namespace {

// Reads one JSON object's fields, remembering the first fault with the file,
// the entry and the field it concerns.
class Fields {
 public:
  // The file name, the JSON object and the error text are held by reference and must outlive this
  // reader; only the entry is its own copy. Because the error text belongs to the loader, faults
  // set here and faults set by the loader itself land in the same place.
  Fields(const std::string& file, std::string entry, const Json& obj, std::string& error)
      : file_(file), entry_(std::move(entry)), obj_(obj), error_(error) {}

  bool ok() const { return error_.empty(); }

  // Later faults are dropped, so a loader can read a whole run of fields without checking after
  // each one and still report the earliest problem when it tests the error text once.
  void Fail(const std::string& field, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + entry_ + ": field \"" + field + "\": " + what;
  }

  // Every field must be known: a misspelt field is an author's mistake.
  void AllowOnly(std::initializer_list<const char*> names) {
    std::set<std::string> known(names.begin(), names.end());
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!known.count(it.key())) Fail(it.key(), "unknown field");
  }

  // An absent or null field leaves `out` as it was, so whatever the caller put there beforehand is
  // the default. A value of the wrong type also leaves it alone, but records a fault.
  void Str(const char* name, std::string& out) {
    if (!Has(name)) return;
    if (!obj_[name].is_string()) return Fail(name, "must be a text");
    out = obj_[name].get<std::string>();
  }
  void Bool(const char* name, bool& out) {
    if (!Has(name)) return;
    if (!obj_[name].is_boolean()) return Fail(name, "must be true or false");
    out = obj_[name].get<bool>();
  }
  void Int(const char* name, int& out, int min = INT32_MIN) {
    if (!Has(name)) return;
    const Json& v = obj_[name];
    if (!v.is_number_integer()) return Fail(name, "must be a whole number");
    // Read in the wider type so the range test happens before the narrowing: 3000000000 is
    // reported as out of range instead of wrapping to some other int.
    const auto n = v.get<long long>();
    if (n < min || n > INT32_MAX) return Fail(name, "out of range");
    out = static_cast<int>(n);
  }
  void Float(const char* name, float& out) {
    if (!Has(name)) return;
    if (!obj_[name].is_number()) return Fail(name, "must be a number");
    out = obj_[name].get<float>();
  }
  void Strings(const char* name, std::vector<std::string>& out) {
    if (!Has(name)) return;
    const Json& v = obj_[name];
    if (!v.is_array()) return Fail(name, "must be a list of texts");
    // A list in the file replaces the old contents, and an empty list clears them. If a later
    // element is not a text, the elements before it stay in `out`, so the result counts only while
    // no fault is recorded.
    out.clear();
    for (const auto& e : v) {
      if (!e.is_string()) return Fail(name, "must be a list of texts");
      out.push_back(e.get<std::string>());
    }
  }
  void Vec(const char* name, Vec3& out) {
    if (!Has(name)) return;
    const Json& v = obj_[name];
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return Fail(name, "must be [x, y] or [x, y, z]");
    // Collected here first so that `out` changes only when every number is valid. With two numbers
    // z stays 0: [4, 2] becomes (4, 2, 0).
    float c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return Fail(name, "must be [x, y] or [x, y, z]");
      c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2]};
  }
  // A null value counts as absent, so an author can write null to get the default.
  bool Has(const char* name) const { return obj_.contains(name) && !obj_[name].is_null(); }

 private:
  const std::string& file_;
  std::string entry_;
  const Json& obj_;
  std::string& error_;
};

// Turns a syntax error, which the JSON library throws, into a fault text, so loaders deal with one
// kind of failure. An array or a bare value at the top is refused too, because the callers look
// fields up by name.
bool Parse(const std::string& file, const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = file + ": not valid JSON: " + e.what();
    return false;
  }
  if (!out.is_object()) {
    error = file + ": the top level must be an object";
    return false;
  }
  return true;
}

// The result points into `top` and is good only as long as `top` lives unchanged. Null means the
// error text has been set.
const Json* List(const std::string& file, const Json& top, const char* name, std::string& error) {
  if (!top.contains(name) || !top[name].is_array()) {
    error = file + ": field \"" + name + "\": must be a list";
    return nullptr;
  }
  return &top[name];
}

// Template references wait until every template of the file exists.
struct PendingRefs {
  // Kept because an unknown name is found only in the second pass, when the loop that knew the
  // entry is over.
  std::string entry;
  // Not owned: the item's object takes over the tile when it is attached.
  Tile* tile;
  std::vector<std::string> container, onEnd, special;
};

}  // namespace

// An empty file also gives empty text but sets no fault, so a caller must look at `error`, not at
// the text, to tell the two apart. `error` is not cleared on success.
std::string CatalogueLoader::ReadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks only at the first 24 bytes: the 8-byte signature, then the header chunk's length and type,
// then the width at byte 16 and the height at byte 20. The picture data is not checked.
bool CatalogueLoader::PngSize(const std::string& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (b[i] != sig[i]) return false;
  // PNG stores numbers with the high byte first: bytes 0, 0, 1, 0 give 256.
  auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
  w = be(16);
  h = be(20);
  // A value with its top bit set reads as negative here and is refused together with zero.
  return w > 0 && h > 0;
}

// Works in two passes. The first builds an object for each template and notes the names in its
// lists; the second turns those names into references, once the chains are in the field. A fault
// returns at once and undoes nothing, so objects made before it stay under `templates`.
std::string CatalogueLoader::LoadChains(const std::string& file, const std::string& text,
                                        GameField& field, GameObject& templates,
                                        const std::string& artDir) {
  std::string error;
  Json top;
  if (!Parse(file, text, top, error)) return error;
  const Json* chains = List(file, top, "chains", error);
  if (!chains) return error;
  // These sets span all chains of the file, since lists refer to a template by its bare name,
  // without its chain.
  std::set<std::string> chainNames, itemNames;
  std::vector<PendingRefs> pending;
  std::vector<MergeSequence> made;
  for (std::size_t ci = 0; ci < chains->size(); ++ci) {
    const Json& cj = (*chains)[ci];
    std::string chainEntry = "chain " + std::to_string(ci);
    if (!cj.is_object()) return file + ": " + chainEntry + ": must be an object";
    Fields cf(file, chainEntry, cj, error);
    cf.AllowOnly({"name", "colour", "shape", "tiles"});
    MergeSequence seq;
    cf.Str("name", seq.name);
    if (!error.empty()) return error;
    if (seq.name.empty()) {
      cf.Fail("name", "missing");
      return error;
    }
    chainEntry = "chain \"" + seq.name + "\"";
    if (!chainNames.insert(seq.name).second) return file + ": " + chainEntry + ": field \"name\": used twice";
    if (!cj.contains("tiles") || !cj["tiles"].is_array() || cj["tiles"].empty())
      return file + ": " + chainEntry + ": field \"tiles\": must be a non-empty list";
    const Json& tiles = cj["tiles"];
    for (std::size_t ti = 0; ti < tiles.size(); ++ti) {
      const Json& tj = tiles[ti];
      // Levels count from 1, so the second tile of chain "bag" is "bag_2" unless it has its own
      // name.
      std::string name = seq.name + "_" + std::to_string(ti + 1);
      if (tj.is_object() && tj.contains("name") && tj["name"].is_string()) name = tj["name"].get<std::string>();
      const std::string entry = chainEntry + ", template \"" + name + "\"";
      if (!tj.is_object()) return file + ": " + entry + ": must be an object";
      Fields f(file, entry, tj, error);
      f.AllowOnly({"name", "sprite", "tileName", "availableForOrder", "maxEnergy", "currentEnergy",
                   "rechargeTimer", "minLvlForOrder", "minLocation", "energy", "disableDrag", "locked",
                   "offset", "desc", "descNoEnergy", "script", "determinatated", "container",
                   "containerLocked", "disableSell", "containerOnEndEnergy", "specialEnergy"});
      if (name.empty()) f.Fail("name", "empty");
      if (!itemNames.insert(name).second) f.Fail("name", "another template has this name");
      std::string sprite = name;
      f.Str("sprite", sprite);
      auto tile = std::make_unique<Tile>();
      f.Str("tileName", tile->tileName);
      f.Bool("availableForOrder", tile->availableForOrder);
      f.Int("maxEnergy", tile->maxEnergy, 0);
      // Must stand between the two reads: maxEnergy has to be known, and an explicit currentEnergy
      // has to win. With maxEnergy 20 and no currentEnergy the item starts at 20.
      tile->currentEnergy = tile->maxEnergy;
      f.Int("currentEnergy", tile->currentEnergy, 0);
      f.Int("rechargeTimer", tile->rechargeTimer, 0);
      f.Int("minLvlForOrder", tile->minLvlForOrder);
      f.Int("minLocation", tile->minLocation);
      f.Bool("energy", tile->energy);
      f.Bool("disableDrag", tile->disableDrag);
      f.Bool("locked", tile->locked);
      f.Vec("offset", tile->offset);
      f.Str("desc", tile->desc);
      f.Str("descNoEnergy", tile->descNoEnergy);
      f.Str("script", tile->script);
      f.Bool("determinatated", tile->determinatated);
      f.Bool("containerLocked", tile->containerLocked);
      f.Bool("disableSell", tile->disableSell);
      PendingRefs refs;
      refs.entry = entry;
      f.Strings("container", refs.container);
      f.Strings("containerOnEndEnergy", refs.onEnd);
      f.Strings("specialEnergy", refs.special);
      // One test for all the reads above, placed before the object is created, so a template with
      // a faulty field never gets one.
      if (!error.empty()) return error;
      int w = 128, h = 128;
      const std::string png = artDir + "/" + sprite + ".png";
      if (!PngSize(png, w, h)) return file + ": " + entry + ": field \"sprite\": no picture " + png;
      Sprites::SetSize(sprite, static_cast<float>(w), static_cast<float>(h));
      GameObject* obj = GameObject::Create(name, &templates);
      obj->SetActive(false);
      // The Tile first: every board lookup asks the item object for it.
      Tile* raw = tile.get();
      obj->AttachComponent(std::move(tile));
      auto* rt = obj->AddComponent<RectTransform>();
      rt->size = {static_cast<float>(w), static_cast<float>(h), 0};
      auto* img = obj->AddComponent<Image>();
      img->sprite = sprite;
      // The pointer must reach the cell under an item, never the item.
      img->raycastTarget = false;
      refs.tile = raw;
      pending.push_back(std::move(refs));
      seq.tiles.emplace_back(raw);
    }
    made.push_back(std::move(seq));
  }
  // Has to come before the names are resolved, because FindTile looks them up through the field.
  for (auto& s : made) field.sequence.push_back(std::move(s));
  for (auto& p : pending) {
    auto resolve = [&](const char* fieldName, const std::vector<std::string>& names,
                       std::vector<Ref<Tile>>& out) {
      for (const auto& n : names) {
        Tile* t = field.FindTile(n);
        if (!t) {
          // The three calls below run even after one has failed; this test keeps the earlier
          // fault.
          if (error.empty()) error = file + ": " + p.entry + ": field \"" + fieldName + "\": unknown item \"" + n + "\"";
          return;
        }
        out.emplace_back(t);
      }
    };
    resolve("container", p.container, p.tile->container);
    resolve("containerOnEndEnergy", p.onEnd, p.tile->containerOnEndEnergy);
    resolve("specialEnergy", p.special, p.tile->specialEnergy);
    if (!error.empty()) return error;
    // Checked after resolving, and only against `container`: items listed in containerOnEndEnergy
    // or specialEnergy do not satisfy it.
    if (p.tile->energy && p.tile->container.empty())
      return file + ": " + p.entry + ": field \"container\": a generator needs something to drop";
  }
  return {};
}

// Needs the chains loaded first, because orders and cards are looked up among the field's
// templates. Each character is finished and added within one turn of the loop, so those before a
// faulty one are already in the field when the fault is returned.
std::string CatalogueLoader::LoadCharacters(const std::string& file, const std::string& text,
                                            GameField& field, GameObject& parent, MakeCharacter make) {
  std::string error;
  Json top;
  if (!Parse(file, text, top, error)) return error;
  const Json* list = List(file, top, "characters", error);
  if (!list) return error;
  std::set<std::string> names;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& cj = (*list)[i];
    std::string entry = "character " + std::to_string(i);
    if (!cj.is_object()) return file + ": " + entry + ": must be an object";
    std::string name;
    if (cj.contains("name") && cj["name"].is_string()) name = cj["name"].get<std::string>();
    // The position in the list, counted from 0, names the entry until a usable name is known.
    if (!name.empty()) entry = "character \"" + name + "\"";
    Fields f(file, entry, cj, error);
    f.AllowOnly({"name", "multiplier", "prefix", "collectable", "legendary", "maxOrders", "addOrders",
                 "avatar", "orders", "idle", "happy", "currency", "card"});
    if (name.empty()) f.Fail("name", "missing");
    if (!name.empty() && !names.insert(name).second) f.Fail("name", "used twice");
    std::unique_ptr<BoardCharacter> c = make();
    f.Float("multiplier", c->multiplier);
    f.Str("prefix", c->prefix);
    f.Bool("collectable", c->collectable);
    f.Bool("legendary", c->legendary);
    f.Int("maxOrders", c->maxOrders);
    f.Int("addOrders", c->addOrders);
    f.Str("avatar", c->avatar);
    std::vector<std::string> orders;
    f.Strings("orders", orders);
    f.Strings("idle", c->idle);
    f.Strings("happy", c->happy);
    f.Str("currency", c->currency);
    f.Str("card", c->card);
    // An explicitly empty text means the default; without this step the next line would refuse it.
    if (c->currency.empty()) c->currency = "star";
    if (c->currency != "star" && c->currency != "coin") f.Fail("currency", "must be \"star\" or \"coin\"");
    if (c->legendary && !c->collectable) f.Fail("legendary", "only a story character (collectable) can be legendary");
    for (const auto& o : orders) {
      Tile* t = field.FindTile(o);
      if (!t) {
        f.Fail("orders", "unknown item \"" + o + "\"");
        break;
      }
      c->orders.emplace_back(t);
    }
    if (!c->card.empty() && !field.FindTile(c->card)) f.Fail("card", "unknown item \"" + c->card + "\"");
    // The character is still held by `c` here, so returning destroys it and no object is made for
    // it.
    if (!error.empty()) return error;
    GameObject* obj = GameObject::Create(name, &parent);
    // Taken before the move below leaves `c` empty; the object then owns the character and the
    // field only refers to it.
    BoardCharacter* raw = c.get();
    // Attached once its fields are set, so its creation step sees them.
    obj->AttachComponent(std::move(c));
    field.characters.emplace_back(raw);
  }
  return {};
}

// Reads the entry of one board kind and writes straight into the field, so values read before a
// fault remain set. A field absent from the entry keeps what the GameField already had. The chains
// must be loaded first, as item and chain names are checked against them.
std::string CatalogueLoader::LoadBoard(const std::string& file, const std::string& text,
                                       const std::string& kind, GameField& field) {
  std::string error;
  Json top;
  if (!Parse(file, text, top, error)) return error;
  if (!top.contains("boards") || !top["boards"].is_object())
    return file + ": field \"boards\": must be an object of board kinds";
  const Json& boards = top["boards"];
  if (!boards.contains(kind) || !boards[kind].is_object())
    return file + ": board \"" + kind + "\": missing";
  const Json& bj = boards[kind];
  Fields f(file, "board \"" + kind + "\"", bj, error);
  f.AllowOnly({"boardPrefix", "boardConfig", "determinatedDrop", "boardDroplist", "boardCustomers",
               "containerOnMergeMax", "onMergeRandomTile", "onMergeRandomChance",
               "disableCardFromBubble", "boardChains"});
  f.Str("boardPrefix", field.boardPrefix);
  f.Str("boardConfig", field.boardConfig);
  f.Bool("determinatedDrop", field.determinatedDrop);
  f.Str("boardDroplist", field.boardDroplist);
  f.Strings("boardCustomers", field.boardCustomers);
  f.Int("onMergeRandomChance", field.onMergeRandomChance, 0);
  f.Bool("disableCardFromBubble", field.disableCardFromBubble);
  // Reads names, then appends the templates they stand for; unlike Strings, it does not clear
  // `out` first. The first unknown name ends the list.
  auto templates = [&](const char* name, std::vector<Ref<Tile>>& out) {
    std::vector<std::string> names;
    f.Strings(name, names);
    for (const auto& n : names) {
      Tile* t = field.FindTile(n);
      if (!t) return f.Fail(name, "unknown item \"" + n + "\"");
      out.emplace_back(t);
    }
  };
  templates("containerOnMergeMax", field.containerOnMergeMax);
  templates("onMergeRandomTile", field.onMergeRandomTile);
  f.Strings("boardChains", field.boardChains);
  for (const auto& n : field.boardChains) {
    if (field.FindSequence(n)) continue;
    f.Fail("boardChains", "unknown chain \"" + n + "\"");
    break;
  }
  // Empty when nothing failed. The reads above do not stop at a fault, but the first one recorded
  // is the one returned.
  return error;
}

}  // namespace mc
