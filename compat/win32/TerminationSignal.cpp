#include "compat/win32/TerminationSignal.h"

#include <SDL.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tesk {

struct BoxProcessScope::State {
  pid_t thread = 0;
  std::vector<pid_t> before;
  std::atomic<bool> closed{false};
};

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_pending{0};
std::atomic<int> g_last{0};
std::atomic<int> g_arrived{0};
std::atomic<pid_t> g_owner{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");
static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
// Posted by the handler (sem_post may be called from one); the watching
// thread waits on it.
sem_t g_wake;
std::chrono::milliseconds g_heldUpAfter = kHeldUpAfter;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// How long the watching thread goes on looking for a box's process that a
// signal should end (the box may be about to start it).
constexpr std::chrono::seconds kBoxCloseLimit{5};

// Never destroyed: the watching thread may use them while the program exits.
std::mutex& BoxesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<BoxProcessScope::State*>& Boxes() {
  static auto* boxes = new std::vector<BoxProcessScope::State*>;
  return *boxes;
}

pid_t CurrentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

std::vector<pid_t> NumbersIn(std::istream& in) {
  std::vector<pid_t> numbers;
  for (long number = 0; in >> number;) numbers.push_back(static_cast<pid_t>(number));
  return numbers;
}

// The processes started by the thread `tid` of this program that still
// run. Where the system does not list a thread's children, every child of
// the program counts.
std::vector<pid_t> ChildrenOfThread(pid_t tid) {
  std::ifstream listed("/proc/self/task/" + std::to_string(tid) + "/children");
  if (listed) return NumbersIn(listed);
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (name) state parent ...
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (rest >> state >> parent && parent == ::getpid()) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

void OnTerminationSignal(int signal) {
  if (::getpid() != g_owner.load()) {
    // A copy of the program forked to show a box: it ends as the signal's
    // default ends it (the program itself has the signal too, or will).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  const int saved = errno;
  g_last.store(signal);
  g_pending.store(signal);
  g_arrived.fetch_add(1);
  ::sem_post(&g_wake);
  errno = saved;
}

// Ends every box's process started since its scope began; until none is
// shown, for a box that may be about to start its process.
void CloseShownBoxes() {
  const auto end = Clock::now() + kBoxCloseLimit;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(BoxesLock());
      if (Boxes().empty()) return;
      for (BoxProcessScope::State* box : Boxes()) {
        for (pid_t child : ChildrenOfThread(box->thread)) {
          if (std::find(box->before.begin(), box->before.end(), child) != box->before.end()) continue;
          box->closed.store(true);
          // Not the signal itself: the box's process is a copy of this one,
          // with its handler.
          ::kill(child, SIGKILL);
        }
      }
    }
    if (Clock::now() >= end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

[[noreturn]] void EndAtOnce(int signal) {
  static const char kText[] =
      "Not ended in order long after the system asked, and asked again: the program ends at once.\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::kill(::getpid(), signal);
  // Blocked by every thread, the signal cannot end the program: the exit
  // code names it as a shell does.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::_exit(128 + signal);
}

timespec MonotonicTime(Clock::time_point when) {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(when - Clock::now());
  const long long at = now.tv_sec * 1000000000LL + now.tv_nsec + std::max<long long>(left.count(), 0);
  return timespec{static_cast<time_t>(at / 1000000000LL), static_cast<long>(at % 1000000000LL)};
}

// Closes the boxes shown as a signal comes; ends the program at once when
// it was asked again and has not ended kHeldUpAfter after the first.
void WatchSignals() {
  ::pthread_setname_np(::pthread_self(), "signal watch");
  std::optional<Clock::time_point> first;
  for (;;) {
    int waited = 0;
    if (first && g_arrived.load() >= 2) {
      const timespec deadline = MonotonicTime(*first + g_heldUpAfter);
      waited = ::sem_clockwait(&g_wake, CLOCK_MONOTONIC, &deadline);
    } else {
      waited = ::sem_wait(&g_wake);
    }
    if (waited != 0) {
      if (errno == ETIMEDOUT) EndAtOnce(g_last.load());
      continue;
    }
    if (!first) first = Clock::now();
    CloseShownBoxes();
  }
}

}  // namespace

void InstallTerminationSignalHandler(std::chrono::milliseconds heldUpAfter) {
  static std::once_flag once;
  std::call_once(once, [heldUpAfter] {
    g_heldUpAfter = heldUpAfter;
    g_owner.store(::getpid());
    ::sem_init(&g_wake, 0, 0);
    std::thread(&WatchSignals).detach();
    // SDL would take these signals for a quit event of its own, which
    // cannot be told from closing the last window.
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
  });
}

int TakeTerminationSignal() { return g_pending.exchange(0); }

bool HasTerminationSignalArrived() { return g_arrived.load() != 0; }

BoxProcessScope::BoxProcessScope() : m_state(std::make_unique<State>()) {
  m_state->thread = CurrentThread();
  m_state->before = ChildrenOfThread(m_state->thread);
  std::lock_guard<std::mutex> lock(BoxesLock());
  Boxes().push_back(m_state.get());
}

BoxProcessScope::~BoxProcessScope() {
  std::lock_guard<std::mutex> lock(BoxesLock());
  std::erase(Boxes(), m_state.get());
}

bool BoxProcessScope::ClosedBySignal() const { return m_state->closed.load(); }

}  // namespace tesk
