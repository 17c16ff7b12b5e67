#pragma once
// What the player must learn that happened where no screen of theirs could
// show it (before the window, as the program started; as an earlier session
// ended): the part that found it leaves a notice here, and the game tells
// each one in a box on the menus. A notice is a text key of the string
// table ("#UserFolderNotLocked") and the texts that fill its "%s" places.
//
//   LeavePlayerNotice({"#UserFolderNotLocked", {FolderLockPath(folder)}});
//   for (const PlayerNotice& notice : TakePlayerNotices()) ...show it...

#include <string>
#include <vector>

namespace tesk {

struct PlayerNotice {
  std::string key;
  std::vector<std::string> arguments;
};

// Any thread.
void LeavePlayerNotice(PlayerNotice notice);
// The notices left so far, oldest first; none are left afterwards.
std::vector<PlayerNotice> TakePlayerNotices();

}  // namespace tesk
