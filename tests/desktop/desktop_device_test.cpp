// Device facts: the id is made once, kept apart from the preference store,
// and the device clock can be pinned for repeatable runs.
#include "engine/desktop/desktop_device.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/desktop/file_prefs.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Checks the form of a device id, exactly 32 lowercase hexadecimal digits, for tests that run
// DesktopDevice in temporary folders. Making a second device on the same folder plays the part of
// the next start, so an id that survives must have come from disk. Other tests compare the pinned
// and system clocks, and follow a URL from the filter to the program that opens it.
bool IsHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DesktopDevice, IdIsMadeOnceAndKeptInItsOwnFile) {
  TempDir dir;
  std::string id = DesktopDevice(dir.path(), "1.4").UniqueId();
  EXPECT_TRUE(IsHex32(id)) << id;
  // The file holds the id and one line break, nothing else.
  EXPECT_EQ(ReadFile(dir / DesktopDevice::kIdFileName), id + "\n");
  EXPECT_EQ(DesktopDevice(dir.path(), "1.4").UniqueId(), id) << "reused by the next start";

  // The game wipes the store while the tutorial is unfinished: the id stays.
  {
    FilePrefs prefs(dir.path());
    // Writes and flushes first, so that DeleteAll has a stored file to wipe in the same folder.
    prefs.SetString("PlayerPrefs", "Lvl~!3|");
    prefs.Flush();
    prefs.DeleteAll();
    prefs.Flush();
  }
  EXPECT_EQ(DesktopDevice(dir.path(), "1.4").UniqueId(), id);

  TempDir other;
  std::string otherId = DesktopDevice(other.path(), "1.4").UniqueId();
  EXPECT_TRUE(IsHex32(otherId));
  EXPECT_NE(otherId, id) << "another machine, another id";
}

TEST(DesktopDevice, DamagedIdFileIsReplacedOnce) {
  TempDir dir;
  WriteFile(dir / DesktopDevice::kIdFileName, "not an id\n");
  // Drops earlier log lines, so that the "damaged" found below was logged by this test.
  Log::ClearCaptured();
  std::string id = DesktopDevice(dir.path(), "1.4").UniqueId();
  EXPECT_TRUE(IsHex32(id));
  EXPECT_TRUE(Log::Contains("damaged"));
  // The second start must accept the replacement. A new id on every start would make the player
  // look like a new device each time.
  EXPECT_EQ(DesktopDevice(dir.path(), "1.4").UniqueId(), id);
}

TEST(DesktopDevice, MissingFolderIsCreated) {
  TempDir dir;
  // Two missing levels, so creating just the last folder would not be enough.
  std::string folder = dir / "a/b";
  std::string id = DesktopDevice(folder, "1.4").UniqueId();
  EXPECT_TRUE(IsHex32(id));
  EXPECT_EQ(DesktopDevice(folder, "1.4").UniqueId(), id);
}

TEST(DesktopDevice, FactsComeFromTheSystemAndTheApp) {
  TempDir dir;
  DesktopDevice d(dir.path(), "2.5.1");
  EXPECT_FALSE(d.Name().empty());
  // rfind with position 0 tests for a prefix. "Desktop " is 8 characters long, so the size check
  // below asks for some text after it.
  EXPECT_EQ(d.Model().rfind("Desktop ", 0), 0u) << d.Model();
  EXPECT_GT(d.Model().size(), 8u);
  EXPECT_EQ(d.AppVersion(), "2.5.1");
  EXPECT_FALSE(d.quitRequested());
  // Quit only records the wish, which is why the test goes on running after it.
  d.Quit();
  EXPECT_TRUE(d.quitRequested());
}

TEST(DesktopDevice, PinnedClockFollowsUnscaledEngineTime) {
  TempDir dir;
  Engine engine;
  const DateTime start = DateTime::FromCivil(2026, 12, 23, 12, 0, 0, DateTimeKind::Local);
  DesktopDevice d(dir.path(), "1.4", start);
  EXPECT_EQ(d.Now(), start);
  Time::SetTimeScale(0.25f);
  // The steps add up to 2 seconds of real time. Scaled by 0.25 they would move the clock by only
  // 0.5.
  engine.Step(1.5);
  engine.Step(0.5);
  EXPECT_EQ(d.Now(), start.AddSeconds(2)) << "the time scale does not slow the device clock";
  EXPECT_EQ(d.Now().Kind(), DateTimeKind::Local);
}

