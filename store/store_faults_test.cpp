// Disk faults and power cuts, through the in-memory files: unreadable files,
// failed appends and flushes, failed compaction steps, and what survives.

#include <gtest/gtest.h>

#include <map>

#include "store/memory_files.h"
#include "store/store.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::D;
using testing::J;
using testing::MemoryFiles;
using testing::mustOpen;

// For each unreadable file, with and without a log present, OpenStore must fail with a "cannot be
// read" message and leave data.json and the log byte for byte as they were, create no log and
// leave no data.json.tmp behind.
TEST(StoreFaults, UnreadableFileStopsTheOpenAndChangesNothing) {
  const std::string data = R"({"a":{"1":{"x":1}}})";
  const std::string log = "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\"}\n";
  for (const char* bad : {"db/data.json", "db/ops.log"}) {
    for (bool withLog : {true, false}) {
      SCOPED_TRACE(std::string(bad) + (withLog ? " with log" : " without log"));
      // An unreadable log needs a log to exist, so that pairing is skipped.
      if (!withLog && std::string(bad) == "db/ops.log") continue;
      auto fs = std::make_shared<MemoryFiles>();
      fs->setFile("db/data.json", data);
      if (withLog) fs->setFile("db/ops.log", log);
      fs->arm([&](auto& f) { f.unreadable.insert(bad); });
      auto s = Store::OpenStore("db", fs);
      ASSERT_FALSE(s.ok());
      EXPECT_NE(s.error().message.find("cannot be read"), std::string::npos) << s.error().message;
      EXPECT_EQ(fs->file("db/data.json"), data);
      EXPECT_EQ(fs->file("db/ops.log"), withLog ? std::optional(log) : std::nullopt);
      EXPECT_FALSE(fs->file("db/data.json.tmp"));
    }
  }
}

// Twenty thousand entries give data.json enough bulk that the read can break in its middle, after
// part of it has already been taken in.
TEST(StoreFaults, DataJsonFailingHalfwayStopsTheOpen) {
  std::string data = "{\"a\":{";
  for (int n = 0; n < 20000; n++) data += (n ? ",\"" : "\"") + std::to_string(n) + "\":{\"v\":1}";
  data += "}}";
  auto fs = std::make_shared<MemoryFiles>();
  fs->setFile("db/data.json", data);
  // readBreaksAt at half the size makes the read fail partway; the open must fail instead of
  // starting with the half it got, and must not create a log.
  fs->arm([&](auto& f) { f.readBreaksAt = data.size() / 2; });
  auto s = Store::OpenStore("db", fs);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("data.json cannot be read"), std::string::npos) << s.error().message;
  EXPECT_EQ(fs->file("db/data.json"), data);
  EXPECT_FALSE(fs->file("db/ops.log"));
}

// One fault case for the next write: how many appends, flushes and truncates fail, and how many
// bytes of the failed append still land in the log.
struct WriteFault {
  const char* name;
  int appendFails;
  size_t lands;  // bytes of the failing append that reach the file
  int flushFails;
  int truncateFails;
  // True only when the flush fails and the cut fails too: the whole line then stays in the log, so
  // a restart may replay it and the check that "2" is absent is skipped.
  bool failedWriteMayReturn;  // a whole line that could not be cut away
};

// Lets gtest print the case by its name in failure messages.
void PrintTo(const WriteFault& f, std::ostream* os) { *os << f.name; }

class StoreWriteFaults : public ::testing::TestWithParam<WriteFault> {};

