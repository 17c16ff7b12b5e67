#pragma once
// Starting a program and reading what it says on its standard error, for a
// tool whose reasons the game logs (the asset cooker): the program is
// started as RunProgramAndWait starts it (an argument vector, never a
// shell) and waited for.
//
//   std::string errors;
//   int status = 0;
//   if (RunProgramReadingErrors(u"/opt/z/AssetCooker", u"-game /opt/z", &status, &errors)) ...
#include <cstddef>
#include <string>

#include "engine/core/UnicodeString.h"

namespace tesk {

// The program's standard error is read through a pipe into `errorOutput` as
// it runs (at most `limit` bytes kept, the rest read and dropped); its
// standard output stays the caller's. It returns when the program itself
// ends, with what it wrote before: a program it started that still runs
// (and holds that standard error) is not waited for. `exitStatus` as
// RunProgramAndWait gives it. Returns whether the program was started.
bool RunProgramReadingErrors(const UnicodeString& programPath, const UnicodeString& parameters, int* exitStatus,
                             std::string* errorOutput, std::size_t limit = 64 * 1024);

}  // namespace tesk
