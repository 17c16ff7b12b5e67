/*
 * Holds the campaign map's records: cities, path sections, paths, regions, canopic jars, sun
 * discs, thieves and region bonus levels. It answers questions about them by name, ignoring case,
 * and combines them where needed with the player's progress from AdventureProgressLink. Record
 * lookups return copies, and an unknown name gives a default-made record rather than null; sun
 * discs and thieves are owned objects handed out as plain pointers. A path links two cities
 * through an ordered list of sections, and the path helpers turn that list around when the path is
 * travelled from its second city. It also chooses levels for cities and path sections and keeps a
 * mutex-guarded, newest-first list of recent levels that steers pool choices away from levels
 * played lately.
 */
#include "game/campaigndata/CampaignDataManager.h"

#include <algorithm>
#include <set>

#include "engine/core/NewestLiving.h"
#include "engine/core/Random.h"
#include "engine/core/console/GameVar.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"

namespace tesk {

// Read afresh at each addition to the recent list, so a change applies from the next level
// recorded.
GameVarStreamableType<int> MaxRecentLevelCount("MaxRecentLevelCount", 10, false,
                                               "The max number of levels to keep in the recent level list.");

namespace {

// Registers the manager as a subsystem depending on "FileSystem" and linked to "Stats system".
Subsystem<CampaignDataManager> g_campaignDataSubsystem(kCampaignDataSubsystemName, 4,
                                                       {.dependencies = {"FileSystem"},
                                                        .linked = {"Stats system"}});

NewestLiving<CampaignDataManager>& Living() { return NewestLiving<CampaignDataManager>::Of(); }

// Record names are matched ignoring case: "giza" matches "Giza".
bool Same(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

// The first record of the list whose Name is `name`, or null.
template <class Record>
const Record* FindByName(const std::vector<Record>& records, const std::string& name) {
  // The first match wins, so a later record with the same name is never found by the lookups.
  for (const Record& record : records) {
    if (Same(record.Name, name)) return &record;
  }
  return nullptr;
}

template <class Record>
Record CopyOrDefault(const Record* found) {
  // An unknown name yields a value-initialized record, so callers see empty names and lists rather
  // than null.
  return found ? *found : Record{};
}

template <class Object>
Object* FindObject(const std::vector<std::unique_ptr<Object>>& objects, const std::string& name) {
  for (const auto& object : objects) {
    if (Same(object->GetName(), name)) return object.get();
  }
  return nullptr;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Same(n, name); });
}

}  // namespace

CampaignDataManager::CampaignDataManager() { Living().Add(this); }

CampaignDataManager::~CampaignDataManager() {
  // Leaving the registry first means GetCampaignDataManager no longer returns this manager while
  // its objects are being freed.
  Living().Remove(this);
  // The thieves go first, then the sun discs; the rest in reverse order.
  m_thieves.clear();
  m_sunDiscs.clear();
}

void CampaignDataManager::AddSunDisc(std::unique_ptr<SunDisc> disc) {
  // Null objects are dropped, so the lookups can dereference every stored pointer.
  if (disc) m_sunDiscs.push_back(std::move(disc));
}

void CampaignDataManager::AddThief(std::unique_ptr<Thief> thief) {
  if (thief) m_thieves.push_back(std::move(thief));
}

void CampaignDataManager::SetRegionBonusLevel(const std::string& region, const std::string& level) {
  // An empty level is ignored: it neither sets nor removes an entry, so a region only ever given
  // "" has no bonus level.
  if (!level.empty()) m_regionBonusLevels[region] = level;
}

// --- Lookups ---------------------------------------------------------------

CityInfo CampaignDataManager::GetCityInfo(const std::string& city) const {
  return CopyOrDefault(FindByName(m_cities, city));
}

CampaignDataManager::PathSectionInfo CampaignDataManager::GetPathSectionInfo(const std::string& section) const {
  return CopyOrDefault(FindByName(m_pathSections, section));
}

