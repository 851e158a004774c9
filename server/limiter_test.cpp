#include "server/limiter.h"

#include <gtest/gtest.h>

namespace pv::server {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
  FailTable::Clock::time_point t{std::chrono::hours(1000)};
  FailTable::Now fn() {
    return [this] { return t; };
  }
};

TEST(FailTable, FiveWrongLoginPinsLockForAMinuteFromTheFirst) {
  FakeClock clk;
  FailTable ft(clk.fn());
  for (int k = 0; k < 5; k++) {
    ASSERT_TRUE(ft.loginAllowed("u1"));
    ft.loginFailed("u1");
    clk.t += 5s;
  }
  EXPECT_FALSE(ft.loginAllowed("u1"));
  EXPECT_TRUE(ft.loginAllowed("u2")) << "other users are not affected";
  // The first failure was at 0 s; 60 s later it has aged out.
  clk.t += 34s;  // now 59 s after the first
  EXPECT_FALSE(ft.loginAllowed("u1"));
  clk.t += 1s;
  EXPECT_TRUE(ft.loginAllowed("u1"));
  // Only one has aged out: the next failure locks again.
  ft.loginFailed("u1");
  EXPECT_FALSE(ft.loginAllowed("u1"));
}

TEST(FailTable, AttemptKeysUseTenMinutesAndTheirOwnNames) {
  FakeClock clk;
  FailTable ft(clk.fn());
  for (int k = 0; k < 5; k++) ft.failAttempt("approve:m1");
  EXPECT_FALSE(ft.allowAttempt("approve:m1"));
  EXPECT_TRUE(ft.allowAttempt("approve:m2"));
  // An attempt key and a login key of the same text do not share failures.
  EXPECT_TRUE(ft.loginAllowed("approve:m1"));
  clk.t += 9min + 59s;
  EXPECT_FALSE(ft.allowAttempt("approve:m1"));
  clk.t += 1s;
  EXPECT_TRUE(ft.allowAttempt("approve:m1"));
}

TEST(FailTable, FourFailuresStillAllow) {
  FakeClock clk;
  FailTable ft(clk.fn());
  for (int k = 0; k < 4; k++) ft.failAttempt("pinreset");
  EXPECT_TRUE(ft.allowAttempt("pinreset"));
  ft.failAttempt("pinreset");
  EXPECT_FALSE(ft.allowAttempt("pinreset"));
}

}  // namespace
}  // namespace pv::server
