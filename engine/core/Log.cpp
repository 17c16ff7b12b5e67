#include "engine/core/Log.h"

#include <cstdarg>
#include <memory>

#include "engine/core/SafeWrite.h"

namespace tesk {
namespace {

constexpr const char* kOpenFailedMessage =
    "LogSystem : Failed to open log file, giving up on file logging";

// Set while this thread asks the file gate, so a gate that logs does not ask
// again from inside itself.
thread_local bool t_askingFileGate = false;

}  // namespace

void EchoToDebugger(const std::string& text, const Rgba& /*color*/) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  DebugPrint("CONSOLE: %s", line.c_str());
}

LogSystem& LogSystem::Get() {
  // Never destroyed: code that runs during static destruction may log.
  static LogSystem* const log = new LogSystem();
  return *log;
}

LogSystem::LogSystem() { ClearConsole(); }

LogSystem::~LogSystem() {
  ScopedLock lock(m_fileLock);
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
    m_fileOpen = false;
  }
}

void LogSystem::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(kLogLevelNormal, kLogDefaultColor, format, args);
  va_end(args);
}

void LogSystem::LogColored(const Rgba& color, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(kLogLevelNormal, color, format, args);
  va_end(args);
}

void LogSystem::LogLevel(std::uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(level, kLogDefaultColor, format, args);
  va_end(args);
}

void LogSystem::LogV(std::uint32_t level, const Rgba& color, const char* format, va_list args) {
  std::string text;
  FormatToStringV(text, format ? format : "", args);
  Write(level, text, color);
}

void LogSystem::Write(std::uint32_t level, const std::string& text, const Rgba& color) {
  WriteToFile(text);
  if ((level & m_levelMask) == 0) return;
  NotifyListeners(text, color);
  if (text.empty()) return;

  // One message's lines stay together in the ring.
  ScopedLock lock(m_consoleLock);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      PushConsoleLine(text.substr(start), color);
      break;
    }
    PushConsoleLine(text.substr(start, feed - start), color);
    start = feed + 1;
  }
}

void LogSystem::WriteToFile(const std::string& text) {
  if (m_givenUp) return;

  if (!m_fileOpen) {
    // Ask the gate outside the log's locks: it reads state owned by others
    // (scripts, console variables) and must not be asked with our locks held.
    std::shared_ptr<const FileTarget> target;
    {
      ScopedLock lock(m_fileLock);
      target = m_fileTarget;
    }
    if (!target || target->path.empty() || !target->mayOpen || t_askingFileGate) return;
    bool mayOpen = false;
    t_askingFileGate = true;
    try {
      mayOpen = target->mayOpen();
    } catch (...) {
      mayOpen = false;
    }
    t_askingFileGate = false;
    if (!mayOpen) return;

    bool failed = false;
    std::string why;
    {
      ScopedLock lock(m_fileLock);
      // Other threads logging meanwhile wait here for the file, so none of
      // their lines is lost while it opens.
      if (!m_fileOpen && !m_givenUp) {
        // Through the user folder's one gate: a copy of the program that
        // holds no lock on it writes no log there.
        m_file = OpenForWriting(target->path, &why);
        m_fileOpen = m_file != nullptr;
        m_givenUp = !m_fileOpen;
        failed = !m_fileOpen;
      }
    }
    if (failed) {
      // Reported after the file lock is released: the console lock is never
      // taken inside the file lock.
      Write(kLogLevelNormal, std::string(kOpenFailedMessage) + " (" + why + ").", kLogDefaultColor);
      return;
    }
  }

  ScopedLock lock(m_fileLock);
  if (m_file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), m_file);
  if (text.empty() || text.back() != '\n') std::fputc('\n', m_file);
  std::fflush(m_file);
}

void LogSystem::NotifyListeners(const std::string& text, const Rgba& color) {
  ScopedLock lock(m_consoleLock);
  EchoToDebugger(text, color);
  if (m_logHook) m_logHook(text, color);
}

void LogSystem::PushConsoleLine(const std::string& text, const Rgba& color) {
  ScopedLock lock(m_consoleLock);
  if (m_used < kConsoleCapacity) {
    m_lines.push_back(ConsoleLine{color, text});
    ++m_used;
    ++m_newest;
  } else {
    ++m_newest;
    if (m_newest >= kConsoleCapacity) m_newest = 0;
    m_lines[static_cast<std::size_t>(m_newest)] = ConsoleLine{color, text};
  }
  ++m_total;
}

void LogSystem::ClearConsole() {
  ClearedHook hook;
  {
    ScopedLock lock(m_consoleLock);
    m_lines.clear();
    m_lines.push_back(ConsoleLine{kLogDefaultColor, std::string()});
    m_used = 1;
    m_newest = 0;
    m_total = 1;
    m_viewOffset = 0;
    hook = m_clearedHook;
  }
  if (hook) hook();
}

int LogSystem::GetFirstConsoleLine() const {
  ScopedLock lock(m_consoleLock);
  return m_total - m_used;
}

int LogSystem::GetLastConsoleLine() const {
  ScopedLock lock(m_consoleLock);
  return m_total - 1;
}

int LogSystem::SlotFor(int line) const {
  if (line < m_total - m_used || line > m_total - 1 || m_used <= 0) return -1;
  int slot = ((line - m_viewOffset) + m_newest - m_total + 1) % m_used;
  if (slot < 0) slot += m_used;
  return slot;
}

std::string LogSystem::GetConsoleLineText(int line) const {
  ScopedLock lock(m_consoleLock);
  const int slot = SlotFor(line);
  return slot < 0 ? std::string() : m_lines[static_cast<std::size_t>(slot)].text;
}

Rgba LogSystem::GetConsoleLineColor(int line) const {
  ScopedLock lock(m_consoleLock);
  const int slot = SlotFor(line);
  return slot < 0 ? kLogDefaultColor : m_lines[static_cast<std::size_t>(slot)].color;
}

void LogSystem::ScrollConsole(int delta) {
  ScopedLock lock(m_consoleLock);
  long long offset = static_cast<long long>(m_viewOffset) - delta;
  if (offset > m_used - 1) offset = m_used - 1;
  if (offset < 0) offset = 0;
  m_viewOffset = static_cast<int>(offset);
}

void LogSystem::ScrollConsoleToNewest() {
  ScopedLock lock(m_consoleLock);
  m_viewOffset = 0;
}

int LogSystem::GetViewOffset() const {
  ScopedLock lock(m_consoleLock);
  return m_viewOffset;
}

void LogSystem::SetLogHook(LogHook hook) {
  ScopedLock lock(m_consoleLock);
  m_logHook = std::move(hook);
}

void LogSystem::SetClearedHook(ClearedHook hook) {
  ScopedLock lock(m_consoleLock);
  m_clearedHook = std::move(hook);
}

void LogSystem::SetLogFileTarget(const std::string& path, FileGate mayOpen) {
  auto target = std::make_shared<FileTarget>(FileTarget{path, std::move(mayOpen)});
  ScopedLock lock(m_fileLock);
  m_fileTarget = std::move(target);
}

void LogSystem::ClearLogFileTarget() {
  ScopedLock lock(m_fileLock);
  m_fileTarget.reset();
}

bool LogSystem::IsLogFileOpen() const { return m_fileOpen; }

bool LogSystem::HasGivenUpFileLogging() const { return m_givenUp; }

}  // namespace tesk