CampaignDataManager::PathInfo CampaignDataManager::GetPathInfo(const std::string& path) const {
  return CopyOrDefault(FindByName(m_paths, path));
}

CampaignDataManager::RegionInfo CampaignDataManager::GetRegionInfo(const std::string& region) const {
  return CopyOrDefault(FindByName(m_regions, region));
}

CampaignDataManager::RegionInfo CampaignDataManager::GetRegionForCity(const std::string& city) const {
  // A city listed in several regions belongs to the first of them; a city in none gives a default
  // region.
  for (const RegionInfo& region : m_regions) {
    if (Holds(region.Cities, city)) return region;
  }
  return {};
}

CanopicJarInfo CampaignDataManager::GetCanopicJarInfo(const std::string& jar) const {
  return CopyOrDefault(FindByName(m_canopicJars, jar));
}

SunDisc* CampaignDataManager::GetSunDisc(const std::string& sunDisc) const { return FindObject(m_sunDiscs, sunDisc); }

Thief* CampaignDataManager::GetThief(const std::string& thief) const { return FindObject(m_thieves, thief); }

std::string CampaignDataManager::GetThiefLevelName(const std::string& thief) const {
  const Thief* found = GetThief(thief);
  return found ? found->GetLevelName() : std::string();
}

std::string CampaignDataManager::GetRegionBonusLevel(const std::string& region) const {
  const auto found = m_regionBonusLevels.find(region);
  return found == m_regionBonusLevels.end() ? std::string() : found->second;
}

bool CampaignDataManager::HasRegionBonusLevel(const std::string& region) const {
  return m_regionBonusLevels.count(region) != 0;
}

// --- Showing and hiding ----------------------------------------------------

namespace {

template <class Record>
void SetVisible(std::vector<Record>& records, const std::string& name, bool visible) {
  for (Record& record : records) {
    // Unlike the lookups, this changes every record of that name, duplicates included; an unknown
    // name changes nothing.
    if (Same(record.Name, name)) record.Visible = visible;
  }
}

}  // namespace

void CampaignDataManager::ShowCity(const std::string& city) { SetVisible(m_cities, city, true); }
void CampaignDataManager::HideCity(const std::string& city) { SetVisible(m_cities, city, false); }
void CampaignDataManager::ShowPath(const std::string& path) { SetVisible(m_paths, path, true); }
void CampaignDataManager::HidePath(const std::string& path) { SetVisible(m_paths, path, false); }

// --- Paths and regions -----------------------------------------------------

CampaignDataManager::PathInfo CampaignDataManager::GetPathForPathSection(const std::string& section) const {
  for (const PathInfo& path : m_paths) {
    // The first path listing the section is returned in its stored direction.
    if (Holds(path.PathSections, section)) return path;
  }
  return {};
}

CampaignDataManager::PathInfo CampaignDataManager::GetPathBetweenCities(const std::string& from,
                                                                        const std::string& to) const {
  // A path stored the other way round comes back turned. For example, Giza to Thebes over [G1, G2,
  // G3], asked for Thebes to Giza, returns Thebes to Giza over [G3, G2, G1]. The first stored path
  // matching in either direction wins.
  for (const PathInfo& path : m_paths) {
    if (Same(path.CityA, from) && Same(path.CityB, to)) return path;
    if (Same(path.CityA, to) && Same(path.CityB, from)) {
      PathInfo turned = path;
      std::swap(turned.CityA, turned.CityB);
      std::reverse(turned.PathSections.begin(), turned.PathSections.end());
      return turned;
    }
  }
  return {};
}

