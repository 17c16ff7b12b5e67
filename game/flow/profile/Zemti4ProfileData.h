#pragma once
// Zemti4ProfileData: the game's own part of a player profile, the subsystem
// "Zemti4 Profile Data" (update priority 4, after "SoundSystem2D", "UI
// System" and "Renderer System"). It remembers per player which how-to-play
// screens, helps and artifact usages were seen, which ball colours have
// appeared in trains (they reveal powerup upgrades), which maps were played,
// the owned and selected ball sets and shooters, and the options (volumes,
// detail level; the window mode and size are the window's own). It is kept
// in the profile chunk "Zemti4 Profile Data" (Zemti4ProfileDataProfileChunk.h)
// and learns almost everything through named events:
//
//   "OnTrainCreated" (FlavorList), "OnPlayedMap" (MapId), "ChangeBallSet",
//   "ChangeShooter" (Params), "OnViewed...Help", "OnViewedArtifactUsageHelp"
//   (Params), and the options screen's events (Zemti4ProfileDataOptions.cpp).
//
//   Zemti4ProfileData* data = GetZemti4ProfileData();
//   if (data && !data->HasSeenHowToPlay("Classic")) ...
//
// Names kept in the seen and played tables are lower case, so lookups ignore
// case. The event connections belong to the object and end at its shutdown.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "game/flow/profile/ProfileOptionsHost.h"

namespace tesk {

class NamedParams;

// Name (lower case) -> flag, ordered byte-wise by name.
using NameFlagTable = std::map<std::string, bool>;

inline constexpr char kProfileDataSubsystemName[] = "Zemti4 Profile Data";

// Byte-wise lower case.
std::string LowerCaseName(const std::string& name);

class Zemti4ProfileData : public SubsystemImplementation {
 public:
  // host: what the options talk to (sound, window, screens); null for the
  // running program's own systems.
  explicit Zemti4ProfileData(std::unique_ptr<ProfileOptionsHost> host = nullptr);
  ~Zemti4ProfileData() override;

  // Subscribes the event handlers.
  void Startup() override;
  // Resolutions for the options screen, the defaults, then the profile's
  // chunk (through the profile system), then the options shown.
  void Preload() override;
  // Ends the event connections.
  void Shutdown() override;
  // Deletes confirmation boxes closed by their own buttons or timer.
  void Update() override;

  // --- seen and played ----------------------------------------------------
  bool HasSeenHowToPlay(const std::string& mode) const;
  void SetSeenHowToPlay(const std::string& mode);
  bool HasSeenArtifactUsage(std::string artifact) const;
  bool HasViewedWildBallPuzzleHelp() const { return m_viewedWildBallPuzzleHelp; }
  bool HasViewedColorReplacerPuzzleHelp() const { return m_viewedColorReplacerPuzzleHelp; }
  bool HasViewedReflectorHelp() const { return m_viewedReflectorHelp; }
  bool HasViewedMapHelp() const { return m_viewedMapHelp; }
  bool HasViewedArtifactMiniGameHelp() const { return m_viewedArtifactMiniGameHelp; }
  // Map ids played (flag set), ascending.
  std::vector<std::string> GetPlayedMaps() const;

  // --- ball sets and shooters ---------------------------------------------
  const std::string& GetSelectedBallSet() const { return m_selectedBallSet; }
  const std::string& GetSelectedShooter() const { return m_selectedShooter; }
  const std::vector<std::string>& GetBallSets() const { return m_ballSets; }
  const std::vector<std::string>& GetShooters() const { return m_shooters; }
  // Appends the name unless exactly that name is listed.
  void AddBallSet(const std::string& name);
  void AddShooter(const std::string& name);

  // --- reward codes (this program run; not saved) --------------------------
  void AddRedeemedRewardCode(std::uint32_t code);
  bool HasRedeemedRewardCode(std::uint32_t code) const;
  const std::vector<std::uint32_t>& GetRedeemedRewardCodes() const { return m_redeemedRewardCodes; }

  // --- options (Zemti4ProfileDataOptions.cpp) -------------------------------
  float GetSoundEffectsVolume() const { return m_soundEffectsVolume; }
  float GetMusicVolume() const { return m_musicVolume; }
  bool IsHighDetail() const { return m_highDetail; }
  bool IsFullscreen() const { return m_fullscreen; }
  bool IsWidescreen() const { return m_widescreen; }
  unsigned GetWidth() const { return m_width; }
  unsigned GetHeight() const { return m_height; }
  float GetPendingSoundEffectsVolume() const { return m_pendingSoundEffectsVolume; }
  float GetPendingMusicVolume() const { return m_pendingMusicVolume; }
  bool IsPendingFullscreen() const { return m_pendingFullscreen; }
  bool IsPendingHighDetail() const { return m_pendingHighDetail; }
  bool IsPendingWidescreen() const { return m_pendingWidescreen; }
  unsigned GetPendingWidth() const { return m_pendingWidth; }
  unsigned GetPendingHeight() const { return m_pendingHeight; }
  bool HasConfirmationBox() const { return m_confirmationBox != nullptr; }

  void ReadOptionsFromSystems();
  // The window switched to or from full screen outside the options screen
  // (Alt+Enter, the window manager): its mode is the one in force.
  void TakeModeInForce();
  void RefreshOptions();
  void DisplayAvailableResolutions();
  std::string GetResolutionText() const;

