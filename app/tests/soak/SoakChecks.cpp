/*
 * Checks the soak run's invariants against the live game and answers an empty string when one
 * holds, else a sentence naming what broke. CheckFrame asks the application whether it is
 * stopping, then whether any screen is on the stack, then hands over to CheckTrains. CheckTrains
 * finds the scene of the level in play by asking the current campaign, whichever of three kinds it
 * is, for its level session. CheckProfilesOnDisk reads the player list file and each listed
 * player's profile from the profile list's folder and parses each with the profile reader.
 */
#include "app/tests/soak/SoakChecks.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "app/InProcessGame.h"
#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/LevelLoadingCampaign.h"
#include "game/campaigns/LinearCampaign.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/flow/TheGame.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneWithTrains.h"
#include "platform/win32/Win32Application.h"

namespace tesk {
namespace {

// Only these three campaign kinds are tried. Any other kind, no game or no campaign gives nullptr,
// so the train check passes and the mode is empty.
Scene* SceneInPlay() {
  TheGame* game = GetTheGame();
  CampaignBase* campaign = game ? game->GetCurrentCampaign() : nullptr;
  if (!campaign) return nullptr;
  CampaignLevelSession* session = nullptr;
  if (auto* single = dynamic_cast<SingleLevelCampaign*>(campaign)) {
    session = single->GetLevelSession();
  } else if (auto* loading = dynamic_cast<LevelLoadingCampaign*>(campaign)) {
    session = loading->GetLevelSession();
  } else if (auto* linear = dynamic_cast<LinearCampaign*>(campaign)) {
    session = linear->GetLevelSession();
  }
  return session ? session->GetScene() : nullptr;
}

// ok reports whether the file opened, and the text is empty when it did not. Binary mode keeps the
// bytes as written, so the newline search and the profile parser see the file unchanged.
std::string ReadAll(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

std::string CheckFrame(const InProcessGame& game) {
  Win32Application& application = Win32Application::Get();
  // Any shutdown request or stopped state fails the frame before the screen stack and the trains
  // are looked at.
  if (application.IsShutdownRequested() || application.IsStopped()) return "the game stopped";
  if (game.Stack().empty()) return "the screen stack is empty";
  return CheckTrains();
}

std::string CheckTrains() {
  // No scene, or a scene without trains, passes. Problems are gathered over every train rather
  // than stopping at the first, e.g. "train 2 faces 0; train 3 has -1 pieces; ".
  auto* scene = dynamic_cast<SceneWithTrains*>(SceneInPlay());
  if (!scene) return "";
  std::ostringstream problems;
  int index = 0;
  for (const auto& train : scene->GetTrains()) {
    if (!train) {
      problems << "train " << index << " is missing; ";
    } else {
      const int pieces = train->GetNumPieces();
      // The piece count must lie within 0..100000, so a count that has grown without bound fails
      // as well as a negative one.
      if (pieces < 0 || pieces > 100000) problems << "train " << index << " has " << pieces << " pieces; ";
      if (train->GetFacing() != 1 && train->GetFacing() != -1)
        problems << "train " << index << " faces " << train->GetFacing() << "; ";
      // NaN compares unequal to everything, including a bound, so only isnan finds it.
      if (std::isnan(train->GetLeadDistanceToEnd()))
        problems << "train " << index << " has no number for its distance to the end; ";
    }
    ++index;
  }
  const std::string text = problems.str();
  // The mode name leads the text so the report tells which kind of level broke.
  return text.empty() ? text : std::string(scene->GetModeName()) + ": " + text;
}

std::string CheckProfilesOnDisk() {
  ProfileSystem* profiles = GetProfileSystem();
  ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
  // No profile system, list or native folder leaves nothing on disk to check, and the check
  // passes.
  if (!list || list->GetNativeFolder().empty()) return "";
  bool ok = false;
  const std::string listText = ReadAll(list->GetNativeFolder() / ProfileList::kListFileName, ok);
  // A missing list file is accepted only while no player is listed.
  if (!ok) return list->GetNames().empty() ? "" : "the player list cannot be read";
  for (const NoCaseString& name : list->GetNames()) {
    // Each listed name is looked for in the raw list text with its line ending, as "Bench\n".
    if (listText.find(name.str() + "\n") == std::string::npos)
      return "the player list on disk lacks '" + name.str() + "'";
    const std::string bytes = ReadAll(list->GetNativeProfilePath(name.str()), ok);
    if (!ok) return "the profile of '" + name.str() + "' cannot be read";
    const ProfileFileLayout layout = ParseProfileFile(bytes);
    // The file must carry exactly the version this build writes.
    if (!layout.hasVersion || layout.version != kProfileFileVersion)
      return "the profile of '" + name.str() + "' has no readable version";
    if (!layout.damage.empty()) return "the profile of '" + name.str() + "' is damaged: " + layout.damage;
    // A file that parses without damage but holds no chunk also fails.
    if (layout.chunks.empty()) return "the profile of '" + name.str() + "' holds no chunk";
  }
  return "";
}

std::string CurrentLevelMode() {
  Scene* scene = SceneInPlay();
  return scene ? scene->GetModeName() : "";
}

}  // namespace tesk
