/*
 * Checks the access rules case by case: which peer addresses count as loopback, the role ranks,
 * which role may write which collection and what refusal body it gets, and which Origin headers
 * are foreign. It also checks which interface addresses become LAN URLs.
 */
#include "server/access.h"

#include <gtest/gtest.h>

#include "server/lan.h"

namespace pv::server {
namespace {

TEST(Access, LoopbackPeersOnly) {
  struct Case {
    const char* ip;
    bool local;
  };
  // A zone-marked link-local address, the unspecified address, host names and trailing junk must
  // all fail.
  const Case cases[] = {
      {"127.0.0.1", true},     {"127.8.9.10", true},       {"::1", true},
      {"::ffff:127.0.0.1", true},  {"192.168.1.20", false}, {"10.0.0.1", false},
      {"::ffff:192.168.1.20", false}, {"fe80::1%eth0", false}, {"0.0.0.0", false},
      {"", false},             {"localhost", false},       {"127.0.0.1x", false},
  };
  for (auto& c : cases) {
    http::Request r;
    r.peer = c.ip;
    EXPECT_EQ(isLocal(r), c.local) << c.ip;
  }
}

TEST(Access, RoleRanks) {
  EXPECT_EQ(roleRank("owner"), 3);
  EXPECT_EQ(roleRank("manager"), 2);
  EXPECT_EQ(roleRank("cashier"), 1);
  EXPECT_EQ(roleRank("salesman"), 1);
  EXPECT_EQ(roleRank("Owner"), 0);
  EXPECT_EQ(roleRank(""), 0);
}

TEST(Access, CollectionWriteCheck) {
  struct Case {
    const char* role;
    const char* c;
    const char* refusal;  // "" when allowed
  };
  // An empty role still writes unlisted collections. Only a leading "b_" marks a branch, so
  // "xb_invoices" passes and a bare "b_" is refused.
  const Case cases[] = {
      {"cashier", "invoices", ""},     {"salesman", "drafts", ""},    {"", "products", ""},
      {"cashier", "meta", "role"},     {"manager", "meta", ""},       {"manager", "ledgers", ""},
      {"cashier", "vouchers", "role"}, {"cashier", "bankrec", "role"}, {"cashier", "bankstmt", "role"},
      {"manager", "users", "role"},    {"owner", "users", ""},        {"manager", "paylinks", "role"},
      {"owner", "paylinks", ""},       {"owner", "b_invoices", "branch"}, {"cashier", "b_", "branch"},
      {"owner", "xb_invoices", ""},
  };
  for (auto& c : cases) {
    // Fields in order: user id, role, name, and an empty seen time.
    Session s{"u", c.role, "n", {}};
    http::Response w;
    bool ok = canWrite(w, s, c.c);
    SCOPED_TRACE(std::string(c.role) + " " + c.c);
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(ok);
      continue;
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(w.status, 403);
    auto v = json::parse(w.body);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->at("error").as_string(), c.refusal);
    // The refusal body must hold only the error code and the message.
    EXPECT_EQ(v->as_object().size(), 2u) << "exactly error and message";
  }
}

TEST(Access, ForeignOrigins) {
  struct Case {
    const char* origin;
    bool foreign;
  };
  const Case cases[] = {
      {"", false},
      {"http://127.0.0.1:8770", false},
      {"http://localhost:8770", false},
      {"http://[::1]:8770", false},
      {"http://127.0.0.1:8771", true},
      {"https://127.0.0.1:8770", true},
      {"http://evil.example:8770", true},
      {"null", true},
  };
  for (auto& c : cases) {
    http::Request r;
    // An empty case sends no Origin header at all, as a non-browser client would.
    if (*c.origin) r.headers.emplace_back("Origin", c.origin);
    EXPECT_EQ(foreignOrigin(r, 8770), c.foreign) << c.origin;
  }
}

TEST(Lan, OnlyIPv4OfInterfacesThatAreUpAndNotLoopback) {
  // Expected: the loopback interface, the down interface, IPv6 and 169.254 addresses are dropped.
  // A v4-mapped address yields its IPv4 form, and URLs are ordered by the first field, keeping
  // input order where it is equal.
  std::vector<InterfaceAddress> addrs = {
      {3, true, false, "10.1.2.3"},
      {1, true, true, "127.0.0.1"},
      {2, true, false, "192.168.1.20"},
      {2, true, false, "fe80::1"},
      {2, true, false, "169.254.3.4"},
      {4, false, false, "172.16.0.9"},
      {5, true, false, "::ffff:192.168.7.7"},
      {2, true, false, "192.168.1.21"},
  };
  EXPECT_EQ(lanURLsFrom(addrs, 8770),
            (std::vector<std::string>{"http://192.168.1.20:8770/", "http://192.168.1.21:8770/",
                                      "http://10.1.2.3:8770/", "http://192.168.7.7:8770/"}));
}

}  // namespace
}  // namespace pv::server
