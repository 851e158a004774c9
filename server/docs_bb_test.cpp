// The document routes of the running program, over HTTP.

#include <strings.h>

#include <gtest/gtest.h>

#include "server/testing/shop.h"

namespace pv::testing {
namespace {

// Each test opens a fresh shop with its owner's session; post and doc wrap the running program's
// HTTP calls.
class Docs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shop.open()) << shop.error; }

  http::ClientResponse post(const std::string& path, const std::string& body, const std::string& token) {
    return shop.prog.post(path, body, token);
  }
  json::Value doc(const std::string& c, const std::string& i, const std::string& token) {
    return bodyJSON(shop.prog.call("GET", "/api/doc?c=" + c + "&i=" + i, "", token));
  }

  Shop shop;
};

// An error body must have exactly two members, an error code and a non-empty message; the message
// text is compared only when one is given.
void expectError(const http::ClientResponse& r, int status, const std::string& code,
                 const std::string& message = "") {
  EXPECT_EQ(r.status, status) << r.body;
  auto v = bodyJSON(r);
  ASSERT_TRUE(v.is_object()) << r.body;
  EXPECT_EQ(v.as_object().size(), 2u) << r.body;
  EXPECT_EQ(textOf(v, "error"), code) << r.body;
  EXPECT_FALSE(textOf(v, "message").empty()) << r.body;
  if (!message.empty()) {
    EXPECT_EQ(textOf(v, "message"), message);
  }
}

// Each route is refused both with no token and with a 48-character token that names no session.
// The body is well formed, so only the session can be at fault.
TEST_F(Docs, EveryDocumentRouteNeedsASession) {
  for (const char* path : {"/api/doc", "/api/query", "/api/put", "/api/patch", "/api/del", "/api/inc",
                           "/api/counter", "/api/pin", "/api/pin-check", "/api/quit", "/api/events"}) {
    SCOPED_TRACE(path);
    expectError(post(path, R"({"c":"x","i":"y","d":{}})", ""), 401, "login", "Please log in");
    expectError(post(path, R"({"c":"x","i":"y","d":{}})", std::string(48, 'a')), 401, "login");
  }
}

TEST_F(Docs, BadBodiesAreRefusedWith400) {
  struct Case {
    const char* path;
    std::string body;
    const char* message;  // "" when any message will do
  };
  const std::string big(2000, 'x');
  // The cases cover unparsable text, a non-object, members of the wrong type, a missing, null or
  // non-object d, empty ids, an empty body, and an unfinished object padded with 2000 bytes. The
  // query cases accept any message because the query reports its own decoding error.
  const Case cases[] = {
      {"/api/put", "{\"c\":", "bad request"},
      {"/api/put", "[]", "bad request"},
      {"/api/put", R"({"c":5,"i":"a","d":{}})", "bad request"},
      {"/api/put", R"({"c":"p","i":"a"})", "bad request"},
      {"/api/put", R"({"c":"p","i":"a","d":null})", "bad request"},
      {"/api/put", R"({"c":"p","i":"a","d":[1]})", "bad request"},
      {"/api/put", R"({"c":"p","i":"","d":{}})", "bad request"},
      {"/api/put", R"({"c":"","i":"a","d":{}})", "bad request"},
      {"/api/put", "", "bad request"},
      {"/api/patch", "{{", "bad request"},
      {"/api/patch", R"({"c":"p","d":{}})", "bad request"},
      {"/api/patch", R"({"c":"p","i":"a","d":"x"})", "bad request"},
      {"/api/del", "nope", "bad request"},
      {"/api/del", R"({"c":["p"],"i":"a"})", "bad request"},
      {"/api/inc", R"({"c":"p","i":"a","f":"n","n":"5"})", "bad request"},
      {"/api/inc", "{\"c\":\"p\"" + big, "bad request"},
      {"/api/counter", "{bad", "bad request"},
      {"/api/query", "{", ""},
      {"/api/query", R"({"c":"p","where":"x"})", ""},
      {"/api/query", R"({"c":"p","where":["x"]})", ""},
      {"/api/query", R"({"c":"p","limit":1.5})", ""},
      {"/api/query", R"({"c":"p","orderBy":"name"})", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 60));
    expectError(post(c.path, c.body, shop.ownerToken), 400, "bad", c.message);
  }
  // The query's decoding error is its message, not a generic text.
  auto v = bodyJSON(post("/api/query", R"({"c":"p","limit":"ten"})", shop.ownerToken));
  EXPECT_NE(textOf(v, "message"), "bad request");
  EXPECT_NE(textOf(v, "message").find("limit"), std::string::npos) << textOf(v, "message");
}