  // --- defaults and the chunk ----------------------------------------------
  void ResetToDefaults();
  void ResetSeenHowToPlay();
  void ResetSeenColors();
  void ResetPlayedMaps();
  void ResetBallSetsAndShooters();
  void ResetArtifactHelp();
  void ShowSeenColorPowerupUpgrades();
  void ApplyBallSetAndShooter();
  // After a chunk was read: volumes and detail to the systems, the seen
  // colours' upgrades, the ball set and shooter, "DetailLevel".
  void ApplyOptions();

  // The chunk's view of the data.
  const NameFlagTable& GetSeenHowToPlay() const { return m_seenHowToPlay; }
  const NameFlagTable& GetSeenColors() const { return m_seenColors; }
  const NameFlagTable& GetPlayedMapTable() const { return m_playedMaps; }
  const NameFlagTable& GetSeenArtifactUsage() const { return m_seenArtifactUsage; }

  // What a chunk carries; the chunk reader fills one completely before
  // anything of it is applied (ApplyChunkContents).
  struct ChunkContents {
    NameFlagTable seenHowToPlay, seenColors, playedMaps, seenArtifactUsage;
    bool highDetail = true;
    float musicVolume = 0.0f;
    float soundEffectsVolume = 0.0f;
    std::string selectedBallSet, selectedShooter;
    std::vector<std::string> ballSets, shooters;
    bool viewedWildBallPuzzleHelp = false;
    bool viewedColorReplacerPuzzleHelp = false;
    bool viewedReflectorHelp = false;
    bool viewedMapHelp = false;
    bool viewedArtifactMiniGameHelp = false;
  };
  ChunkContents GetChunkContents() const;
  // Merges the tables, takes the values, appends the owned names that are
  // not "normal" (which the defaults already list first).
  void ApplyChunkContents(const ChunkContents& contents);

  // --- event handlers --------------------------------------------------------
  void OnTrainCreated(const NamedParams& params);
  void OnPlayedMap(const NamedParams& params);
  void OnChangeBallSet(const NamedParams& params);
  void OnChangeShooter(const NamedParams& params);
  void OnViewedArtifactUsageHelp(const NamedParams& params);

  void OnSelectedResolution(const NamedParams& params);
  void ConfirmOptions();
  void RevertOptions();
  void OnConfirmChanges();
  void OnCancelChanges();
  void OkDisplaySettings();
  void CancelDisplaySettings();
  void ChangeMusicVolume(const NamedParams& params);
  void ChangeSoundEffectsVolume(const NamedParams& params);
  void PickFullScreen() { m_pendingFullscreen = true; }
  void PickWindowed() { m_pendingFullscreen = false; }
  void PickHighDetail() { m_pendingHighDetail = true; }
  void PickLowDetail() { m_pendingHighDetail = false; }
  void PickWidescreen();

  ProfileOptionsHost& GetHost() { return *m_host; }

 private:
  struct Connections;
  void ShowResolution(const std::string& text);
  void SetDetailLevelVar();
  void CloseConfirmationBox();
  void ShowWideRadio(bool on);

  std::unique_ptr<ProfileOptionsHost> m_host;
  std::unique_ptr<Connections> m_connections;

  NameFlagTable m_seenHowToPlay;
  NameFlagTable m_seenColors;
  NameFlagTable m_playedMaps;
  std::vector<std::uint32_t> m_redeemedRewardCodes;
  bool m_viewedWildBallPuzzleHelp = false;
  bool m_viewedColorReplacerPuzzleHelp = false;
  bool m_viewedReflectorHelp = false;
  bool m_viewedMapHelp = false;
  bool m_viewedArtifactMiniGameHelp = false;
  NameFlagTable m_seenArtifactUsage;

  std::unique_ptr<ProfileConfirmationBox> m_confirmationBox;
  // Boxes closed from their own button or timer, deleted at the next update.
  std::vector<std::unique_ptr<ProfileConfirmationBox>> m_closedBoxes;
  float m_pendingSoundEffectsVolume = 0.0f;
  float m_pendingMusicVolume = 0.0f;
  bool m_pendingFullscreen = false;
  bool m_pendingHighDetail = true;
  bool m_pendingWidescreen = false;
  // The options screen is open (from its "RefreshOptions" to
  // "OnFinishedWithOptionsScreen"): volume changes are pending until it is
  // confirmed. Outside it (the control panel, the console) they are in
  // force at once.
  bool m_optionsOpen = false;
  unsigned m_pendingWidth = 0;
  unsigned m_pendingHeight = 0;
  float m_soundEffectsVolume = 0.0f;
  float m_musicVolume = 0.0f;
  bool m_fullscreen = false;
  bool m_highDetail = true;
  bool m_widescreen = false;
  unsigned m_width = 0;
  unsigned m_height = 0;

  std::string m_selectedBallSet;
  std::string m_selectedShooter;
  std::vector<std::string> m_ballSets;
  std::vector<std::string> m_shooters;
};

// The running implementation, or null.
Zemti4ProfileData* GetZemti4ProfileData();

// Who reveals the powerup-upgrade entries of a seen ball colour (the
// powerups, wired by the game); none by default.
void SetPowerupUpgradeRevealer(std::function<void(const std::string& color)> revealer);

// Parses a resolution text "<width>x<height>" (decimal); false unless both
// are whole numbers above 0 that fit 32 bits.
bool ParseResolutionText(const std::string& text, unsigned* width, unsigned* height);
// Width / height as floats is at least 1.6.
bool IsWideAspect(unsigned width, unsigned height);

}  // namespace tesk
