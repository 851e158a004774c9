// kill -9 in the middle of concurrent writes: every write that was
// acknowledged must be there after a restart.

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server/testing/shop.h"

namespace pv::testing {
namespace {

using namespace std::chrono_literals;

// Eight writers each loop a put of a fresh bill and then an inc of their own field in totals/all.
// After the kill, every acknowledged put must exist. Each field must lie between that writer's
// acknowledged incs and its attempted ones, since an inc may be applied while its reply is lost.
TEST(Crash, EveryAcknowledgedWriteSurvivesKill9) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  // totals/all must exist first, because an inc on a missing document is refused.
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("totals", "all", "{}"), shop.ownerToken).status, 200);

  constexpr int kWriters = 8;
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::vector<std::string> ackedPuts;          // guarded by mu
  std::map<int, int> ackedIncs, attemptedIncs;  // guarded by mu
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; w++) {
    writers.emplace_back([&, w] {
      for (int n = 0; !stop; n++) {
        std::string id = "w" + std::to_string(w) + "-" + std::to_string(n);
        auto r = shop.prog.post("/api/put",
                                Shop::put("bills", id, R"({"w":)" + std::to_string(w) + R"(,"n":)" + std::to_string(n) +
                                                           R"(,"note":"some text to make the line longer"})"),
                                shop.ownerToken);
        if (r.status == 200) {
          std::lock_guard<std::mutex> lk(mu);
          ackedPuts.push_back(id);
        }
        {
          std::lock_guard<std::mutex> lk(mu);
          // Attempts are counted before the inc is sent, so an inc applied just as the kill cut
          // off its reply stays within the upper bound.
          attemptedIncs[w]++;
        }
        r = shop.prog.post("/api/inc", R"({"c":"totals","i":"all","f":"w)" + std::to_string(w) + R"(","n":1})",
                           shop.ownerToken);
        if (r.status == 200) {
          std::lock_guard<std::mutex> lk(mu);
          ackedIncs[w]++;
        }
      }
    });
  }
  // Kill in the middle: once plenty of writes are acknowledged, whatever the
  // machine's speed.
  auto acked = [&] {
    std::lock_guard<std::mutex> lk(mu);
    return ackedPuts.size();
  };
  // The deadline stops a slow machine from hanging here; the assertion after the join then reports
  // too few writes.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (acked() < 200 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  shop.prog.signal(SIGKILL);
  EXPECT_EQ(shop.prog.wait(), 128 + SIGKILL);
  // stop is set only after the kill, so writers keep writing until the server is gone; their
  // remaining calls fail and are not counted as acknowledged.
  stop = true;
  for (auto& t : writers) t.join();
  ASSERT_GE(ackedPuts.size(), 200u) << "too few writes to mean anything";

  ASSERT_TRUE(shop.prog.startServer(shop.dataDir, shop.prog.port())) << shop.prog.stderrText();
  int missing = 0;
  for (auto& id : ackedPuts) {
    auto v = bodyJSON(shop.prog.call("GET", "/api/doc?c=bills&i=" + id, "", shop.ownerToken));
    if (!v.is_object() || v.at("exists") != json::Value(true)) {
      // Only the first four lost ids are reported, to keep the output short; missing still counts
      // them all.
      if (++missing < 5) ADD_FAILURE() << "lost " << id;
    }
  }
  EXPECT_EQ(missing, 0) << "of " << ackedPuts.size();
  auto totals = bodyJSON(shop.prog.call("GET", "/api/doc?c=totals&i=all", "", shop.ownerToken)).at("doc");
  for (int w = 0; w < kWriters; w++) {
    double got = 0;
    // A writer none of whose incs was applied has no field, which reads as 0.
    if (auto* v = totals.as_object().if_contains("w" + std::to_string(w))) got = v->as_double();
    EXPECT_GE(got, ackedIncs[w]) << "writer " << w;
    EXPECT_LE(got, attemptedIncs[w]) << "writer " << w;
  }
}

}  // namespace
}  // namespace pv::testing
