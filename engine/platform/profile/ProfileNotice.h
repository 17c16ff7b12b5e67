#pragma once
// ProfileNotice: what the player must learn about their saved game (a file
// or part of it kept aside, a file left alone because no copy of it could be
// kept, a missing file with a copy beside it, progress that cannot be
// saved). The player's file (PlayerFile.h) and the profile system raise
// them; the profile system queues them and the game shows them
// (ProfileSystem::TakeNotices).

#include <string>

namespace tesk {

struct ProfileNotice {
  enum class Kind {
    kSetAside,    // the player's file, or a part of it, could not be read; a copy is kept (place)
    kCannotSave,  // the player's progress could not be written (place: the file)
    kNoCopy,      // the file, or a part of it, could not be read and no copy of it could be
                  // kept: the file is left as it was (place: the file)
    kMissing,     // a listed player's file is missing; a copy kept earlier lies at place
  };
  Kind kind = Kind::kSetAside;
  std::string player;
  std::string place;  // a native path
};

}  // namespace tesk
