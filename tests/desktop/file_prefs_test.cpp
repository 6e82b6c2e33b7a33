// The file preference store: values of every shape survive a reload, writes
// happen only on Flush and only when something changed, and damaged files
// load what is intact.
#include "engine/desktop/file_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <random>

#include "engine/core/log.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using V = DevicePrefs::Value;

// Checks FilePrefs mostly by writing with one store, opening a second on the same folder and
// comparing what it reads. Small helpers build, put and compare int and string values, and Table
// supplies awkward keys and texts. Many tests work on the text itself: they take it from Serialise
// or from disk, damage, cut or re-head it, and see what a fresh store loads, reports as lost,
// copies or moves aside. A store writes on Flush and, if changes are pending, in its destructor,
// so where a store's scope ends decides what the next one finds.
V Int(int i) { return V{true, i, {}}; }
V Str(std::string s) { return V{false, 0, std::move(s)}; }

// Compares only the field that the kind uses; the other one carries no meaning.
bool Same(const V& a, const V& b) {
  return a.isInt == b.isInt && (a.isInt ? a.i == b.i : a.s == b.s);
}

void Put(DevicePrefs& p, const std::string& key, const V& v) {
  if (v.isInt) {
    p.SetInt(key, v.i);
  } else {
    p.SetString(key, v.s);
  }
}

// An ASSERT in a helper leaves only the helper, so the caller goes on with its next key.
void ExpectHolds(const DevicePrefs& p, const std::string& key, const V& v) {
  ASSERT_TRUE(p.HasKey(key)) << "key '" << key << "'";
  if (v.isInt) {
    // The fallback must differ from the stored value, or a failed read would look like a good one:
    // 7 is used unless 7 is stored, then 8. The string branch appends an x for the same reason.
    EXPECT_EQ(p.GetInt(key, v.i == 7 ? 8 : 7), v.i) << key;
    EXPECT_EQ(p.GetString(key, "def"), "def") << "an int reads as no string";
  } else {
    EXPECT_EQ(p.GetString(key, v.s + "x"), v.s) << key;
    EXPECT_EQ(p.GetInt(key, 99), 99) << "a string reads as no int";
  }
}

// Tells whether a file was replaced: a write puts a new file at the path, so the inode changes,
// while an equal number means no write. An in-place rewrite would not show. Gives 0 if the path
// cannot be read.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Keys and values with every kind of byte the format has to carry.
const std::vector<std::pair<std::string, V>>& Table() {
  // The keys are all distinct, as the tests count entries by the table's size. The explicit
  // lengths 7 and 4 keep the embedded NUL bytes; built from the bare literals, the strings would
  // end at the first NUL, as "nul" and "a".
  static const std::vector<std::pair<std::string, V>> t = {
      {"Lvl", Int(3)},
      {"Zero", Int(0)},
      {"Minus", Int(-1)},
      {"Min", Int(INT_MIN)},
      {"Max", Int(INT_MAX)},
      {"Empty", Str("")},
      {"", Str("empty key")},
      {"GameVersion", Str("1.4")},
      {std::string("nul\0key", 7), Str(std::string("a\0b\0", 4))},
      {"lines", Str("first\nsecond\r\nthird\n")},
      {"mirror", Str("Lvl~!3|GameVersion~1.4|")},
      {"tilde~key|bar", Str("~|~|")},
      {"percent", Str("100% %41 %zz %")},
      {"spaces", Str("  a  b  ")},
      {"tabs\tand\x7f", Str("\t\x01\x1f\x7f")},
      {"unicode", Str("Детектив ☕ 名探偵 😀")},
      {"ключ", Int(42)},
      {"high bytes", Str("\xff\xfe\x80\x81")},
      {"number text", Str("!25")},
      {"looks like a line", Str("I other 5 00000000")},
  };
  return t;
}

