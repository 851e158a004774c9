/*
 * Looks at the loopback port with short connection attempts. waitForOldCopy polls until nothing
 * accepts any more. probePort tells apart an empty port, a copy of this program known by its ping
 * body, and any other listener.
 */
#include "server/single_instance.h"

#include <chrono>
#include <string>
#include <thread>

#include "base/http_client.h"

namespace pv::server {

using namespace std::chrono_literals;

void waitForOldCopy(int port) {
  for (int k = 0; k < 60; k++) {
    if (!http::canConnect("127.0.0.1", port, 300ms)) return;
    std::this_thread::sleep_for(500ms);
  }
}

PortHolder probePort(int port) {
  if (port <= 0 || !http::canConnect("127.0.0.1", port, 400ms)) return PortHolder::None;
  auto r = http::get("http://127.0.0.1:" + std::to_string(port) + "/api/ping", 2000ms);
  // A ping that fails, times out or lacks the word counts as Other, since something did accept the
  // connection.
  if (r && r->body.find("parvelok") != std::string::npos) return PortHolder::Parvelok;
  return PortHolder::Other;
}

}  // namespace pv::server
