// Opening, replay, compaction, the write path with its guard and hook, and the
// change feed, on the real disk unless a case needs the in-memory one.

#include "store/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "store/memory_files.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::D;
using testing::J;
using testing::MemoryFiles;
using testing::mustOpen;
using testing::slurp;
using testing::spit;
using testing::TempDir;

// Counts newline characters, so a final line without '\n' is not counted.
int countLines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// ---- opening and replay

TEST(StoreOpen, LogAloneIsReplayedFoldedAndEmptied) {
  TempDir dir;
  spit(dir.file("ops.log"),
       "{\"o\":\"put\",\"c\":\"a\",\"i\":\"1\",\"d\":{\"x\":1,\"n\":{\"k\":[1,2]}}}\n"
       "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\"}\n"      // no d: an empty document
       "not json at all\n"                               // skipped
       "{\"o\":\"put\",\"c\":\"b\",\"i\":\"9\",\"d\":{\"v\":1}}\n"
       "{\"o\":\"del\",\"c\":\"b\",\"i\":\"9\"}\n"
       "{\"o\":\"del\",\"c\":\"nowhere\",\"i\":\"9\"}\n"  // nothing to remove
       "{\"o\":\"put\",\"c\":\"a\",\"i\":\"3\",\"d\":{\"x\":");  // cut short by a crash
  // Five lines parse; the garbage line and the torn last line are skipped, and the open folds the
  // result into data.json and empties the log.
  auto s = mustOpen(dir.path());
  ASSERT_TRUE(s);
  EXPECT_EQ(J(s->Get("a", "1")), R"({"n":{"k":[1,2]},"x":1})");
  EXPECT_EQ(J(s->Get("a", "2")), "{}");
  EXPECT_FALSE(s->Get("a", "3"));
  EXPECT_FALSE(s->Get("b", "9"));
  EXPECT_EQ(s->Count("b"), 0u);  // emptied, still there
  EXPECT_EQ(s->Count("nowhere"), 0u);
  // Collection "b" stays as an empty object after its only document is deleted, while a deletion
  // in the never-created "nowhere" creates nothing.
  EXPECT_EQ(slurp(dir.file("data.json")), R"({"a":{"1":{"n":{"k":[1,2]},"x":1},"2":{}},"b":{}})");
  EXPECT_EQ(slurp(dir.file("ops.log")), "");
  EXPECT_EQ(s->logLines(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("data.json.tmp")));
}

TEST(StoreOpen, OnlyParsedLinesCountTowardsCompaction) {
  struct Case {
    const char* name;
    const char* log;
    bool compacts;
  };
  const Case cases[] = {
      {"a deletion in a missing collection still counts",
       "{\"o\":\"del\",\"c\":\"none\",\"i\":\"x\"}\n", true},
      {"an unknown operation still counts", "{\"o\":\"zap\",\"c\":\"a\",\"i\":\"x\"}\n", true},
      {"garbage does not", "garbage\n{\"o\":\"put\",\"c\":1}\n", false},
      {"a torn line does not", "{\"o\":\"put\",\"c\":\"a\",\"i\":\"x\",\"d\":{", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    spit(dir.file("ops.log"), c.log);
    auto s = mustOpen(dir.path());
    ASSERT_TRUE(s);
    EXPECT_EQ(std::filesystem::exists(dir.file("data.json")), c.compacts);
    EXPECT_EQ(slurp(dir.file("ops.log")).empty(), c.compacts);
  }
}

TEST(StoreOpen, TornTailNeverSpoilsTheNextLine) {
  // A crash cut the first line after a compaction short: nothing is replayed,
  // so nothing compacts it away, and the next write lands right behind it.
  auto fs = std::make_shared<MemoryFiles>();
  // The only line is torn, so the open replays nothing and does not compact.
  fs->setFile("db/ops.log", R"({"o":"put","c":"a","i":"1","d":{"x)");
  {
    auto s = mustOpen("db", fs);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->put("a", "2", D(R"({"y":2})")).ok());
  }
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s);
  // The new line must read back whole, so it cannot have been appended onto the torn fragment.
  EXPECT_EQ(J(s->Get("a", "2")), R"({"y":2})");
  EXPECT_FALSE(s->Get("a", "1"));
}