TEST(FilePrefs, RoundTripsEveryKindOfValueThroughTheFile) {
  TempDir dir;
  {
    FilePrefs p(dir.path());
    for (const auto& [k, v] : Table()) Put(p, k, v);
    // Lengths run from 0 to 36, so empty strings are among them. Entry 499 gets 499 % 37 = 18
    // characters, which is checked after the reload.
    for (int i = 0; i < 500; ++i) p.SetString("many" + std::to_string(i), std::string(i % 37, 'x'));
    for (const auto& [k, v] : Table()) ExpectHolds(p, k, v);
    p.Flush();
    EXPECT_FALSE(p.dirty());
  }
  // The first store is gone by now, so this one can know only what is on disk.
  FilePrefs again(dir.path());
  EXPECT_EQ(again.skippedLines(), 0);
  for (const auto& [k, v] : Table()) ExpectHolds(again, k, v);
  EXPECT_EQ(again.GetString("many499", ""), std::string(499 % 37, 'x'));
  // The exact count shows that no entry was added and that no two keys became one on the way
  // through the file.
  EXPECT_EQ(again.All().size(), Table().size() + 500);
  EXPECT_FALSE(again.HasKey("absent"));
  EXPECT_EQ(again.GetInt("absent", -5), -5);
  EXPECT_EQ(again.GetString("absent", "d"), "d");
}

TEST(FilePrefs, FileHasOneLinePerEntryAndNoRawSeparators) {
  std::map<std::string, V> values(Table().begin(), Table().end());
  std::string text = FilePrefs::Serialise(values);
  // Holds only if newlines inside values are escaped: the "lines" entry alone has three. The 20
  // table entries make 22 lines.
  std::size_t lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_EQ(lines, values.size() + 2) << "header, one line each and the end line";
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::map<std::string, V> back;
  // Parse returns the number of lines it skipped and fills the map it is given.
  EXPECT_EQ(FilePrefs::Parse(text, back), 0);
  ASSERT_EQ(back.size(), values.size());
  for (const auto& [k, v] : values) EXPECT_TRUE(Same(back.at(k), v)) << k;
}

TEST(FilePrefs, ChangesReachTheDiskOnlyOnFlush) {
  TempDir dir;
  FilePrefs p(dir.path());
  p.SetInt("A", 5);
  EXPECT_TRUE(p.dirty());
  EXPECT_FALSE(std::filesystem::exists(p.path())) << "kept in memory until Flush";
  p.Flush();
  ASSERT_TRUE(std::filesystem::exists(p.path()));
  EXPECT_FALSE(std::filesystem::exists(dir / FilePrefs::kTempName));
  ino_t written = Inode(p.path());

  // Nothing changed, or the same values again: no write at all.
  p.Flush();
  // Setting the value already held must not mark the store as changed, or the Flush below would
  // replace the file.
  p.SetInt("A", 5);
  EXPECT_FALSE(p.dirty());
  p.Flush();
  EXPECT_EQ(Inode(p.path()), written);

  // A key that changes type is a change.
  p.SetString("A", "5");
  EXPECT_TRUE(p.dirty());
  // The store is already dirty from SetString, so this shows only that deleting a missing key does
  // no harm to the pending change.
  p.DeleteKey("absent");
  p.Flush();
  EXPECT_NE(Inode(p.path()), written);
  EXPECT_EQ(FilePrefs(dir.path()).GetString("A", ""), "5");
}

TEST(FilePrefs, DeleteKeyAndDeleteAllPersist) {
  TempDir dir;
  {
    FilePrefs p(dir.path());
    p.SetInt("Tutorial", 4);
    p.SetString("PlayerPrefs", "Lvl~!3|");
    p.SetInt("Gems", 50);
    p.Flush();
    p.DeleteKey("Gems");
    EXPECT_FALSE(p.HasKey("Gems"));
    p.Flush();
  }
  {
    FilePrefs p(dir.path());
    EXPECT_FALSE(p.HasKey("Gems"));
    EXPECT_EQ(p.GetInt("Tutorial", 0), 4);
    // Wipes entries that came from disk, not from this store's own calls, so the Flush has to
    // remove them from the file too.
    p.DeleteAll();
    EXPECT_TRUE(p.All().empty());
    p.Flush();
  }
  FilePrefs p(dir.path());
  EXPECT_TRUE(p.All().empty());
  p.SetInt("Energy", 100);  // usable after a wipe
  p.Flush();
  EXPECT_EQ(FilePrefs(dir.path()).GetInt("Energy", 0), 100);
}

