/*
 * Formats printf-style text into a string sized to fit, and writes profile messages to the engine
 * log at normal level, yellow, red or default colour.
 */
#include "engine/platform/profile/ProfileText.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/Log.h"

namespace tesk {

std::string ProfileFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A null buffer of size zero only measures; the copy is used since measuring consumes the
  // argument list.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    // One extra byte for the terminating null vsnprintf writes; trimmed afterwards. A negative
    // length yields an empty string.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return text;
}

void ProfileLogWarning(const std::string& text) {
  LogSystem::Get().Write(kLogLevelNormal, text + "\n", Rgba::kYellow);
}
void ProfileLogError(const std::string& text) {
  LogSystem::Get().Write(kLogLevelNormal, text + "\n", Rgba::kRed);
}
void ProfileLogInfo(const std::string& text) {
  LogSystem::Get().Write(kLogLevelNormal, text + "\n", kLogDefaultColor);
}

}  // namespace tesk
