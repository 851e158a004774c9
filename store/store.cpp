#include "store/store.h"

#include <cmath>
#include <filesystem>
#include <string_view>

#include "base/log.h"
#include "store/codec.h"
#include "store/doc_arena.h"
#include "store/query.h"
#include "store/values.h"

namespace pv::store {

namespace {

constexpr const char* kData = "data.json";
constexpr const char* kDataTmp = "data.json.tmp";
constexpr const char* kLog = "ops.log";

std::string parentOf(const std::string& dir) {
  auto p = std::filesystem::path(dir).lexically_normal();
  if (!p.has_relative_path()) return p.string();  // "/" is its own parent
  if (p.filename().empty()) p = p.parent_path();  // "a/b/" names b
  auto parent = p.parent_path().string();
  return parent.empty() ? "." : parent;
}

// Feeds every line of ops.log (the last one may lack its line feed) to fn.
template <class Fn>
void eachLine(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    auto nl = text.find('\n');
    fn(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

Store::Store(std::string dir, std::shared_ptr<StoreFiles> files)
    : dir_(std::move(dir)), files_(std::move(files)) {}

Result<std::unique_ptr<Store>> Store::OpenStore(const std::string& dir,
                                                std::shared_ptr<StoreFiles> files) {
  if (!files) files = diskFiles();
  if (auto st = files->makeDirs(dir); !st) return st.error();
  std::unique_ptr<Store> s(new Store(dir, files));
  std::unique_lock lk(s->mu_);

  // A file that is there but cannot be read stops the open before anything
  // is written: starting empty would compact an empty store over it.
  {
    auto data = files->openRead(dir + "/" + kData);
    if (data.ok()) {
      uint64_t size = 0;
      auto cols = decodeData(**data, &size);
      if (!cols.ok()) return cols.error();
      s->cols_ = std::move(*cols);
      s->dataSize_ = size;
    } else if (data.error().code != "notfound") {
      return makeError("data.json cannot be read: " + data.error().message, "io");
    }
  }

  bool created = false;
  {
    auto text = files->read(dir + "/" + kLog);
    if (text.ok()) {
      eachLine(*text, [&](std::string_view line) {
        auto l = parseLine(line);
        if (!l) return;  // cut short by a crash, or garbage: skipped, not counted
        s->logLines_++;
        if (l->o == "put") {
          placeDoc(s->cols_[l->c], l->i, storedCopy(l->d));
        } else if (l->o == "del") {
          if (auto it = s->cols_.find(l->c); it != s->cols_.end()) it->second.erase(l->i);
        }
      });
      s->logSize_ = text->size();
      s->logTorn_ = !text->empty() && text->back() != '\n';
    } else if (text.error().code == "notfound") {
      created = true;
    } else {
      return makeError("ops.log cannot be read: " + text.error().message, "io");
    }
  }

  auto log = files->openLog(dir + "/" + kLog);
  if (!log.ok()) return log.error();
  s->log_ = std::move(*log);
  if (created) {
    // A log whose folder entry is lost in a power cut loses every write in it.
    if (auto st = files->syncDir(dir); !st) return st.error();
    if (auto st = files->syncDir(parentOf(dir)); !st) return st.error();
  }

  if (s->logLines_ > 0) s->compactLocked();
  lk.unlock();
  return s;
}

void Store::SetGuard(Guard fn) {
  std::unique_lock lk(mu_);
  guard_ = std::move(fn);
}

void Store::SetHook(Hook fn) {
  std::unique_lock lk(mu_);
  onWrite_ = std::move(fn);
}

// ---- reads

std::optional<Doc> Store::Get(const std::string& c, const std::string& i) const {
  std::shared_lock lk(mu_);
  const Doc* d = findLocked(c, i);
  if (!d) return std::nullopt;
  return cloneDoc(*d);
}

std::vector<Doc> Store::Query(const std::string& c, const std::vector<Where>& where,
                              const std::string& orderBy, bool desc, int limit) const {
  std::shared_lock lk(mu_);
  auto it = cols_.find(c);
  return runQuery(it == cols_.end() ? nullptr : &it->second, where, orderBy, desc, limit);
}

size_t Store::Count(const std::string& c) const {
  std::shared_lock lk(mu_);
  auto it = cols_.find(c);
  return it == cols_.end() ? 0 : it->second.size();
}

void Store::Read(const std::function<void(const Collections&)>& fn) const {
  std::shared_lock lk(mu_);
  fn(cols_);
}

std::string Store::Snapshot() const {
  std::shared_lock lk(mu_);
  return encodeData(cols_, dataSize_ + dataSize_ / 8);
}

int Store::logLines() const {
  std::shared_lock lk(mu_);
  return logLines_;
}

const Doc* Store::findLocked(const std::string& c, const std::string& i) const {
  auto ci = cols_.find(c);
  if (ci == cols_.end()) return nullptr;
  auto di = ci->second.find(i);
  return di == ci->second.end() ? nullptr : &di->second;
}

// ---- writes

Status Store::put(const std::string& c, const std::string& i, const Doc& d, bool quiet) {
  Doc next = cloneDoc(d);
  Status st;
  {
    std::unique_lock lk(mu_);
    if (guard_ && !quiet) {
      try {
        guard_(c, findLocked(c, i), next);
      } catch (const std::exception& e) {
        return makeError(std::string("write refused: ") + e.what());
      }
    }
    st = storeLocked(c, i, std::move(next), quiet);
  }
  if (st) notify(c, i);
  return st;
}

Status Store::patch(const std::string& c, const std::string& i, const Doc& members, bool quiet) {
  Doc changes = cloneDoc(members);
  Status st;
  {
    std::unique_lock lk(mu_);
    const Doc* stored = findLocked(c, i);
    if (!stored) return makeError("document not found", kMissing);
    Doc next = cloneDoc(*stored);
    mergeInto(next, changes);
    if (guard_ && !quiet) {
      try {
        guard_(c, stored, next);
      } catch (const std::exception& e) {
        return makeError(std::string("write refused: ") + e.what());
      }
    }
    st = storeLocked(c, i, std::move(next), quiet);
  }
  if (st) notify(c, i);
  return st;
}

Status Store::del(const std::string& c, const std::string& i, bool quiet) {
  {
    std::unique_lock lk(mu_);
    // Logged even when there is nothing to remove: the log is the order of
    // requests, and replaying a no-op is harmless.
    if (auto st = appendLocked(encodeLine(Op::del, c, i, nullptr)); !st) return st;
    std::optional<Doc> old;
    if (auto ci = cols_.find(c); ci != cols_.end()) {
      if (auto di = ci->second.find(i); di != ci->second.end()) {
        old.emplace(std::move(di->second));  // keeps its arena; no copy
        ci->second.erase(di);
      }
    }
    countLineLocked();
    if (old) callHookLocked(c, i, &*old, nullptr, quiet);
  }
  notify(c, i);
  return {};
}

Result<double> Store::inc(const std::string& c, const std::string& i, const std::string& path,
                          bool quiet, double amount) {
  double value = 0;
  {
    std::unique_lock lk(mu_);
    const Doc* stored = findLocked(c, i);
    if (!stored) return makeError("document not found", kMissing);
    Doc next = cloneDoc(*stored);
    Doc* obj = &next;
    std::string_view rest = path;
    for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
      json::Value& m = (*obj)[rest.substr(0, dot)];
      if (!m.is_object()) m = json::Object();
      obj = &m.get_object();
      rest.remove_prefix(dot + 1);
    }
    json::Value& field = (*obj)[rest];
    double cur = 0;
    if (!toNum(&field, cur)) cur = 0;
    value = round2(cur + amount);
    if (std::isfinite(value)) {
      field = value;
    } else {
      field = nullptr;  // what the log line will hold, so memory and disk agree
    }
    if (auto st = storeLocked(c, i, std::move(next), quiet); !st) return st.error();
  }
  notify(c, i);
  return value;
}

Result<double> Store::Counter(const std::string& name) {
  static const std::string kCounters = "counters";
  double n = 0;
  {
    std::unique_lock lk(mu_);
    const Doc* stored = findLocked(kCounters, name);
    if (!stored || !toNum(stored->if_contains("n"), n)) n = 0;
    n = std::trunc(n) + 1;
    Doc next;
    next["n"] = n;
    // Counters pass neither the guard nor the hook: each branch numbers its
    // own documents.
    if (auto st = storeLocked(kCounters, name, std::move(next), true); !st) return st.error();
  }
  notify(kCounters, name);
  return n;
}

Status Store::storeLocked(const std::string& c, const std::string& i, Doc next, bool quiet) {
  // The guard may have put integers or NaN in; store what the log will read back as.
  for (auto& kv : next) normaliseValue(kv.value());
  if (auto st = appendLocked(encodeLine(Op::put, c, i, &next)); !st) return st;
  Collection& col = cols_[c];
  std::optional<Doc> old;
  placeDoc(col, i, storedCopy(next), &old);
  const Doc* stored = &col.find(i)->second;
  countLineLocked();
  callHookLocked(c, i, old ? &*old : nullptr, stored, quiet);
  return {};
}

void Store::callHookLocked(const std::string& c, const std::string& i, const Doc* oldDoc,
                           const Doc* newDoc, bool quiet) {
  if (quiet || !onWrite_ || (!c.empty() && c[0] == '_')) return;
  try {
    onWrite_(c, i, oldDoc, newDoc);
  } catch (const std::exception& e) {
    // The write is already durable and applied; a failing hook cannot undo it.
    log::logf("store: write hook failed for %s/%s: %s", c.c_str(), i.c_str(), e.what());
  }
}

Status Store::appendLocked(std::string line) {
  if (logTorn_) {
    // A fragment we could not cut away ends the log. Starting on a fresh line
    // keeps this one whole; the fragment stays a line of its own, which replay
    // skips. The size is asked again because the fragment's length is unknown.
    auto size = log_->size();
    if (!size.ok()) return size.error();
    logSize_ = *size;
    line.insert(line.begin(), '\n');
  }
  Status st = log_->append(line);
  if (st) st = log_->flush();
  if (st) {
    logSize_ += line.size();
    logTorn_ = false;
    return st;
  }
  // Memory is untouched, so the line must go too: a half line would glue onto
  // the next one and spoil it, and a whole but unflushed line would bring back
  // on replay a write the caller was told had failed. Cutting back to the last
  // known length removes either; when even that fails, the next append starts
  // on a new line (above).
  if (!log_->truncate(logSize_)) logTorn_ = true;
  return st;
}

void Store::countLineLocked() {
  if (++logLines_ > kCompactAfter) compactLocked();
}

void Store::Compact() {
  std::unique_lock lk(mu_);
  compactLocked();
}

void Store::compactLocked() {
  // Any failure leaves data.json and the whole log in place; the next
  // compaction tries again, and replaying lines already folded in is harmless.
  const std::string data = dir_ + "/" + kData;
  const std::string tmp = dir_ + "/" + kDataTmp;
  std::string text = encodeData(cols_, dataSize_ + dataSize_ / 8);
  if (auto st = files_->writeSynced(tmp, text); !st) {
    log::logf("store: compaction failed: %s", st.error().message.c_str());
    return;
  }
  if (auto st = files_->rename(tmp, data); !st) {
    log::logf("store: compaction failed: %s", st.error().message.c_str());
    return;
  }
  // Until the folder is flushed the rename may not survive a power cut; the
  // log must not be emptied before it is certain to.
  if (auto st = files_->syncDir(dir_); !st) {
    log::logf("store: compaction failed: %s", st.error().message.c_str());
    return;
  }
  dataSize_ = text.size();
  if (auto st = log_->truncate(0); !st) {
    log::logf("store: compaction could not empty ops.log: %s", st.error().message.c_str());
    return;
  }
  logSize_ = 0;
  logTorn_ = false;
  logLines_ = 0;
}

// ---- change feed

ChannelPtr Store::Subscribe() {
  auto ch = std::make_shared<ChangeChannel>();
  std::lock_guard lk(subMu_);
  subs_.push_back(ch);
  return ch;
}

void Store::Unsubscribe(const ChannelPtr& ch) {
  std::lock_guard lk(subMu_);
  std::erase(subs_, ch);
}

void Store::notify(const std::string& c, const std::string& i) {
  std::string msg = "{\"c\":";
  json::quoteTo(msg, c);
  msg += ",\"i\":";
  json::quoteTo(msg, i);
  msg += "}";
  std::lock_guard lk(subMu_);
  for (auto& ch : subs_) ch->offer(msg);
}

}  // namespace pv::store
