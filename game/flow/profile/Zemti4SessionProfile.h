#pragma once
// Zemti4SessionProfile: the level session's view of the player's profile —
// which how-to-play screens and whether the reflector and the puzzle
// introductions were seen, and the adventure's artifact helps — read
// from and written to the game's profile data (Zemti4ProfileData), so that
// they are kept with the player and saved with the profile. Installed once
// at start-up:
//
//   InstallZemti4SessionProfile();   // GetSessionLinks().profile
//
// Without profile data (before it starts, or in a tool) the player has seen
// nothing and nothing is kept.

#include <functional>
#include <string>

#include "game/scenes/SceneViewport.h"

namespace tesk {

class Zemti4ProfileData;

class Zemti4SessionProfile : public SessionProfile {
 public:
  // `data` answers the profile data in use (the running game's by default).
  explicit Zemti4SessionProfile(std::function<Zemti4ProfileData*()> data = {});

  bool HasSeenHowToPlay(const std::string& mode) const override;
  void SetSeenHowToPlay(const std::string& mode) override;
  bool HasViewedReflectorHelp() const override;
  // Told through "OnViewedReflectorHelp", the event the profile data keeps.
  void SetViewedReflectorHelp() override;
  bool HasViewedWildBallPuzzleHelp() const override;
  void SetViewedWildBallPuzzleHelp() override;
  bool HasViewedColorReplacerPuzzleHelp() const override;
  void SetViewedColorReplacerPuzzleHelp() override;
  bool HasViewedArtifactMiniGameHelp() const override;
  bool HasSeenArtifactUsage(const std::string& artifact) const override;

 private:
  Zemti4ProfileData* Data() const;

  std::function<Zemti4ProfileData*()> m_data;
};

// Makes the running game's adapter the sessions' profile.
void InstallZemti4SessionProfile();

}  // namespace tesk