TEST_F(Docs, OversizedBodyIs400AndTheServerCarriesOn) {
  // The body is over 64 MiB of text, hence the 60-second timeout. It must be refused with nothing
  // stored, and the server must still answer a ping afterwards.
  std::string body = R"({"c":"p","i":"a","d":{"x":")" + std::string(64u << 20, 'x') + "\"}}";
  auto r = shop.prog.call("POST", "/api/put", body, shop.ownerToken, {}, std::chrono::seconds(60));
  EXPECT_EQ(r.status, 400) << r.body.substr(0, 200);
  EXPECT_EQ(doc("p", "a", shop.ownerToken).at("exists").as_bool(), false);
  EXPECT_EQ(shop.prog.call("GET", "/api/ping").status, 200);
}

TEST_F(Docs, PutAndGetWithAnyLetterCaseAndUnknownMembers) {
  auto r = post("/api/put", R"({"C":"products","I":"p1","D":{"name":"Soap","price":10,"id":"zz"},"Extra":[1]})",
                shop.ownerToken);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{\"ok\":true}\n");
  bool typed = false;
  for (auto& h : r.headers) {
    // Header names are compared without regard to case, as HTTP allows any case.
    if (strcasecmp(h.first.c_str(), "Content-Type") != 0) continue;
    EXPECT_EQ(h.second, "application/json; charset=utf-8");
    typed = true;
  }
  EXPECT_TRUE(typed);
  auto v = doc("products", "p1", shop.ownerToken);
  EXPECT_EQ(json::write(v), R"({"exists":true,"doc":{"name":"Soap","price":10}})") << "id is not stored";
  EXPECT_EQ(json::write(doc("products", "nope", shop.ownerToken)), R"({"exists":false})");
  // A collection that never existed answers like a missing document, not with an error.
  EXPECT_EQ(json::write(doc("nothing", "x", shop.ownerToken)), R"({"exists":false})");
}

TEST_F(Docs, QueryConditionsOrderAndLimit) {
  // i3 has no price and i1 has no tags, which the conditions below rely on.
  const char* docs[] = {R"({"name":"a","price":5,"tags":["x"]})", R"({"name":"b","price":15})",
                        R"({"name":"c","price":25,"tags":["x","y"]})", R"({"name":"d"})"};
  for (int k = 0; k < 4; k++)
    ASSERT_EQ(post("/api/put", Shop::put("items", "i" + std::to_string(k), docs[k]), shop.ownerToken).status, 200);
  struct Case {
    std::string body;
    std::string ids;
  };
  // ">" 10 gives i1,i2. "!=" 5 keeps i3, which has no price. A fifth element in a condition is
  // ignored. A condition whose field is not text matches nothing. A limit of 0 returns all four.
  // An unknown collection gives an empty list.
  const Case cases[] = {
      {R"({"c":"items"})", "i0,i1,i2,i3"},
      {R"({"c":"items","where":[["price",">",10]]})", "i1,i2"},
      {R"({"c":"items","where":[["price","!=",5]]})", "i1,i2,i3"},
      {R"({"c":"items","where":[["tags","array-contains","x"]],"orderBy":["price","desc"]})", "i2,i0"},
      {R"({"c":"items","where":[["price",">",1,"extra"],["price","<",20]]})", "i0,i1"},
      {R"({"c":"items","where":[[5,"==",5]]})", ""},
      {R"({"c":"items","orderBy":["price","desc"],"limit":2})", "i2,i1"},
      {R"({"c":"items","orderBy":["price"],"limit":0})", "i0,i1,i2,i3"},
      {R"({"c":"nothing"})", ""},
  };
  for (auto& c : cases) {
    auto r = post("/api/query", c.body, shop.ownerToken);
    ASSERT_EQ(r.status, 200) << r.body;
    auto v = bodyJSON(r);
    ASSERT_TRUE(v.is_array()) << r.body;
    // The ids are joined with commas so that both membership and order are checked in one
    // comparison.
    std::string ids;
    for (auto& d : v.as_array()) ids += (ids.empty() ? "" : ",") + std::string(d.at("id").as_string());
    EXPECT_EQ(ids, c.ids) << c.body;
  }
}

