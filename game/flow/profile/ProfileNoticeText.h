#pragma once
// What the player reads about their saved games: the profile system's
// notices (ProfileNotice.h) in the locale's words. Notices of one kind
// (that say the same of the session's progress) are told once: the first
// in full, then how many more players the same holds for (each is in the
// log), so that thousands of them make a box of a few lines.
//
//   for (const std::string& text : ProfileNoticeTexts(profiles->TakeNotices()))
//     ReportLoadingError(text);

#include <string>
#include <vector>

#include "engine/platform/profile/ProfileNotice.h"

namespace tesk {

// One notice's text (its "#..." keys expanded).
std::string ProfileNoticeText(const ProfileNotice& notice);

// One text for each kind of notice, in the order the kinds were first met.
std::vector<std::string> ProfileNoticeTexts(const std::vector<ProfileNotice>& notices);

}  // namespace tesk