// Unclosed object, array at the top, a collection as an array, a document as a number, empty text:
// each must fail the open and leave both files unchanged, so the pending log line is not folded
// into a lost store.
TEST(StoreOpen, DamagedDataJsonFailsAndTouchesNothing) {
  for (const char* text : {"{\"a\":{\"1\":{}}", "[1,2]", "{\"a\":[]}", "{\"a\":{\"1\":5}}", ""}) {
    SCOPED_TRACE(text);
    TempDir dir;
    spit(dir.file("data.json"), text);
    spit(dir.file("ops.log"), "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\"}\n");
    auto s = Store::OpenStore(dir.path());
    ASSERT_FALSE(s.ok());
    // rfind with position 0 checks only that the message starts with the prefix.
    EXPECT_EQ(s.error().message.rfind("data.json is damaged: ", 0), 0u) << s.error().message;
    EXPECT_EQ(slurp(dir.file("data.json")), text);
    EXPECT_EQ(slurp(dir.file("ops.log")), "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\"}\n");
  }
}

// Pads of 500 to 799 bytes over 9000 documents push the text past 5 MiB; keys from 100000 to
// 108999 all have six digits, so sorted order equals numeric order and the snapshot can reproduce
// the text exactly, including the escaped quote inside tags.
TEST(StoreOpen, LargeDataJsonReadsBackExactly) {
  // Larger than the reader's window, so documents straddle its refills.
  std::string text = "{\"big\":{";
  for (int n = 0; n < 9000; n++) {
    if (n) text += ",";
    text += "\"" + std::to_string(100000 + n) + "\":{\"n\":" + std::to_string(n) + ",\"pad\":\"" +
            std::string(500 + n % 300, 'x') + "\",\"tags\":[\"a\",{\"q\":\"\\\"\"}]}";
  }
  text += "},\"empty\":{}}";
  ASSERT_GT(text.size(), 5u << 20);
  auto fs = std::make_shared<MemoryFiles>();
  fs->setFile("db/data.json", text);
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Count("big"), 9000u);
  EXPECT_TRUE(s->Snapshot() == text) << "sorted and escaped alike, it must read back byte for byte";
}

TEST(StoreOpen, NullsAndEscapesInDataJson) {
  auto fs = std::make_shared<MemoryFiles>();
  fs->setFile("db/data.json",
              " { \"nulls\" : null ,\"a\":{\"x\":null,\"\\u00e9\":{\"t\":\"\\u20b9\\n\"}} } \n");
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Snapshot(), "{\"a\":{\"x\":{},\"\xc3\xa9\":{\"t\":\"\xe2\x82\xb9\\n\"}},\"nulls\":{}}");
}

// null as the whole file counts as an empty store rather than a damaged one.
TEST(StoreOpen, NullDataJsonIsAnEmptyStore) {
  TempDir dir;
  spit(dir.file("data.json"), "null");
  auto s = mustOpen(dir.path());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Snapshot(), "{}");
}

TEST(StoreOpen, UnreadableDataJsonOnDiskStopsTheOpen) {
  // Running as root defeats permission bits; a folder in the file's place
  // gives the same "exists but cannot be read".
  TempDir dir;
  std::filesystem::create_directory(dir.file("data.json"));
  auto s = Store::OpenStore(dir.path());
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("data.json cannot be read"), std::string::npos);
  // The open stops before the log is created.
  EXPECT_FALSE(std::filesystem::exists(dir.file("ops.log")));
}

TEST(StoreOpen, CreatesTheFolderWithItsParents) {
  TempDir dir;
  auto s = mustOpen(dir.file("x/y/db"));
  ASSERT_TRUE(s);
  EXPECT_TRUE(std::filesystem::exists(dir.file("x/y/db/ops.log")));
}

