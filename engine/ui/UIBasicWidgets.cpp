/*
 * Implements the timer widget. Definition-file attributes set its time-out, console line, repeat
 * flag and label; Arm starts it from code, and Update advances it by each clock step, rewrites its
 * text and fires at the time-out.
 */
#include "engine/ui/UIBasicWidgets.h"

#include <algorithm>

#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/time/Clock.h"
#include "engine/ui/UIServices.h"

namespace tesk {

void UITimer::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  if (CompareNoCase(key, "TimeOut") == 0) {
    // Reading a time-out does not start the timer; only Arm sets m_running.
    m_timeOut = buffer.ReadNumber();
  } else if (CompareNoCase(key, "TimeOutCommand") == 0) {
    m_timeOutCommand = buffer.ReadString();
  } else if (CompareNoCase(key, "Repeat") == 0) {
    m_repeat = true;
  } else if (CompareNoCase(key, "CounterLabel") == 0) {
    m_counterLabel = buffer.ReadString();
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

void UITimer::Arm(double timeOut, const std::string& command, const std::string& counterLabel) {
  m_timeOut = timeOut;
  m_elapsed = 0.0;
  m_running = true;
  m_timeOutCommand = command;
  m_counterLabel = counterLabel;
}

void UITimer::Update() {
  if (!m_running) return;
  Clock* clock = m_clock;
  if (!clock) clock = GetUIApplicationClock();
  // Without any clock, elapsed time does not advance and the timer never fires.
  m_elapsed += clock ? clock->GetLastStep() : 0.0;
  const double left = std::max(0.0, m_timeOut - m_elapsed);
  // For example, time-out 5 with 2.7 s elapsed leaves 2.3, which shows as 2. The clamp keeps the
  // integer cast in range.
  m_text = ExpandLocalizedText(m_counterLabel) + u" " + FormatLocalizedInt(static_cast<int>(std::min(left, 2147483647.0)), "%d") +
           ExpandLocalizedText(" #seconds");
  if (left > 0.0) return;
  if (!m_timeOutCommand.empty()) {
    if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteTriggeredCommandString(m_timeOutCommand, "Time-out command");
  }
  if (m_repeat) {
    // Restarting from 0 drops any overshoot past the time-out.
    m_elapsed = 0.0;
  } else {
    m_running = false;
  }
}

}  // namespace tesk
