// A writer process killed with SIGKILL in the middle of concurrent writes:
// every write it was told had succeeded must be there after a restart.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "store/store.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::TempDir;

// Runs in the child: four writers put documents and one adds to a stock
// figure; each success is reported on fd only after the call returned.
[[noreturn]] void writeUntilKilled(const std::string& dir, int fd) {
  auto s = Store::OpenStore(dir);
  if (!s.ok()) ::_exit(2);
  Store& st = **s;
  Doc p;
  p["qty"] = 0.0;
  if (!st.put("stock", "p1", p).ok()) ::_exit(3);
  auto report = [fd](const std::string& line) {
    // One write() below PIPE_BUF is atomic, so lines never interleave.
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) ::_exit(4);
  };
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; t++) {
    ts.emplace_back([&, t] {
      for (int n = 0;; n++) {
        std::string id = std::to_string(t) + "-" + std::to_string(n);
        Doc d;
        d["n"] = double(n);
        d["pad"] = std::string(200, 'x');
        if (st.put("inv", id, d).ok()) report("put " + id + "\n");
      }
    });
  }
  ts.emplace_back([&] {
    for (;;) {
      auto r = st.inc("stock", "p1", "qty", false, 1);
      if (r.ok()) report("inc " + std::to_string(int(*r)) + "\n");
    }
  });
  for (auto& t : ts) t.join();
  ::_exit(0);
}

TEST(StoreCrash, AcknowledgedWritesSurviveKillNine) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    writeUntilKilled(dir.path(), fds[1]);
  }
  ::close(fds[1]);

  // Read until a compaction (past 3000 lines) has surely happened, or for a
  // while on a slow disk, then kill.
  std::string acks;
  char buf[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  size_t lines = 0;
  while (lines < 3600 && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    acks.append(buf, size_t(n));
    lines = size_t(std::count(acks.begin(), acks.end(), '\n'));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended early with " << status;
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) acks.append(buf, size_t(n));
  ::close(fds[0]);
  ASSERT_GE(lines, 100u) << "writer too slow";

  auto s = testing::mustOpen(dir.path());
  ASSERT_TRUE(s);
  std::istringstream in(acks);
  std::string kind, what;
  int maxQty = 0;
  size_t puts = 0;
  while (in >> kind >> what) {
    if (kind == "put") {
      puts++;
      auto d = s->Get("inv", what);
      ASSERT_TRUE(d) << "acknowledged " << what << " is lost";
      EXPECT_EQ(d->at("pad").as_string().size(), 200u);
    } else {
      maxQty = std::max(maxQty, std::stoi(what));
    }
  }
  EXPECT_GT(puts, 0u);
  double qty = s->Get("stock", "p1")->at("qty").as_double();
  // The one add in flight when the writer died may or may not have landed.
  EXPECT_GE(qty, maxQty);
  EXPECT_LE(qty, maxQty + 1);
}

}  // namespace
}  // namespace pv::store
