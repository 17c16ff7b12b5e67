// The campaign map's event handlers besides travel, drawing and help:
// showing the map (HUD, tutorial), getting ready after a transition
// (canopic jars, the hidden city, input on), refreshing, the HUD's artifact
// slots, and the city panel a city click opens.
#include <string>

#include "engine/core/console/CommandSystem.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/ui/GameUI.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/Scryer.h"
#include "game/playfield/Map.h"
#include "game/stats/NameLists.h"

namespace tesk {

using namespace campaignmap;

namespace {
// Revealed again by ShowPath and ShowCity in both OnCampaignMapReady and OnRevealHiddenCity.
constexpr char kHiddenCity[] = "Hotan";
constexpr char kHiddenPath[] = "Kashgar_Hotan";
// The jar the finale gives.
constexpr char kFinaleJar[] = "CanopicJar04";

// False when there is no UI, no screen of that name, or the screen is inactive.
bool IsScreenUp(const std::string& name) {
  GameUI* ui = GetGameUI();
  if (!ui) return false;
  UIScreen* screen = ui->FindScreen(name);
  return screen && ui->IsScreenActive(screen);
}

void PushScreen(const std::string& name) {
  if (GameUI* ui = GetGameUI()) ui->PushDialog(name);
}

void RunCommand(const std::string& name, const std::string& arguments) {
  if (CommandSystem* commands = CommandSystem::Get()) commands->Execute(name, arguments);
}

// Turns "/gfx/a" or "\\gfx/a" into "gfx/a"; a name made only of slashes becomes empty. This lets
// TeskPath join city.TextureLarge under GameDataPath.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}
}  // namespace

// Records the current city's point, pushes the HUD only if it is not already up, and hides the
// system cursor. The scryer is then placed 50,50 down and right of the city, with its hover
// forgotten.
void CampaignMap::ShowHud() {
  CampaignDataManager* data = GetCampaignDataManager();
  if (data) GetCityPoint(data->GetCityInfo(CurrentCity()), m_currentCityPoint);
  if (!IsScreenUp("CampaignMapHud")) PushScreen("CampaignMapHud");
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(false);
  m_scryer->PlaceAt(m_currentCityPoint + Vector2(50.0f, 50.0f));
  m_scryer->ForgetHover();
}

// The title reads "City (Region)"; without data, the region comes from a default RegionInfo.
// Picture, text and travel button are set by events before the city screen is pushed.
void CampaignMap::ShowCityInfo(const CityInfo& city, bool canTravel, const std::string& textKey) {
  CampaignDataManager* data = GetCampaignDataManager();
  const CampaignDataManager::RegionInfo region =
      data ? data->GetRegionForCity(city.Name) : CampaignDataManager::RegionInfo();
  UnicodeString title = ExpandLocalizedText(city.DisplayName);
  title += u" (";
  title += ExpandLocalizedText(region.DisplayName);
  title += u")";
  NamedParams picture;
  picture.Set("TextureName", TeskPath("GameDataPath", WithoutLeadingSlashes(city.TextureLarge)));
  picture.Set("Text", title);
  EventSystem::Get().FireEvent("UISetSelectedCityLargeTexture", &picture);
  NamedParams subText;
  subText.Set("Text", LocalizedString(textKey));
  EventSystem::Get().FireEvent("UISetSelectedCitySubText", &subText);
  Fire(canTravel ? "UIShowTravelToCityButton" : "UIHideTravelToCityButton");
  PushScreen("CampaignMapCity");
}

// An empty name is ignored. OnCampaignMapReady pushes the stored screen instead of going on.
void CampaignMap::SetActiveTutorial(const std::string& screenName) {
  if (screenName.empty()) return;
  m_activeTutorial = screenName;
  Fire("ActiveTutorial");
}

// Clearing the tutorial lets the next CampaignMapReady reach the jars and help. That event fires
// here only while the HUD is up.
void CampaignMap::OnFinishedPlayingTutorial(const NamedParams&) {
  m_activeTutorial.clear();
  if (IsScreenUp("CampaignMapHud")) Fire("CampaignMapReady");
}

// Every other held jar is animated before the given one, which comes last and also plays its own
// UI animation. The help and the GiveCanopicJar event, carrying JarName, follow.
void CampaignMap::HandOverCanopicJar(const std::string& jar) {
  PushScreen("CanopicJars");
  // The box shows every jar the player holds, the one handed over growing
  // into its place.
  Fire("UIResetCanopicJarBox");
  if (const StatsManager* stats = Progress()) {
    for (const std::string& held : stats->GetCanopicJars())
      if (!SameName(held, jar)) Fire("UIAnimate" + held);
  }
  Fire("UIAnimate" + jar);
  RunCommand("PlayUIAnim", jar + " CanopicJars");
  ShowHelp("ReceivedCanopicJar");
  FireText("GiveCanopicJar", "JarName", jar);
}

// An active tutorial takes precedence: its screen is pushed if needed and nothing else happens, so
// input is not enabled here. Otherwise jars, the hidden city and navigation help are handled in
// that order before input is enabled.
void CampaignMap::OnCampaignMapReady(const NamedParams&) {
  if (!m_activeTutorial.empty()) {
    if (!IsScreenUp(m_activeTutorial)) PushScreen(m_activeTutorial);
    return;
  }
  const StatsManager* stats = Progress();
  CampaignDataManager* data = GetCampaignDataManager();
  if (stats) {
    const std::string jar = stats->GetReceivedCanopicJar();
    if (!jar.empty()) HandOverCanopicJar(jar);
    // The finale's jar, once: a player who holds it is not handed it again
    // at every return to the map.
    if (stats->HasViewedFinalCinematicPart2() && !ContainsName(stats->GetCanopicJars(), kFinaleJar))
      HandOverCanopicJar(kFinaleJar);
  }
  // Once the last city is reached, a player who has not seen the reveal gets the delayed help. A
  // player who has gets the path and city shown again.
  const bool enoughJars = data && data->IsLastCityReached();
  const bool seenHiddenPath = stats && stats->HasSeenHiddenPathRevealed();
  if (enoughJars && !seenHiddenPath) ShowHelp("DelayForRevealHiddenCity");
  if (enoughJars && seenHiddenPath) {
    // The road stays open; it is offered only until the player has been
    // to the hidden city.
    if (!stats->IsCityVisited(kHiddenCity)) ShowHelp("ThutmoseLairRevealed");
    // data and stats are non-null here, because enoughJars and seenHiddenPath each require them.
    data->ShowPath(kHiddenPath);
    data->ShowCity(kHiddenCity);
  }
  ShowCityNavigationHelp();
  m_inputEnabled = true;
}

// Plays a sound and raises a layer 1 sandstorm. It then records the reveal, shows the hidden path
// and city, moves the scryer 15 below the city, shows help, and refreshes.
void CampaignMap::OnRevealHiddenCity(const NamedParams&) {
  if (SoundSystem2D* sounds = GetSoundSystem()) sounds->PlaySound("PyramidStageGrow");
  CampaignDataManager* data = GetCampaignDataManager();
  const CityInfo hidden = data ? data->GetCityInfo(kHiddenCity) : CityInfo();
  Vector2 hiddenPoint;
  const bool hasPoint = GetCityPoint(hidden, hiddenPoint);
  // The sandstorm rises over the hidden city (in map coordinates, like
  // every map effect); without its point, where the pointer stands.
  MapEffectInstance sandstorm;
  // Created at the origin; DrawMapEffectsAbove moves it to sandstorm.position before every draw.
  sandstorm.emitter = std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0);
  sandstorm.emitter->PlayEffect("sandstorm");
  sandstorm.position = hasPoint ? hiddenPoint : m_scryer->GetPosition();
  sandstorm.layer = 1;
  m_mapEffects.push_back(std::move(sandstorm));
  Fire("HasSeenHiddenPathRevealed");
  if (data) {
    data->ShowPath(kHiddenPath);
    data->ShowCity(kHiddenCity);
  }
  if (hasPoint) m_scryer->PlaceAt(hiddenPoint + Vector2(0.0f, 15.0f));
  ShowHelp("ThutmoseLairRevealed");
  // The refresh recalculates the map, so the newly shown path and city get their segments.
  Fire("RefreshCampaignMap");
}