std::string CampaignDataManager::GetNextPathSection(const std::string& from, const std::string& to,
                                                    const std::string& current) const {
  const std::vector<std::string> sections = GetPathBetweenCities(from, to).PathSections;
  // No path, or a path without sections: nothing lies between the cities.
  if (sections.empty()) return {};
  // With no current section the traveller is still at `from`. Example: from Giza to Thebes over
  // [G1, G2, G3], "" gives G1, G1 gives G2, and G3 gives "".
  if (current.empty()) return sections.front();
  const auto at = std::find_if(sections.begin(), sections.end(),
                               [&](const std::string& section) { return Same(section, current); });
  // The last section leads to the city itself; a section off the path leads nowhere.
  if (at == sections.end() || at + 1 == sections.end()) return {};
  return *(at + 1);
}

int CampaignDataManager::GetPathSectionCount(const std::string& from, const std::string& to) const {
  // Turning a path keeps its length, so either direction gives the same count; no path gives 0.
  return static_cast<int>(GetPathBetweenCities(from, to).PathSections.size());
}

int CampaignDataManager::GetPathSectionIndex(const std::string& section) const {
  // Taken in stored direction; the direction of travel is worked out from the current city below.
  const std::vector<std::string> sections = GetPathForPathSection(section).PathSections;
  const std::string lastCity = AdventureProgressLink::GetCurrentCity();
  // Section names begin with the name of the city at the path's start, so
  // coming from that city the sections count from the first.
  const bool fromFirst = section.compare(0, lastCity.size(), lastCity) == 0 && lastCity.size() <= section.size();
  // Example: path [GizaA, GizaB, GizaC] with current city "Giza" makes "GizaA" step 0; from any
  // other city the count runs from the end, making "GizaA" step 2. An empty current city prefixes
  // every name, so the count then runs from the first.
  const int count = static_cast<int>(sections.size());
  for (int step = 0; step < count; ++step) {
    const int at = fromFirst ? step : count - 1 - step;
    if (Same(sections[at], section)) return step;
  }
  // A section on no path leaves the list empty, which also gives -1.
  return -1;
}

std::string CampaignDataManager::GetPathEndCity(const std::string& section) const {
  const PathInfo path = GetPathForPathSection(section);
  // A section on no path has no end city.
  if (path.PathSections.empty()) return {};
  // On a one-section path that section is both ends, and CityA is returned because the front is
  // tested first; a middle section gives "".
  if (Same(path.PathSections.front(), section)) return path.CityA;
  if (Same(path.PathSections.back(), section)) return path.CityB;
  return {};
}

std::vector<std::string> CampaignDataManager::GetConnectedCities(const std::string& city) const {
  // The set keeps each exact spelling once and returns the names sorted. A path whose two ends are
  // both `city` adds `city` itself through CityB.
  std::set<std::string> connected;
  for (const PathInfo& path : m_paths) {
    if (Same(path.CityA, city)) {
      connected.insert(path.CityB);
    } else if (Same(path.CityB, city)) {
      connected.insert(path.CityA);
    }
  }
  return {connected.begin(), connected.end()};
}

bool CampaignDataManager::AreAllRegionCitiesVisited(const std::string& region) const {
  // An unknown region has no cities, so the test over none returns true.
  const RegionInfo found = GetRegionInfo(region);
  return std::all_of(found.Cities.begin(), found.Cities.end(),
                     [](const std::string& city) { return AdventureProgressLink::IsCityVisited(city); });
}

// --- Artifacts, jars, sun discs, thieves -----------------------------------

bool CampaignDataManager::HasScryer() const { return AdventureProgressLink::IsArtifactGiven(kArtifactScryer); }
// Each of these asks AdventureProgressLink whether the artifact under its fixed name was given;
// the catalogue is not consulted.
bool CampaignDataManager::HasHorusStatue() const {
  return AdventureProgressLink::IsArtifactGiven(kArtifactHorusStatue);
}
bool CampaignDataManager::HasScarab() const { return AdventureProgressLink::IsArtifactGiven(kArtifactScarab); }
bool CampaignDataManager::HasCowOfHathor() const {
  return AdventureProgressLink::IsArtifactGiven(kArtifactCowOfHathor);
}
bool CampaignDataManager::HasChariot() const { return AdventureProgressLink::IsArtifactGiven(kArtifactChariot); }
bool CampaignDataManager::HasSphinx() const { return AdventureProgressLink::IsArtifactGiven(kArtifactSphinx); }

