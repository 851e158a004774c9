/*
 * Disk-free rules for local backups: names built from local time, the choice of files to prune,
 * and a check that restored data has the data.json shape. Names start with "backup-" and a
 * zero-padded date, so byte order is age order.
 */
#include "server/backup_rules.h"

#include <algorithm>
#include <ctime>

namespace pv::server {

namespace {

std::string localStamp(SysTime t, const char* fmt) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // localtime_r fills tm in the local zone without a shared static buffer.
  localtime_r(&secs, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

}  // namespace

std::string dailyBackupName(SysTime t) { return localStamp(t, "backup-%Y-%m-%d.json"); }

std::string forcedBackupName(SysTime t) { return localStamp(t, "backup-%Y-%m-%d-%H%M%S.json"); }

bool isBackupName(std::string_view name) {
  constexpr std::string_view pre = "backup-", post = ".json";
  return name.size() >= pre.size() + post.size() && name.starts_with(pre) && name.ends_with(post);
}

std::vector<std::string> backupsToPrune(std::vector<std::string> names, size_t keep) {
  if (names.size() <= keep) return {};
  std::sort(names.begin(), names.end());
  // With 33 names and keep 30, the first 3 sorted names are returned.
  names.resize(names.size() - keep);
  return names;
}

bool isBackupShape(const json::Value& v) {
  if (!v.is_object()) return false;
  for (auto& col : v.get_object()) {
    if (!col.value().is_object()) return false;
    for (auto& doc : col.value().get_object())
      if (!doc.value().is_object()) return false;
  }
  return true;
}

}  // namespace pv::server