void CampaignMap::OnRefreshCampaignMap(const NamedParams& params) {
  const bool restart = GetBool(params, "Restart");
  // CalculateMap rebuilds the path segments that DrawTrackSections asserts are present.
  if (m_map) CalculateMap();
  Fire("UIResetHoveredArtifact");
  Fire("UIResetSelectedArtifact");
  Fire("UISetupCampaignMap");
  // With "Restart", the return-to-map help also starts, after the UI has been reset.
  if (restart) Fire("ReturnToCampaignMap");
}

void CampaignMap::OnSetThiefPathSection(const NamedParams& params) {
  std::string name;
  GetText(params, "PathSectionName", name);
  Vector2 mid;
  // An unknown section leaves the scryer where it is; a known one puts it 50,50 from the section's
  // midpoint.
  if (m_map && GetPathSectionMidPoint(name, mid)) m_scryer->PlaceAt(mid + Vector2(50.0f, 50.0f));
}

void CampaignMap::OnLimitInputToSunDisc(const NamedParams& params) {
  // Read only in OnCampaignMapArtifactSelected, where it blocks every artifact except the sun
  // disc.
  m_inputLimitedToSunDisc = GetBool(params, "LimitInput");
}

void CampaignMap::OnCampaignMapResetArtifactSelection(const NamedParams&) {
  Fire("UIResetSelectedArtifact");
  m_selectedArtifact.clear();
}