// The empty identifier must survive both a replay of the log and, after Compact, a read of
// data.json.
TEST(StoreOpen, EmptyDocumentStaysAfterRestartFromLogAndFromData) {
  TempDir dir;
  {
    auto s = mustOpen(dir.path());
    ASSERT_TRUE(s->put("a", "", Doc()).ok());  // the empty identifier is allowed too
  }
  {
    auto s = mustOpen(dir.path());  // from the log
    EXPECT_EQ(J(s->Get("a", "")), "{}");
    s->Compact();
  }
  auto s = mustOpen(dir.path());  // from data.json
  EXPECT_EQ(J(s->Get("a", "")), "{}");
}

// ---- compaction

TEST(StoreCompaction, FoldsOnTheWriteAfter3000Lines) {
  // Exactly 3000 lines fold nothing and leave no data.json; the write that makes the 3001st line
  // triggers the fold and empties the log.
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  for (int n = 0; n < 3000; n++) ASSERT_TRUE(s->put("a", std::to_string(n), D(R"({"v":1})")).ok());
  EXPECT_EQ(countLines(*fs->file("db/ops.log")), 3000);
  EXPECT_EQ(s->logLines(), 3000);
  EXPECT_FALSE(fs->file("db/data.json"));

  ASSERT_TRUE(s->del("a", "0").ok());
  EXPECT_EQ(*fs->file("db/ops.log"), "");
  EXPECT_EQ(s->logLines(), 0);
  s.reset();

  fs->setFile("db/ops.log", "");  // prove data.json alone holds all 3001 changes
  s = mustOpen("db", fs);
  // 3000 puts minus the deleted "0" leave 2999.
  EXPECT_EQ(s->Count("a"), 2999u);
  EXPECT_FALSE(s->Get("a", "0"));
  EXPECT_TRUE(s->Get("a", "2999"));
}

// Keys are sorted bytewise at every depth, so "10" comes before "2", with no blank space; a whole
// number such as 1 is written without a fraction.
TEST(StoreCompaction, DataJsonIsSortedWithoutWhiteSpace) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  ASSERT_TRUE(s->put("b", "2", D(R"({"z":1,"a":[1,{"y":2,"x":1.5}],"m":"t\"q"})")).ok());
  ASSERT_TRUE(s->put("a", "1", Doc()).ok());
  ASSERT_TRUE(s->put("b", "10", D(R"({"n":null,"f":false})")).ok());
  const std::string want =
      R"({"a":{"1":{}},"b":{"10":{"f":false,"n":null},"2":{"a":[1,{"x":1.5,"y":2}],"m":"t\"q","z":1}}})";
  EXPECT_EQ(s->Snapshot(), want);
  s->Compact();
  EXPECT_EQ(slurp(dir.file("data.json")), want);
  EXPECT_EQ(slurp(dir.file("ops.log")), "");
}

// ---- the log line

TEST(StoreLog, LinesHoldOperationCollectionIdentifierDocumentInOrder) {
  // Each line puts o, c, i and d in that order, while the document keeps its own key order (x
  // before b), unlike the sorted snapshot.
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  ASSERT_TRUE(s->put("a", "1", D(R"({"x":1,"b":"2"})")).ok());
  ASSERT_TRUE(s->put("a", "2", Doc()).ok());
  ASSERT_TRUE(s->del("a", "1").ok());
  ASSERT_TRUE(s->del("a", "gone").ok());
  ASSERT_TRUE(s->put("q\"\n", "\\", D(R"({"t":"\u0001"})")).ok());
  ASSERT_TRUE(s->patch("a", "2", D(R"({"p":3})")).ok());
  // An empty document omits d, a deletion of a missing identifier is still logged, a patch appears
  // as a put line, and quotes, newlines, backslashes and control characters are escaped.
  EXPECT_EQ(*fs->file("db/ops.log"),
            "{\"o\":\"put\",\"c\":\"a\",\"i\":\"1\",\"d\":{\"x\":1,\"b\":\"2\"}}\n"
            "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\"}\n"
            "{\"o\":\"del\",\"c\":\"a\",\"i\":\"1\"}\n"
            "{\"o\":\"del\",\"c\":\"a\",\"i\":\"gone\"}\n"
            "{\"o\":\"put\",\"c\":\"q\\\"\\n\",\"i\":\"\\\\\",\"d\":{\"t\":\"\\u0001\"}}\n"
            "{\"o\":\"put\",\"c\":\"a\",\"i\":\"2\",\"d\":{\"p\":3}}\n");
  EXPECT_EQ(s->logLines(), 6);
}