TEST(FilePrefs, DestructorPersistsWhatIsPending) {
  TempDir dir;
  { FilePrefs(dir.path()).SetInt("Coins", 7); }
  // The temporary above ended with its statement and had no Flush, so only its destructor can have
  // written the 7.
  EXPECT_EQ(FilePrefs(dir.path()).GetInt("Coins", 0), 7);
}

TEST(FilePrefs, DamagedLinesAreSkippedAndTheRestLoads) {
  TempDir dir;
  {
    FilePrefs p(dir.path());
    p.SetInt("A", 1);
    p.SetString("B", "bravo");
    p.SetInt("C", 3);
    p.Flush();
  }
  std::string text = ReadFile(dir / FilePrefs::kFileName);
  auto at = text.find("bravo");
  ASSERT_NE(at, std::string::npos);
  // One letter replaces another, so the line keeps its shape and length and only its check can
  // give the damage away.
  text[at] = 'X';  // one flipped byte in B's line
  WriteFile(dir / FilePrefs::kFileName, text);
  // Cleared just before loading, so that the message found below comes from this load.
  Log::ClearCaptured();
  FilePrefs p(dir.path());
  EXPECT_EQ(p.skippedLines(), 1);
  EXPECT_EQ(p.GetInt("A", 0), 1);
  EXPECT_FALSE(p.HasKey("B")) << "a damaged value is dropped, never read wrong";
  EXPECT_EQ(p.GetInt("C", 0), 3);
  EXPECT_TRUE(Log::Contains("skipped 1 damaged lines"));
}

TEST(FilePrefs, EveryTruncationLoadsOnlyValuesThatWereWritten) {
  std::map<std::string, V> values;
  for (int i = 0; i < 20; ++i) {
    // Mostly long numbers, from -7 to 19000050: cut short, 999996 would still be a number, 9999,
    // so a line without its whole check must not count.
    values["int" + std::to_string(i)] = Int(i * 1000003 - 7);
    values["str" + std::to_string(i)] = Str("value\n" + std::string(i, '%') + std::to_string(i));
  }
  const std::string text = FilePrefs::Serialise(values);
  std::size_t lastCount = 0;
  // Runs up to and including the full size, so the last round parses the whole text and must yield
  // all 40 entries.
  for (std::size_t len = 0; len <= text.size(); ++len) {
    std::map<std::string, V> got;
    FilePrefs::Parse(text.substr(0, len), got);
    for (const auto& [k, v] : got) {
      // Has to come before values.at(k), which throws for a key that is not there.
      ASSERT_TRUE(values.count(k)) << "invented key at length " << len;
      ASSERT_TRUE(Same(values.at(k), v)) << "wrong value for " << k << " at length " << len;
    }
    ASSERT_GE(got.size(), lastCount) << "a longer prefix never loads less";
    lastCount = got.size();
  }
  EXPECT_EQ(lastCount, values.size());

  // The same through a real file cut in the middle.
  TempDir dir;
  WriteFile(dir / FilePrefs::kFileName, text.substr(0, text.size() / 2));
  FilePrefs p(dir.path());
  EXPECT_GT(p.All().size(), 0u);
  EXPECT_LT(p.All().size(), values.size());
  for (const auto& [k, v] : p.All()) EXPECT_TRUE(Same(values.at(k), v)) << k;
}