void CampaignMap::OnDisableMapHelp(const NamedParams&) { RunCommand("PlayUIAnim", "FadeOut CampaignMapHud"); }

// Resets every slot's selection before marking the new one.
void CampaignMap::SelectArtifact(const std::string& name) {
  m_selectedArtifact = name;
  Fire("UIResetSelectedArtifact");
  Fire("UIArtifactSelected" + name);
}

// The name is read from "Params" first, then "ArtifactName". Nothing is selected unless a fragment
// is held. UISetupCampaignMap fires whenever input is enabled and a name was found, even if
// nothing was selected.
void CampaignMap::OnCampaignMapArtifactSelected(const NamedParams& params) {
  if (!m_inputEnabled) return;
  std::string name;
  if (!GetText(params, "Params", name) && !GetText(params, "ArtifactName", name)) return;
  const StatsManager* stats = Progress();
  CampaignDataManager* data = GetCampaignDataManager();
  if (stats && data && stats->HasAnyFragment(name)) {
    if (SameName(name, "SunDiscOfAten")) {
      if (data->HasActiveSunDisc()) SelectArtifact(name);
    } else if (m_inputLimitedToSunDisc) {
      // Only the sun disc may be chosen now.
    } else if (stats->AreAllFragmentsGiven(name) || stats->AreAllFragmentsHeld(name)) {
      SelectArtifact(name);
    } else if (data->HasHorusStatue()) {
      SelectArtifact(name);
      Fire("UIArtifactSelectedHorusStatue");
    } else if (data->HasScryer()) {
      SelectArtifact(name);
      Fire("UIArtifactSelectedScryer");
    } else {
      SelectArtifact(name);
    }
  }
  Fire("UISetupCampaignMap");
}

