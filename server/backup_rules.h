#pragma once
// Local backups without the disk: their names, which ones to prune, and what
// counts as a backup when one is brought back.

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "server/time_text.h"

namespace pv::server {

// Backups kept in the backups folder; older ones are deleted.
inline constexpr size_t kBackupsKept = 30;

// "backup-2006-01-02.json": the day's automatic backup, in local time.
std::string dailyBackupName(SysTime t);
// "backup-2006-01-02-150405.json": one made on request or before a restore.
std::string forcedBackupName(SysTime t);
// Whether a file name matches "backup-*.json".
bool isBackupName(std::string_view name);
// The names to delete so that keep remain: the first ones in ascending byte
// order (the oldest, since names carry the date).
std::vector<std::string> backupsToPrune(std::vector<std::string> names, size_t keep = kBackupsKept);

// Whether v has the form of data.json: an object of collections, each an
// object from identifier to document (an object).
bool isBackupShape(const json::Value& v);

}  // namespace pv::server
