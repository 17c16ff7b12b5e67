/*
 * Writes a one-time text report when the process dies of one of the signals in kSignals, then lets
 * that signal end the process. InstallCrashReportHandler does every step that is not
 * async-signal-safe ahead of time: it stores the build number pointer and the local UTC offset,
 * loads the backtrace unwinder, gives the calling thread an alternate stack and registers
 * OnFatalSignal. OnFatalSignal passes only the first crash on to WriteReport. WriteReport formats
 * the file name and header into fixed SignalSafeText buffers, writes them with raw write calls and
 * adds the backtrace. Worker threads get their own alternate stack through the worker start hook.
 */
#include "compat/win32/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/core/Thread.h"

namespace tesk {

namespace {

const int* g_buildNumber = nullptr;
// Seconds to add to UTC for local time, taken once at install because localtime_r is not
// async-signal-safe; reports use the offset in force at install time.
long g_utcOffsetSeconds = 0;
// Set by the first fatal signal in any thread; later signals skip the report and only re-raise.
std::atomic<bool> g_reportAttempted{false};
// Alternate stack for the thread that installs the handler; worker threads get theirs from
// WorkerSignalStack.
alignas(16) char g_alternateStack[64 * 1024];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV (access fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGTRAP: return "SIGTRAP (trap)";
    default: return "signal";
  }
}

// A small fixed buffer that signal handlers can format into.
class SignalSafeText {
 public:
  // Copies until the text ends or 511 characters are held, silently dropping the rest, and keeps
  // the buffer NUL-terminated.
  void Append(const char* text) {
    while (*text && m_length < sizeof(m_buffer) - 1) m_buffer[m_length++] = *text++;
    m_buffer[m_length] = '\0';
  }
  void AppendNumber(long long value) {
    char digits[24];
    int count = 0;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing: -5 becomes
    // magnitude 5 and the sign is appended separately.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out least significant first and are appended in reverse; the do loop still
    // writes a single 0 for zero.
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Append("-");
    char reversed[2] = {0, 0};
    while (count > 0) {
      reversed[0] = digits[--count];
      Append(reversed);
    }
  }
  // Lowercase with no padding: 255 gives 0xff and 0 gives 0x0.
  void AppendHex(unsigned long long value) {
    Append("0x");
    char digits[20];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    char one[2] = {0, 0};
    while (count > 0) {
      one[0] = digits[--count];
      Append(one);
    }
  }
  const char* Get() const { return m_buffer; }
  std::size_t Length() const { return m_length; }