bool CampaignDataManager::IsLastCityReached() const {
  // Example: with 5 jars on the map, holding 4 reaches the last city. The zero check comes first
  // so that jars - 1 cannot wrap below zero.
  const std::size_t jars = m_canopicJars.size();
  if (jars == 0) return false;
  // All jars but one is enough: the last one is handed over in the hidden
  // city itself, after the final cinematic. The rule counts the map's jars,
  // not its sun discs (one fewer): with a jar per thief the city opens once
  // every thief is caught, not while one is still at large.
  return AdventureProgressLink::GetCanopicJarCount() >= jars - 1;
}

bool CampaignDataManager::HasAnySunDisc() const {
  // Only discs known to this manager are asked about, each under its own name.
  return std::any_of(m_sunDiscs.begin(), m_sunDiscs.end(),
                     [](const auto& disc) { return AdventureProgressLink::HasSunDisc(disc->GetName()); });
}

namespace {

template <class Object, class Test>
std::string FirstName(const std::vector<std::unique_ptr<Object>>& objects, Test test) {
  // List order decides: the earliest added object passing the test is named, and "" means none
  // passed.
  for (const auto& object : objects) {
    if (test(*object)) return object->GetName();
  }
  return {};
}

}  // namespace

bool CampaignDataManager::HasActiveSunDisc() const {
  // Activity is read from the disc objects themselves, not from AdventureProgressLink.
  return std::any_of(m_sunDiscs.begin(), m_sunDiscs.end(), [](const auto& disc) { return disc->IsActive(); });
}

std::string CampaignDataManager::GetFirstActiveSunDiscName() const {
  return FirstName(m_sunDiscs, [](const SunDisc& disc) { return disc.IsActive(); });
}

bool CampaignDataManager::HasActiveThief() const {
  return std::any_of(m_thieves.begin(), m_thieves.end(), [](const auto& thief) { return thief->IsActive(); });
}

std::string CampaignDataManager::GetFirstActiveThiefName() const {
  return FirstName(m_thieves, [](const Thief& thief) { return thief.IsActive(); });
}

std::string CampaignDataManager::GetFirstUncapturedThiefName() const {
  // Capture is read from each thief object; "" when every thief is captured or none is known.
  return FirstName(m_thieves, [](const Thief& thief) { return !thief.IsCaptured(); });
}

// --- Level choice and recent levels ----------------------------------------

LevelReference CampaignDataManager::GetCityLevel(const std::string& city) {
  const CityInfo found = GetCityInfo(city);
  LevelReference answer{found.LevelType, found.LevelName};
  // The alternate level replaces the normal one only once the city was visited and the alternate
  // has a name; its type is taken as stored.
  if (!found.AlternateLevelName.empty() && AdventureProgressLink::IsCityVisited(city)) {
    answer = {found.AlternateLevelType, found.AlternateLevelName};
  }
  // Recorded on every call, so asking again moves the level back to the front of the recent list.
  AddRecentLevel(answer);
  return answer;
}

LevelReference CampaignDataManager::GetPathSectionLevel(const std::string& section) {
  const PathSectionInfo found = GetPathSectionInfo(section);
  LevelReference answer{found.LevelType, found.LevelName};
  // The choice and its record happen under one lock, so a profile saved
  // meanwhile sees the list before or after, never half changed.
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  // A section without both a fixed type and a fixed name draws from its pool. First it picks at
  // random among levels not played lately; when every pool level is recent, it takes the one
  // played longest ago. With an empty pool both picks fail and the answer keeps the section's own
  // fields.
  if (answer.LevelType.empty() || answer.LevelName.empty()) {
    if (!PickLevelFromPoolLocked(found.LevelPool, answer)) PickLeastRecentPoolLevelLocked(found.LevelPool, answer);
  }
  AddRecentLevelLocked(answer);
  return answer;
}

