/*
 * Installs two hooks on a log that forward to the process's event system: each console message
 * fires "Log" with its text and colour, each clear fires "LogCleared".
 */
#include "engine/core/LogEvents.h"

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"

namespace tesk {

void ConnectLogToEvents(LogSystem& log) {
  EventSystem& events = EventSystem::Get();
  log.SetLogHook([&events](const std::string& text, const Rgba& color) {
    NamedParams params;
    params.Set("Text", text);
    params.Set("Color", color);
    events.FireEvent("Log", &params);
  });
  log.SetClearedHook([&events] { events.FireEvent("LogCleared"); });
}

void ConnectLogToEvents() { ConnectLogToEvents(LogSystem::Get()); }

}  // namespace tesk
