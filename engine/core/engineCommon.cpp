#include "engine/core/engineCommon.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/ProgramErrors.h"

extern char** environ;

namespace tesk {

int FormatToBufferV(char* buffer, std::size_t bufferLength, const char* format, va_list args) {
  if (buffer == nullptr || bufferLength == 0) return -1;
  const int result = std::vsnprintf(buffer, bufferLength, format, args);
  buffer[bufferLength - 1] = '\0';
  if (result < 0) {
    buffer[0] = '\0';
    return -1;
  }
  // Cut: the caller learns it from a negative result.
  return static_cast<std::size_t>(result) >= bufferLength ? -1 : result;
}

int FormatToBuffer(char* buffer, std::size_t bufferLength, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatToBufferV(buffer, bufferLength, format, args);
  va_end(args);
  return result;
}

int FormatToStringV(std::string& out, const char* format, va_list args) {
  char buffer[kFormatBufferSize];
  const int result = FormatToBufferV(buffer, sizeof buffer, format, args);
  out.assign(buffer);
  return result;
}

int FormatToString(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatToStringV(out, format, args);
  va_end(args);
  return result;
}

std::string ToLower(const std::string& text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void DebugPrint(const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  FormatToBufferV(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fputs(buffer, stderr);
  std::fflush(stderr);
}

namespace {

// Splits a parameter text into arguments: blanks (space, tab, line breaks)
// separate them; double quotes group blanks into an argument and are
// removed; a backslash directly before a double quote or a backslash makes
// that character literal. Nothing else is interpreted.
std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      current += text[i + 1];
      inArg = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(current);
  return args;
}

std::string ToNativePath(const UnicodeString& path) {
  std::string native = UnicodeToUtf8(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

// Starts `program` (looked up on PATH when it has no "/") with `args` as its
// argument vector (args[0] is the program's name). Returns the child's id,
// or -1 when it could not be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), actions, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
  return rc == 0 ? pid : -1;
}

// The program's argument vector: its path, then the parameters split.
std::vector<std::string> ProgramArguments(const std::string& program, const UnicodeString& parameters) {
  std::vector<std::string> args{program};
  for (std::string& a : SplitParameters(UnicodeToUtf8(parameters))) args.push_back(std::move(a));
  return args;
}

// A child's end as its status tells it: the exit code, or 128 + the signal
// number.
int ExitStatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Waits for the child to end; its ExitStatusOf.
int WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitStatusOf(status);
}

// Reaps the child when it has ended, with its status as WaitForChild gives
// it; false while it runs.
bool TryReapChild(pid_t pid, int* status) {
  int raw = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  *status = got < 0 ? -1 : ExitStatusOf(raw);
  return true;
}

// Reaps a child nobody waits for, so it does not linger as a zombie.
void ReapInBackground(pid_t pid) {
  std::thread([pid] { WaitForChild(pid); }).detach();
}

// Whether an executable of that name is on PATH.
bool IsOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs(path);
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool RunProgramAndWait(const UnicodeString& programPath, const UnicodeString& parameters,
                       bool showWindow, bool wait, bool minimised, int* exitStatus) {
  const std::string program = ToNativePath(programPath);
  if (program.empty()) return false;
  const pid_t pid = Spawn(program, ProgramArguments(program, parameters));
  if (pid < 0) return false;
  if (wait) {
    const int status = WaitForChild(pid);
    if (exitStatus != nullptr) *exitStatus = status;
  } else {
    ReapInBackground(pid);
  }
  return true;
}

bool RunProgramReadingErrors(const UnicodeString& programPath, const UnicodeString& parameters, int* exitStatus,
                             std::string* errorOutput, std::size_t limit) {
  const std::string program = ToNativePath(programPath);
  if (program.empty()) return false;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end becomes the program's standard error; both ends close
  // themselves in the program otherwise.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  const pid_t pid = Spawn(program, ProgramArguments(program, parameters), &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return false;
  }
  // Read while the program runs, so that it never waits on a full pipe,
  // until the program itself ends: not until every holder of the pipe has
  // closed it, since a program it left running in the background may hold
  // it for as long as that one runs. Its end is seen through a descriptor
  // of the process where the system offers one, else looked for a few
  // times a second.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  auto keep = [&](const char* bytes, ssize_t got) {
    if (errorOutput != nullptr && errorOutput->size() < limit) {
      errorOutput->append(bytes, std::min(static_cast<std::size_t>(got), limit - errorOutput->size()));
    }
  };
  char buffer[4096];
  int status = -1;
  bool reaped = false;
  for (;;) {
    pollfd watched[2] = {{pipeEnds[0], POLLIN, 0}, {ended, POLLIN, 0}};
    const int ready = poll(watched, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents != 0) {
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got == 0) break;  // no one holds the pipe: the program ends or has ended
      if (got > 0) keep(buffer, got);
      if (got < 0 && errno != EINTR && errno != EAGAIN) break;
    }
    if (ended >= 0 ? watched[1].revents != 0 : (reaped = TryReapChild(pid, &status))) {
      // What it wrote before it ended is read; whatever else holds the pipe
      // is not waited for.
      fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
      for (int reads = 0; reads < 256; ++reads) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        keep(buffer, got);
      }
      break;
    }
  }
  if (ended >= 0) close(ended);
  close(pipeEnds[0]);
  if (!reaped) status = WaitForChild(pid);
  if (exitStatus != nullptr) *exitStatus = status;
  return true;
}

bool ExploreFolder(const UnicodeString& folderPath) {
  const std::string folder = ToNativePath(folderPath);
  struct stat info {};
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  static const char* const kOpener = "xdg-open";
  if (!IsOnPath(kOpener)) return false;
  const pid_t pid = Spawn(kOpener, {kOpener, folder});
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

UnicodeString JoinWidePath(const UnicodeString& widePath, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '/' || text[start] == '\\')) ++start;
  UnicodeString out(widePath);
  if (!out.empty() && out.back() != u'/' && out.back() != u'\\') out += u'/';
  for (std::size_t i = start; i < text.size(); ++i) {
    out += static_cast<UnicodeChar>(static_cast<unsigned char>(text[i]));
  }
  return out;
}

}  // namespace tesk
