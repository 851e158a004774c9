// The change stream and clients that misbehave, against the running program.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "server/testing/shop.h"

namespace pv::testing {
namespace {

using namespace std::chrono_literals;

class Events : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shop.open()) << shop.error; }
  Shop shop;
};

// A raw connection is used so the response head and the open stream can be read directly; the
// token rides in the t query parameter.
TEST_F(Events, StreamSaysHelloThenEveryChange) {
  RawConn sse(shop.prog.port());
  ASSERT_TRUE(sse.connected());
  ASSERT_TRUE(sse.send("GET /api/events?t=" + shop.ownerToken + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(sse.readUntil(": hello\n\n", 2s)) << sse.received();
  const std::string& head = sse.received();
  EXPECT_NE(head.find("HTTP/1.1 200"), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
  EXPECT_NE(head.find("Cache-Control: no-store"), std::string::npos) << head;
  EXPECT_NE(head.find("X-Accel-Buffering: no"), std::string::npos) << head;

  // Each change must reach the stream within a second, as a message naming only its collection and
  // id.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("products", "p1", "{}"), shop.ownerToken).status, 200);
  ASSERT_TRUE(sse.readUntil("data: {\"c\":\"products\",\"i\":\"p1\"}\n\n", 1s)) << sse.received();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // Counter use is published under the collection "counters", with the counter's key as the id.
  ASSERT_EQ(shop.prog.post("/api/counter", R"({"k":"inv"})", shop.ownerToken).status, 200);
  EXPECT_TRUE(sse.readUntil("data: {\"c\":\"counters\",\"i\":\"inv\"}\n\n", 1s)) << sse.received();
}

TEST_F(Events, StreamNeedsASession) {
  for (std::string target : {"/api/events", "/api/events?t=nope"}) {
    auto r = shop.prog.call("GET", target);
    EXPECT_EQ(r.status, 401) << target;
    EXPECT_EQ(textOf(bodyJSON(r), "error"), "login");
  }
  // The header works as well as the query parameter.
  RawConn sse(shop.prog.port());
  ASSERT_TRUE(sse.send("GET /api/events HTTP/1.1\r\nHost: x\r\nX-Token: " + shop.ownerToken + "\r\n\r\n"));
  EXPECT_TRUE(sse.readUntil(": hello\n\n", 2s)) << sse.received();
}

// idle connects and sends nothing, while half sends a header it never finishes. Pings meanwhile
// stay under a second each. idle must be closed between 9 and 15 seconds after the start, and half
// within a second after that.
TEST_F(Events, AClientThatSendsNothingIsDroppedWhileOthersAreServed) {
  RawConn idle(shop.prog.port());
  RawConn half(shop.prog.port());
  ASSERT_TRUE(idle.connected());
  ASSERT_TRUE(half.send("GET /api/ping HTTP/1.1\r\nHost: x\r\n"));  // never finishes its header
  auto start = std::chrono::steady_clock::now();
  // Meanwhile everybody else is served at once.
  for (int k = 0; k < 20; k++) {
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(shop.prog.call("GET", "/api/ping").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(idle.waitClosed(14s)) << "still open long after 10 s";
  EXPECT_TRUE(half.waitClosed(1s));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 9s);
  EXPECT_LE(took, 15s);
}

}  // namespace
}  // namespace pv::testing