// After one good put, the faulted put of a/2 must fail without a trace in memory, in the line
// count, in the hook or in the feed, each of which still shows only the first write (1 line, 1
// call, 1 message).
TEST_P(StoreWriteFaults, FailedWriteChangesNothingAndSpoilsNothing) {
  const WriteFault& f = GetParam();
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  int hooked = 0;
  s->SetHook([&](auto&&...) { hooked++; });
  auto ch = s->Subscribe();
  ASSERT_TRUE(s->put("a", "1", D(R"({"v":1})")).ok());

  fs->arm([&](auto& x) {
    x.append = f.appendFails;
    x.appendLands = f.lands;
    x.flush = f.flushFails;
    x.truncate = f.truncateFails;
  });
  EXPECT_FALSE(s->put("a", "2", D(R"({"v":2})")).ok());
  EXPECT_FALSE(s->Get("a", "2"));
  EXPECT_EQ(s->logLines(), 1);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(testing::drain(ch).size(), 1u);

  // The next put must succeed and read back, so whatever fragment the fault left cannot swallow or
  // spoil the following line.
  ASSERT_TRUE(s->put("a", "3", D(R"({"v":3})")).ok());
  EXPECT_EQ(J(s->Get("a", "3")), R"({"v":3})");
  s.reset();

  // Both a plain reopen and a reopen after a power cut must see 1 and 3.
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "after a power cut" : "after a restart");
    if (cut) fs->powerCut();
    auto r = mustOpen("db", fs);
    EXPECT_EQ(J(r->Get("a", "1")), R"({"v":1})");
    EXPECT_EQ(J(r->Get("a", "3")), R"({"v":3})");
    if (!f.failedWriteMayReturn) {
      EXPECT_FALSE(r->Get("a", "2"));
    }
  }
}

// In AppendLeavesHalfALine, 17 bytes of the failed line land in the log; in
// HalfALineThatCannotBeCut the truncate also fails, yet 2 must still never come back, while only
// FlushFailsAndLineCannotBeCut may let it return.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreWriteFaults,
    ::testing::Values(WriteFault{"AppendFailsCleanly", 1, 0, 0, 0, false},
                      WriteFault{"AppendLeavesHalfALine", 1, 17, 0, 0, false},
                      WriteFault{"HalfALineThatCannotBeCut", 1, 17, 0, 1, false},
                      WriteFault{"FlushFails", 0, 0, 1, 0, false},
                      WriteFault{"FlushFailsAndLineCannotBeCut", 0, 0, 1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each kind of write, put, patch, inc, del and Counter, meets a failing append; the snapshot taken
// before must match afterwards.
TEST(StoreFaults, FailedWriteOfEveryOperationLeavesMemoryAsItWas) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s->put("a", "1", D(R"({"v":1,"o":{"k":1}})")).ok());
  ASSERT_EQ(*s->Counter("inv"), 1);
  const std::string before = s->Snapshot();

  // Arms one failing append; it is called again before each operation so every one of them meets
  // its own failure.
  auto failNext = [&] { fs->arm([](auto& x) { x.append = 1; }); };
  failNext();
  EXPECT_FALSE(s->put("a", "1", D(R"({"v":9})")).ok());
  failNext();
  EXPECT_FALSE(s->patch("a", "1", D(R"({"o":{"k":2}})")).ok());
  failNext();
  EXPECT_FALSE(s->inc("a", "1", "v", false, 5).ok());
  failNext();
  EXPECT_FALSE(s->del("a", "1").ok());
  failNext();
  EXPECT_FALSE(s->Counter("inv").ok());
  EXPECT_EQ(s->Snapshot(), before);
  // The first Counter call gave 1 and the failed one took no number, so the next is 2, not 3.
  EXPECT_EQ(*s->Counter("inv"), 2);  // a failed counter hands out nothing
}

// The first put leaves 5 bytes it cannot cut away; the second fails because the size query fails
// too, so the store cannot tell where the log ends; once size works the third put succeeds, and
// after reopening only "3" exists.
TEST(StoreFaults, TornLogWithUnknownSizeRefusesWritesUntilItIsKnown) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  fs->arm([](auto& x) {
    x.append = 1;
    x.appendLands = 5;
    x.truncate = 1;
    x.size = 1;
  });
  EXPECT_FALSE(s->put("a", "1", Doc()).ok());  // leaves a fragment it cannot cut
  EXPECT_FALSE(s->put("a", "2", Doc()).ok());  // cannot learn where the log ends
  ASSERT_TRUE(s->put("a", "3", Doc()).ok());
  s.reset();
  s = mustOpen("db", fs);
  EXPECT_EQ(s->Snapshot(), R"({"a":{"3":{}}})");
}