TEST(DesktopDevice, AClockFollowingFramesKeepsUpWithTheSystemsWhenItDrifts) {
  TempDir dir;
  Engine engine;
  DesktopDevice d(dir.path(), "1.4");
  d.FollowFrames();
  const DateTime start = *d.clockStart();
  EXPECT_FALSE(d.KeepUpWithSystemClock(0.5)) << "no drift yet";
  // Frames of ten seconds in no time on the wall: the clock runs ahead of
  // the system's until it is moved back to it.
  engine.Step(10);
  EXPECT_NEAR(d.Now().SecondsSince(start), 10, 1e-6);
  EXPECT_TRUE(d.KeepUpWithSystemClock(0.5));
  EXPECT_NEAR(d.localOffset(), -10, 0.5);
  EXPECT_NEAR(d.unixOffset(), -10, 0.5);
  EXPECT_LT(std::fabs(d.Now().SecondsSince(DesktopDevice::SystemNow())), 0.5);
  EXPECT_FALSE(d.KeepUpWithSystemClock(0.5));
  // A clock the caller fixed (--clock) follows its frames only.
  const DateTime pinned = DateTime::FromCivil(2026, 12, 23, 12, 0, 0, DateTimeKind::Local);
  DesktopDevice p(dir.path(), "1.4", pinned);
  engine.Step(10);
  EXPECT_FALSE(p.KeepUpWithSystemClock(0.5));
  EXPECT_EQ(p.Now(), pinned.AddSeconds(engine.unscaledTime));
}

TEST(DesktopDevice, SystemClockIsLocalCalendarTime) {
  TempDir dir;
  DesktopDevice d(dir.path(), "1.4");
  DateTime now = d.Now();
  EXPECT_EQ(now.Kind(), DateTimeKind::Local);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, hence the two additions.
  DateTime expected = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec,
                                          DateTimeKind::Local);
  // The two clocks are read one after the other and `expected` has whole seconds only, so they may
  // differ a little.
  EXPECT_LT(std::fabs(now.SecondsSince(expected)), 5.0);
}

TEST(DesktopDevice, OpenURLLogsAndHandsOnlyWebAndMailAddressesOn) {
  struct Case { const char* url; bool openable; };
  // The scheme is compared without regard to case, and a space is allowed. A line break is refused
  // even after a good scheme, and "--help" must not get through because a program could read it as
  // an option.
  const Case cases[] = {
      {"https://example.com/store?id=1&x=2", true},
      {"http://example.com", true},
      {"mailto:support@example.com?subject=Hi there", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://example.com/\nrm -rf", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopDevice::IsOpenableURL(c.url), c.openable) << c.url;

  // Not allowed by the settings (the default): only a log line.
  TempDir dir;
  DesktopDevice d(dir.path(), "1.4");
  Log::ClearCaptured();
  d.OpenURL("https://example.com/page");
  EXPECT_TRUE(Log::Contains("Open URL https://example.com/page"));
}

// With opening allowed, the address reaches xdg-open as one argument and no
// shell ever sees it. A stand-in xdg-open on PATH records its arguments.
TEST(DesktopDevice, OpenURLPassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  const std::string record = dir / "args.txt", marker = dir / "pwned";
  // The script writes the argument count and the first argument to a temporary name, then renames
  // it. The record therefore appears complete, and the wait below cannot read half of it.
  WriteFile(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + ".tmp' && mv '" +
                                  record + ".tmp' '" + record + "'\n");
  // A PATH search runs only files with the execute permission.
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);

  DesktopDevice::Settings allow;
  allow.allowOpenURL = true;
  DesktopDevice d(dir / "data", "1.4", std::nullopt, allow);
  // Every common way to make a shell run something is in here: $(...), backticks, ';' and '|'. Any
  // shell that expanded it would create the marker file.
  const std::string url = "https://example.com/a b?x=1&y=$(touch " + marker + ");`touch " + marker + "`|cat";
  d.OpenURL(url);
  d.OpenURL("file:///etc/passwd");  // refused before any program runs
  ::setenv("PATH", saved.c_str(), 1);

  // xdg-open runs detached; wait (bounded) for its record.
  for (int i = 0; i < 2500 && !std::filesystem::exists(record); ++i) ::poll(nullptr, 0, 2);
  // PATH is already restored, so leaving the test here does not affect later ones.
  ASSERT_TRUE(std::filesystem::exists(record)) << "xdg-open was not run";
  // A count of 1 shows that the space did not split the address, and the second line that it
  // arrived unchanged.
  EXPECT_EQ(ReadFile(record), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the address went through a shell";
}

}  // namespace
}  // namespace mc
