#pragma once
// The document store: named collections of JSON documents held in memory, made
// durable by an append-only operation log (ops.log) that is flushed before a
// change is applied, and a snapshot (data.json) that the log is folded into.
//
// Lock order: mu_ (data) may be taken while a caller holds its own mutex
// (e.g. the session table's sessMu); the store never calls out while holding
// mu_ except into the guard and the write hook. subMu_ is taken only after mu_
// has been released.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "store/store_files.h"

namespace pv::store {

using Doc = json::Object;
using Collection = std::unordered_map<std::string, Doc>;
using Collections = std::unordered_map<std::string, Collection>;

// One query condition: a top-level field, an operator ("==", "!=", "<", "<=",
// ">", ">=", "array-contains") and the value to compare with.
struct Where {
  std::string F;
  std::string Op;
  json::Value V;
};

// The error code of patch and inc when the document does not exist.
inline constexpr const char* kMissing = "missing";
inline bool isMissing(const Error& e) { return e.code == kMissing; }

// One subscriber's queue of change messages, with room for 256. A full queue
// misses messages rather than slowing a writer.
class ChangeChannel {
 public:
  static constexpr size_t kCapacity = 256;

  // Offers a message without waiting; false when the queue was full.
  bool offer(std::string msg);
  // Takes the next message, waiting up to timeoutMs; nullopt on time-out or
  // after close().
  std::optional<std::string> pop(int timeoutMs);
  std::optional<std::string> tryPop();
  // Wakes a waiting pop() for good (used when the reader goes away).
  void close();
  // Called (without the queue's lock) after each accepted message; lets an
  // event loop wake up instead of polling.
  void setWaker(std::function<void()> fn);
  size_t size();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> q_;        // guarded by mu_
  bool closed_ = false;              // guarded by mu_
  std::function<void()> waker_;      // guarded by mu_
};

using ChannelPtr = std::shared_ptr<ChangeChannel>;

// The guard may change the new document before it is stored. stored is null
// when there is none.
using Guard = std::function<void(const std::string& c, const Doc* stored, Doc& next)>;
// The write hook sees every stored non-quiet write outside "_" collections;
// oldDoc/newDoc are null when absent. It runs under the write lock and must
// not call back into the store.
using Hook = std::function<void(const std::string& c, const std::string& i, const Doc* oldDoc,
                                const Doc* newDoc)>;

class Store {
 public:
  // Opens (creating) the store in dir. A damaged data.json fails with
  // "data.json is damaged: ...". Files that exist but cannot be read fail the
  // open too, and nothing on disk is changed.
  static Result<std::unique_ptr<Store>> OpenStore(const std::string& dir,
                                                  std::shared_ptr<StoreFiles> files = nullptr);

  void SetGuard(Guard fn);
  void SetHook(Hook fn);

  // Reads.
  std::optional<Doc> Get(const std::string& c, const std::string& i) const;
  std::vector<Doc> Query(const std::string& c, const std::vector<Where>& where,
                         const std::string& orderBy, bool desc, int limit) const;
  size_t Count(const std::string& c) const;
  // Calls fn with the live data under the read lock; fn must neither change
  // nor keep what it sees.
  void Read(const std::function<void(const Collections&)>& fn) const;
  // The whole store as data.json text (sorted keys, no white space).
  std::string Snapshot() const;

  // Writes. quiet skips the guard and the hook (branch sync only).
  Status put(const std::string& c, const std::string& i, const Doc& d, bool quiet = false);
  Status patch(const std::string& c, const std::string& i, const Doc& members, bool quiet = false);
  Status del(const std::string& c, const std::string& i, bool quiet = false);
  Result<double> inc(const std::string& c, const std::string& i, const std::string& path,
                     bool quiet, double amount);
  Result<double> Counter(const std::string& name);

  // Change feed.
  ChannelPtr Subscribe();
  void Unsubscribe(const ChannelPtr& ch);

  // Folds the log into data.json under the write lock (shutdown).
  void Compact();

  // Lines in ops.log since the last compaction (for tests and benchmarks).
  int logLines() const;

 private:
  Store(std::string dir, std::shared_ptr<StoreFiles> files);

  // Needs mu_ held, shared or exclusive.
  const Doc* findLocked(const std::string& c, const std::string& i) const;

  // The rest need mu_ held exclusively.
  // Logs a "put" of next, stores it, runs the hook unless quiet.
  Status storeLocked(const std::string& c, const std::string& i, Doc next, bool quiet);
  // Appends one encoded line to ops.log and flushes it. On failure the log is
  // cut back to where it was, so no half line stays to spoil the next one.
  Status appendLocked(std::string line);
  // Counts one logged line; compacts when the count passes kCompactAfter.
  void countLineLocked();
  void compactLocked();
  void callHookLocked(const std::string& c, const std::string& i, const Doc* oldDoc,
                      const Doc* newDoc, bool quiet);
  // Takes subMu_; call with mu_ released.
  void notify(const std::string& c, const std::string& i);

  static constexpr int kCompactAfter = 3000;

  // Constant after construction.
  const std::string dir_;
  const std::shared_ptr<StoreFiles> files_;

  mutable std::shared_mutex mu_;
  Collections cols_;              // guarded by mu_
  std::unique_ptr<LogFile> log_;  // guarded by mu_
  uint64_t logSize_ = 0;          // guarded by mu_: bytes in ops.log as far as we know
  bool logTorn_ = false;          // guarded by mu_: ops.log may end in a fragment
  int logLines_ = 0;              // guarded by mu_
  size_t dataSize_ = 0;           // guarded by mu_: size of the last data.json, a hint
  Guard guard_;                   // guarded by mu_
  Hook onWrite_;                  // guarded by mu_

  std::mutex subMu_;
  std::vector<ChannelPtr> subs_;  // guarded by subMu_
};

// Value semantics shared by conditions, ordering and the server.
bool toNum(const json::Value* v, double& out);
int compare(const json::Value* a, const json::Value* b);
bool equal(const json::Value* a, const json::Value* b);
bool match(const json::Value* v, const std::string& op, const json::Value& want);
double round2(double x);
void mergeInto(Doc& target, const Doc& patch);
Doc cloneDoc(const Doc& d);

}  // namespace pv::store
