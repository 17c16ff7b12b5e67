#pragma once
// ProfileNotice: what the player must learn about their saved game (a file
// or part of it kept aside, a file left alone because no copy of it could be
// kept or because it cannot be read, a missing file with a copy beside it,
// progress that cannot be saved, the list of players kept aside or
// unusable). The player's file (PlayerFile.h) and the profile system raise
// them; the profile system queues them and the game shows them
// (ProfileSystem::TakeNotices).

#include <string>
#include <vector>

namespace tesk {

struct ProfileNotice {
  enum class Kind {
    kSetAside,    // the player's file, or a part of it, could not be read; a copy is kept (place)
    kCannotSave,  // the player's progress could not be written (place: the file)
    kNoCopy,      // the file, or a part of it, could not be read and no copy of it could be
                  // kept: the file is left as it was (place: the file); what of the
                  // session's progress no save keeps is in nothingKept and unkeptParts
    kUnreadable,  // the file is there but cannot be read (why): it is never saved over, so
                  // nothing of the session's progress is kept (place: the file)
    kMissing,     // a listed player's file is missing; a copy kept earlier lies at place
    kListSetAside,  // the list of players could not be read; it is kept (place: the copy)
    kListUnusable,  // the list of players can be neither read nor replaced (place: the list)
    kListUnreadable,  // the list of players is there but cannot be read (why): it is left as it
                      // is and never saved over (place: the list)
  };
  Kind kind = Kind::kSetAside;
  std::string player;  // empty for the list's notices
  std::string place;  // a native path
  std::string why;    // kUnreadable, kListUnreadable: why the file cannot be read
  // kNoCopy: the file is not saved over at all, so nothing of the
  // session's progress is kept.
  bool nothingKept = false;
  // kNoCopy: the parts (chunk names) every save writes back as they were
  // stored, so that the session's progress in them is not kept.
  std::vector<std::string> unkeptParts;
};

}  // namespace tesk
