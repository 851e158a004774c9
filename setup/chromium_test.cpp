// A real Chromium opens the app window's address: the same command line the
// app window uses, headless so it runs without a desktop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "setup/test_http_server.h"
#include "setup/test_support.h"
#include "setup/window_args.h"

extern char** environ;

namespace pv::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";

// Runs chromium in a process group of its own so that it and every helper
// process it starts can be ended together.
class Browser {
 public:
  explicit Browser(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(kChromium)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, kChromium, &files, &attr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
  }
  ~Browser() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ::kill(-pid_, SIGKILL);  // helpers that outlived the main process
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

TEST(RealChromium, OpensTheAppWindowAddress) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << kChromium << " is not installed";
  pv::testing::TempDir dir;
  pv::testing::TestHttpServer server(
      pv::testing::TestHttpServer::reply(200, "<!doctype html><title>Parvelok</title><p>counter</p>"));
  const std::string profile = dir / "window";

  auto args = windowArgs(server.url(), profile, true);
  // Headless and quiet: no desktop here, and nothing but our page on the wire.
  for (const char* a : {"--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--disable-quic"}) {
    args.push_back(a);
  }
  if (::geteuid() == 0) args.push_back("--no-sandbox");

  Browser browser(args);
  ASSERT_TRUE(browser.started());
  EXPECT_TRUE(server.waitFor("GET / HTTP/1.1", 60s)) << "chromium never asked for the page";
  // The window kept its own profile where it was told to.
  EXPECT_TRUE(std::filesystem::exists(profile + "/Default") || std::filesystem::exists(profile + "/Local State"));
}

}  // namespace
}  // namespace pv::platform
