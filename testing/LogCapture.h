#pragma once
// LogCapture: the lines the process's log put in the console ring since the
// capture was made (or last marked), with their colours. A message of
// several lines gives several lines; lines that have already left the ring
// are not reported.
//
//   LogCapture log;
//   DoSomething();
//   EXPECT_EQ(log.Errors(), std::vector<std::string>{"ERROR: ..."});
//   log.Mark();   // forget what came so far

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace tesk::testing {

struct LoggedLine {
  std::string text;
  Rgba color;
};

class LogCapture {
 public:
  LogCapture() { Mark(); }

  // Starts again from the newest line.
  void Mark() {
    LogSystem& log = LogSystem::Get();
    log.ScrollConsoleToNewest();
    m_mark = log.GetLastConsoleLine();
  }

  std::vector<LoggedLine> Lines() const {
    LogSystem& log = LogSystem::Get();
    ScopedLock lock(log.GetConsoleLock());
    std::vector<LoggedLine> lines;
    for (int k = std::max(m_mark + 1, log.GetFirstConsoleLine()); k <= log.GetLastConsoleLine(); ++k) {
      lines.push_back({log.GetConsoleLineText(k), log.GetConsoleLineColor(k)});
    }
    return lines;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const LoggedLine& line : Lines()) texts.push_back(line.text);
    return texts;
  }

  // The lines logged in red.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const LoggedLine& line : Lines()) {
      if (line.color == Rgba::kRed) texts.push_back(line.text);
    }
    return texts;
  }

  // Whether a line is `text` in `color`.
  bool Has(const std::string& text, const Rgba& color) const {
    for (const LoggedLine& line : Lines()) {
      if (line.text == text && line.color == color) return true;
    }
    return false;
  }

  // The texts, one a line, for a failure message.
  std::string All() const {
    std::string all;
    for (const LoggedLine& line : Lines()) all += line.text + "\n";
    return all;
  }

  // Whether a line holds `piece`.
  bool Contains(const std::string& piece) const {
    for (const LoggedLine& line : Lines()) {
      if (line.text.find(piece) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int m_mark = 0;
};

}  // namespace tesk::testing
