// The text tables: main table, chapter tables, lookups and localised labels.
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/text_util.h"
#include "engine/ui/ui.h"
#include "game/localisation/localization_loader.h"
#include "game/localisation/localized_string.h"
#include "services_test_support.h"

namespace mc::test {
namespace {

using Localisation = ServicesTest;

// Makes a table line with a key and seven texts, one for each language. The first text is bare and
// the others are numbered, so "Hello" gives Hello, Hello1 up to Hello6 and a check can tell which
// column it got.
std::string Row(const std::string& key, const std::string& text) {
  std::string r = key;
  for (int i = 0; i < 7; ++i) r += "\t" + text + (i ? std::to_string(i) : "");
  return r + "\n";
}

// The table is parsed by the time this returns; the tests look texts up without stepping a frame.
LocalizationLoader* MakeLoader(const std::string& table) {
  return GameObject::Create("Loc")->AddComponent<LocalizationLoader>(table);
}

TEST_F(Localisation, MainTableRules) {
  // A line needs the key and at least seven texts after its empty cells are dropped. "short" has
  // too few, while "wide" has nine and is accepted. Blank lines do no harm.
  const std::string table = Row("hello", "Hello") +
                            "gap\tA\t\tB\tC\tD\tE\tF\n" +  // seven cells once the empty one goes
                            "short\tA\tB\n" + Row("hello", "Again") +
                            "wide\t1\t2\t3\t4\t5\t6\t7\t8\t9\n" + "\n\n" + Row("cr", "Line\r");
  LocalizationLoader* l = MakeLoader(table);
  ASSERT_EQ(l->dictionary.size(), 7u);
  EXPECT_EQ(LocalizationLoader::Localize("hello"), "Hello");  // the first line wins
  EXPECT_EQ(l->dictionary[3].at("hello"), "Hello3");
  EXPECT_FALSE(l->dictionary[0].count("gap"));
  EXPECT_FALSE(l->dictionary[0].count("short"));
  // The last language takes the seventh text; the eighth and ninth are ignored.
  EXPECT_EQ(l->dictionary[6].at("wide"), "7");
  // A carriage return is not trimmed from a text, so a table saved with such line ends would show
  // it in the last column.
  EXPECT_EQ(l->dictionary[6].at("cr"), "Line\r6");
  EXPECT_EQ(l->dictionary[0].at("cr"), "Line\r");
}

TEST_F(Localisation, ChapterTableRules) {
  MakeLoader(Row("kept", "Main"));
  // Chapter lines are split at "=" with empty parts dropped, so "door==The door" still works,
  // "sign=a=b" keeps only "a", and "=x" is left with one part and is skipped. Only the first asset
  // is read, and a key of the main table is not replaced.
  LocalizationLoader::ParseAsset({"door==The door\nkept=Chapter\nsign=a=b\nlonely\n=x\n\nend=Bye\r",
                                  "ignored=Second asset"});
  struct Case { const char* key; const char* text; };
  // Where the expected text equals the key, as for "lonely" and "ignored", there is no entry and
  // the lookup hands back the key.
  const Case cases[] = {{"door", "The door"}, {"kept", "Main"}, {"sign", "a"},
                        {"lonely", "lonely"},  {"end", "Bye\r"}, {"ignored", "ignored"}};
  for (const auto& c : cases) EXPECT_EQ(LocalizationLoader::Localize(c.key), c.text) << c.key;
  // A chapter line has a single text, which is entered for every language.
  for (const auto& map : LocalizationLoader::localization->dictionary) EXPECT_EQ(map.at("door"), "The door");
  LocalizationLoader::ParseAsset({});  // nothing to merge
}

TEST_F(Localisation, MissingKeysAndNoLoader) {
  EXPECT_EQ(LocalizationLoader::Localize("nokey"), "nokey");
  // With the second argument true a missing key gives an empty text in place of the key, with or
  // without a loader.
  EXPECT_EQ(LocalizationLoader::Localize("nokey", true), "");
  LocalizationLoader::ParseAsset({"a=b"});  // no loader: logged, nothing happens
  EXPECT_TRUE(Log::Contains("ParseAsset: no localisation loader"));
  MakeLoader(Row("k", "v"));
  EXPECT_EQ(LocalizationLoader::Localize("nokey", true), "");
  EXPECT_EQ(LocalizedString::Localize("k"), "v");
}

TEST_F(Localisation, SecondLoaderRemovesItself) {
  LocalizationLoader* first = MakeLoader(Row("k", "first"));
  // Held in a Ref because the loader is destroyed during the step; a plain pointer would dangle,
  // while the Ref then tests as false.
  Ref<LocalizationLoader> second = MakeLoader(Row("k", "second"));
  engine->Step(0.01);
  EXPECT_FALSE(second);
  EXPECT_EQ(LocalizationLoader::localization.get(), first);
  EXPECT_EQ(LocalizationLoader::Localize("k"), "first");
}

TEST_F(Localisation, LabelsShowTheirKeysText) {
  MakeLoader(Row("title", "Mergecase") + Row("other", "Other"));
  struct Case { const char* editorText; const char* shown; };
  const Case cases[] = {{"title", "Mergecase"}, {"Plain words", "Plain words"}, {"", ""}};
  std::vector<Text*> labels;
  for (const auto& c : cases) {
    GameObject* o = GameObject::Create("Label");
    Text* t = o->AddComponent<Text>();
    // The text typed into a label doubles as its key, so it is set before the component is added.
    // A text that is no key stays as typed.
    t->text = c.editorText;
    o->AddComponent<LocalizedString>();
    labels.push_back(t);
  }
  GameObject* bare = GameObject::Create("Bare");
  // Without a Text beside it the component can only log the problem, and a later update must do
  // nothing.
  LocalizedString* noText = bare->AddComponent<LocalizedString>();
  engine->Step(0.01);
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->text, cases[i].shown);
  EXPECT_TRUE(Log::Contains("LocalizedString no text component for :Bare"));
  noText->UpdateFromKey("title");  // still nothing to show it on
  LocalizedString* s = labels[0]->GetComponent<LocalizedString>();
  // Takes effect at once, with no frame in between, and the new key is remembered.
  s->UpdateFromKey("other");
  EXPECT_EQ(labels[0]->text, "Other");
  EXPECT_EQ(s->key, "other");
}

// The built-in table is well formed and holds every text key the game shows.
TEST_F(Localisation, BuiltInMainTable) {
  const std::string path = std::string(MC_CONTENT_DIR) + "/text/main.tsv";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream all;
  all << in.rdbuf();
  std::istringstream lines(all.str());
  std::string line;
  int n = 0;
  std::set<std::string> keys;
  while (std::getline(lines, line)) {
    // Blank lines are counted too, so that the number in a message matches the line in the table.
    ++n;
    if (line.empty()) continue;
    auto cells = text::Split(line, '\t');
    // Stricter than the loader, which silently skips a line with too few cells and ignores extra
    // ones.
    EXPECT_EQ(cells.size(), 8u) << path << " line " << n << ": " << line;
    // The loader would keep the first of two equal keys without a word, so the second text would
    // never be seen.
    EXPECT_TRUE(keys.insert(cells[0]).second) << "duplicate key " << cells[0];
    EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << n;
  }
  // The path has to be set before the loader is created, because this loader is given no table and
  // takes it from there.
  LocalizationLoader::SetMainTablePath(path);
  GameObject::Create("Loc")->AddComponent<LocalizationLoader>();
  for (const char* key :
       {"cloudsaveheader", "cloudsave", "profileupdated", "taptoseeinformation", "inventoryisfull",
        "charging", "notenoughgems", "adisnotready", "mshort", "sshort", "hshort", "dshort", "level",
        "maxlevel", "creates", "createdfrom", "quit", "title", "shop", "buyenergy", "inbubble",
        "notification_energy_header", "notification_energy", "notification_recharge_header",
        "notification_recharge", "emailheader", "emailid", "emaildevice", "email",
        "lockedmergeorspend", "mergeortaptogetitems", "mergetocreatenextlevel", "taptogetitems",
        "mergeorwait", "destroybubble", "chapter_complete_header", "chapter_complete_text",
        "review", "settings", "vibration", "sound", "music", "contactus", "back", "on", "off",
        "newversion", "update", "consent", "agree", "tutorial0", "tutorial1", "tutorial2",
        "tutorial4", "tutorial5", "tutorial6", "tutorial7", "tutorial9", "tutorial11"}) {
    // The second argument matters: without it a missing key would come back as itself, which is
    // not empty, and the check could never fail.
    EXPECT_NE(LocalizationLoader::Localize(key, true), "") << key;
  }
}

}  // namespace
}  // namespace mc::test