TEST_F(Docs, PinSecretsNeverLeaveAndCannotBeOverwritten) {
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  ASSERT_FALSE(cashier.empty());
  // The owner rewrites the user with a PIN hash of its own choosing.
  auto r = post("/api/put", Shop::put("users", "c1", R"({"name":"Ravi K","role":"cashier","pinHash":"00","salt":"11"})"),
                shop.ownerToken);
  ASSERT_EQ(r.status, 200) << r.body;
  r = post("/api/patch", R"({"c":"users","i":"c1","d":{"pinHash":"00","salt":"11"}})", shop.ownerToken);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_FALSE(shop.login("c1", "2222").empty()) << "the stored PIN still works";
  auto d = doc("users", "c1", shop.ownerToken);
  EXPECT_EQ(textOf(d.at("doc"), "name"), "Ravi K");
  for (auto& v : {d.at("doc"), bodyJSON(post("/api/query", R"({"c":"users"})", shop.ownerToken)).at(0)}) {
    EXPECT_FALSE(v.as_object().contains("pinHash")) << json::write(v);
    EXPECT_FALSE(v.as_object().contains("salt")) << json::write(v);
  }
}

TEST_F(Docs, TheLastOwnerStaysAnOwner) {
  // The only owner cannot demote itself by put or by patch. A second owner counts only once it is
  // active.
  const std::string demote = Shop::put("users", shop.ownerId, R"({"name":"Asha","role":"manager"})");
  expectError(post("/api/put", demote, shop.ownerToken), 400, "owner", "There must be at least one owner");
  expectError(post("/api/patch", R"({"c":"users","i":")" + shop.ownerId + R"(","d":{"role":"manager"}})",
                   shop.ownerToken),
              400, "owner", "There must be at least one owner");
  // A disabled second owner does not count.
  ASSERT_EQ(post("/api/put", Shop::put("users", "o2", R"({"name":"Om","role":"owner","active":false})"),
                 shop.ownerToken).status, 200);
  expectError(post("/api/put", demote, shop.ownerToken), 400, "owner");
  ASSERT_EQ(post("/api/patch", R"({"c":"users","i":"o2","d":{"active":true}})", shop.ownerToken).status, 200);
  EXPECT_EQ(post("/api/put", demote, shop.ownerToken).status, 200);
}