TEST(FilePrefs, JunkFilesLoadWithoutCrashing) {
  // The seed is fixed and the output of mt19937 is set by the standard, so a failing round number
  // names the same junk again.
  std::mt19937 rng(1234);
  TempDir dir;
  const std::string good = FilePrefs::Serialise({{"Keep", Int(9)}});
  // Everything after the header: the Keep entry followed by the end line.
  const std::string goodLine = good.substr(good.find('\n') + 1);
  for (int round = 0; round < 300; ++round) {
    std::string junk(rng() % 600, '\0');
    // About a quarter of the bytes come from five characters that the format itself uses, so the
    // junk breaks into lines and half-formed entries far more often than even noise would.
    for (char& c : junk) c = static_cast<char>(rng() % 4 == 0 ? "\n %IS"[rng() % 5] : rng() % 256);
    // Half the files also carry an intact line somewhere in the junk.
    bool withGood = round % 2 == 0;
    // The newline in front makes the entry start a line of its own whatever junk precedes it;
    // without it, the entry would be the tail of a junk line.
    if (withGood) junk.insert(junk.size() / 2, "\n" + goodLine);
    WriteFile(dir / FilePrefs::kFileName, junk);
    FilePrefs p(dir.path());
    if (withGood) {
      EXPECT_EQ(p.GetInt("Keep", 0), 9) << "round " << round;
    }
    for (const auto& [k, v] : p.All()) {
      if (k != "Keep") ADD_FAILURE() << "junk produced a key in round " << round;
    }
  }
  // No header at all, intact lines only: still read.
  WriteFile(dir / FilePrefs::kFileName, goodLine);
  EXPECT_EQ(FilePrefs(dir.path()).GetInt("Keep", 0), 9);
  // A folder in place of the file: empty store, no crash.
  std::filesystem::remove(dir / FilePrefs::kFileName);
  // The file had to be removed first, since a folder cannot be created under a name that is taken.
  std::filesystem::create_directory(dir / FilePrefs::kFileName);
  EXPECT_TRUE(FilePrefs(dir.path()).All().empty());
}

TEST(FilePrefs, ADamagedOrCutFileReportsThatEntriesMayBeLost) {
  TempDir dir;
  const std::string path = dir / FilePrefs::kFileName;
  EXPECT_FALSE(FilePrefs(dir.path()).LostEntries()) << "no file yet";
  const std::string text = FilePrefs::Serialise({{"A", Int(1)}, {"B", Str("bravo")}, {"C", Int(3)}});
  // find stops at the newline before C's line and + 1 steps over it, so a cut here leaves whole
  // lines for A and B and nothing of C.
  const std::size_t lineC = text.find("\nI C ") + 1;
  struct Case { const char* what; std::string file; bool lost; };
  // The end line vouches for completeness. Cut just before it, the text still has all three
  // entries, yet loss must be reported because the store cannot know that nothing followed.
  const Case cases[] = {
      {"intact", text, false},
      {"one line damaged", [&] { std::string t = text; t[text.find("bravo")] = 'X'; return t; }(), true},
      {"cut before the last entry", text.substr(0, lineC), true},
      {"cut before the end line", text.substr(0, text.find("\nE ") + 1), true},
      {"cut inside the end line", text.substr(0, text.size() - 3), true},
      {"a line after the end that fails its check", text + "I D 4 " + std::string(8, '0') + "\n", true},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.file);
    EXPECT_EQ(FilePrefs(dir.path()).LostEntries(), c.lost) << c.what;
  }
}

