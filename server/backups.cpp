/*
 * Writes, prunes and lists backup files in the backups folder under the data directory. backupOnce
 * holds backupMu, writes the store's Snapshot text atomically under a dated name, prunes the
 * folder and copies the file to the configured extra folder. backupLoop repeats this on a timer,
 * and listBackups reports names and sizes.
 */
#include "server/backups.h"

#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "base/log.h"
#include "server/backup_rules.h"

namespace pv::server {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> backupNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors while listing, such as a missing folder, end the loop with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (isBackupName(n)) names.push_back(std::move(n));
  }
  return names;
}

}  // namespace

std::string backupsFolder(const std::string& dataDir) { return dataDir + "/backups"; }

Result<std::string> backupOnce(App& app, bool force) {
  std::lock_guard<std::mutex> lk(app.backupMu);
  const std::string folder = backupsFolder(app.dataDir);
  if (Status st = files::makeDirs(folder); !st) return st.error();
  const auto now = std::chrono::system_clock::now();
  const std::string name = force ? forcedBackupName(now) : dailyBackupName(now);
  const std::string path = folder + "/" + name;
  // A daily backup already written for the day is kept and its name returned, so repeated runs
  // make one file a day.
  if (!force && files::exists(path)) return name;

  const std::string snapshot = app.store->Snapshot();
  if (Status st = files::atomicWrite(path, snapshot); !st) return st.error();

  // Pruning runs after the write, so the new file is among the kept ones.
  for (auto& old : backupsToPrune(backupNames(folder))) {
    std::error_code ec;
    fs::remove(folder + "/" + old, ec);
  }

  // The extra folder is often a USB stick or a shared folder that comes and
  // goes: a failed copy there never fails the backup.
  const std::string extra = app.config().backupFolder;
  if (!extra.empty() && files::makeDirs(extra)) (void)files::atomicWrite(extra + "/parvelok-" + name, snapshot);
  return name;
}

void backupLoop(App& app, BackupTimes times) {
  // A true result from waitFor ends the loop; a failed backup is only logged, and the next one is
  // still tried.
  if (app.quit.waitFor(times.first)) return;
  for (;;) {
    if (auto r = backupOnce(app, false); !r) log::logf("backup failed: %s", r.error().message.c_str());
    if (app.quit.waitFor(times.every)) return;
  }
}

std::vector<BackupFile> listBackups(const std::string& dataDir) {
  const std::string folder = backupsFolder(dataDir);
  std::vector<BackupFile> out;
  for (auto& n : backupNames(folder)) {
    std::error_code ec;
    auto size = fs::file_size(folder + "/" + n, ec);
    if (ec) continue;
    out.push_back({n, uint64_t(size)});
  }
  // Names carry the date, so descending name order is newest first.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name > b.name; });
  return out;
}

}  // namespace pv::server
