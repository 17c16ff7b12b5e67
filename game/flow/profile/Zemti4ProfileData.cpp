/*
 * Keeps one player's game-side profile state and serves it to the shops, the help screens and the
 * options screen. Startup makes this object the active one, installs the ball-set and shooter
 * accounts over it and subscribes every event handler through scoped connections, which Shutdown
 * and the destructor drop before anything else. Preload fills the defaults and then asks the
 * profile system for the stored chunk, whose contents arrive through ApplyChunkContents and are
 * merged over those defaults. GetChunkContents is the reverse path for saving. Confirmation boxes
 * closed by their own buttons or timer wait in m_closedBoxes until the next Update deletes them.
 */
#include "game/flow/profile/Zemti4ProfileData.h"

#include <algorithm>
#include <boost/signals2/connection.hpp>
#include <cctype>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/math/Rgba.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/flow/profile/ProfileBallSetAccount.h"
#include "game/flow/profile/ProfileShooterAccount.h"
#include "game/playfield/BallSetShop.h"

namespace tesk {

namespace {

// Registers the subsystem under kProfileDataSubsystemName at update priority 4; it starts after
// the sound, UI and renderer subsystems and is linked to the artifacts manager.
Subsystem<Zemti4ProfileData> g_profileDataSubsystem(
    kProfileDataSubsystemName, 4,
    {.dependencies = {"SoundSystem2D", "UI System", "Renderer System"},
     .linked = {"Artifacts Manager"}});

// The started instance; it is set in Startup and cleared only by the same object in Shutdown or
// its destructor.
Zemti4ProfileData* g_active = nullptr;
// Empty until SetPowerupUpgradeRevealer is called; ShowSeenColorPowerupUpgrades does nothing while
// it is empty.
std::function<void(const std::string&)> g_upgradeRevealer;

// The modes ResetSeenHowToPlay puts into the how-to-play table; a name missing here is logged as
// invalid by HasSeenHowToPlay and SetSeenHowToPlay.
const char* const kModeNames[] = {"classic",        "puzzle",         "survival",
                                  "crossingthenile", "centipede",      "treasurehunter",
                                  "endless",        "tugofwar",       "battle"};
// The artifacts ResetArtifactHelp puts into the usage table; HasSeenArtifactUsage and
// OnViewedArtifactUsageHelp reject other names.
const char* const kArtifactNames[] = {"scryer",        "scarab",    "sphinx",
                                      "horusstone",    "cowofharbor", "onslaughtbust",
                                      "ramofamun",     "chariot",   "goldennamerpalette"};
// Colours counted as seen after every ResetSeenColors, so their upgrades are revealed from the
// start.
const char* const kStartColors[] = {"red", "green", "blue", "yellow"};

const Rgba kYellow(255, 255, 0, 255);
const Rgba kGreen(0, 255, 0, 255);
const Rgba kRed(255, 0, 0, 255);

// The comparison is exact, so "Gold" and "gold" would both be listed.
void AppendUnique(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Case-insensitive, unlike AppendUnique.
bool IsNormal(const std::string& name) { return LowerCaseName(name) == "normal"; }

}  // namespace

// The cast to unsigned char keeps bytes above 127 valid input for std::tolower; each byte is
// lowered on its own, so multi-byte characters are left as they are.
std::string LowerCaseName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Each scoped_connection disconnects when it is destroyed, so resetting m_connections unsubscribes
// every handler at once.
struct Zemti4ProfileData::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

// Prefers the started instance, so a test object that called Startup is found before the
// subsystem's own one.
Zemti4ProfileData* GetZemti4ProfileData() {
  if (g_active) return g_active;
  return g_profileDataSubsystem.Get();
}

// A null host gets the running program's one. Both lists start with "normal", and it is also the
// selection.
Zemti4ProfileData::Zemti4ProfileData(std::unique_ptr<ProfileOptionsHost> host)
    : m_host(host ? std::move(host) : MakeRunningProfileOptionsHost()),
      m_selectedBallSet("normal"),
      m_selectedShooter("normal"),
      m_ballSets{"normal"},
      m_shooters{"normal"} {}

// Connections go first so no event handler can run on a half-destroyed object; the accounts are
// uninstalled only if this object installed them.
Zemti4ProfileData::~Zemti4ProfileData() {
  m_connections.reset();
  if (g_active == this) {
    InstallProfileBallSetAccount(nullptr);
    InstallProfileShooterAccount(nullptr);
    g_active = nullptr;
  }
}

// The active pointer and both accounts are in place before any handler is subscribed.
void Zemti4ProfileData::Startup() {
  g_active = this;
  InstallProfileBallSetAccount(this);
  InstallProfileShooterAccount(this);
  m_connections = std::make_unique<Connections>();
  EventSystem& events = EventSystem::Get();
  // The outer lambdas are used only inside Startup, so capturing by reference is enough there; the
  // handlers they register capture this and the member pointer by value.
  auto on = [&](const char* name, void (Zemti4ProfileData::*handler)(const NamedParams&)) {
    m_connections->list.emplace_back(
        events.RegisterHandler(name, [this, handler](const NamedParams& p) { (this->*handler)(p); }));
  };
  auto onPlain = [&](const char* name, void (Zemti4ProfileData::*handler)()) {
    m_connections->list.emplace_back(
        events.RegisterHandler(name, [this, handler](const NamedParams&) { (this->*handler)(); }));
  };
  on("OnTrainCreated", &Zemti4ProfileData::OnTrainCreated);
  on("OnPlayedMap", &Zemti4ProfileData::OnPlayedMap);
  on("OnSelectedResolution", &Zemti4ProfileData::OnSelectedResolution);
  onPlain("ConfirmOptions", &Zemti4ProfileData::ConfirmOptions);
  onPlain("RevertOptions", &Zemti4ProfileData::RevertOptions);
  onPlain("OnConfirmChanges", &Zemti4ProfileData::OnConfirmChanges);
  onPlain("OnCancelChanges", &Zemti4ProfileData::OnCancelChanges);
  on("ChangeMusicVolume", &Zemti4ProfileData::ChangeMusicVolume);
  on("ChangeSoundEffectsVolume", &Zemti4ProfileData::ChangeSoundEffectsVolume);
  onPlain("PickFullScreen", &Zemti4ProfileData::PickFullScreen);
  onPlain("PickWindowed", &Zemti4ProfileData::PickWindowed);
  onPlain("PickHighDetail", &Zemti4ProfileData::PickHighDetail);
  onPlain("PickLowDetail", &Zemti4ProfileData::PickLowDetail);
  onPlain("OkDisplaySettings", &Zemti4ProfileData::OkDisplaySettings);
  onPlain("CancelDisplaySettings", &Zemti4ProfileData::CancelDisplaySettings);
  on("ChangeBallSet", &Zemti4ProfileData::OnChangeBallSet);
  on("ChangeShooter", &Zemti4ProfileData::OnChangeShooter);
  m_connections->list.emplace_back(events.RegisterHandler(
      "OnViewedWildBallPuzzleHelp", [this](const NamedParams&) { m_viewedWildBallPuzzleHelp = true; }));
  m_connections->list.emplace_back(events.RegisterHandler(
      "OnViewedColorReplacerPuzzleHelp",
      [this](const NamedParams&) { m_viewedColorReplacerPuzzleHelp = true; }));
  m_connections->list.emplace_back(events.RegisterHandler(
      "OnViewedReflectorHelp", [this](const NamedParams&) { m_viewedReflectorHelp = true; }));
  m_connections->list.emplace_back(
      events.RegisterHandler("OnViewedMapHelp", [this](const NamedParams&) { m_viewedMapHelp = true; }));
  m_connections->list.emplace_back(events.RegisterHandler(
      "OnViewedArtifactMiniGameHelp",
      [this](const NamedParams&) { m_viewedArtifactMiniGameHelp = true; }));
  on("OnViewedArtifactUsageHelp", &Zemti4ProfileData::OnViewedArtifactUsageHelp);
  onPlain("GameRenderWindowChangeResolution", &Zemti4ProfileData::RefreshOptions);
  onPlain("GameRenderWindowChangeFullscreen", &Zemti4ProfileData::TakeModeInForce);
  onPlain("PickWidescreen", &Zemti4ProfileData::PickWidescreen);
  // The options screen asks for this when it opens: its resolution list is
  // filled too (the screens may be built after the start-up filled it).
  m_connections->list.emplace_back(events.RegisterHandler("RefreshOptions", [this](const NamedParams&) {
    // Marks the screen open first, so volume changes made while it is shown stay pending.
    m_optionsOpen = true;
    DisplayAvailableResolutions();
    RefreshOptions();
  }));
  m_connections->list.emplace_back(
      events.RegisterHandler("OnFinishedWithOptionsScreen", [this](const NamedParams&) { m_optionsOpen = false; }));
  // The upgrade shop asks for its entries and the coin count when it opens,
  // as the screens may be built after the profile revealed them.
  m_connections->list.emplace_back(events.RegisterHandler("RefreshPowerupUpgradeScreen", [this](const NamedParams&) {
    // The coin count comes from the ball-set account installed in Startup.
    ShowSeenColorPowerupUpgrades();
    GetBallSetAccount().DisplayAnkhCoinCount();
  }));
}

// Defaults come before the chunk request, so a chunk that lacks an entry leaves its default in
// place; RefreshOptions then shows the merged values.
void Zemti4ProfileData::Preload() {
  DisplayAvailableResolutions();
  ResetToDefaults();
  RequestStartupProfileChunk(kProfileDataSubsystemName);
  RefreshOptions();
}

// Handlers are dropped first so closing the open box cannot trigger them; boxes already closed are
// deleted, and the one still open is closed and then deleted.
void Zemti4ProfileData::Shutdown() {
  m_connections.reset();
  if (g_active == this) {
    InstallProfileBallSetAccount(nullptr);
    InstallProfileShooterAccount(nullptr);
  }
  m_closedBoxes.clear();
  if (m_confirmationBox) {
    m_confirmationBox->Close();
    m_confirmationBox.reset();
  }
  if (g_active == this) g_active = nullptr;
}

// Deferred so that a box is never deleted from inside its own button or timer callback.
void Zemti4ProfileData::Update() { m_closedBoxes.clear(); }

// --- seen and played --------------------------------------------------------------

bool Zemti4ProfileData::HasSeenHowToPlay(const std::string& mode) const {
  // An unknown mode is logged and reported as seen.
  auto it = m_seenHowToPlay.find(LowerCaseName(mode));
  if (it == m_seenHowToPlay.end()) {
    LogSystem::Get().LogColored(kYellow,
                                "Invalid mode name %s looking up HowToPlay screen information.\n",
                                mode.c_str());
    return true;
  }
  return it->second;
}

// An unknown mode is logged and not added to the table.
void Zemti4ProfileData::SetSeenHowToPlay(const std::string& mode) {
  auto it = m_seenHowToPlay.find(LowerCaseName(mode));
  if (it == m_seenHowToPlay.end()) {
    LogSystem::Get().LogColored(kYellow,
                                "Invalid mode name %s trying to save HowToPlay screen information.\n",
                                mode.c_str());
    return;
  }
  // Marking an already seen mode only logs a warning; the flag stays true.
  if (it->second) {
    LogSystem::Get().LogColored(
        kYellow, "Trying to save as that we've seen %s mode but we've already seen it?\n",
        mode.c_str());
  }
  it->second = true;
}

// Same rule as HasSeenHowToPlay: an unknown artifact counts as seen.
bool Zemti4ProfileData::HasSeenArtifactUsage(std::string artifact) const {
  auto it = m_seenArtifactUsage.find(LowerCaseName(artifact));
  if (it == m_seenArtifactUsage.end()) {
    LogSystem::Get().LogColored(kYellow,
                                "Invalid artifact name %s looking up ArtifactUsage information.\n",
                                artifact.c_str());
    return true;
  }
  return it->second;
}

// Entries reset to false stay in the table, so only those with the flag set are returned, in the
// map's byte-wise order.
std::vector<std::string> Zemti4ProfileData::GetPlayedMaps() const {
  std::vector<std::string> played;
  for (const auto& [name, flag] : m_playedMaps)
    if (flag) played.push_back(name);
  return played;
}

void Zemti4ProfileData::AddBallSet(const std::string& name) { AppendUnique(m_ballSets, name); }
void Zemti4ProfileData::AddShooter(const std::string& name) { AppendUnique(m_shooters, name); }

// A repeated code is ignored; the codes live in memory only, since GetChunkContents does not carry
// them.
void Zemti4ProfileData::AddRedeemedRewardCode(std::uint32_t code) {
  if (!HasRedeemedRewardCode(code)) m_redeemedRewardCodes.push_back(code);
}

bool Zemti4ProfileData::HasRedeemedRewardCode(std::uint32_t code) const {
  return std::find(m_redeemedRewardCodes.begin(), m_redeemedRewardCodes.end(), code) !=
         m_redeemedRewardCodes.end();
}

// --- event handlers -------------------------------------------------------------

void Zemti4ProfileData::OnTrainCreated(const NamedParams& params) {
  // A missing FlavorList leaves the list empty; the seen upgrades are still revealed again below.
  std::vector<std::string> flavors;
  params.Get("FlavorList", &flavors);
  for (const std::string& flavor : flavors) {
    const std::string name = LowerCaseName(flavor);
    // operator[] adds a colour not met before with false, so it counts as new.
    bool& seen = m_seenColors[name];
    // Teal and orange are marked seen but never fire the unlock event. For example, after a reset,
    // flavors {"Red", "Purple"} fire it once, for purple, because red is a start colour.
    if (!seen && name != "teal" && name != "orange") EventSystem::Get().FireEvent("NewPowerupUnlocked");
    seen = true;
  }
  ShowSeenColorPowerupUpgrades();
}

void Zemti4ProfileData::OnPlayedMap(const NamedParams& params) {
  std::string mapId;
  params.Get("MapId", &mapId);
  m_playedMaps[LowerCaseName(mapId)] = true;
}

// The selection is stored lower case, while AddBallSet keeps the name as it was passed;
// ResetBallSetsAndShooters counts on this handler to list "normal" again.
void Zemti4ProfileData::OnChangeBallSet(const NamedParams& params) {
  std::string name;
  params.Get("Params", &name);
  m_selectedBallSet = LowerCaseName(name);
  AddBallSet(name);
}

void Zemti4ProfileData::OnChangeShooter(const NamedParams& params) {
  std::string name;
  params.Get("Params", &name);
  m_selectedShooter = LowerCaseName(name);
  AddShooter(name);
}

// Returns early when "Params" is missing; a name not in kArtifactNames is logged and not added.
void Zemti4ProfileData::OnViewedArtifactUsageHelp(const NamedParams& params) {
  std::string name;
  if (params.Get("Params", &name) != NamedParams::kFound) {
    LogSystem::Get().LogColored(kRed, "Error trying to get \"ArtifactName\" param\n");
    return;
  }
  auto it = m_seenArtifactUsage.find(LowerCaseName(name));
  if (it == m_seenArtifactUsage.end()) {
    LogSystem::Get().LogColored(kYellow, "Invalid artifact name %s in saving artifact usage information\n",
                                name.c_str());
    return;
  }
  LogSystem::Get().LogColored(kGreen, "Player has viewed %s usage information\n", name.c_str());
  it->second = true;
}

// --- defaults ------------------------------------------------------------------------

void Zemti4ProfileData::ResetSeenHowToPlay() {
  // Only the known modes are set to false; any other names merged from a chunk keep their flags.
  for (const char* mode : kModeNames) m_seenHowToPlay[mode] = false;
}

// The upgrade screen is reset before the colours, and the colours' entries are kept with false
// rather than erased, so the start colours are the only ones revealed afterwards.
void Zemti4ProfileData::ResetSeenColors() {
  EventSystem::Get().FireEvent("ResetPowerupUpgradeScreen");
  for (auto& entry : m_seenColors) entry.second = false;
  for (const char* color : kStartColors) m_seenColors[color] = true;
  ShowSeenColorPowerupUpgrades();
}

// Map ids stay in the table with false; GetPlayedMaps filters them out.
void Zemti4ProfileData::ResetPlayedMaps() {
  for (auto& entry : m_playedMaps) entry.second = false;
}

// Firing the events lets this object's own change handlers set the selection and list "normal",
// and it tells every other listener about the free set and shooter as well.
void Zemti4ProfileData::ResetBallSetsAndShooters() {
  m_ballSets.clear();
  m_shooters.clear();
  NamedParams params;
  params.Set("Params", std::string("normal"));
  EventSystem::Get().FireEvent("ChangeBallSet", &params);
  EventSystem::Get().FireEvent("ChangeShooter", &params);
  // Without the event system's handlers (before start-up) the lists still
  // start with the free set and shooter.
  if (m_ballSets.empty()) {
    m_selectedBallSet = "normal";
    m_ballSets.push_back("normal");
  }
  if (m_shooters.empty()) {
    m_selectedShooter = "normal";
    m_shooters.push_back("normal");
  }
}

void Zemti4ProfileData::ResetArtifactHelp() {
  m_viewedMapHelp = false;
  m_viewedArtifactMiniGameHelp = false;
  for (const char* artifact : kArtifactNames) m_seenArtifactUsage[artifact] = false;
}

// Walks the map in byte-wise name order and reveals each colour whose flag is set.
void Zemti4ProfileData::ShowSeenColorPowerupUpgrades() {
  if (!g_upgradeRevealer) return;
  for (const auto& [name, seen] : m_seenColors)
    if (seen) g_upgradeRevealer(name);
}

void SetPowerupUpgradeRevealer(std::function<void(const std::string& color)> revealer) {
  g_upgradeRevealer = std::move(revealer);
}

// The same params object serves both events; the second Set replaces "Params" before the shooter
// event fires.
void Zemti4ProfileData::ApplyBallSetAndShooter() {
  NamedParams params;
  params.Set("Params", m_selectedBallSet);
  EventSystem::Get().FireEvent("ChangeBallSet", &params);
  params.Set("Params", m_selectedShooter);
  EventSystem::Get().FireEvent("ChangeShooter", &params);
}

// ResetSeenColors and ResetBallSetsAndShooters fire events, so listeners hear about the defaults
// during the reset; RefreshOptions runs last to show the values read from the systems.
void Zemti4ProfileData::ResetToDefaults() {
  ResetSeenHowToPlay();
  ResetSeenColors();
  ResetPlayedMaps();
  ReadOptionsFromSystems();
  ResetBallSetsAndShooters();
  m_viewedWildBallPuzzleHelp = false;
  m_viewedColorReplacerPuzzleHelp = false;
  m_viewedReflectorHelp = false;
  ResetArtifactHelp();
  m_redeemedRewardCodes.clear();
  RefreshOptions();
}

// Runs once the chunk has been applied; the ball-set and shooter events are fired again with the
// loaded selection.
void Zemti4ProfileData::ApplyOptions() {
  RefreshOptions();
  ShowSeenColorPowerupUpgrades();
  ApplyBallSetAndShooter();
  SetDetailLevelVar();
}

// --- chunk contents -----------------------------------------------------------------

Zemti4ProfileData::ChunkContents Zemti4ProfileData::GetChunkContents() const {
  // The window size and mode and the redeemed codes are not part of the chunk.
  ChunkContents c;
  c.seenHowToPlay = m_seenHowToPlay;
  c.seenColors = m_seenColors;
  c.playedMaps = m_playedMaps;
  c.seenArtifactUsage = m_seenArtifactUsage;
  c.highDetail = m_highDetail;
  c.musicVolume = m_musicVolume;
  c.soundEffectsVolume = m_soundEffectsVolume;
  c.selectedBallSet = m_selectedBallSet;
  c.selectedShooter = m_selectedShooter;
  c.ballSets = m_ballSets;
  c.shooters = m_shooters;
  c.viewedWildBallPuzzleHelp = m_viewedWildBallPuzzleHelp;
  c.viewedColorReplacerPuzzleHelp = m_viewedColorReplacerPuzzleHelp;
  c.viewedReflectorHelp = m_viewedReflectorHelp;
  c.viewedMapHelp = m_viewedMapHelp;
  c.viewedArtifactMiniGameHelp = m_viewedArtifactMiniGameHelp;
  return c;
}

void Zemti4ProfileData::ApplyChunkContents(const ChunkContents& c) {
  // Keys are lowered on the way in, and entries the chunk lacks keep their current flags.
  auto merge = [](NameFlagTable& into, const NameFlagTable& from) {
    for (const auto& [name, flag] : from) into[LowerCaseName(name)] = flag;
  };
  merge(m_seenHowToPlay, c.seenHowToPlay);
  merge(m_seenColors, c.seenColors);
  merge(m_playedMaps, c.playedMaps);
  m_highDetail = c.highDetail;
  m_musicVolume = c.musicVolume;
  m_soundEffectsVolume = c.soundEffectsVolume;
  // An empty stored name keeps the default selection.
  if (!c.selectedBallSet.empty()) m_selectedBallSet = LowerCaseName(c.selectedBallSet);
  if (!c.selectedShooter.empty()) m_selectedShooter = LowerCaseName(c.selectedShooter);
  // The defaults list "normal" first; empty names own nothing.
  for (const std::string& name : c.ballSets)
    if (!name.empty() && !IsNormal(name)) m_ballSets.push_back(name);
  for (const std::string& name : c.shooters)
    if (!name.empty() && !IsNormal(name)) m_shooters.push_back(name);
  m_viewedWildBallPuzzleHelp = c.viewedWildBallPuzzleHelp;
  m_viewedColorReplacerPuzzleHelp = c.viewedColorReplacerPuzzleHelp;
  m_viewedReflectorHelp = c.viewedReflectorHelp;
  m_viewedMapHelp = c.viewedMapHelp;
  m_viewedArtifactMiniGameHelp = c.viewedArtifactMiniGameHelp;
  merge(m_seenArtifactUsage, c.seenArtifactUsage);
}

}  // namespace tesk
