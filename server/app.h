#pragma once
// The application object. The entry point creates one App and keeps it for the
// life of the process; every route handler holds a reference to it, and
// nothing in it is freed before the process ends.
//
// Lock order: usersMu, then sessMu, then the store's lock. sessionOf reads
// the user under sessMu; the users routes and setup hold usersMu across their
// store writes (and setup starts the session under it). No code takes them in
// another order. cfgMu and the failure table's lock are leaves; resetMu is
// held across one store write. backupMu is held across one backup (a store
// snapshot, then cfgMu for the extra folder).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/http_server.h"
#include "base/json.h"
#include "server/config.h"
#include "server/limiter.h"
#include "server/quit.h"
#include "server/time_text.h"
#include "store/store.h"

namespace pv::server {

inline constexpr const char* kVersion = "2.1.0";

struct Session {
  std::string UserID;
  std::string Role;
  std::string Name;
  SysTime Seen;
};

class App {
 public:
  App(std::unique_ptr<store::Store> st, std::string dataDir, int port, Config cfg,
      FailTable::Now now = &FailTable::Clock::now);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Constant after construction.
  const std::unique_ptr<store::Store> store;
  const std::string dataDir;
  // Set once before serving starts (a -port 0 start learns its port then).
  int port;

  // This computer's settings: a copy taken under cfgMu.
  Config config();
  // Changes the settings under cfgMu, saves config.json (a failed write is
  // ignored: the settings still hold until the program stops) and answers a
  // copy of the new record.
  Config changeConfig(const std::function<void(Config&)>& edit);

  // Sessions (sessions.cpp).
  void loadSessions();
  // The session of a request (X-Token header, else the query parameter t),
  // refreshed from its user; none when the user is gone or disabled.
  std::optional<Session> sessionOf(const http::Request& r);
  // Starts a session for a user and saves the table; answers the new token.
  std::string startSession(const std::string& userId, const std::string& role,
                           const std::string& name);
  void endSession(const std::string& token);

  // Failed attempts (the approval and reset limiters, login PIN failures).
  FailTable fails;
  bool allowAttempt(const std::string& key) { return fails.allowAttempt(key); }
  void failAttempt(const std::string& key) { fails.failAttempt(key); }

  // Activity log (audit.cpp). oldDoc/newDoc are null when absent.
  void audit(const Session& s, const std::string& op, const std::string& c, const std::string& i,
             const json::Object* oldDoc, const json::Object* newDoc);
  // Users whose role is "owner" and who are not disabled.
  int ownerCount();

  // Closed once to stop the server; shutdown() closes it from any task.
  QuitChannel quit;
  void shutdown() { quit.close(); }

  // Serialises route-level rules that look at all users before a users write
  // (first-owner setup, keeping one owner), so two requests cannot both pass.
  std::mutex usersMu;
  // Guards installation.json and pin-reset-used.json.
  std::mutex resetMu;
  // One local backup at a time: two in the same second would share a file.
  std::mutex backupMu;

 private:
  void saveSessionsLocked();  // caller holds sessMu
  void saveConfig();          // caller holds cfgMu

  // The process-wide sequence of activity-log entries (1 for the first).
  std::atomic<uint64_t> auditSeq{0};

  std::mutex cfgMu;
  Config cfg;  // guarded by cfgMu

  std::mutex sessMu;
  // Keyed by the SHA-256 of the token, as on disk: the token itself is only
  // ever known to the device that holds it. Guarded by sessMu.
  std::unordered_map<std::string, Session> sess;
};

}  // namespace pv::server