TEST_F(Docs, WhoMayWriteWhat) {
  std::string manager = shop.addUser("m1", "Mina", "manager", "3333");
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  ASSERT_FALSE(manager.empty());
  ASSERT_FALSE(cashier.empty());
  ASSERT_EQ(post("/api/put", Shop::put("drafts", "d1", "{}"), shop.ownerToken).status, 200);
  ASSERT_EQ(post("/api/put", Shop::put("products", "p1", R"({"n":1})"), shop.ownerToken).status, 200);
  // The refused put means b_invoices/x never exists, so the later deletes of it test permission
  // rather than existence.
  ASSERT_EQ(post("/api/put", Shop::put("b_invoices", "x", R"({"n":1})"), shop.ownerToken).status, 403);
  struct Case {
    const std::string* token;
    const char* path;
    std::string body;
    int status;
    const char* error;
    const char* message;
  };
  // The cases run in order and depend on each other. The cashier's delete removes d1, and the
  // manager's delete of p1 comes after the cashier was refused. Deleting a document that never
  // existed still answers 200.
  const Case cases[] = {
      {&cashier, "/api/put", Shop::put("invoices", "i1", "{}"), 200, "", ""},
      {&cashier, "/api/put", Shop::put("meta", "settings", "{}"), 403, "role", "You don't have permission for this"},
      {&cashier, "/api/inc", R"({"c":"meta","i":"settings","f":"n","n":1})", 403, "role", ""},
      {&manager, "/api/put", Shop::put("meta", "settings", "{}"), 200, "", ""},
      {&manager, "/api/put", Shop::put("users", "x", "{}"), 403, "role", ""},
      {&manager, "/api/patch", R"({"c":"paylinks","i":"x","d":{}})", 403, "role", ""},
      {&shop.ownerToken, "/api/patch", R"({"c":"b_returns","i":"x","d":{}})", 403, "branch",
       "Bills of other branches can only be changed at that branch"},
      {&cashier, "/api/del", R"({"c":"drafts","i":"d1"})", 200, "", ""},
      {&cashier, "/api/del", R"({"c":"products","i":"p1"})", 403, "role", "Only a manager or owner can delete"},
      {&cashier, "/api/del", R"({"c":"b_invoices","i":"x"})", 403, "role", "Only a manager or owner can delete"},
      {&manager, "/api/del", R"({"c":"b_invoices","i":"x"})", 403, "branch", ""},
      {&manager, "/api/del", R"({"c":"users","i":"c1"})", 403, "role", ""},
      {&shop.ownerToken, "/api/del", R"({"c":"users","i":")" + shop.ownerId + R"("})", 400, "self",
       "You cannot delete yourself"},
      {&manager, "/api/del", R"({"c":"products","i":"p1"})", 200, "", ""},
      {&manager, "/api/del", R"({"c":"products","i":"never-there"})", 200, "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    auto r = post(c.path, c.body, *c.token);
    if (c.status == 200) {
      EXPECT_EQ(r.status, 200) << r.body;
    } else {
      expectError(r, c.status, c.error, c.message);
    }
  }
  // The final state shows which deletes took effect and that the refused user delete left c1 in
  // place.
  EXPECT_FALSE(doc("drafts", "d1", shop.ownerToken).at("exists").as_bool());
  EXPECT_FALSE(doc("products", "p1", shop.ownerToken).at("exists").as_bool());
  EXPECT_TRUE(doc("users", "c1", shop.ownerToken).at("exists").as_bool());
}

TEST_F(Docs, ActivityLogIsForTheOwnerAlone) {
  std::string manager = shop.addUser("m1", "Mina", "manager", "3333");
  // The audit collection is refused to a manager on both the single read and the query, and only
  // the owner may query it.
  expectError(shop.prog.call("GET", "/api/doc?c=audit&i=a1", "", manager), 403, "role",
              "Only the owner can see the activity log");
  expectError(post("/api/query", R"({"c":"audit"})", manager), 403, "role", "Only the owner can see the activity log");
  EXPECT_EQ(post("/api/query", R"({"c":"audit"})", shop.ownerToken).status, 200);
}

TEST_F(Docs, PatchMergesAndIncAdds) {
  ASSERT_EQ(post("/api/put", Shop::put("products", "p1", R"({"name":"Soap","stock":{"main":4,"back":1}})"),
                 shop.ownerToken).status, 200);
  // Patch merges nested objects: stock.main becomes 5, stock.back stays 1, and the id member is
  // dropped.
  ASSERT_EQ(post("/api/patch", R"({"c":"products","i":"p1","d":{"stock":{"main":5},"id":"x"}})", shop.ownerToken).status,
            200);
  EXPECT_EQ(json::write(doc("products", "p1", shop.ownerToken).at("doc")),
            R"({"name":"Soap","stock":{"main":5,"back":1}})");
  expectError(post("/api/patch", R"({"c":"products","i":"nope","d":{"a":1}})", shop.ownerToken), 404, "missing",
              "Record not found");

  for (int k = 0; k < 3; k++)
    ASSERT_EQ(post("/api/inc", R"({"c":"products","i":"p1","f":"levels.a.b","n":0.1})", shop.ownerToken).status, 200);
  auto r = post("/api/inc", R"({"c":"products","i":"p1","f":"levels.a.b","n":0})", shop.ownerToken);
  EXPECT_EQ(r.body, "{\"v\":0.3}\n");
  expectError(post("/api/inc", R"({"c":"products","i":"nope","f":"n","n":1})", shop.ownerToken), 404, "missing",
              "Record not found");
}

TEST_F(Docs, CountersHandOutConsecutiveNumbers) {
  // Each key counts from 1 independently. The key is matched in any case ("K"), and an empty body
  // uses the same counter as the key "".
  for (int want = 1; want <= 3; want++)
    EXPECT_EQ(post("/api/counter", R"({"k":"inv-fy2526"})", shop.ownerToken).body,
              "{\"n\":" + std::to_string(want) + "}\n");
  EXPECT_EQ(post("/api/counter", R"({"K":"other"})", shop.ownerToken).body, "{\"n\":1}\n");
  // No body at all is the counter with the empty name.
  EXPECT_EQ(post("/api/counter", "", shop.ownerToken).body, "{\"n\":1}\n");
  EXPECT_EQ(post("/api/counter", R"({"k":""})", shop.ownerToken).body, "{\"n\":2}\n");
}

}  // namespace
}  // namespace pv::testing
