/*
 * Runs a private Xvfb server and, on request, an openbox window manager on it, both as child
 * processes that the destructor stops. The constructor learns the display number from a pipe that
 * Xvfb writes it to, so the name stays empty unless the server reported a number. Use and
 * StartWindowManager both refuse an empty name. The window manager gets a copy of the environment
 * with DISPLAY replaced, and it counts as running once xprop finds its check property on the root
 * window. The destructor ends the window manager before the server.
 */
#include "testing/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace tesk::testing {

namespace {

// Starts a program found in PATH with its error output (and, with
// `quietOutput`, its standard output) thrown away; its process id, or -1.
pid_t SpawnQuietly(std::vector<std::string> args, char* const* envp, bool quietOutput) {
  // posix_spawnp takes a null-terminated array of char*; the pointers point into `args`, which
  // lives until the call has returned.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is standard output and 2 error output; each is opened on /dev/null in the child
  // only.
  if (quietOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // argv[0] is looked up in PATH; any nonzero result, such as no program of that name, makes the
  // answer -1.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen) {
  int fds[2];
  // Without a pipe there is no server: m_pid stays -1 and the name stays empty. The read end is
  // closed on exec, so Xvfb inherits only the write end it is told about.
  if (::pipe(fds) != 0) return;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);

  // Quiet: the server's chatter is not the test's output.
  const pid_t pid = SpawnQuietly({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                  "-nolisten", "tcp", "-noreset"},
                                 environ, false);
  ::close(fds[1]);
  // The parent has closed its write end, so if Xvfb dies the read below sees end of file instead
  // of waiting.
  if (pid <= 0) {
    ::close(fds[0]);
    return;
  }
  m_pid = pid;

  // The server writes its display number once it accepts connections.
  std::string number;
  // Reads one byte at a time up to the newline; for example "99\n" gives ":99". Each byte waits at
  // most 20 seconds, and a timeout, an error or end of file stops the loop with what was read so
  // far.
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  // Nothing read, or anything but digits, leaves the name empty while m_pid still names the
  // server, so the destructor still stops it.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
  m_name = ":" + number;
}

namespace {

// True once a window manager has announced itself on the display's root
// window (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns(const std::string& display) {
  // The shell sets DISPLAY for this one command. Error output is discarded, so a missing xprop or
  // an unreachable display gives empty output and false.
  const std::string command = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  // xprop prints "window id" only when the property holds a window.
  return out.find("window id") != std::string::npos;
}

}  // namespace

// The qualified name calls the free function above, not this member.
bool PrivateDisplay::WindowManagerRuns() const { return !m_name.empty() && tesk::testing::WindowManagerRuns(m_name); }

bool PrivateDisplay::StartWindowManager() {
  if (m_name.empty()) return false;
  // A second call answers true without starting another window manager.
  if (m_windowManager > 0) return true;
  // The environment is copied without any DISPLAY entry and then given one naming this server, so
  // openbox connects here whatever this process's DISPLAY says.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  env.push_back("DISPLAY=" + m_name);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = SpawnQuietly({"openbox", "--sm-disable"}, envp.data(), true);
  if (pid <= 0) return false;
  m_windowManager = pid;
  // Up to 400 tries 50 ms apart, about 20 seconds. An openbox that exits early is reaped and
  // forgotten. One still starting after that stays recorded, so the destructor stops it.
  for (int i = 0; i < 400; ++i) {
    if (WindowManagerRuns()) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      m_windowManager = -1;
      return false;
    }
    ::usleep(50 * 1000);
  }
  return false;
}

PrivateDisplay::~PrivateDisplay() {
  // The window manager goes first, then the server; waitpid reaps each child so that none is left
  // behind.
  if (m_windowManager > 0) {
    ::kill(m_windowManager, SIGTERM);
    int status = 0;
    ::waitpid(m_windowManager, &status, 0);
  }
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

bool PrivateDisplay::Use() const {
  if (m_name.empty()) return false;
  ::setenv("DISPLAY", m_name.c_str(), 1);
  return true;
}

}  // namespace tesk::testing
