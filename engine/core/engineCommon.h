#pragma once
// Process-wide helpers used all over the engine: printf-style formatting
// bounded to the engine's fixed 2048-byte buffers (at most 2047 characters
// survive; longer output is cut silently), lower-casing, debug output, and
// the two helpers with which the developer tools start a program and open a
// folder in the desktop's file manager.
//
//   std::string text;
//   FormatToString(text, "%s:%d", name.c_str(), line);
//   DebugPrint("loaded %d files\n", count);
//   RunProgramAndWait(u"/usr/bin/cooker", u"-in \"my file.txt\"", false, true, false);
//
// Programs are started with an argument vector, never through a shell.
// Every helper is re-entrant and keeps no state.

#include <cstdarg>
#include <cstddef>
#include <string>

#include "engine/core/UnicodeString.h"

#if defined(__GNUC__)
#define TESK_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define TESK_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace tesk {

// The engine's formatting buffer size: a formatted text keeps at most
// kFormatBufferSize - 1 characters.
constexpr std::size_t kFormatBufferSize = 2048;

// Formats into the caller's buffer with the bounded formatter and always
// stores a terminating zero in the buffer's last byte. Returns the length of
// the text, or a negative value when it did not fit (it is then cut) or
// could not be formatted. A zero-length buffer is left untouched.
int FormatToBuffer(char* buffer, std::size_t bufferLength, const char* format, ...)
    TESK_PRINTF_FORMAT(3, 4);
int FormatToBufferV(char* buffer, std::size_t bufferLength, const char* format, va_list args);

// Formats into a 2048-byte buffer and assigns it to `out` (at most 2047
// characters). Returns as FormatToBuffer does (negative when cut).
int FormatToString(std::string& out, const char* format, ...) TESK_PRINTF_FORMAT(2, 3);
int FormatToStringV(std::string& out, const char* format, va_list args);

// A copy with every byte passed through the "C" locale's lower-casing: only
// 'A'..'Z' change; other bytes (non-ASCII included) stay as they are.
std::string ToLower(const std::string& text);

// Formats (at most 2047 characters) and writes the text, as it stands, to
// the standard error stream (the debugger output of this platform).
void DebugPrint(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);

// Starts a program with the parameters split into an argument vector
// (blanks separate arguments; double quotes group, a backslash before a
// double quote makes it literal). "\" in the program path becomes "/". A
// path without "/" is looked up on PATH. `showWindow` and `minimised` are
// accepted for the callers' sake and have no effect here. With `wait` it
// blocks until the program ends and, when `exitStatus` is given, stores its
// exit code there (128 + signal number when a signal ended it). Without
// `wait` the program is reaped in the background. Returns whether the
// program was started.
bool RunProgramAndWait(const UnicodeString& programPath, const UnicodeString& parameters,
                       bool showWindow, bool wait, bool minimised, int* exitStatus = nullptr);

// Opens the folder in the desktop's file manager ("xdg-open", when it is on
// PATH). Returns false when the folder does not exist, no opener exists, or
// the opener could not be started.
bool ExploreFolder(const UnicodeString& folderPath);

// A copy of the wide path with `text` (widened, leading "/" and "\" dropped)
// appended as a further path part: a "/" is put between them unless the path
// is empty or already ends with a separator.
UnicodeString JoinWidePath(const UnicodeString& widePath, const std::string& text);

}  // namespace tesk
