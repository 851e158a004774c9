// Local backups over HTTP: download, list, make one now, and restore.

#include <chrono>

#include "base/log.h"
#include "server/access.h"
#include "server/backup_rules.h"
#include "server/backups.h"
#include "server/replies.h"
#include "server/routes.h"

namespace pv::server {

namespace {

// Restores are long on a big shop; a line every so many documents shows in
// the log that one is moving.
constexpr size_t kRestoreProgressEvery = 10'000;

http::Response download(App& app, const http::Request&, const Session& s) {
  if (roleRank(s.Role) < kManager) return errJSON(403, "role", "Only a manager or owner can download backups");
  http::Response w;
  w.status = 200;
  w.setHeader("Content-Type", "application/json");
  w.setHeader("Content-Disposition",
              "attachment; filename=\"parvelok-backup-" + localDay(std::chrono::system_clock::now()) + ".json\"");
  w.body = app.store->Snapshot();
  return w;
}

http::Response list(App& app, const http::Request&, const Session&) {
  json::Array files;
  for (auto& f : listBackups(app.dataDir))
    files.push_back(json::Object{{"name", f.name}, {"size", double(f.size)}});
  json::Object out;
  out["folder"] = backupsFolder(app.dataDir);
  out["files"] = std::move(files);
  out["extra"] = app.config().backupFolder;
  return writeJSON(200, out);
}

http::Response backupNow(App& app, const http::Request&, const Session&) {
  auto name = backupOnce(app, true);
  if (!name) return errJSON(500, "backup", name.error().message);
  return writeJSON(200, json::Object{{"name", *name}});
}

size_t countDocs(const json::Object& backup) {
  size_t n = 0;
  for (auto& col : backup)
    if (col.key() != "users") n += col.value().get_object().size();
  return n;
}

http::Response restore(App& app, const http::Request& r, const Session& s) {
  if (roleRank(s.Role) < kOwner) return errJSON(403, "role", "Only the owner can restore a backup");
  // The whole body is checked before anything is written: a file of another
  // kind must leave the shop's data exactly as it was.
  auto body = json::parse(r.body);
  if (!body || !isBackupShape(*body)) return errJSON(400, "bad", "That file is not a backup");
  json::Object& backup = body->get_object();

  // What is there now, in case the restore was a mistake. Not having it is
  // no reason to refuse the restore the owner asked for.
  if (auto before = backupOnce(app, true); !before)
    log::logf("backup before restore failed: %s", before.error().message.c_str());
  else
    log::logf("backup before restore: %s", before->c_str());

  const size_t total = countDocs(backup);
  log::logf("restore: %zu documents", total);
  size_t restored = 0;
  for (auto& col : backup) {
    const std::string c = col.key();
    if (c == "users") continue;  // PINs and roles stay as this shop has them
    for (auto& doc : col.value().get_object()) {
      json::Object& d = doc.value().get_object();
      d.stable_erase("id");  // keeps the backup's member order
      if (Status st = app.store->put(c, std::string(doc.key()), d); !st) {
        log::logf("restore stopped after %zu of %zu documents: %s", restored, total, st.error().message.c_str());
        return errJSON(500, "disk", st.error().message);
      }
      if (++restored % kRestoreProgressEvery == 0) log::logf("restore: %zu of %zu documents", restored, total);
    }
  }
  log::logf("restore: %zu documents restored", restored);
  return writeJSON(200, json::Object{{"restored", double(restored)}});
}

}  // namespace

void registerBackupRoutes(Router& rt, App& app) {
  rt.handle("/api/backup", needSession(app, [&app](auto& r, auto& s) { return download(app, r, s); }));
  rt.handle("/api/backups", needSession(app, [&app](auto& r, auto& s) { return list(app, r, s); }));
  rt.handle("/api/backup-now", needSession(app, [&app](auto& r, auto& s) { return backupNow(app, r, s); }));
  rt.handle("/api/restore", needSession(app, [&app](auto& r, auto& s) { return restore(app, r, s); }));
}

}  // namespace pv::server
