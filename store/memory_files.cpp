/*
 * Keeps test files in memory as shared Nodes. live_ maps paths to their current nodes, and
 * durable_ maps them to the nodes a power cut would keep, as of the last syncDir of each folder.
 * Log writes through to one Node under the owner's mu_ and tracks dirtyFrom, so flush copies only
 * the changed tail into flushed. powerCut rebuilds live_ from the durable nodes' flushed bytes.
 * Every faultable step first calls take() on its armed counter.
 */
#include "store/memory_files.h"

#include <algorithm>

namespace pv::store::testing {

namespace {
Error injected(const std::string& what) { return makeError("injected fault: " + what, "io"); }

// Uses up one armed failure: a count of 2 fails the next two calls, then stays 0; a negative count
// never fails.
bool take(int& n) {
  if (n <= 0) return false;
  n--;
  return true;
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

class MemoryFiles::Log final : public LogFile {
 public:
  Log(MemoryFiles* fs, std::shared_ptr<Node> node) : fs_(fs), node_(std::move(node)) {}

  Status append(std::string_view data) override {
    std::lock_guard lk(fs_->mu_);
    // Marks from the old end even when the append then fails, because the bytes that land must be
    // copied by the next flush.
    node_->dirtyFrom = std::min(node_->dirtyFrom, node_->data.size());
    if (take(fs_->faults_.append)) {
      // With appendLands 4, a failing append of 10 bytes still leaves its first 4 in data.
      node_->data.append(data.substr(0, std::min(data.size(), fs_->faults_.appendLands)));
      return injected("append");
    }
    node_->data.append(data);
    return {};
  }

  Status flush() override {
    std::lock_guard lk(fs_->mu_);
    if (take(fs_->faults_.flush)) return injected("flush");
    if (node_->dirtyFrom != SIZE_MAX) {  // copies only what changed, keeping tests fast
      // Say flushed is 100 bytes, dirtyFrom is 80 and data is 120 bytes: flushed keeps 80 and
      // takes data's bytes 80 to 120.
      node_->flushed.resize(std::min(node_->dirtyFrom, node_->flushed.size()));
      node_->flushed.append(node_->data, node_->flushed.size());
      node_->dirtyFrom = SIZE_MAX;
    }
    return {};
  }

  Status truncate(uint64_t size) override {
    std::lock_guard lk(fs_->mu_);
    if (take(fs_->faults_.truncate)) return injected("truncate");
    node_->data.resize(size);
    node_->dirtyFrom = std::min<size_t>(node_->dirtyFrom, size);
    if (node_->flushed.size() > size) node_->flushed.resize(size);
    return {};
  }

  Result<uint64_t> size() override {
    std::lock_guard lk(fs_->mu_);
    if (take(fs_->faults_.size)) return injected("size");
    return uint64_t(node_->data.size());
  }

 private:
  MemoryFiles* fs_;
  std::shared_ptr<Node> node_;
};

Status MemoryFiles::makeDirs(const std::string&) { return {}; }

Result<std::string> MemoryFiles::read(const std::string& path) {
  std::lock_guard lk(mu_);
  if (faults_.unreadable.count(path)) return injected("read " + path);
  auto it = live_.find(path);
  if (it == live_.end()) return makeError("no file " + path, "notfound");
  return it->second->data;
}

namespace {
// Hands out a copy of the file in small pieces, so readers meet pieces that
// end anywhere.
class Reader final : public FileReader {
 public:
  Reader(std::string data, size_t breaksAt) : data_(std::move(data)), breaksAt_(breaksAt) {}
  Result<size_t> read(char* buf, size_t n) override {
    // Pieces end at 4093 bytes at most, so boundaries fall at odd places; at the end n is 0.
    n = std::min({n, data_.size() - pos_, size_t(4093)});
    // With breaksAt 5000, the first read returns 4093 bytes; the next would reach 8186 and fails,
    // and pos_ stays put, so every later read fails too.
    if (n > 0 && pos_ + n > breaksAt_) return injected("read");
    std::copy_n(data_.data() + pos_, n, buf);
    pos_ += n;
    return n;
  }
  uint64_t size() const override { return data_.size(); }

 private:
  std::string data_;
  size_t pos_ = 0;
  size_t breaksAt_;
};
}  // namespace

Result<std::unique_ptr<FileReader>> MemoryFiles::openRead(const std::string& path) {
  // Runs before taking mu_, since read() takes it itself and std::mutex is not recursive.
  auto data = read(path);
  if (!data.ok()) return data.error();
  std::lock_guard lk(mu_);
  return std::unique_ptr<FileReader>(new Reader(std::move(*data), faults_.readBreaksAt));
}

Result<std::unique_ptr<LogFile>> MemoryFiles::openLog(const std::string& path) {
  std::lock_guard lk(mu_);
  // The new entry is live only; it survives powerCut only after syncDir of its folder.
  auto& node = live_[path];
  if (!node) node = std::make_shared<Node>();
  return std::unique_ptr<LogFile>(new Log(this, node));
}

Status MemoryFiles::writeSynced(const std::string& path, std::string_view data) {
  std::lock_guard lk(mu_);
  if (take(faults_.write)) return injected("write " + path);
  auto& node = live_[path];
  if (!node) node = std::make_shared<Node>();
  node->data = std::string(data);
  node->flushed = node->data;
  node->dirtyFrom = SIZE_MAX;
  return {};
}

Status MemoryFiles::rename(const std::string& from, const std::string& to) {
  std::lock_guard lk(mu_);
  if (take(faults_.rename)) return injected("rename " + from);
  auto it = live_.find(from);
  if (it == live_.end()) return makeError("no file " + from, "notfound");
  // Both paths briefly share one Node, so an open Log keeps writing to the renamed file; durable_
  // keeps the old names until syncDir.
  live_[to] = it->second;
  live_.erase(from);
  return {};
}

Status MemoryFiles::syncDir(const std::string& dir) {
  std::lock_guard lk(mu_);
  syncDirCalls_++;
  if (take(faults_.syncDir)) return injected("flush folder " + dir);
  // Folders match as plain strings, with no normalising; a path without a slash belongs to ".".
  std::erase_if(durable_, [&](auto& kv) { return folderOf(kv.first) == dir; });
  for (auto& [path, node] : live_)
    if (folderOf(path) == dir) durable_[path] = node;
  return {};
}

std::optional<std::string> MemoryFiles::file(const std::string& path) {
  std::lock_guard lk(mu_);
  auto it = live_.find(path);
  if (it == live_.end()) return std::nullopt;
  return it->second->data;
}

void MemoryFiles::setFile(const std::string& path, const std::string& data) {
  std::lock_guard lk(mu_);
  auto node = std::make_shared<Node>(Node{data, data});
  live_[path] = node;
  durable_[path] = node;
}

void MemoryFiles::powerCut() {
  std::lock_guard lk(mu_);
  live_.clear();
  for (auto& [path, node] : durable_) {
    // Fresh nodes detach any Log still open from the surviving files.
    auto kept = std::make_shared<Node>(Node{node->flushed, node->flushed});
    live_[path] = kept;
  }
  durable_ = live_;
}

int MemoryFiles::syncDirCalls() {
  std::lock_guard lk(mu_);
  return syncDirCalls_;
}

}  // namespace pv::store::testing