// ---- operations

TEST(StoreOps, ReturnedAndGivenDocumentsAreCopies) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  Doc d = D(R"({"x":{"y":1}})");
  ASSERT_TRUE(s->put("a", "1", d).ok());
  d["x"].as_object()["y"] = 2.0;
  auto got = s->Get("a", "1");
  ASSERT_TRUE(got);
  (*got)["x"].as_object()["y"] = 3.0;
  EXPECT_EQ(J(s->Get("a", "1")), R"({"x":{"y":1}})");
}

// Signed and unsigned integers, even inside an array, are stored as doubles.
TEST(StoreOps, IntegersBecomeDoublesOnTheWayIn) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  Doc d;
  d["n"] = std::int64_t(5);
  d["a"] = json::Array{std::uint64_t(7)};
  ASSERT_TRUE(s->put("a", "1", d).ok());
  auto got = s->Get("a", "1");
  EXPECT_TRUE(got->at("n").is_double());
  EXPECT_TRUE(got->at("a").as_array()[0].is_double());
}

// Nested objects merge key by key; arrays, scalars and a change of type are replaced whole, and a
// null in the patch is stored as null rather than removing the key.
TEST(StoreOps, PatchMergesObjectsAndReplacesEverythingElse) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  ASSERT_TRUE(s->put("a", "1", D(R"({"o":{"k":1,"m":2},"arr":[1,2],"n":5,"keep":true})")).ok());
  ASSERT_TRUE(s->patch("a", "1", D(R"({"o":{"m":3},"arr":[9],"n":{"x":1},"z":null})")).ok());
  EXPECT_EQ(J(s->Get("a", "1")), R"({"arr":[9],"keep":true,"n":{"x":1},"o":{"k":1,"m":3},"z":null})");
}

// Both fail with a missing-document error, write no log line and send no change message.
TEST(StoreOps, PatchAndIncOfMissingDocumentWriteAndAnnounceNothing) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  auto ch = s->Subscribe();
  auto p = s->patch("a", "1", D(R"({"x":1})"));
  ASSERT_FALSE(p.ok());
  EXPECT_TRUE(isMissing(p.error()));
  auto i = s->inc("a", "1", "x", false, 1);
  ASSERT_FALSE(i.ok());
  EXPECT_TRUE(isMissing(i.error()));
  EXPECT_EQ(*fs->file("db/ops.log"), "");
  EXPECT_FALSE(s->Get("a", "1"));
  EXPECT_EQ(ch->size(), 0u);
}

// Each result is rounded to two decimals, so three adds of 0.1 give exactly 0.3, -2.345 gives
// -2.35 and 1.005 gives 1.01; a start that is not a number counts as 0; the path splits on dots,
// and any non-object on the way, such as 5 or [1], is replaced by an object.
TEST(StoreOps, IncRoundsToPaiseAndWalksThePath) {
  struct Case {
    const char* start;
    const char* path;
    std::vector<double> amounts;
    double want;
    const char* after;
  };
  const Case cases[] = {
      {R"({})", "x", {0.1, 0.1, 0.1}, 0.3, R"({"x":0.3})"},
      {R"({"x":0})", "x", {-2.345}, -2.35, R"({"x":-2.35})"},
      {R"({"x":"7"})", "x", {1}, 1, R"({"x":1})"},  // text of digits is not a number
      {R"({"s":{"main":4,"b":1}})", "s.main", {-1.5}, 2.5, R"({"s":{"b":1,"main":2.5}})"},
      {R"({"s":5})", "s.main.q", {2}, 2, R"({"s":{"main":{"q":2}}})"},  // non-objects give way
      {R"({"s":[1]})", "s.x", {1.005}, 1.01, R"({"s":{"x":1.01}})"},
  };
  TempDir dir;
  auto s = mustOpen(dir.path());
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string id = std::to_string(n++);
    ASSERT_TRUE(s->put("p", id, D(c.start)).ok());
    double got = 0;
    for (double a : c.amounts) {
      auto r = s->inc("p", id, c.path, false, a);
      ASSERT_TRUE(r.ok());
      got = *r;
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(J(s->Get("p", id)), c.after);
  }
  s.reset();
  // After a reopen from the log the values are the rounded ones memory held.
  s = mustOpen(dir.path());  // what the log holds is what memory held
  EXPECT_EQ(J(s->Get("p", "0")), R"({"x":0.3})");
  EXPECT_EQ(J(s->Get("p", "4")), R"({"s":{"main":{"q":2}}})");
}

