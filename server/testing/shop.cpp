/*
 * Builds a ready shop on a running program. open starts it and creates the first owner through
 * /api/setup, keeping the owner's token. addUser uses that token to write a users document and set
 * a PIN, then logs the new user in. Request bodies are made by joining the arguments into JSON
 * text as they are.
 */
#include "server/testing/shop.h"

namespace pv::testing {

bool Shop::open(const std::vector<std::string>& env) {
  // Each open takes a newly chosen free port.
  if (!prog.startServer(dataDir, freePort(), env)) {
    error = "the program did not start: " + prog.stderrText();
    return false;
  }
  int status = 0;
  auto v = prog.postJSON("/api/setup", R"({"name":"Asha","pin":"1111"})", "", &status);
  ownerToken = textOf(v, "token");
  // Success needs both status 200 and a token in the answer.
  if (status != 200 || ownerToken.empty()) {
    error = "setup failed: " + json::write(v);
    return false;
  }
  ownerId = textOf(v.at("me"), "id");
  return true;
}

std::string Shop::addUser(const std::string& id, const std::string& name, const std::string& role,
                          const std::string& pin) {
  auto r = prog.post("/api/put", put("users", id, R"({"name":")" + name + R"(","role":")" + role + R"("})"),
                     ownerToken);
  // Any failing step gives an empty token, the same as a failed login.
  if (r.status != 200) return {};
  r = prog.post("/api/pin", R"({"userId":")" + id + R"(","pin":")" + pin + R"("})", ownerToken);
  if (r.status != 200) return {};
  return login(id, pin);
}

std::string Shop::login(const std::string& id, const std::string& pin, int* status) {
  auto v = prog.postJSON("/api/login", R"({"id":")" + id + R"(","pin":")" + pin + R"("})", "", status);
  return textOf(v, "token");
}

std::string Shop::put(const std::string& c, const std::string& i, const std::string& docJSON) {
  // put("users", "m1", R"({"name":"Meena"})") gives {"c":"users","i":"m1","d":{"name":"Meena"}}.
  return R"({"c":")" + c + R"(","i":")" + i + R"(","d":)" + docJSON + "}";
}

}  // namespace pv::testing
