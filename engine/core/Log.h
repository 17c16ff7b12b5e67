#pragma once
// LogSystem: the engine's single log. Any thread writes printf-style
// messages with a level and a colour; a message keeps at most 2047
// characters. A message goes to:
//   - the log file "application.log" (every level), once file logging has
//     been set up (below);
//   - when its level shares a bit with the level mask (every bit but the
//     trace bit 0x40000000): the listener (EchoToDebugger: standard error),
//     the "Log" hook (the named event "Log" with "Text" and "Color"), and the
//     ring of coloured console lines the developer console draws.
//
//   LogSystem::Get().Log("Loaded %d packs\n", count);
//   LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s\n", what.c_str());
//   LogSystem::Get().LogLevel(kLogLevelTrace, "state %s -> %s", a, b);
//
// The console ring keeps the newest 65536 lines, numbered from 0 since the
// last clear (the blank line a clear leaves is line 0). The developer console
// holds GetConsoleLock() while it reads lines GetFirstConsoleLine() ..
// GetLastConsoleLine(); GetConsoleLineText/Color apply the view offset set by
// ScrollConsole.
//
// File logging: the file system tells the log where the file goes
// (SetLogFileTarget, with a gate saying whether it may be opened yet: the
// configuration scripts have run and `Developer` is set). The first message
// written while the gate answers true opens the file, replacing an earlier
// one; from then on every message is written and flushed, until the log is
// destroyed. If the open fails, "LogSystem : Failed to open log file, giving
// up on file logging." is logged and no further attempt is made.
//
// The log registers no commands itself: the console registers "Echo"
// (Log("%s\n", argument text)) and "Clear" (ClearConsole) with it.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"

namespace tesk {

// Levels in use. Callers pass them; the log filters on them only.
constexpr std::uint32_t kLogLevelNormal = 1;
constexpr std::uint32_t kLogLevelWindow = 0x202;       // render window and video devices
constexpr std::uint32_t kLogLevelDisplayMode = 0x204;  // display-mode changes
constexpr std::uint32_t kLogLevelTrace = 0x40000000;   // file only

// The colour of ordinary messages.
inline constexpr Rgba kLogDefaultColor = Rgba::kLightGrey;

// One line of the console ring.
struct ConsoleLine {
  Rgba color;
  std::string text;  // without line breaks
};

// The log's listener: writes "CONSOLE: " and the text (with a line feed added
// when it does not end with one) through DebugPrint. The colour is ignored.
void EchoToDebugger(const std::string& text, const Rgba& color);

class LogSystem {
 public:
  using LogHook = std::function<void(const std::string& text, const Rgba& color)>;
  using ClearedHook = std::function<void()>;
  using FileGate = std::function<bool()>;

  static constexpr std::uint32_t kLevelMask = 0xBFFFFFFFu;
  static constexpr int kConsoleCapacity = 0x10000;

  // The process's log, created on first use (safe from any thread) and never
  // destroyed, so code running during static destruction may still log.
  static LogSystem& Get();

  // A separate log (tests). The process's log is Get().
  LogSystem();
  ~LogSystem();
  LogSystem(const LogSystem&) = delete;
  LogSystem& operator=(const LogSystem&) = delete;

  void Log(const char* format, ...) TESK_PRINTF_FORMAT(2, 3);
  void LogColored(const Rgba& color, const char* format, ...) TESK_PRINTF_FORMAT(3, 4);
  void LogLevel(std::uint32_t level, const char* format, ...) TESK_PRINTF_FORMAT(3, 4);
  void LogV(std::uint32_t level, const Rgba& color, const char* format, va_list args);
  // Writes an already formatted text (it is not a format; "%" is kept).
  void Write(std::uint32_t level, const std::string& text, const Rgba& color);

  // --- console ring ---------------------------------------------------------
  // Leaves one empty line in the default colour (first = last = 0), resets the
  // view, then calls the "LogCleared" hook.
  void ClearConsole();
  int GetFirstConsoleLine() const;  // total - used
  int GetLastConsoleLine() const;   // total - 1
  // For a line number between the first and the last console line, with the
  // view offset applied. Numbers outside that range give "" / the default
  // colour.
  std::string GetConsoleLineText(int line) const;
  Rgba GetConsoleLineColor(int line) const;
  // A positive delta scrolls towards the newest line; the offset stays in
  // 0 .. used - 1.
  void ScrollConsole(int delta);
  void ScrollConsoleToNewest();
  int GetViewOffset() const;
  // Guards the ring, the listener call and the "Log" hook; re-entrant. Hold
  // it while reading several lines that must belong together.
  Mutex& GetConsoleLock() const { return m_consoleLock; }

  // --- hooks for the named events ("Log", "LogCleared") ---------------------
  // The "Log" hook runs on the logging thread with the console lock held; it
  // may log again on the same thread.
  void SetLogHook(LogHook hook);
  void SetClearedHook(ClearedHook hook);

  // --- file logging -----------------------------------------------------------
  // Where "application.log" goes (a native path) and when it may be opened.
  // The gate is asked (outside the log's locks) by messages written while no
  // file is open; the first one for which it answers true opens the file.
  void SetLogFileTarget(const std::string& path, FileGate mayOpen);
  // The file system is going away: no file will be opened any more. A file
  // already open stays open.
  void ClearLogFileTarget();
  bool IsLogFileOpen() const;
  bool HasGivenUpFileLogging() const;

 private:
  void WriteToFile(const std::string& text);
  void NotifyListeners(const std::string& text, const Rgba& color);
  void PushConsoleLine(const std::string& text, const Rgba& color);
  int SlotFor(int line) const;

  const std::uint32_t m_levelMask = kLevelMask;
  std::vector<ConsoleLine> m_lines;
  int m_used = 0;
  int m_newest = 0;
  int m_total = 0;
  int m_viewOffset = 0;
  LogHook m_logHook;
  ClearedHook m_clearedHook;

  std::FILE* m_file = nullptr;
  std::atomic<bool> m_fileOpen{false};
  std::atomic<bool> m_givenUp{false};
  struct FileTarget {
    std::string path;
    FileGate mayOpen;
  };
  std::shared_ptr<const FileTarget> m_fileTarget;

  mutable Mutex m_consoleLock;
  mutable Mutex m_fileLock;
};

}  // namespace tesk