// Counters are stored in collection "counters" under their name as field n: a stored 4.7 is cut to
// 4 so the next value is 5 and other fields are dropped, a text "9" counts as nothing and gives 1,
// and the count survives a restart.
TEST(StoreOps, CountersStartAtOneAndCutToWholeNumbers) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  EXPECT_EQ(*s->Counter("inv"), 1);
  EXPECT_EQ(*s->Counter("inv"), 2);
  ASSERT_TRUE(s->put("counters", "odd", D(R"({"n":4.7,"other":1})")).ok());
  EXPECT_EQ(*s->Counter("odd"), 5);
  EXPECT_EQ(J(s->Get("counters", "odd")), R"({"n":5})");  // only n is kept
  ASSERT_TRUE(s->put("counters", "text", D(R"({"n":"9"})")).ok());
  EXPECT_EQ(*s->Counter("text"), 1);
  s.reset();
  s = mustOpen(dir.path());
  EXPECT_EQ(*s->Counter("inv"), 3);
}

// ---- guard and hook

struct HookCall {
  std::string c, i, oldDoc, newDoc;
  bool operator==(const HookCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const HookCall& h) {
  return os << h.c << "/" << h.i << " " << h.oldDoc << " -> " << h.newDoc;
}

// In this sequence the guard sees only non-quiet puts and patches, with the stored document or
// null, and may change what is stored; the hook sees non-quiet writes that changed something, inc
// included; quiet writes and Counter reach neither, and "_private" is guarded but not hooked.
TEST(StoreHooks, GuardAndHookSeeWhatTheyShouldAndQuietWritesSkipBoth) {
  TempDir dir;
  auto s = mustOpen(dir.path());
  std::vector<std::string> guarded;
  std::vector<HookCall> hooked;
  s->SetGuard([&](const std::string& c, const Doc* stored, Doc& next) {
    guarded.push_back(c + " " + (stored ? J(*stored) : "-") + " " + J(next));
    next["g"] = std::int64_t(1);  // the guard may change what is stored
  });
  s->SetHook([&](const std::string& c, const std::string& i, const Doc* o, const Doc* n) {
    hooked.push_back({c, i, o ? J(*o) : "-", n ? J(*n) : "-"});
  });

  ASSERT_TRUE(s->put("a", "1", D(R"({"x":1})")).ok());
  ASSERT_TRUE(s->patch("a", "1", D(R"({"y":2})")).ok());
  ASSERT_TRUE(s->inc("a", "1", "x", false, 1).ok());  // no guard
  ASSERT_TRUE(s->del("a", "1").ok());                 // no guard
  ASSERT_TRUE(s->del("a", "never").ok());             // no hook: nothing was there
  ASSERT_TRUE(s->put("a", "q", D(R"({"x":1})"), true).ok());
  ASSERT_TRUE(s->patch("a", "q", D(R"({"x":2})"), true).ok());
  ASSERT_TRUE(s->inc("a", "q", "x", true, 1).ok());
  ASSERT_TRUE(s->del("a", "q", true).ok());
  ASSERT_TRUE(s->put("_private", "1", D(R"({"x":1})")).ok());  // guarded, not hooked
  ASSERT_TRUE(s->Counter("inv").ok());

  EXPECT_EQ(guarded, (std::vector<std::string>{
                         R"(a - {"x":1})",
                         R"(a {"g":1,"x":1} {"g":1,"x":1,"y":2})",
                         R"(_private - {"x":1})",
                     }));
  EXPECT_EQ(hooked, (std::vector<HookCall>{
                        {"a", "1", "-", R"({"g":1,"x":1})"},
                        {"a", "1", R"({"g":1,"x":1})", R"({"g":1,"x":1,"y":2})"},
                        {"a", "1", R"({"g":1,"x":1,"y":2})", R"({"g":1,"x":2,"y":2})"},
                        {"a", "1", R"({"g":1,"x":2,"y":2})", "-"},
                    }));
  // What the guard added reached the log as a double, like everything else.
  s.reset();
  s = mustOpen(dir.path());
  EXPECT_EQ(J(s->Get("_private", "1")), R"({"g":1,"x":1})");
  EXPECT_TRUE(s->Get("_private", "1")->at("g").is_double());
}

// A guard that throws refuses the write: nothing in memory and nothing in the log.
TEST(StoreHooks, ThrowingGuardRefusesTheWrite) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  s->SetGuard([](const std::string&, const Doc*, Doc&) { throw std::runtime_error("no"); });
  EXPECT_FALSE(s->put("a", "1", Doc()).ok());
  EXPECT_FALSE(s->Get("a", "1"));
  EXPECT_EQ(*fs->file("db/ops.log"), "");
}

