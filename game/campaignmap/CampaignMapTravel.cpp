// Travel on the campaign map: a click on a city (travel offered, the
// chariot, a sun disc placed), the travel button, the console's
// "MovePlayer", and the walk along a whole path with its thief checks.
#include <string>

#include "engine/core/Log.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapSupport.h"

namespace tesk {

using namespace campaignmap;

bool CampaignMap::OnCityClicked(const CityInfo& city, bool showInfo) {
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  std::string helpId;
  std::string textKey;
  bool result = false;
  bool placedSunDisc = false;

  const bool opened = city.Visible || (data && data->IsLastCityReached());
  if (opened) {
    const bool chariotSelected = SameName(m_selectedArtifact, "Chariot");
    const bool sunDiscSelected = SameName(m_selectedArtifact, "SunDiscOfAten");
    if (SameName(city.Name, CurrentCity()) && !m_inputLimitedToSunDisc) {
      helpId = sunDiscSelected ? "YouAreCurrentlyInThisCitySunDisc" : "YouAreCurrentlyInThisCity";
      showInfo = false;
    } else if (chariotSelected && data && data->HasChariot() && !m_inputLimitedToSunDisc) {
      showInfo = false;
      result = true;
      if (stats && stats->IsCityVisited(city.Name)) {
        helpId = "YourChariotHasCarriedYou";
        FireText("CityReached", "CityName", city.Name);
        Fire("PathCompleted");
        Fire("RefreshCampaignMap");
      } else {
        helpId = "CannotUseChariot";
      }
    } else if (sunDiscSelected && data && data->HasAnySunDisc()) {
      const std::string disc = data->GetFirstActiveSunDiscName();
      if (!disc.empty()) {
        NamedParams params;
        params.Set("SunDiscName", disc);
        params.Set("CityName", city.Name);
        EventSystem::Get().FireEvent("PlaceSunDisc", &params);
      }
      helpId = "YouHavePlacedASunDisc";
      showInfo = false;
      placedSunDisc = true;
    } else if (!m_inputLimitedToSunDisc && !AreJourneysHeld()) {
      if (m_navigationHelpStage >= 3) Fire("OnViewedMapHelp");
      m_selectedPath = data ? data->GetPathBetweenCities(CurrentCity(), city.Name).Name : std::string();
      result = !m_selectedPath.empty();
      helpId = result ? "CanTravelToCity" : "CannotTravelToCity";
      textKey = result ? "#CanTravelToCity" : "#CannotTravelToCity";
    }
    ShowHelp(helpId);
    // The player has done what the disc's helps asked for: they and the
    // answer go on being shown, but the next click on a city (the one the
    // disc now guards, most likely) is a journey's again.
    if (placedSunDisc) ReleaseJourneyHolds();
    if (showInfo && result) ShowCityInfo(city, result, textKey);
  }
  Fire("CampaignMapResetArtifactSelection");
  return result;
}

bool CampaignMap::AreJourneysHeld() const {
  // A spoken help holds the journeys while it is up, not once it has run
  // with nothing after it.
  return m_currentHelp.shown && m_currentHelp.holdsJourneys && m_currentHelp.type != MapHelpStep::kMouseOver &&
         !m_currentHelp.soundName.empty();
}

void CampaignMap::ReleaseJourneyHolds() {
  m_currentHelp.holdsJourneys = false;
  for (MapHelpStep& step : m_helpQueue) step.holdsJourneys = false;
}

void CampaignMap::OnCityOKClicked(const NamedParams&) {
  CampaignDataManager* data = GetCampaignDataManager();
  const CampaignDataManager::PathInfo path =
      data ? data->GetPathInfo(m_selectedPath) : CampaignDataManager::PathInfo();
  const std::string destination = SameName(path.CityB, CurrentCity()) ? path.CityA : path.CityB;
  FireText("DestinationSelected", "DestinationCity", destination);
  m_inputEnabled = false;
}

void CampaignMap::OnMovePlayer(const NamedParams& params) {
  std::string cityName;
  std::string chariot;
  GetText(params, "CityName", cityName);
  GetText(params, "Chariot", chariot);
  const bool byChariot = SameName(chariot, "Chariot");
  if (byChariot) m_selectedArtifact = "Chariot";
  if (cityName.empty()) return;
  CampaignDataManager* data = GetCampaignDataManager();
  const CityInfo city = data ? data->GetCityInfo(cityName) : CityInfo();
  if (!OnCityClicked(city, false)) return;
  // The chariot's click has done the whole journey itself (or refused it):
  // reporting it again would count the city twice, and an unvisited city
  // must not be reached at all.
  if (byChariot) return;
  FireText("DestinationSelected", "DestinationCity", cityName);
  AdvanceAlongPath();
  FireText("CityReached", "CityName", cityName);
  Fire("PathCompleted");
}

void CampaignMap::AdvanceAlongPath() {
  if (m_selectedPath.empty()) return;
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  if (!data || !stats) return;
  const std::string from = stats->GetCurrentCity();
  const std::string to = stats->GetDestinationCity();
  const CampaignDataManager::PathInfo path = data->GetPathBetweenCities(from, to);
  std::string section = path.PathSections.empty() ? std::string() : path.PathSections.front();
  for (std::size_t i = 0; i < path.PathSections.size(); ++i) {
    if (section.empty()) continue;
    FireText("PathSectionReached", "PathSectionName", section);
    ProcessThiefCheckForSinglePathSection(section);
    Fire("MoveThief");
    section = data->GetNextPathSection(from, to, section);
  }
  const std::string trapped = stats->GetTrappedThief();
  if (trapped.empty()) return;
  FireText("CaptureThief", "ThiefName", trapped);
  DisableSunDiscAtDestination();
  if (Thief* thief = data->GetThief(trapped)) {
    std::string jar = "CanopicJar0" + std::to_string(stats->GetCanopicJarCount() + 1);
    if (SameName(thief->GetCanopicJar(), jar)) jar = thief->GetCanopicJar();
    FireText("ReceiveCanopicJar", "JarName", jar);
  }
}

void CampaignMap::ProcessThiefCheckForSinglePathSection(const std::string& pathSectionName) {
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  if (!data || !stats) return;
  for (const auto& thief : data->GetThieves()) {
    if (!thief->IsActive()) continue;
    thief->LogState("CampaignMap::ProcessThiefCheckForSinglePathSection", "Before Thief Move", "");
    if (SameName(thief->GetPathSection(), pathSectionName) &&
        stats->IsSunDiscPlacedAtCity(stats->GetDestinationCity())) {
      FireText("TrapThief", "ThiefName", thief->GetName());
    }
  }
}

void CampaignMap::DisableSunDiscAtDestination() {
  const StatsManager* stats = Progress();
  if (!stats) return;
  const std::string disc = stats->GetSunDiscAtCity(stats->GetDestinationCity());
  if (!disc.empty()) FireText("DisableSunDisc", "SunDiscName", disc);
}

}  // namespace tesk
