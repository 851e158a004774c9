/*
 * Implements FailTable. Every public call takes failMu and works on one list of failure times per
 * key. Attempt keys are stored under a "#" prefix, so they never share an entry with a user
 * identifier.
 */
#include "server/limiter.h"

#include <algorithm>

namespace pv::server {

bool FailTable::allowedLocked(const std::string& key, Clock::duration window) {
  auto it = fails.find(key);
  if (it == fails.end()) return true;
  auto cutoff = now_() - window;
  auto& times = it->second;
  // Failures at or before now minus the window are dropped, so a failure exactly one window old no
  // longer counts.
  times.erase(std::remove_if(times.begin(), times.end(), [&](auto t) { return t <= cutoff; }),
              times.end());
  if (times.empty()) {
    // A key with no recent failures is removed, so idle keys do not pile up in the map.
    fails.erase(it);
    return true;
  }
  // With kMaxFailures at 5, four recent failures still allow a try and five refuse.
  return times.size() < size_t(kMaxFailures);
}

bool FailTable::loginAllowed(const std::string& userId) {
  std::lock_guard<std::mutex> lk(failMu);
  return allowedLocked(userId, kLoginWindow);
}

void FailTable::loginFailed(const std::string& userId) {
  std::lock_guard<std::mutex> lk(failMu);
  fails[userId].push_back(now_());
}

bool FailTable::allowAttempt(const std::string& key) {
  std::lock_guard<std::mutex> lk(failMu);
  return allowedLocked("#" + key, kAttemptWindow);
}

void FailTable::failAttempt(const std::string& key) {
  std::lock_guard<std::mutex> lk(failMu);
  fails["#" + key].push_back(now_());
}

}  // namespace pv::server
