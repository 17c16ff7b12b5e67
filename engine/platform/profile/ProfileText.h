#pragma once
// Small text helpers shared by the profile files: unbounded printf-style
// formatting and the log colours of the profile messages.

#include <string>

#include "engine/core/engineCommon.h"

namespace tesk {

std::string ProfileFormat(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);

// Each adds the line feed itself.
void ProfileLogWarning(const std::string& text);  // yellow
void ProfileLogError(const std::string& text);    // red
void ProfileLogInfo(const std::string& text);     // ordinary

}  // namespace tesk
