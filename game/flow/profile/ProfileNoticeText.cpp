/*
 * Turns profile notices into the player's text. ProfileNoticeText picks a localized template for
 * the notice's kind and fills it with the player, place, reason or the named file parts;
 * ProfileNoticeTexts groups notices that match in kind, nothingKept and unkeptParts, writes each
 * group's first notice in full and appends how many more it covers. Player, place and reason
 * differ freely inside a group, and only the first notice's are shown.
 */
#include "game/flow/profile/ProfileNoticeText.h"

#include <algorithm>
#include <climits>

#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "game/flow/profile/SafeTextFormat.h"

namespace tesk {
namespace {

// A part of a player's file (a chunk) as the player knows it.
UnicodeString PartName(const std::string& chunk) {
  // Known chunk names map to text keys; any other chunk is shown as written, inside double quotes.
  static const struct {
    const char* chunk;
    const char* key;
  } kParts[] = {
      {"Stats system", "#ProfilePartStats"},
      {"CampaignData System", "#ProfilePartCampaignData"},
      {"Powerups", "#ProfilePartPowerups"},
      {"Zemti4 Profile Data", "#ProfilePartGameData"},
      {"SoundSystem2D", "#ProfilePartSound"},
      {"GameRenderWindow", "#ProfilePartWindow"},
  };
  for (const auto& part : kParts)
    if (chunk == part.chunk) return ExpandLocalizedText(part.key);
  return Utf8ToUnicode("\"" + chunk + "\"");
}

UnicodeString PartNames(const std::vector<std::string>& chunks) {
  UnicodeString names;
  for (const std::string& chunk : chunks) {
    // Separator only between names, so one part gives just its name and an empty list gives empty
    // text.
    if (!names.empty()) names += WidenString("; ");
    names += PartName(chunk);
  }
  return names;
}

}  // namespace

UnicodeString ProfileNoticeText(const ProfileNotice& notice) {
  // Names, places and reasons are shown as written: a "#" in them is no
  // text key.
  const UnicodeString player = Utf8ToUnicode(notice.player);
  const UnicodeString place = Utf8ToUnicode(notice.place);
  UnicodeString text;
  switch (notice.kind) {
    case ProfileNotice::Kind::kSetAside:
      text = SubstituteText(ExpandLocalizedText("#ProfileKeptAside"), {player, place});
      break;
    case ProfileNotice::Kind::kCannotSave:
      text = SubstituteText(ExpandLocalizedText("#ProfileCannotSave"), {player, place});
      break;
    case ProfileNotice::Kind::kNoCopy:
      // nothingKept wins over a list of unkept parts; with neither, the plain "left as it was"
      // template is used.
      if (notice.nothingKept)
        text = SubstituteText(ExpandLocalizedText("#ProfileLeftAsItWasNothingKept"), {player, place});
      else if (!notice.unkeptParts.empty())
        text = SubstituteText(ExpandLocalizedText("#ProfileLeftAsItWasPartsNotKept"),
                              {player, place, PartNames(notice.unkeptParts)});
      else
        text = SubstituteText(ExpandLocalizedText("#ProfileLeftAsItWas"), {player, place});
      break;
    case ProfileNotice::Kind::kUnreadable:
      text = SubstituteText(ExpandLocalizedText("#ProfileUnreadable"), {player, place, Utf8ToUnicode(notice.why)});
      break;
    case ProfileNotice::Kind::kMissing:
      text = SubstituteText(ExpandLocalizedText("#ProfileMissing"), {player, place});
      break;
    // The list's notices name no player, only the place.
    case ProfileNotice::Kind::kListSetAside:
      text = SubstituteText(ExpandLocalizedText("#PlayerListKeptAside"), {place});
      break;
    case ProfileNotice::Kind::kListUnusable:
      text = SubstituteText(ExpandLocalizedText("#PlayerListUnusable"), {place});
      break;
    case ProfileNotice::Kind::kListUnreadable:
      text = SubstituteText(ExpandLocalizedText("#PlayerListUnreadable"), {place, Utf8ToUnicode(notice.why)});
      break;
  }
  return text;
}

std::vector<UnicodeString> ProfileNoticeTexts(const std::vector<ProfileNotice>& notices) {
  struct Group {
    // Points into the caller's notices, valid only for the duration of the call.
    const ProfileNotice* first;
    std::size_t count;
  };
  std::vector<Group> groups;
  // Linear search over the groups found so far, so groups keep the order their first notice was
  // met.
  for (const ProfileNotice& notice : notices) {
    // Of one kind and saying the same of the session.
    auto same = std::find_if(groups.begin(), groups.end(), [&notice](const Group& group) {
      return group.first->kind == notice.kind && group.first->nothingKept == notice.nothingKept &&
             group.first->unkeptParts == notice.unkeptParts;
    });
    if (same == groups.end())
      groups.push_back({&notice, 1});
    else
      ++same->count;
  }
  std::vector<UnicodeString> texts;
  for (const Group& group : groups) {
    UnicodeString text = ProfileNoticeText(*group.first);
    // Two notices add the fixed "one more" text; five add the "more" text with 4, the notices
    // after the first. The count is clamped to INT_MAX before the cast to int.
    if (group.count == 2) {
      text += u' ' + ExpandLocalizedText("#ProfileNoticeOneMore");
    } else if (group.count > 2) {
      const std::size_t others = group.count - 1;
      const UnicodeString count = FormatLocalizedInt(static_cast<int>(std::min<std::size_t>(others, INT_MAX)), "%d");
      text += u' ' + SubstituteText(ExpandLocalizedText("#ProfileNoticeMore"), {count});
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace tesk