// ---- change feed

TEST(StoreFeed, EveryWriteAnnouncesCollectionAndIdentifier) {
  // Every write sends one message naming its collection and identifier, quiet writes and a
  // deletion of a missing identifier included, and Counter appears under counters; after
  // Unsubscribe nothing more arrives.
  TempDir dir;
  auto s = mustOpen(dir.path());
  auto ch = s->Subscribe();
  ASSERT_TRUE(s->put("a", "1", Doc()).ok());
  ASSERT_TRUE(s->put("q\"", "x\ny", Doc(), true).ok());
  ASSERT_TRUE(s->patch("a", "1", D(R"({"x":1})")).ok());
  ASSERT_TRUE(s->inc("a", "1", "x", true, 1).ok());
  ASSERT_TRUE(s->del("a", "none").ok());
  ASSERT_TRUE(s->Counter("inv").ok());
  EXPECT_EQ(testing::drain(ch), (std::vector<std::string>{
                                    R"({"c":"a","i":"1"})",
                                    R"({"c":"q\"","i":"x\ny"})",
                                    R"({"c":"a","i":"1"})",
                                    R"({"c":"a","i":"1"})",
                                    R"({"c":"a","i":"none"})",
                                    R"({"c":"counters","i":"inv"})",
                                }));
  s->Unsubscribe(ch);
  ASSERT_TRUE(s->put("a", "2", Doc()).ok());
  EXPECT_EQ(ch->size(), 0u);
}

// busy is drained after each write and sees all 300; idle keeps only the first kCapacity messages,
// 0 through 255, and drops later ones instead of holding up the writes.
TEST(StoreFeed, FullSubscriberMissesMessagesWithoutSlowingOthers) {
  auto fs = std::make_shared<MemoryFiles>();
  auto s = mustOpen("db", fs);
  auto idle = s->Subscribe();
  auto busy = s->Subscribe();
  std::vector<std::string> seen;
  for (int n = 0; n < 300; n++) {
    ASSERT_TRUE(s->put("a", std::to_string(n), Doc()).ok());
    for (auto& m : testing::drain(busy)) seen.push_back(m);
  }
  EXPECT_EQ(seen.size(), 300u);
  auto got = testing::drain(idle);
  ASSERT_EQ(got.size(), ChangeChannel::kCapacity);
  EXPECT_EQ(got.front(), R"({"c":"a","i":"0"})");
  EXPECT_EQ(got.back(), R"({"c":"a","i":"255"})");
}

// pop times out with nothing, returns a value offered from another thread and calls the waker once
// for it; close wakes a waiting pop early with nothing, and offer after close returns false.
TEST(ChangeChannelTest, PopWaitsWakesAndCloses) {
  ChangeChannel ch;
  int wakes = 0;
  ch.setWaker([&] { wakes++; });
  EXPECT_FALSE(ch.pop(10));  // times out
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ch.offer("m");
  });
  EXPECT_EQ(ch.pop(5000), "m");
  t.join();
  EXPECT_EQ(wakes, 1);

  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ch.close();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ch.pop(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  closer.join();
  EXPECT_FALSE(ch.offer("late"));
}

}  // namespace
}  // namespace pv::store