TEST(FilePrefs, AFileWithNothingReadableIsMovedAsideNeverOverwritten) {
  TempDir dir;
  const std::string path = dir / FilePrefs::kFileName;
  // The source of the damaged case and of the partly readable one further down.
  const std::string good = FilePrefs::Serialise({{"A", Int(1)}, {"B", Str("bravo")}});
  struct Case { const char* what; std::string text; };
  const Case cases[] = {
      {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"every line damaged", [&] {
         std::string t = good;
         // Leaves the header alone and flips the lowest bit of the third character of each later
         // line, so in "I A" the key A becomes @. The text ends in a newline, so the last find
         // succeeds and + 3 then lands past the end.
         for (std::size_t at = t.find('\n') + 3; at < t.size(); at = t.find('\n', at) + 3) t[at] ^= 1;
         return t;
       }()},
      {"another program's text", "[settings]\nvolume = 3\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.text);
    Log::ClearCaptured();
    FilePrefs p(dir.path());
    ++n;
    // Files set aside by earlier cases stay in the folder, so the number goes up by one with each
    // case.
    const std::string aside = path + ".unreadable-" + std::to_string(n);
    EXPECT_EQ(p.setAside(), aside);
    EXPECT_TRUE(p.All().empty());
    EXPECT_TRUE(Log::Contains("cannot be read"));
    p.SetInt("New", 5);
    // The new store goes to the usual name, and the check below shows that this write left the
    // file set aside untouched.
    p.Flush();
    EXPECT_EQ(ReadFile(aside), c.text) << "the unreadable file is kept as it was";
    EXPECT_EQ(FilePrefs(dir.path()).GetInt("New", 0), 5);
  }
  // A file with one intact line is read, not moved, and a header alone is an
  // empty store.
  for (const std::string& text : {good.substr(0, good.find("bravo")), std::string("mergecase-prefs 1\n")}) {
    // The first text keeps the header, A's whole line and the start of B's, so one entry can still
    // be read. The second has nothing that could be lost.
    WriteFile(path, text);
    FilePrefs p(dir.path());
    EXPECT_EQ(p.setAside(), "");
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST(FilePrefs, ACrlfFileReadsWholeAndAnotherVersionIsRefusedWithItsReason) {
  TempDir dir;
  const std::string path = dir / FilePrefs::kFileName;
  // B has a line break of its own, which must come back whole even though each line of the file
  // gets an extra carriage return.
  const std::map<std::string, V> values = {{"A", Int(1)}, {"B", Str("two words\r\n")}, {"C", Int(-3)}};
  std::string crlf;
  // The serialised text has no raw carriage return, so those added here are the only ones in the
  // file.
  for (char c : FilePrefs::Serialise(values)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(path, crlf);
  {
    FilePrefs p(dir.path());
    EXPECT_FALSE(p.LostEntries()) << "every line and the end line are intact";
    EXPECT_EQ(p.skippedLines(), 0);
    EXPECT_EQ(p.setAside(), "");
    for (const auto& [k, v] : values) ExpectHolds(p, k, v);
  }

  // A header that names another version: not read as version 1, but kept
  // aside with the reason; the game starts on an empty store.
  struct Case { const char* header; bool refused; };
  // 10 and 1.1 begin with a 1, so a look at the first digit alone would take them for version 1.
  // An x or nothing at all names no version and counts as damage to the header, not as a refusal.
  const Case cases[] = {{"mergecase-prefs 2", true}, {"mergecase-prefs 10", true}, {"mergecase-prefs 1.1", true},
                        {"mergecase-prefs 0", true}, {"mergecase-prefs 1\r", false}, {"mergecase-prefs x", false},
                        {"mergecase-prefs ", false}};
  // Starts at the header's newline, so putting a case's header in front gives a complete file
  // again.
  const std::string body = FilePrefs::Serialise(values).substr(FilePrefs::Serialise(values).find('\n'));
  int aside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::filesystem::remove(path);
    WriteFile(path, c.header + body);
    Log::ClearCaptured();
    FilePrefs p(dir.path());
    if (c.refused) {
      EXPECT_TRUE(p.All().empty());
      EXPECT_TRUE(p.LostEntries());
      // Only refused files are set aside, so the number is raised here and not once per case.
      EXPECT_EQ(p.setAside(), path + ".unreadable-" + std::to_string(++aside));
      EXPECT_EQ(ReadFile(p.setAside()), c.header + body);
      EXPECT_TRUE(Log::Contains("of the store's format, and this game reads version 1"));
    } else {
      // A damaged header is no version: the intact lines are read.
      EXPECT_EQ(p.setAside(), "");
      EXPECT_EQ(p.GetInt("A", 0), 1);
      EXPECT_EQ(p.GetInt("C", 0), -3);
    }
  }
}

TEST(FilePrefs, ADamagedFileIsCopiedAsItWasBeforeItsFirstRewrite) {
  TempDir dir;
  const std::string path = dir / FilePrefs::kFileName;
  const std::string text = FilePrefs::Serialise({{"A", Int(1)}, {"B", Str("bravo")}, {"C", Int(3)}});
  std::string damaged = text;
  damaged[text.find("bravo")] = 'X';
  WriteFile(path, damaged);
  {
    FilePrefs p(dir.path());
    // Loading a damaged file does not make the store dirty, so this Flush leaves the file and the
    // folder as they are.
    p.Flush();
    EXPECT_EQ(p.damagedCopy(), "") << "nothing was written, nothing copied";
    p.SetInt("D", 4);
    p.Flush();
    EXPECT_EQ(p.damagedCopy(), path + ".damaged-1");
    EXPECT_EQ(ReadFile(path + ".damaged-1"), damaged);
    // The first Flush has already replaced the damaged file with an intact one, so this second
    // write has nothing to copy.
    p.SetInt("E", 5);
    p.Flush();
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2")) << "one copy per damaged file";
  }
  // The rewritten file is intact: no copy. A second damaged file takes the next name.
  {
    FilePrefs p(dir.path());
    EXPECT_FALSE(p.LostEntries());
    p.SetInt("F", 6);
    p.Flush();
    EXPECT_EQ(p.damagedCopy(), "");
  }
  WriteFile(path, text.substr(0, text.size() / 2));
  {
    FilePrefs p(dir.path());
    // Even a wipe counts as a rewrite: the cut file has to be copied before the empty store
    // replaces it.
    p.DeleteAll();
    p.Flush();
    EXPECT_EQ(p.damagedCopy(), path + ".damaged-2");
    EXPECT_EQ(ReadFile(path + ".damaged-2"), text.substr(0, text.size() / 2));
    EXPECT_EQ(ReadFile(path + ".damaged-1"), damaged) << "an earlier copy is never replaced";
  }
  // While no copy can be made (every name taken), the damaged file is not
  // written over.
  WriteFile(path, damaged);
  // Numbers 1 and 2 exist from the steps above, so this takes the rest up to 999.
  for (int n = 3; n < 1000; ++n) WriteFile(path + ".damaged-" + std::to_string(n), "");
  FilePrefs p(dir.path());
  p.SetInt("G", 7);
  Log::ClearCaptured();
  p.Flush();
  // A second failing Flush, needed to show that the message counted below is not repeated.
  p.Flush();
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(ReadFile(path), damaged);
  int told = 0;
  for (const auto& l : Log::Captured()) told += l.find("cannot be copied aside") != std::string::npos;
  EXPECT_EQ(told, 1) << "said once, not at every frame";
  // Frees one name in the middle of the range. The same store must find it at its next Flush, copy
  // the damaged file there and only then write its changes.
  std::filesystem::remove(path + ".damaged-500");
  p.Flush();
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.damagedCopy(), path + ".damaged-500");
  EXPECT_EQ(ReadFile(p.damagedCopy()), damaged);
}

TEST(FilePrefs, FailedWriteKeepsTheChangesAndRetries) {
  TempDir dir;
  const std::string folder = dir / "data";
  FilePrefs p(folder);
  p.SetInt("A", 1);
  // The folder disappears and a file takes its name: every write fails.
  std::filesystem::remove_all(folder);
  // A plain file where the folder should be makes every path below it fail, whatever rights the
  // test runs with.
  WriteFile(folder, "not a folder");
  Log::ClearCaptured();
  p.Flush();
  p.Flush();
  EXPECT_TRUE(p.dirty());
  // A failed Flush must not cost the value in memory, which is the only copy left.
  EXPECT_EQ(p.GetInt("A", 0), 1);
  int errors = 0;
  // Adds 1 for each captured line that contains the prefix, since the comparison yields a bool.
  for (const auto& l : Log::Captured()) errors += l.find("Prefs:") != std::string::npos;
  EXPECT_EQ(errors, 1) << "a failing disk is logged once, not every frame";
  // The folder comes back: the next Flush writes.
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  p.Flush();
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(FilePrefs(folder).GetInt("A", 0), 1);
}

TEST(FilePrefs, LeftoverTempFileIsIgnored) {
  TempDir dir;
  { FilePrefs p(dir.path()); p.SetInt("A", 1); }
  // The leftover is intact and differs only in its value, so a store that read it would show 2 and
  // not 1.
  WriteFile(dir / FilePrefs::kTempName, FilePrefs::Serialise({{"A", Int(2)}}));
  FilePrefs p(dir.path());
  EXPECT_EQ(p.GetInt("A", 0), 1) << "an unfinished write never counts";
  // The leftover is already gone after loading; no Flush has run in this store.
  EXPECT_FALSE(std::filesystem::exists(dir / FilePrefs::kTempName));
}

}  // namespace
}  // namespace mc
