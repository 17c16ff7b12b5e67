#include "compat/win32/TerminationSignal.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace tesk {

namespace {

std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signal) {
  if (g_pending.exchange(signal) == 0) return;
  // Asked twice before the main loop could take the first: it is held up
  // (in a box, a long load). The signal's default ends the process; every
  // save goes to a temporary file first, so nothing saved is lost.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void InstallTerminationSignalHandler() {
  // SDL would take these signals for a quit event of its own, which cannot
  // be told from closing the last window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int TakeTerminationSignal() { return g_pending.exchange(0); }

}  // namespace tesk
