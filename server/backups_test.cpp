// Local backups on a real store and real files: names, the daily and forced
// backups, pruning, the extra folder and the automatic loop.

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/backup_rules.h"
#include "server/backups.h"
#include "server/testing/temp_dir.h"

namespace pv::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a local time through mktime with tm_isdst -1 so the system decides daylight saving;
// tm_year counts from 1900 and tm_mon from 0.
TEST(BackupNames, DailyAndForcedInLocalTime) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_sec = 2;
  tm.tm_isdst = -1;
  SysTime t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(dailyBackupName(t), "backup-2024-03-05.json");
  EXPECT_EQ(forcedBackupName(t), "backup-2024-03-05-090702.json");
  // In byte order ("-" before ".") a day's forced backups come before its
  // daily one, and all of them after the day before: pruning by name drops
  // whole old days first.
  EXPECT_LT(forcedBackupName(t), dailyBackupName(t));
  EXPECT_LT("backup-2024-03-04.json", forcedBackupName(t));
}

// Names must start with "backup-" and end in ".json" exactly and case-sensitively; even an empty
// middle counts. backupsToPrune keeps the given number of highest names and answers the rest in
// ascending order, or none when there are no more than that.
TEST(BackupNames, WhatCountsAsABackupAndWhatIsPruned) {
  for (const char* n : {"backup-2024-03-05.json", "backup-2024-03-05-090702.json", "backup-.json"})
    EXPECT_TRUE(isBackupName(n)) << n;
  for (const char* n : {"backup-2024-03-05.json.tmp", "parvelok-backup-2024-03-05.json", "backup-2024.txt",
                        "backup.json", "Backup-2024-03-05.json"})
    EXPECT_FALSE(isBackupName(n)) << n;
  EXPECT_TRUE(backupsToPrune({"backup-b.json", "backup-a.json"}, 2).empty());
  EXPECT_EQ(backupsToPrune({"backup-c.json", "backup-a.json", "backup-d.json", "backup-b.json"}, 2),
            (std::vector<std::string>{"backup-a.json", "backup-b.json"}));
}

// Accepts an object whose members are all objects whose members are all objects; empty levels are
// fine, and members inside a document may be anything.
TEST(BackupShape, OnlyCollectionsOfDocuments) {
  const std::pair<const char*, bool> cases[] = {
      {"{}", true},
      {R"({"products":{}})", true},
      {R"({"products":{"p1":{"name":"Soap","tags":[1]}},"meta":{"settings":{}}})", true},
      {"[]", false},
      {"null", false},
      {R"("backup")", false},
      {R"({"products":[]})", false},
      {R"({"products":null})", false},
      {R"({"products":{"p1":5}})", false},
      {R"({"products":{"p1":{}},"meta":{"settings":"x"}})", false},
      {R"({"products":{"p1":{},"p2":null}})", false},
  };
  for (auto& [text, want] : cases) EXPECT_EQ(isBackupShape(*json::parse(text)), want) << text;
}

// A real store in a temporary folder with an App on port 8770 and default settings, holding p1 at
// price 10.
class Backups : public ::testing::Test {
 protected:
  void SetUp() override {
    auto st = store::Store::OpenStore(dir / "data/db");
    ASSERT_TRUE(st);
    app = std::make_unique<App>(std::move(*st), dir / "data", 8770, Config{});
    ASSERT_TRUE(app->store->put("products", "p1", json::Object{{"name", "Soap"}, {"price", 10}}));
  }
  std::string folder() { return dir / "data/backups"; }
  std::vector<std::string> names(const std::string& d) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The expected daily file name for now, not just the date.
  std::string today() { return dailyBackupName(std::chrono::system_clock::now()); }

  pv::testing::TempDir dir;
  std::unique_ptr<App> app;
};

// The daily file equals Snapshot byte for byte. A second unforced call after a change answers the
// same name and leaves the file untouched.
TEST_F(Backups, DailyOnceAForcedOneBeside) {
  auto daily = backupOnce(*app, false);
  ASSERT_TRUE(daily) << daily.error().message;
  EXPECT_EQ(*daily, today());
  const std::string snapshot = app->store->Snapshot();
  EXPECT_EQ(*files::readFile(folder() + "/" + *daily), snapshot);

  // The day's backup is made once; later changes wait for tomorrow's.
  ASSERT_TRUE(app->store->put("products", "p1", json::Object{{"name", "Soap"}, {"price", 12}}));
  auto again = backupOnce(*app, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *daily);
  EXPECT_EQ(*files::readFile(folder() + "/" + *daily), snapshot);

  auto forced = backupOnce(*app, true);
  ASSERT_TRUE(forced);
  EXPECT_TRUE(isBackupName(*forced));
  EXPECT_EQ(forced->size(), std::string("backup-2024-03-05-090702.json").size()) << *forced;
  // Byte order puts the forced name before the daily one, yet listBackups answers them in
  // descending order, daily first.
  EXPECT_EQ(names(folder()), (std::vector<std::string>{*forced, *daily}));
  EXPECT_EQ(*files::readFile(folder() + "/" + *forced), app->store->Snapshot());

  auto listed = listBackups(app->dataDir);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, *daily) << "names in descending order";
  EXPECT_EQ(listed[0].size, snapshot.size());
  EXPECT_EQ(listed[1].name, *forced);
}