void CampaignDataManager::AddRecentLevel(const LevelReference& level) {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  AddRecentLevelLocked(level);
}

// The Locked variants expect the caller to hold m_recentLevelsLock. std::mutex is not recursive,
// so calling a locking variant while it is held would deadlock.
void CampaignDataManager::AddRecentLevelLocked(const LevelReference& level) {
  // Moves the level to the front. With a limit of 3, [B, A, C] plus A gives [A, B, C], and then
  // plus D gives [D, A, B, C], trimmed to [D, A, B]. A limit of 0 empties the list right after
  // each addition.
  std::erase(m_recentLevels, level);
  m_recentLevels.insert(m_recentLevels.begin(), level);
  // Read at each addition; a negative limit is a huge unsigned one: no limit.
  const auto limit = static_cast<std::uint32_t>(MaxRecentLevelCount.value);
  while (m_recentLevels.size() > limit) m_recentLevels.pop_back();
}

void CampaignDataManager::RemoveRecentLevel(const LevelReference& level) {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  std::erase(m_recentLevels, level);
}

void CampaignDataManager::ClearRecentLevels() {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  m_recentLevels.clear();
}

bool CampaignDataManager::IsRecentLevel(const LevelReference& level) const {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  return std::find(m_recentLevels.begin(), m_recentLevels.end(), level) != m_recentLevels.end();
}

bool CampaignDataManager::PickLevelFromPool(const std::vector<LevelReference>& pool, LevelReference& answer) const {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  return PickLevelFromPoolLocked(pool, answer);
}

bool CampaignDataManager::PickLevelFromPoolLocked(const std::vector<LevelReference>& pool,
                                                  LevelReference& answer) const {
  // The pointers into pool stay valid because pool is not changed during the pick. A level listed
  // twice in the pool and not recent is drawn twice as often.
  std::vector<const LevelReference*> fresh;
  for (const LevelReference& level : pool) {
    if (std::find(m_recentLevels.begin(), m_recentLevels.end(), level) == m_recentLevels.end()) {
      fresh.push_back(&level);
    }
  }
  if (fresh.empty()) return false;
  // The draw is reduced modulo the number of fresh levels: with three fresh levels, a draw of 7
  // picks the second (7 % 3 = 1).
  answer = *fresh[static_cast<std::size_t>(Random()) % fresh.size()];
  return true;
}

bool CampaignDataManager::PickLeastRecentPoolLevel(const std::vector<LevelReference>& pool,
                                                   LevelReference& answer) const {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  return PickLeastRecentPoolLevelLocked(pool, answer);
}

bool CampaignDataManager::PickLeastRecentPoolLevelLocked(const std::vector<LevelReference>& pool,
                                                         LevelReference& answer) const {
  // Walks from the oldest entry to the newest, so the first pool level met is the one played
  // longest ago: recent [C, B, A] and pool [A, C] give A.
  for (auto recent = m_recentLevels.rbegin(); recent != m_recentLevels.rend(); ++recent) {
    const auto found = std::find(pool.begin(), pool.end(), *recent);
    if (found != pool.end()) {
      answer = *found;
      return true;
    }
  }
  return false;
}

std::vector<LevelReference> CampaignDataManager::GetRecentLevels() const {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  // Returns a copy taken under the lock, so a caller can save it while levels keep being added.
  return m_recentLevels;
}

void CampaignDataManager::SetRecentLevels(std::vector<LevelReference> levels) {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  // The list is stored as given; MaxRecentLevelCount trims it only at the next addition.
  m_recentLevels = std::move(levels);
}

// The newest manager still alive, or null when none is.
CampaignDataManager* GetCampaignDataManager() { return Living().Get(); }

}  // namespace tesk
