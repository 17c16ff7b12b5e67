#pragma once
// Connects the log to the named events: every message that reaches the
// console fires "Log" with "Text" (std::string) and "Color" (Rgba), on the
// logging thread; clearing the console fires "LogCleared" with no bag.
// Call once at start-up, on the main thread, before other threads log.
//
//   ConnectLogToEvents();

namespace tesk {

class LogSystem;

void ConnectLogToEvents();
// The same for another log (tests).
void ConnectLogToEvents(LogSystem& log);

}  // namespace tesk
