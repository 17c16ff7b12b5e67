#pragma once
// What the player reads about their saved games: the profile system's
// notices (ProfileNotice.h) in the locale's words. Notices of one kind
// (that say the same of the session's progress) are told once: the first
// in full, then how many more players the same holds for (each is in the
// log), so that thousands of them make a box of a few lines.
//
//   for (const UnicodeString& text : ProfileNoticeTexts(profiles->TakeNotices()))
//     ReportLoadingError(text);
//
// The texts are final: their keys are expanded, and the players' names,
// places and reasons in them are as written (shown as text, never taken
// for keys).

#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/platform/profile/ProfileNotice.h"

namespace tesk {

// One notice's text (its "#..." keys expanded).
UnicodeString ProfileNoticeText(const ProfileNotice& notice);

// One text for each kind of notice, in the order the kinds were first met.
std::vector<UnicodeString> ProfileNoticeTexts(const std::vector<ProfileNotice>& notices);

}  // namespace tesk
