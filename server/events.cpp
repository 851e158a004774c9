// /api/events: the store's change feed as server-sent events. Each stream
// has its own subscription; a stream that falls 256 messages behind misses
// messages rather than slowing any writer.

#include <chrono>

#include "server/replies.h"
#include "server/routes.h"

namespace pv::server {

namespace {

constexpr auto kPingEvery = std::chrono::seconds(20);
// How often an idle stream looks whether its client is still there.
constexpr int kCheckEveryMs = 1000;

void streamChanges(App& app, http::StreamSink& sink) {
  auto ch = app.store->Subscribe();
  auto nextPing = std::chrono::steady_clock::now() + kPingEvery;
  bool open = sink.write(": hello\n\n");
  while (open && !sink.closed()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= nextPing) {
      open = sink.write(": ping\n\n");
      nextPing = now + kPingEvery;
      continue;
    }
    auto untilPing = std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - now).count();
    auto msg = ch->pop(int(std::min<long long>(untilPing + 1, kCheckEveryMs)));
    if (!msg) continue;
    std::string ev;
    ev.reserve(msg->size() + 8);
    ev.append("data: ").append(*msg).append("\n\n");
    // Send what else is waiting in the same write.
    while (auto more = ch->tryPop()) ev.append("data: ").append(*more).append("\n\n");
    open = sink.write(ev);
  }
  app.store->Unsubscribe(ch);
}

}  // namespace

void registerEventRoutes(Router& rt, App& app) {
  rt.handle("/api/events", [&app](const http::Request& r) {
    if (!app.sessionOf(r)) return errJSON(401, "login", "Please log in");
    http::Response w;
    w.setHeader("Content-Type", "text/event-stream");
    w.setHeader("Cache-Control", "no-store");
    w.setHeader("X-Accel-Buffering", "no");
    w.stream = [&app](http::StreamSink& sink) { streamChanges(app, sink); };
    return w;
  });
}

}  // namespace pv::server
