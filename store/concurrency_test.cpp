// Writers on several threads: read-modify-write operations never lose an
// update, counters never hand out a number twice, readers run alongside.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "store/memory_files.h"
#include "store/store.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::D;

TEST(StoreConcurrency, IncFromManyThreadsLosesNothing) {
  testing::TempDir dir;  // the real disk, so every add waits for its flush
  auto s = testing::mustOpen(dir.path());
  ASSERT_TRUE(s->put("stock", "p1", D(R"({"qty":0,"place":{"main":0}})")).ok());
  // Four threads times forty rounds make 160 increments of each field.
  constexpr int kThreads = 4, kEach = 40;
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; t++)
    ts.emplace_back([&] {
      for (int n = 0; n < kEach; n++) {
        EXPECT_TRUE(s->inc("stock", "p1", "qty", false, 0.01).ok());
        EXPECT_TRUE(s->inc("stock", "p1", "place.main", false, -1).ok());
      }
    });
  for (auto& t : ts) t.join();
  auto d = s->Get("stock", "p1");
  // 160 increments of 0.01 and of -1 give 1.6 and -160; a lost update would leave a smaller
  // magnitude.
  EXPECT_EQ(d->at("qty").as_double(), 1.6);
  EXPECT_EQ(d->at("place").at("main").as_double(), -160);
  // Reopening checks that every increment reached the files, not just memory.
  s.reset();
  s = testing::mustOpen(dir.path());
  EXPECT_EQ(s->Get("stock", "p1")->at("qty").as_double(), 1.6);
}

TEST(StoreConcurrency, CountersNeverRepeatWhileOthersReadAndWrite) {
  // Runs on in-memory files instead of a temporary folder.
  auto s = testing::mustOpen("db", std::make_shared<testing::MemoryFiles>());
  constexpr int kThreads = 8, kEach = 500;
  std::vector<std::vector<double>> got(kThreads);
  std::atomic<bool> stop{false};
  // Queries, snapshots and reads run until every writer has finished, so counter handouts race
  // with readers.
  std::thread reader([&] {
    while (!stop) {
      (void)s->Query("counters", {}, "n", true, 10);
      (void)s->Snapshot();
      s->Read([](const Collections& c) { (void)c.size(); });
    }
  });
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; t++)
    ts.emplace_back([&, t] {
      for (int n = 0; n < kEach; n++) {
        auto r = s->Counter("inv");
        ASSERT_TRUE(r.ok());
        got[t].push_back(*r);
        ASSERT_TRUE(s->put("noise", std::to_string(t), Doc()).ok());  // compactions too
      }
    });
  for (auto& t : ts) t.join();
  stop = true;
  reader.join();
  std::set<double> all;
  for (auto& v : got) {
    // Within one thread each later call must return a larger number.
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    all.insert(v.begin(), v.end());
  }
  // Eight threads times 500 calls give 4000 distinct values spanning 1 to 4000, so no number was
  // repeated or skipped.
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

}  // namespace
}  // namespace pv::store
