#pragma once
// Local backups of the whole store: a daily one made by backupLoop, and
// forced ones on request and before a restore, in the folder "backups" of the
// data folder, with a copy in the extra folder of this computer's settings.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "server/app.h"

namespace pv::server {

std::string backupsFolder(const std::string& dataDir);

// Makes one backup and answers its file name. Without force the day's backup
// is made once: when it exists already its name is answered at once. Keeps
// the newest 30 in the backups folder; copies in the extra folder are never
// deleted, and a copy that cannot be written there is ignored.
Result<std::string> backupOnce(App& app, bool force);

struct BackupTimes {
  std::chrono::milliseconds first{std::chrono::seconds(20)};
  std::chrono::milliseconds every{std::chrono::hours(1)};
};

// The automatic backup task: the day's backup shortly after start, then a
// look every hour (so a new day gets its backup within an hour of midnight).
// Returns once quit is closed.
void backupLoop(App& app, BackupTimes times = {});

struct BackupFile {
  std::string name;
  uint64_t size = 0;
};
// The backups in the folder, newest name first; files that cannot be
// examined are left out.
std::vector<BackupFile> listBackups(const std::string& dataDir);

}  // namespace pv::server