// For an active disc "SunDisc1", returns "ClickCompletedSunDisc1" if the help table holds it, else
// "ClickCompletedSunDiscOfAten".
std::string CampaignMap::SunDiscSlotHelp(const StatsManager& stats, const CampaignDataManager& data) const {
  // The slot names the disc the player holds, as its page named it when it
  // was found: the help of that disc where the help data has one
  // ("ClickCompletedSunDisc1"), else the slot's own.
  const auto known = [&](const std::string& id) { return m_mapHelpTable.count(NoCaseString(id)) != 0; };
  const std::string active = data.GetFirstActiveSunDiscName();
  if (!active.empty()) {
    const std::string own = "ClickCompleted" + active;
    return known(own) ? own : "ClickCompletedSunDiscOfAten";
  }
  // A held fragment with no active disc.
  if (stats.HasAnyFragment("SunDiscOfAten")) return "ClickUsedSunDiscOfAten";
  // No disc yet: the slot says what it is for, where the help data tells.
  return known("ClickEmptySunDiscOfAten") ? "ClickEmptySunDiscOfAten" : "ClickEmptySlot";
}

void CampaignMap::OnCampaignMapArtifactHovered(const NamedParams& params) {
  std::string name;
  // Reads "ArtifactName" before "Params", the reverse of OnCampaignMapArtifactSelected.
  if (!GetText(params, "ArtifactName", name) && !GetText(params, "Params", name)) return;
  const StatsManager* stats = Progress();
  CampaignDataManager* data = GetCampaignDataManager();
  if (!stats || !data) return;

  struct Row {
    const char* artifact;
    const char* completed;
    const char* found;
    const char* partialStatue;
    const char* partialScryer;
    const char* partialNone;
  };
  // The Scryer row has no completed id; its completed help depends on whether the Horus statue is
  // owned.
  static const Row kRows[] = {
      {"Scryer", nullptr, "ClickFoundScryerScryer", "ClickPartialScryerHorus", "ClickPartialScryerScryer",
       "ClickPartialScryerNoScryer"},
      {"Scarab", "ClickCompletedScarab", "ClickFoundScarabScryer", "ClickPartialScarabHorus",
       "ClickPartialScarabScryer", "ClickPartialScarabNoScryer"},
      {"HorusStatue", "ClickCompletedHorusStatue", "ClickFoundHorusStatueScryer", "ClickPartialHorusStatueHorus",
       "ClickPartialHorusStatueScryer", "ClickPartialHorusStatueNoScryer"},
      {"CowOfHathor", "ClickCompletedCowOfHathor", "ClickFoundCowOfHathorScryer", "ClickPartialCowOfHathorHorus",
       "ClickPartialCowOfHathorScryer", "ClickPartialCowOfHathorNoScryer"},
      {"Chariot", "ClickCompletedChariot", "ClickFoundChariotScryer", "ClickPartialChariotHorus",
       "ClickPartialChariotScryer", "ClickPartialChariotNoScryer"},
      {"Sphinx", "ClickCompletedSphinx", "ClickFoundSphinxScryer", "ClickPartialSphinxHorus",
       "ClickPartialSphinxScryer", "ClickPartialSphinxNoScryer"},
  };

  if (SameName(name, "SunDiscOfAten")) {
    ShowHelp(SunDiscSlotHelp(*stats, *data));
    return;
  }
  const bool anyHeld = stats->HasAnyFragment(name);
  const bool allGiven = stats->AreAllFragmentsGiven(name);
  if (!allGiven && !anyHeld) {
    ShowHelp("ClickEmptySlot");
    return;
  }
  // Stays empty for an artifact name that matches no row.
  std::string id;
  for (const Row& row : kRows) {
    if (!SameName(name, row.artifact)) continue;
    if (allGiven) {
      id = row.completed ? row.completed
                         : (data->HasHorusStatue() ? "ClickCompletedScryerWithPowerup" : "ClickCompletedScryerNormal");
    } else if (stats->AreAllFragmentsHeld(name)) {
      id = row.found;
    } else if (data->HasScryer() && data->HasHorusStatue()) {
      id = row.partialStatue;
    } else if (data->HasScryer()) {
      id = row.partialScryer;
    } else {
      id = row.partialNone;
    }
  }
  ShowHelp(id);
}

}  // namespace tesk