// Each case fails one step of a compaction started with five lines in the log.
TEST(StoreFaults, FailedCompactionStepLosesNothing) {
  struct Case {
    const char* name;
    void (*arm)(MemoryFiles::Faults&);
  };
  const Case cases[] = {
      {"write", [](auto& f) { f.write = 1; }},
      {"rename", [](auto& f) { f.rename = 1; }},
      {"folder flush", [](auto& f) { f.syncDir = 1; }},
      {"log truncate", [](auto& f) { f.truncate = 1; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fs = std::make_shared<MemoryFiles>();
    fs->setFile("db/data.json", R"({"a":{"old":{"v":0}}})");
    auto s = mustOpen("db", fs);
    for (int n = 0; n < 5; n++) ASSERT_TRUE(s->put("a", std::to_string(n), D(R"({"v":1})")).ok());
    fs->arm(c.arm);
    s->Compact();
    // All 5 lines are still in the log, so nothing that was folded only into a failed new
    // data.json is lost.
    EXPECT_EQ(s->logLines(), 5);  // the log still holds everything
    ASSERT_TRUE(s->put("a", "5", D(R"({"v":1})")).ok());
    s.reset();
    fs->powerCut();
    s = mustOpen("db", fs);
    // Seven documents: "old" from data.json, 0 to 4 before the compaction and 5 after it.
    EXPECT_EQ(s->Count("a"), 7u);
    EXPECT_TRUE(s->Get("a", "old"));
    EXPECT_TRUE(s->Get("a", "5"));
  }
}

// After Compact the log is empty, so after the power cut the snapshot holds both documents only if
// the new data.json is durable in the folder before the log is emptied.
TEST(StoreFaults, CompactionFlushesTheFolderBeforeEmptyingTheLog) {
  // Without the folder flush the rename of data.json.tmp can be lost while
  // the emptied log is not: every folded write would be gone.
  auto fs = std::make_shared<MemoryFiles>();
  fs->setFile("db/data.json", R"({"a":{"old":{}}})");
  fs->setFile("db/ops.log", "");
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s->put("a", "new", D(R"({"v":1})")).ok());
  s->Compact();
  EXPECT_EQ(*fs->file("db/ops.log"), "");
  s.reset();
  fs->powerCut();
  s = mustOpen("db", fs);
  EXPECT_EQ(s->Snapshot(), R"({"a":{"new":{"v":1},"old":{}}})");
}

// On an empty folder the store creates the log; the first acknowledged put must survive a power
// cut, which needs the log file itself to be durable.
TEST(StoreFaults, NewLogIsDurableBeforeTheFirstWrite) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s->put("a", "1", D(R"({"v":1})")).ok());
  s.reset();
  fs->powerCut();
  s = mustOpen("db", fs);
  EXPECT_EQ(J(s->Get("a", "1")), R"({"v":1})");
}

// Three rounds of random puts, deletions and increments on 400 identifiers, each round ended by a
// power cut; want mirrors every acknowledged result and must match the reopened store exactly.
TEST(StoreFaults, EveryAcknowledgedWriteSurvivesPowerCutsAcrossCompactions) {
  auto fs = std::make_shared<MemoryFiles>();
  std::map<std::string, double> want;  // identifier -> v
  unsigned seed = 7;
  // A fixed-seed linear congruential generator, so every run makes the same choices; the low 8
  // bits are dropped.
  auto rnd = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
  for (int round = 0; round < 3; round++) {
    auto s = mustOpen("db", fs);
    // 3500 writes per round pass the 3000-line threshold, so every round compacts once and then
    // keeps writing to the emptied log.
    for (int n = 0; n < 3500; n++) {  // one compaction inside each round too
      std::string id = std::to_string(rnd() % 400);
      switch (rnd() % 3) {
        case 0: {
          Doc d;
          d["v"] = double(n);
          ASSERT_TRUE(s->put("a", id, d).ok());
          want[id] = n;
          break;
        }
        case 1:
          ASSERT_TRUE(s->del("a", id).ok());
          want.erase(id);
          break;
        default:
          // Increments go only to identifiers want holds, since inc of a missing document fails.
          if (want.count(id)) {
            auto r = s->inc("a", id, "v", false, 1);
            ASSERT_TRUE(r.ok());
            // want takes the value inc returned, so any rounding inc applies is mirrored.
            want[id] = *r;
          }
      }
    }
    s.reset();
    fs->powerCut();
  }
  auto s = mustOpen("db", fs);
  // An exact count catches a deleted identifier coming back as well as a lost one.
  ASSERT_EQ(s->Count("a"), want.size());
  for (auto& [id, v] : want) EXPECT_EQ(s->Get("a", id)->at("v").as_double(), v) << id;
}

}  // namespace
}  // namespace pv::store
