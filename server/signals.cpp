/*
 * Turns SIGINT and SIGTERM into a close of a QuitChannel. startSignalWatcher blocks both signals
 * and waits for them with sigwait on a detached thread. stopSignalsClose later publishes the
 * channel through an atomic pointer, which that thread reads afresh on each signal.
 */
#include "server/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace pv::server {

namespace {
std::atomic<QuitChannel*> target{nullptr};
}

void startSignalWatcher() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A client that goes away mid-answer must not end the program.
  signal(SIGPIPE, SIG_IGN);
  std::thread([set] {
    for (;;) {
      int sig = 0;
      // A failed sigwait is retried rather than ending the watcher thread.
      if (sigwait(&set, &sig) != 0) continue;
      QuitChannel* q = target.load();
      // With no channel named yet, the process exits at once with 128 plus the signal number, for
      // example 143 for SIGTERM (15).
      if (!q) _exit(128 + sig);
      q->close();
    }
  }).detach();
}

void stopSignalsClose(QuitChannel& quit) { target.store(&quit); }

}  // namespace pv::server
