/*
 * Tests the address normaliser against a table of typed addresses. Tests the reachability check
 * against local HTTP servers that answer with the product's page, answer with something else,
 * refuse the connection, or accept it and stay silent.
 */
#include "setup/main_url.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "setup/test_http_server.h"

namespace pv::platform {
namespace {

using pv::testing::TestHttpServer;

const std::string kEnter = "Enter the address of the main computer";
const std::string kBad = "That address does not look right \u2014 it is like 192.168.1.20";

// ok picks which side of the result is compared with want.
struct UrlCase {
  const char* typed;
  const char* want;  // the base address, or the error message
  bool ok;
};

TEST(NormMainURL, TypedAddresses) {
  const UrlCase cases[] = {
      {"192.168.1.20", "http://192.168.1.20:8770/", true},
      {"  192.168.1.20\t\n", "http://192.168.1.20:8770/", true},
      {"http://192.168.1.20", "http://192.168.1.20:8770/", true},
      {"https://192.168.1.20:9443", "http://192.168.1.20:9443/", true},
      {"https://shop.local:9000///", "http://shop.local:9000/", true},
      {"192.168.1.20:8771/", "http://192.168.1.20:8771/", true},
      {"[fe80::1]:9000", "http://[fe80::1]:9000/", true},
      {"::1", "http://[::1]:8770/", true},
      {"[::1]", "http://[::1]:8770/", true},
      {"http://[2001:db8::5]/", "http://[2001:db8::5]:8770/", true},
      {"", kEnter.c_str(), false},
      {"   ", kEnter.c_str(), false},
      {"http://", kEnter.c_str(), false},
      {"https:///", kEnter.c_str(), false},
      {"192.168.1.20/api", kBad.c_str(), false},
      {"http://192.168.1.20:8770/api/ping", kBad.c_str(), false},
      {"shop pc", kBad.c_str(), false},
      {"user@192.168.1.20", kBad.c_str(), false},
      {"192.168.1.20?x=1", kBad.c_str(), false},
      {"192.168.1.20#top", kBad.c_str(), false},
      {"\\\\shop\\parvelok", kBad.c_str(), false},
      {":8770", kBad.c_str(), false},
      {"192.168.1.20:", kBad.c_str(), false},
      {"192.168.1.20:port", kBad.c_str(), false},
      {"192.168.1.20:70000", kBad.c_str(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed: \"") + c.typed + "\"");
    auto got = normMainURL(c.typed);
    // The ASSERT stops the case before value() or error() is read from the wrong side.
    ASSERT_EQ(got.ok(), c.ok);
    if (c.ok) EXPECT_EQ(got.value(), c.want);
    else EXPECT_EQ(got.error().message, c.want);
  }
}

// A port on 127.0.0.1 that nothing listens on: bound once, then let go.
int closedPort() {
  // The zeroed address has port 0, so bind lets the system pick a free port, which getsockname
  // reads back before the socket closes.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(CheckMain, ParvelokAnswering) {
  TestHttpServer server(TestHttpServer::reply(200, "<!doctype html><title>Parvelok</title>"));
  const std::string typed = "127.0.0.1:" + std::to_string(server.port());
  auto got = checkMain(typed);
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(got.value(), server.url());
  EXPECT_TRUE(server.waitFor("GET / ", std::chrono::seconds(1)));
}

TEST(CheckMain, SomethingElseAnswering) {
  // Another web server, and a Parvelok-looking page that is an error page.
  TestHttpServer other(TestHttpServer::reply(200, "<title>Router login</title>"));
  TestHttpServer failing(TestHttpServer::reply(500, "Parvelok crashed"));
  // A 200 page without the name and an error status whose body has the name are both refused.
  for (auto* s : {&other, &failing}) {
    auto got = checkMain("127.0.0.1:" + std::to_string(s->port()));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message, "Something answered at " + s->url() + ", but it is not Parvelok");
  }
}

TEST(CheckMain, NothingAnswering) {
  // A refused connection on a closed port gives the same not-answering message as a silent server.
  const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  const std::string want = "Parvelok is not answering at " + url +
                           " \u2014 is Parvelok open on the main computer, and are both on the same Wi-Fi?";
  auto refused = checkMain(url);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, want);

  // A computer that takes the connection but never answers must not hang the
  // counter's setup: the 4-second limit ends it.
  TestHttpServer mute("", TestHttpServer::Mode::Silent);
  // The limit under test is checkMain's 4 s; the 30 s bound leaves room for a slow machine.
  auto start = std::chrono::steady_clock::now();
  auto silent = checkMain(mute.url());
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error().message, "Parvelok is not answering at " + mute.url() +
                                        " \u2014 is Parvelok open on the main computer, and are both on "
                                        "the same Wi-Fi?");
  // Without a limit the call would last until the mute server gives up (2 min).
  EXPECT_LT(took, std::chrono::seconds(30));
}

// The address fails normalisation, so checkMain returns the bad-address message before any request
// is made.
TEST(CheckMain, BadAddressIsNotFetched) {
  auto got = checkMain("192.168.1.20/api");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message, kBad);
}

}  // namespace
}  // namespace pv::platform