// Thirty old backups plus today's make 31, and pruning to 30 removes only the lowest name. The
// .tmp file and notes.txt are not backups, so they neither count nor go.
TEST_F(Backups, AfterThirtyOneTheOldestIsGone) {
  ASSERT_TRUE(files::makeDirs(folder()));
  for (int d = 1; d <= 30; d++) {
    char n[64];
    std::snprintf(n, sizeof n, "backup-2001-01-%02d.json", d);
    ASSERT_TRUE(files::atomicWrite(folder() + "/" + n, "{}"));
  }
  ASSERT_TRUE(files::atomicWrite(folder() + "/notes.txt", "mine"));
  ASSERT_TRUE(files::atomicWrite(folder() + "/backup-2000-01-01.json.tmp", "half"));
  ASSERT_TRUE(backupOnce(*app, false));
  auto left = names(folder());
  EXPECT_EQ(left.size(), 32u);  // 30 backups and the two files that are none
  EXPECT_FALSE(files::exists(folder() + "/backup-2001-01-01.json"));
  EXPECT_TRUE(files::exists(folder() + "/backup-2001-01-02.json"));
  EXPECT_TRUE(files::exists(folder() + "/" + today()));
  EXPECT_TRUE(files::exists(folder() + "/notes.txt"));
  EXPECT_TRUE(files::exists(folder() + "/backup-2000-01-01.json.tmp"));
}

// Forty prefixed copies already in the extra folder all survive the new one, which gives 41.
TEST_F(Backups, ExtraFolderGetsACopyThatIsNeverPruned) {
  const std::string extra = dir / "usb/shop";
  app->changeConfig([&](Config& c) { c.backupFolder = extra; });
  ASSERT_TRUE(files::makeDirs(extra));
  for (int d = 1; d <= 40; d++)
    ASSERT_TRUE(files::atomicWrite(extra + "/parvelok-backup-2001-01-" + std::to_string(10 + d) + ".json", "{}"));
  auto name = backupOnce(*app, true);
  ASSERT_TRUE(name);
  EXPECT_EQ(*files::readFile(extra + "/parvelok-" + *name), *files::readFile(folder() + "/" + *name));
  EXPECT_EQ(names(extra).size(), 41u);

  // An extra folder that cannot be made (a file stands in its way) does not
  // fail the backup.
  ASSERT_TRUE(files::atomicWrite(dir / "blocker", "x"));
  app->changeConfig([&](Config& c) { c.backupFolder = dir / "blocker/sub"; });
  auto daily = backupOnce(*app, false);
  ASSERT_TRUE(daily) << daily.error().message;
  EXPECT_TRUE(files::exists(folder() + "/" + *daily));
}

// A file standing where the backups folder goes makes the backup fail with a non-empty message.
TEST_F(Backups, AFolderThatCannotBeWrittenIsAnError) {
  ASSERT_TRUE(files::atomicWrite(folder(), "a file where the folder goes"));
  auto r = backupOnce(*app, true);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().message.empty());
}

// Uses a first delay of 20 ms and looks every 50 ms. A removed daily file is made again on a later
// look, and shutdown makes the loop return so join ends.
TEST_F(Backups, LoopMakesTheDailyBackupAndStopsOnQuit) {
  std::thread loop([&] { backupLoop(*app, {20ms, 50ms}); });
  const std::string daily = folder() + "/" + today();
  auto waitFor = [&](auto pred) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    return pred();
  };
  EXPECT_TRUE(waitFor([&] { return files::exists(daily); }));
  // Gone (say, deleted by hand): the next look makes it again.
  fs::remove(daily);
  EXPECT_TRUE(waitFor([&] { return files::exists(daily); }));
  app->shutdown();
  loop.join();  // returns: the loop saw quit
}

// Quit arrives at 100 ms, long before the 10-second first delay, and the loop returns without ever
// creating the backups folder.
TEST_F(Backups, LoopWaitsBeforeTheFirstBackup) {
  std::thread loop([&] { backupLoop(*app, {10s, 10s}); });
  std::this_thread::sleep_for(100ms);
  app->shutdown();
  loop.join();
  EXPECT_FALSE(files::exists(folder())) << "quit came before the first backup was due";
}

}  // namespace
}  // namespace pv::server
