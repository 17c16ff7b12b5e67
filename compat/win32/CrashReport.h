#pragma once
// The crash report: when the process dies of a fatal signal (access fault,
// bus error, arithmetic fault, illegal instruction, abort, trap) a report
// is written to the current folder under the name
//   "Build" <build> "-" <year><month><day> "-" <hour><minute><second> "-" <pid> "-" <tid> ".mdmp"
// (local time, numbers without leading zeros), holding the signal, the
// fault address and a backtrace. Only async-signal-safe calls are made; the
// report is written once per process; then the signal is raised again with
// its default action, so the process ends by that signal.
//
//   InstallCrashReportHandler(application.GetBuildNumberAddress());
//
// The handlers are process-wide; worker threads get a signal stack of their
// own as they start, so a thread whose stack overflowed is reported too.

#include <string>

namespace tesk {

// `buildNumber` is read when a crash happens (null: build 0).
void InstallCrashReportHandler(const int* buildNumber);

// The report's file name for the given values.
std::string CrashReportFileName(int buildNumber, int year, int month, int day, int hour,
                                int minute, int second, long processId, long threadId);

}  // namespace tesk
