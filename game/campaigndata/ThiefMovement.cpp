// The thief's steps along the campaign map's paths: which way the player
// and the sun discs lie, the choice of exit at a city, the state before
// each step, and the log line that traces every step.
#include <algorithm>
#include <map>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/Random.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"

namespace tesk {
namespace {

// Case-insensitive equality, the same helper as in Thief.cpp.
bool Same(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

// The fixed section a thief is put on when its chosen path has none.
constexpr char kFallbackSection[] = "Babylon_Persepolis_01";
// Used together with kFallbackSection, so the cities match the fallback section.
constexpr char kFallbackSource[] = "Babylon";
constexpr char kFallbackDestination[] = "Persepolis";

// Here it is always fired with false, whenever the tutorial thief's section is set away from the
// player's reach or the fallback is taken.
void FireLimitInputToSunDisc(bool limit) {
  NamedParams params;
  params.Set("LimitInput", limit);
  EventSystem::Get().FireEvent("LimitInputToSunDisc", &params);
}

// Short tags for the log line; any out-of-range value gives "".
const char* DirectionLetter(CardinalDirection direction) {
  switch (direction) {
    case NORTH: return "N";
    case EAST: return "E";
    case SOUTH: return "S";
    case WEST: return "W";
    case NO_DIRECTION: return "ND";
  }
  return "";
}

// Short state tags for the log line; any out-of-range value gives "".
const char* StateLetters(ThiefState state) {
  switch (state) {
    case ROAM: return "R";
    case EVADE_PLAYER: return "EP";
    case EVADE_SUN_DISC: return "ES";
    case TRAPPED: return "T";
    case CAPTURED: return "C";
  }
  return "";
}

}  // namespace

// NO_DIRECTION and any other value map to NO_DIRECTION.
CardinalDirection Thief::GetOppositeDirection(CardinalDirection direction) {
  switch (direction) {
    case NORTH: return SOUTH;
    case SOUTH: return NORTH;
    case EAST: return WEST;
    case WEST: return EAST;
    default: return NO_DIRECTION;
  }
}

// Scans every connection in either orientation and keeps the direction stored for the `to` end.
// Example: connection EndA "X", EndB "Y": from X to Y gives DirectionB, from Y to X gives
// DirectionA. Later matches overwrite earlier ones; no data or no connection gives NO_DIRECTION.
CardinalDirection Thief::GetDirectionBetweenCities(const std::string& from, const std::string& to) {
  const CampaignDataManager* data = GetCampaignDataManager();
  CardinalDirection result = NO_DIRECTION;
  if (!data) return result;
  for (const MapConnection& connection : data->GetCityConnections()) {
    if (Same(connection.EndA, from) && Same(connection.EndB, to)) {
      result = connection.DirectionB;
    } else if (Same(connection.EndB, from) && Same(connection.EndA, to)) {
      result = connection.DirectionA;
    }
  }
  return result;
}

// Static, because it only compares against the player's current city.
bool Thief::IsPlayerAtCity(const std::string& city) { return Same(AdventureProgressLink::GetCurrentCity(), city); }

// Matches by path name. An empty name never matches, so two sections that belong to no path do not
// count as a shared path.
bool Thief::IsOnPlayerPath(const std::string& section) const {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (section.empty() || !data) return false;
  const std::string mine = data->GetPathForPathSection(section).Name;
  const std::string players = data->GetPathForPathSection(AdventureProgressLink::GetCurrentPathSection()).Name;
  return !mine.empty() && !players.empty() && Same(mine, players);
}

// Like IsOnPlayerPath but by region; a city with no region never matches.
bool Thief::IsInPlayerRegion(const std::string& city) const {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return false;
  const std::string mine = data->GetRegionForCity(city).Name;
  const std::string players = data->GetRegionForCity(AdventureProgressLink::GetCurrentCity()).Name;
  return !mine.empty() && !players.empty() && Same(mine, players);
}

// Checks two ways: the section's end city is the destination, or the section is the last one
// listed on the source-to-destination path.
bool Thief::IsAtPathEnd() const {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return false;
  if (Same(data->GetPathEndCity(m_pathSection), m_destinationCity)) return true;
  // The end city of a path's only section is its first city whichever way
  // the thief walks; the last section on the way to the destination is the
  // end of the walk all the same.
  const std::vector<std::string> sections = data->GetPathBetweenCities(m_sourceCity, m_destinationCity).PathSections;
  return !sections.empty() && Same(sections.back(), m_pathSection);
}

// Tries the cases in priority order: shared path, player at either end city, then player in the
// region of either end. The result is a direction to avoid, taken along the connection from the
// first city to the second.
CardinalDirection Thief::GetPlayerDirection() const {
  const std::string playerCity = AdventureProgressLink::GetCurrentCity();
  CardinalDirection answer = NO_DIRECTION;
  if (IsOnPlayerPath(m_pathSection)) {
    answer = GetDirectionBetweenCities(AdventureProgressLink::GetDestinationCity(), playerCity);
  } else if (IsPlayerAtCity(m_sourceCity)) {
    answer = GetDirectionBetweenCities(m_destinationCity, m_sourceCity);
  } else if (IsPlayerAtCity(m_destinationCity)) {
    answer = GetDirectionBetweenCities(m_sourceCity, m_destinationCity);
  } else if (IsInPlayerRegion(m_sourceCity)) {
    answer = GetDirectionBetweenCities(m_sourceCity, playerCity);
  } else if (IsInPlayerRegion(m_destinationCity)) {
    answer = GetDirectionBetweenCities(m_destinationCity, playerCity);
  }
  // With NO_DIRECTION the thief keeps its heading in MoveInDirection, since only a heading equal
  // to the avoided one is turned.
  if (answer == NO_DIRECTION) {
    LogState("Thief::GetPlayerDirection", "After Find Direction", "No direction found for player.");
  }
  return answer;
}

// The source city is checked before the destination; a disc at both ends yields the source-based
// direction.
CardinalDirection Thief::GetSunDiscDirection() const {
  CardinalDirection answer = NO_DIRECTION;
  if (AdventureProgressLink::IsSunDiscPlacedAtCity(m_sourceCity)) {
    answer = GetDirectionBetweenCities(m_destinationCity, m_sourceCity);
  } else if (AdventureProgressLink::IsSunDiscPlacedAtCity(m_destinationCity)) {
    answer = GetDirectionBetweenCities(m_sourceCity, m_destinationCity);
  }
  if (answer == NO_DIRECTION) {
    LogState("Thief::GetSunDiscDirection", "After Find Direction", "No direction found for sun disc.");
  }
  return answer;
}

// ROAM and EVADE_PLAYER are decided afresh each step, and a sun disc at either end overrides them
// unless the thief shares the player's path. EVADE_SUN_DISC only gives way to EVADE_PLAYER here,
// never back to ROAM. TRAPPED and CAPTURED are left alone.
void Thief::UpdateState() {
  const bool onPlayerPath = IsOnPlayerPath(m_pathSection);
  switch (m_state) {
    case ROAM:
    case EVADE_PLAYER:
      m_state = (onPlayerPath || IsInPlayerRegion(m_sourceCity) || IsPlayerAtCity(m_sourceCity) ||
                 IsPlayerAtCity(m_destinationCity))
                    ? EVADE_PLAYER
                    : ROAM;
      if ((AdventureProgressLink::IsSunDiscPlacedAtCity(m_destinationCity) ||
           AdventureProgressLink::IsSunDiscPlacedAtCity(m_sourceCity)) &&
          !onPlayerPath) {
        m_state = EVADE_SUN_DISC;
      }
      break;
    case EVADE_SUN_DISC:
      if (onPlayerPath) m_state = EVADE_PLAYER;
      break;
    default:
      break;
  }
}

// Both directions are computed, and logged when missing, before the state is known, even though
// only one is used.
void Thief::Move() {
  const CardinalDirection player = GetPlayerDirection();
  const CardinalDirection sunDisc = GetSunDiscDirection();
  switch (m_state) {
    // Avoiding the opposite of its heading keeps a roaming thief from turning back.
    case ROAM: MoveInDirection(GetOppositeDirection(m_direction)); break;
    case EVADE_PLAYER: MoveInDirection(player); break;
    case EVADE_SUN_DISC: MoveInDirection(sunDisc); break;
    default: break;
  }
}

// For the connection joining the two cities, in either order, a heading equal to DirectionB means
// walking EndA to EndB; any other heading means EndB to EndA. When no connection joins them, the
// cities stay as they are.
void Thief::OrientToDirection() {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  std::string source = m_sourceCity;
  std::string destination = m_destinationCity;
  for (const MapConnection& connection : data->GetCityConnections()) {
    const bool joins = (Same(connection.EndA, m_sourceCity) && Same(connection.EndB, m_destinationCity)) ||
                       (Same(connection.EndB, m_sourceCity) && Same(connection.EndA, m_destinationCity));
    if (!joins) continue;
    if (m_direction == connection.DirectionB) {
      source = connection.EndA;
      destination = connection.EndB;
    } else {
      source = connection.EndB;
      destination = connection.EndA;
    }
  }
  m_sourceCity = source;
  m_destinationCity = destination;
}

// Turns around when the current heading is the avoided one, then reorders the cities to the new
// heading before asking for the next section.
void Thief::MoveInDirection(CardinalDirection avoided) {
  // Example: heading EAST while EAST is avoided turns the thief WEST.
  if (avoided == m_direction) m_direction = GetOppositeDirection(m_direction);
  OrientToDirection();
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  // At the path's end there is no next section, so the thief goes on into the destination city.
  const std::string next =
      IsAtPathEnd() ? std::string() : data->GetNextPathSection(m_sourceCity, m_destinationCity, m_pathSection);
  if (next.empty()) {
    // At the end of the path (or off it): on into the destination city and
    // out by another path; an evading thief does not walk into a sun disc.
    if (m_state == EVADE_PLAYER && AdventureProgressLink::IsSunDiscPlacedAtCity(m_destinationCity)) return;
    LeaveCity(m_destinationCity, avoided, false);
    return;
  }
  m_pathSection = next;
}

// Takes the neighbours of `city` except those lying in the avoided direction. Blocked paths are
// dropped, and on the initial placement so are paths the player already reached, but neither
// filter may empty the list by itself.
std::vector<Thief::ExitCandidate> Thief::GetExitCandidates(const std::string& city, CardinalDirection avoided,
                                                           bool initial) const {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return {};
  // Keyed by the neighbour's name in byte order: the pick counts in that order.
  std::map<std::string, ExitCandidate> candidates;
  int blockedCount = 0;
  int reachedCount = 0;
  for (const std::string& neighbour : data->GetConnectedCities(city)) {
    const CardinalDirection direction = GetDirectionBetweenCities(city, neighbour);
    // With NO_DIRECTION avoided, this also drops neighbours whose direction cannot be found.
    if (direction == avoided) continue;
    const CampaignDataManager::PathInfo path = data->GetPathBetweenCities(city, neighbour);
    ExitCandidate candidate;
    candidate.city = neighbour;
    candidate.direction = direction;
    candidate.blocked = path.Blocked;
    // Reached means the path's first section is reached; a path without sections never counts as
    // reached.
    candidate.reached =
        !path.PathSections.empty() && AdventureProgressLink::IsPathSectionReached(path.PathSections.front());
    // A neighbour listed twice is kept once, with the first entry's values, and counted once. The
    // map compares bytes, so names differing only in case stay separate.
    if (!candidates.emplace(neighbour, candidate).second) continue;
    blockedCount += candidate.blocked ? 1 : 0;
    reachedCount += candidate.reached ? 1 : 0;
  }
  // Example: 3 candidates, 2 blocked: the 2 blocked ones are dropped, leaving 1. With 3 of 3
  // blocked, all are kept.
  if (blockedCount < static_cast<int>(candidates.size())) {
    std::erase_if(candidates, [](const auto& entry) { return entry.second.blocked; });
  }
  // Example: 3 candidates, 1 reached: the reached one is dropped. With all 3 reached, all are
  // kept.
  if (initial && static_cast<int>(candidates.size()) > reachedCount) {
    std::erase_if(candidates, [](const auto& entry) { return entry.second.reached; });
  }
  std::vector<ExitCandidate> result;
  for (auto& [name, candidate] : candidates) result.push_back(std::move(candidate));
  return result;
}

// The thief's cities, heading and section change only when an exit is found; otherwise it stays
// where it is and the step is logged.
void Thief::LeaveCity(const std::string& cityName, CardinalDirection avoided, bool initial) {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  const std::string playerCity = AdventureProgressLink::GetCurrentCity();
  std::string city = cityName;
  // On the initial placement the tutorial thief always leaves from the player's city, whatever
  // city it was given.
  if (IsTutorialThief() && initial && !Same(city, playerCity)) city = playerCity;
  const std::vector<ExitCandidate> candidates = GetExitCandidates(city, avoided, initial);
  if (candidates.empty()) {
    // A dead end (or every way out lies where the thief must not go): it
    // waits where it is for a later step.
    LogState("Thief::LeaveCity", "No Exit", "No neighbour to leave the city for; the thief stays.");
    return;
  }
  // The pick runs over the name-ordered candidates. Example: 3 candidates and Random() returning 7
  // give index 7 % 3 = 1, the second name.
  const ExitCandidate& pick = candidates[static_cast<std::size_t>(Random()) % candidates.size()];
  m_sourceCity = city;
  m_destinationCity = pick.city;
  m_direction = pick.direction;
  const CampaignDataManager::PathInfo path = data->GetPathBetweenCities(m_sourceCity, m_destinationCity);
  std::string section = path.PathSections.empty() ? std::string() : path.PathSections.front();
  // The tutorial thief is set on the path's last section, and marked unreachable, when the first
  // section of a multi-section path does not end at the player's city.
  if (IsTutorialThief() && initial && path.PathSections.size() > 1 &&
      !Same(data->GetPathEndCity(section), playerCity)) {
    section = path.PathSections.back();
    m_unreachable = true;
    FireLimitInputToSunDisc(false);
  }
  // A path with no sections puts the thief on the fixed fallback section and cities and clears the
  // unreachable mark.
  if (section.empty()) {
    LogState("Thief::LeaveCity", "No Section", "The chosen path has no section.");
    section = kFallbackSection;
    m_sourceCity = kFallbackSource;
    m_destinationCity = kFallbackDestination;
    m_unreachable = false;
    FireLimitInputToSunDisc(false);
  }
  m_pathSection = section;
}

// Marks the tutorial thief unreachable when no path from the player's city to a neighbour has the
// same name as the thief's current path. It never clears the mark.
void Thief::CheckTutorialReach() {
  if (!IsTutorialThief()) return;
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  const std::string mine = data->GetPathForPathSection(m_pathSection).Name;
  const std::string playerCity = AdventureProgressLink::GetCurrentCity();
  for (const std::string& neighbour : data->GetConnectedCities(playerCity)) {
    if (Same(data->GetPathBetweenCities(playerCity, neighbour).Name, mine)) return;
  }
  m_unreachable = true;
  FireLimitInputToSunDisc(false);
}

// One comma-separated line per call: the thief's fields, then the player's city, destination and
// section, then the first active sun disc's city ("" when none), then the message.
void Thief::LogState(const char* function, const char* label, const char* message) const {
  std::string discCity;
  if (const CampaignDataManager* data = GetCampaignDataManager()) {
    if (const SunDisc* disc = data->GetSunDisc(data->GetFirstActiveSunDiscName())) discCity = disc->GetCity();
  }
  LogSystem::Get().Log("Thief, %s, %s, %s , %s , %s , %s , %s , %s , %s , %s , %s , %s , %s, %s, %s\n", function,
                       label, m_name.c_str(), m_given ? "T" : "F", m_captured ? "T" : "F",
                       DirectionLetter(m_direction), m_sourceCity.c_str(), m_destinationCity.c_str(),
                       m_pathSection.c_str(), StateLetters(m_state), AdventureProgressLink::GetCurrentCity().c_str(),
                       AdventureProgressLink::GetDestinationCity().c_str(),
                       AdventureProgressLink::GetCurrentPathSection().c_str(), discCity.c_str(), message);
}

}  // namespace tesk