 private:
  char m_buffer[512] = {};
  std::size_t m_length = 0;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day) {
  // Shifts to a calendar whose years begin in March. Tracing days 0: 719468 gives era 4, dayOfEra
  // 135080, yearOfEra 369, dayOfYear 306 and monthPart 10, hence day 1 and month 1, and year 369 +
  // 1600 + 1, because January and February belong to the previous March-based year.
  days += 719468;
  // Floors the division for negative day counts so that dayOfEra stays within 0..146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthPart = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
  month = static_cast<int>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Numbers are written without padding, so hour 9, minute 5, second 0 become 950; the whole name is
// cut at 511 characters like any SignalSafeText.
void BuildFileName(SignalSafeText& name, int build, int year, int month, int day, int hour,
                   int minute, int second, long pid, long tid) {
  name.Append("Build");
  name.AppendNumber(build);
  name.Append("-");
  name.AppendNumber(year);
  name.AppendNumber(month);
  name.AppendNumber(day);
  name.Append("-");
  name.AppendNumber(hour);
  name.AppendNumber(minute);
  name.AppendNumber(second);
  name.Append("-");
  name.AppendNumber(pid);
  name.Append("-");
  name.AppendNumber(tid);
  name.Append(".mdmp");
}

// Retries after partial writes; an error or a zero-byte write abandons the rest of the text.
void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void WriteReport(int signal, const siginfo_t* info) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  long long local = static_cast<long long>(now.tv_sec) + g_utcOffsetSeconds;
  long long days = local / 86400;
  long long secondsOfDay = local % 86400;
  // C++ division truncates toward zero, so a local time before the epoch leaves a negative
  // remainder; for local -1 this turns days 0, seconds -1 into days -1, seconds 86399.
  if (secondsOfDay < 0) {
    secondsOfDay += 86400;
    days -= 1;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const long pid = static_cast<long>(getpid());
  const long tid = static_cast<long>(syscall(SYS_gettid));
  // Read through the pointer at crash time, so a build number stored after install still appears.
  const int build = g_buildNumber ? *g_buildNumber : 0;

  SignalSafeText name;
  BuildFileName(name, build, year, month, day, static_cast<int>(secondsOfDay / 3600),
                static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60), pid,
                tid);
  // A relative name, so the report lands in the current working directory; if it cannot be opened
  // nothing is written, but OnFatalSignal still re-raises.
  int fd = open(name.Get(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return;

  SignalSafeText header;
  header.Append("Crash report\nBuild: ");
  header.AppendNumber(build);
  header.Append("\nSignal: ");
  header.AppendNumber(signal);
  header.Append(" ");
  header.Append(SignalName(signal));
  header.Append("\nFault address: ");
  // A null info gives the address 0x0.
  header.AppendHex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
  header.Append("\nProcess: ");
  header.AppendNumber(pid);
  header.Append("\nThread: ");
  header.AppendNumber(tid);
  header.Append("\nBacktrace:\n");
  WriteAll(fd, header.Get(), header.Length());

  // At most 64 frames; backtrace_symbols_fd writes straight to the descriptor instead of returning
  // allocated strings.
  void* frames[64];
  int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, fd);
  close(fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void* /*context*/) {
  // The exchange checks and claims in one step, so threads crashing together write at most one
  // report.
  if (!g_reportAttempted.exchange(true)) WriteReport(signal, info);
  // The handler was reset to the default action on entry; raising again
  // ends the process by this signal once the handler returns.
  raise(signal);
}

// A worker's own signal stack, so that a worker whose stack overflowed can
// still write the report; released (and unhooked) when the thread ends.
class WorkerSignalStack {
 public:
  WorkerSignalStack() : m_stack(new char[kSize]) {
    stack_t stack {};
    stack.ss_sp = m_stack.get();
    stack.ss_size = kSize;
    sigaltstack(&stack, nullptr);
  }
  // Disables the alternate stack before m_stack is freed, which happens after this body, so the
  // thread is never left with a stack in freed memory.
  ~WorkerSignalStack() {
    stack_t none {};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
  }

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> m_stack;
};

// The thread_local is built on the first call in each thread, installing that thread's stack, and
// destroyed when the thread exits; later calls in the same thread do nothing.
void SetUpWorkerThread() { thread_local WorkerSignalStack stack; }

}  // namespace

std::string CrashReportFileName(int buildNumber, int year, int month, int day, int hour,
                                int minute, int second, long processId, long threadId) {
  SignalSafeText name;
  BuildFileName(name, buildNumber, year, month, day, hour, minute, second, processId, threadId);
  // Uses the same builder as WriteReport, so the result matches a report's name for the same
  // values, truncation included.
  return name.Get();
}

void InstallCrashReportHandler(const int* buildNumber) {
  g_buildNumber = buildNumber;

  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  g_utcOffsetSeconds = local.tm_gmtoff;

  // backtrace() loads its unwinder on first use, which is not safe inside
  // a signal handler: load it now.
  void* warmUp[2];
  // Two frames are enough to trigger the load; the result is discarded.
  backtrace(warmUp, 2);

  stack_t stack {};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof(g_alternateStack);
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  // SA_ONSTACK runs the handler on the alternate stack and SA_RESETHAND restores the default
  // action on entry; with the empty mask, only the signal being handled is blocked during the
  // handler.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);

  // Registers SetUpWorkerThread as the worker start hook, so worker threads started after this get
  // their own alternate stack.
  Thread::SetWorkerStartHook(&SetUpWorkerThread);
}

}  // namespace tesk
