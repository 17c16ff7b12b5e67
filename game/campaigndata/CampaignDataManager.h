#pragma once
// CampaignDataManager: the campaign data, the implementation of the
// subsystem "CampaignData System". It holds what the adventure knows of its
// map before anyone plays (regions, cities, path sections, paths, the
// connection lists, canopic jars, sun discs, thieves, map effects), the
// adventure file's map name, starting city, progression list, stories,
// tutorials and map helps, the freeplay and puzzle level lists, and the
// player's recently played levels. The start-up preload fills it once;
// afterwards it answers questions:
//
//   CampaignDataManager* data = GetCampaignDataManager();   // null when none exists
//   CityInfo city = data->GetCityInfo("memphis");            // a copy; empty Name when unknown
//   std::string next = data->GetNextPathSection("Memphis", "Tyre", "");   // the first section
//   LevelReference level = data->GetPathSectionLevel(next);  // recorded as played recently
//
// Names are compared ignoring case (ASCII letters); a lookup that finds
// nothing answers a default record, null, an empty text, -1, 0 or false,
// never an error. What the player has done (cities visited, artifacts, sun
// discs and jars held, the city last reached) is asked of the statistics
// through AdventureProgressLink; nothing of it is kept here.
//
// Threads: the preload fills the manager on the loading thread; then the
// main thread reads it, and the adventure's map and level loaders ask while
// the main thread waits for them. Only the recent-level list is changed by a
// loader while the main thread may read it (saving the profile), so it alone
// has a lock. Visible flags and MapState are changed on the main thread.
//
// The running manager is the most recently made one that still exists (the
// subsystem makes one at start-up; a test may make its own).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "game/campaigndata/CampaignRecords.h"
#include "game/campaigndata/LevelListRecords.h"

namespace tesk {

class ParseBuffer;
class SunDisc;
class Thief;
template <class T>
class GameVarStreamableType;
class TeskPath;

inline constexpr char kCampaignDataSubsystemName[] = "CampaignData System";

// "MaxRecentLevelCount" (default 10, not saved): the most levels the recent
// list keeps, read at each addition; a negative value sets no limit.
extern GameVarStreamableType<int> MaxRecentLevelCount;

class CampaignDataManager : public SubsystemImplementation {
 public:
  // One "Region" block of "CampaignMapInfo.txt". Its "Bonus" level is kept
  // apart (GetRegionBonusLevel).
  struct RegionInfo {
    std::string Name;
    std::string DisplayName;
    std::vector<std::string> Cities;  // in file order
    std::vector<LevelReference> LevelPool;
    std::vector<std::string> Puzzles;
  };

  // One "PathSection" block. When LevelType or LevelName is empty the level
  // is chosen from LevelPool.
  struct PathSectionInfo {
    std::string Name;
    std::string DisplayName;
    std::string MapPathSection;  // the section's element on the map
    std::string LevelType;
    std::string LevelName;
    std::string Thief;
    std::string ArtifactFragment;
    std::vector<LevelReference> LevelPool;
  };

  // One "Path" block: PathSections run from CityA (first) to CityB (last).
  struct PathInfo {
    std::string Name;
    std::string DisplayName;
    std::string CityA;
    std::string CityB;
    bool Visible = false;  // ShowPath / HidePath change it in memory only
    bool Blocked = false;
    std::vector<std::string> PathSections;
  };

  CampaignDataManager();
  ~CampaignDataManager() override;
  CampaignDataManager(const CampaignDataManager&) = delete;
  CampaignDataManager& operator=(const CampaignDataManager&) = delete;

  // The subsystem's steps: Startup installs the artifact answers the scenes
  // and the catchables ask for, Shutdown removes them; Preload reads the
  // four campaign data files in order and asks for the player's chunk;
  // BeginShutdown releases the level data of the level lists.
  void Startup() override;
  void Preload() override;
  void BeginShutdown() override;
  void Shutdown() override;
  void Update() override {}

  // --- The records as read, live (callers iterate them; the campaign map
  // writes CityInfo::MapState through GetCities). Nobody adds or removes.
  std::vector<CityInfo>& GetCities() { return m_cities; }
  const std::vector<CityInfo>& GetCities() const { return m_cities; }
  const std::vector<RegionInfo>& GetRegions() const { return m_regions; }
  const std::vector<PathSectionInfo>& GetPathSections() const { return m_pathSections; }
  const std::vector<PathInfo>& GetPaths() const { return m_paths; }
  const std::vector<MapConnection>& GetRegionConnections() const { return m_regionConnections; }
  const std::vector<MapConnection>& GetCityConnections() const { return m_cityConnections; }
  const std::vector<CanopicJarInfo>& GetCanopicJarInfos() const { return m_canopicJars; }
  const std::vector<std::unique_ptr<SunDisc>>& GetSunDiscs() const { return m_sunDiscs; }
  const std::vector<std::unique_ptr<Thief>>& GetThieves() const { return m_thieves; }
  const std::vector<MapEffectInfo>& GetMapEffects() const { return m_mapEffects; }
  const std::map<NoCaseString, MapHelpInfo>& GetMapHelp() const { return m_mapHelp; }
  const std::map<NoCaseString, StoryInfo>& GetStories() const { return m_stories; }
  const std::map<NoCaseString, TutorialInfo>& GetTutorials() const { return m_tutorials; }
  const std::string& GetMapInfoName() const { return m_mapInfoName; }
  const std::string& GetMapName() const { return m_mapName; }
  const std::string& GetStartingCity() const { return m_startingCity; }
  // Per "Level" line of the adventure's "ProgressionSettings", in file
  // order, the levels-played threshold (-1 for a line whose progression
  // level is not 1..10). Empty while no adventure file was read.
  const std::vector<std::int32_t>& GetProgressionLevels() const { return m_progressionLevels; }

  // --- Filling (the readers, during the preload). Each record is appended.
  void AddRegion(RegionInfo region) { m_regions.push_back(std::move(region)); }
  void AddCity(CityInfo city) { m_cities.push_back(std::move(city)); }
  void AddPathSection(PathSectionInfo section) { m_pathSections.push_back(std::move(section)); }
  void AddPath(PathInfo path) { m_paths.push_back(std::move(path)); }
  void AddRegionConnection(MapConnection connection) { m_regionConnections.push_back(std::move(connection)); }
  void AddCityConnection(MapConnection connection) { m_cityConnections.push_back(std::move(connection)); }
  void AddCanopicJar(CanopicJarInfo jar) { m_canopicJars.push_back(std::move(jar)); }
  void AddSunDisc(std::unique_ptr<SunDisc> disc);
  void AddThief(std::unique_ptr<Thief> thief);
  void AddMapEffect(MapEffectInfo effect) { m_mapEffects.push_back(std::move(effect)); }
  // An empty level stores nothing; a later one for the same (exact) region
  // name replaces the earlier.
  void SetRegionBonusLevel(const std::string& region, const std::string& level);
  void SetMapInfoName(std::string name) { m_mapInfoName = std::move(name); }
  void SetMapName(std::string name) { m_mapName = std::move(name); }
  void SetStartingCity(std::string city) { m_startingCity = std::move(city); }
  void SetProgressionLevels(std::vector<std::int32_t> levels) { m_progressionLevels = std::move(levels); }
  // The entry of that name (ignoring case), made empty when there is none:
  // a second block of one name fills the same entry again.
  StoryInfo& GetStoryEntry(const std::string& name) { return m_stories[NoCaseString(name)]; }
  TutorialInfo& GetTutorialEntry(const std::string& name) { return m_tutorials[NoCaseString(name)]; }
  MapHelpInfo& GetMapHelpEntry(const std::string& name) { return m_mapHelp[NoCaseString(name)]; }

  // --- Lookups by name: copies of the first match in file order.
  CityInfo GetCityInfo(const std::string& city) const;
  PathSectionInfo GetPathSectionInfo(const std::string& section) const;
  PathInfo GetPathInfo(const std::string& path) const;
  RegionInfo GetRegionInfo(const std::string& region) const;
  // The first region whose Cities list holds the city.
  RegionInfo GetRegionForCity(const std::string& city) const;
  CanopicJarInfo GetCanopicJarInfo(const std::string& jar) const;
  // The manager's own objects, or null.
  SunDisc* GetSunDisc(const std::string& sunDisc) const;
  Thief* GetThief(const std::string& thief) const;
  std::string GetThiefLevelName(const std::string& thief) const;
  // The bonus level stored for exactly that region name (case counts).
  std::string GetRegionBonusLevel(const std::string& region) const;
  bool HasRegionBonusLevel(const std::string& region) const;

  // --- Showing and hiding every record of the name (in memory only).
  void ShowCity(const std::string& city);
  void HideCity(const std::string& city);
  void ShowPath(const std::string& path);
  void HidePath(const std::string& path);

  // --- Paths and regions.
  // The first path whose PathSections holds the section; default when none.
  PathInfo GetPathForPathSection(const std::string& section) const;
  // The path joining the two cities, turned to read from `from` to `to`
  // (CityA is `from`, sections from `from`'s end); default when none.
  PathInfo GetPathBetweenCities(const std::string& from, const std::string& to) const;
  // The section after `current` on the way from `from` to `to`: the first
  // one when `current` is empty; empty after the last, and empty when the
  // cities share no path, their path has no section or `current` is not on it.
  std::string GetNextPathSection(const std::string& from, const std::string& to, const std::string& current) const;
  int GetPathSectionCount(const std::string& from, const std::string& to) const;
  // The section's place on its path counted from the end the player came
  // from (the city last reached begins the section names: from CityA;
  // otherwise from CityB); -1 when the section is on no path.
  int GetPathSectionIndex(const std::string& section) const;
  // CityA for the first section of its path, CityB for the last, else
  // empty (also for a section on no path).
  std::string GetPathEndCity(const std::string& section) const;
  // The cities joined to the city by some path, in byte order, once each.
  std::vector<std::string> GetConnectedCities(const std::string& city) const;
  // Every city of the region visited (true for an unknown or empty region).
  bool AreAllRegionCitiesVisited(const std::string& region) const;

  // --- The player's artifacts, jars, sun discs and thieves.
  bool HasScryer() const;
  bool HasHorusStatue() const;
  bool HasScarab() const;
  bool HasCowOfHathor() const;
  bool HasChariot() const;
  bool HasSphinx() const;  // unlocks the puzzle campaign
  // The player holds all the map's canopic jars but at most one (false
  // when the map has none).
  bool IsLastCityReached() const;
  bool HasAnySunDisc() const;
  bool HasActiveSunDisc() const;
  std::string GetFirstActiveSunDiscName() const;
  bool HasActiveThief() const;
  std::string GetFirstActiveThiefName() const;
  std::string GetFirstUncapturedThiefName() const;

  // --- The level to play and the recently played levels. These may run on
  // the adventure's level loader while the main thread saves the list.
  // The city's level (its alternate once visited, when it has one); recorded.
  LevelReference GetCityLevel(const std::string& city);
  // The section's fixed level, or one chosen from its pool away from the
  // recent levels; recorded.
  LevelReference GetPathSectionLevel(const std::string& section);
  // Moves the level to the front, keeping at most "MaxRecentLevelCount".
  void AddRecentLevel(const LevelReference& level);
  void RemoveRecentLevel(const LevelReference& level);
  void ClearRecentLevels();
  bool IsRecentLevel(const LevelReference& level) const;
  // A pool level not played recently, drawn with this thread's Random();
  // false (answer untouched) when every pool level is recent or the pool is empty.
  bool PickLevelFromPool(const std::vector<LevelReference>& pool, LevelReference& answer) const;
  // The pool level played longest ago; false (answer untouched) when no
  // pool level is recent.
  bool PickLeastRecentPoolLevel(const std::vector<LevelReference>& pool, LevelReference& answer) const;
  // The list, most recent first (a copy taken under the lock), and its
  // replacement as a profile is read (kept as given).
  std::vector<LevelReference> GetRecentLevels() const;
  void SetRecentLevels(std::vector<LevelReference> levels);

  // --- Reading the campaign map files (the preload calls them). A file that
  // does not exist is skipped without a message. Errors inside one are
  // reported with the file, the line and the key: a continued report keeps
  // the block's record with what was read (numbers 0, flags false where a
  // key was missing); a declined one throws out of the reader, keeping what
  // was read before. "CampaignMapInfo.txt" appends regions, cities, path
  // sections, paths, sun discs, canopic jars, thieves and both connection
  // lists, at most kMaxMapCities cities in all; "CampaignMapEffectInfo.txt"
  // appends map effects, at most kMaxMapEffects in all. The first city or
  // effect past its limit is reported with its file and line, and it and
  // the rest of their kind are skipped.
  //
  // Both limits are where the map still draws 30 frames a second on the
  // software renderer (docs/benchmarks.md). Every city is laid out, updated
  // and drawn in each frame of the map: a map full of both still draws 30
  // with its cities at this limit (with 1,000, 21).
  static constexpr std::size_t kMaxMapCities = 250;
  // Every effect plays and is drawn in each frame of the map: at the limit,
  // the heaviest of the sample's (the evening clouds) still draw 30 frames
  // a second.
  static constexpr std::size_t kMaxMapEffects = 15;
  void ParseCampaignMapInfo(const TeskPath& path);
  void ParseCampaignMapEffectFile(const TeskPath& path);
  // One block each, from the buffer just after the block's keyword.
  void ParseRegion(ParseBuffer& buffer);
  void ParseCity(ParseBuffer& buffer);
  void ParsePathSection(ParseBuffer& buffer);
  void ParsePath(ParseBuffer& buffer);
  void ParseSunDisc(ParseBuffer& buffer);
  void ParseCanopicJar(ParseBuffer& buffer);
  void ParseThief(ParseBuffer& buffer);
  void ParseRegionMapping(ParseBuffer& buffer);
  void ParseCityMapping(ParseBuffer& buffer);
  void ParseCampaignMapEffect(ParseBuffer& buffer);

 private:
  void AddRecentLevelLocked(const LevelReference& level);
  bool PickLevelFromPoolLocked(const std::vector<LevelReference>& pool, LevelReference& answer) const;
  bool PickLeastRecentPoolLevelLocked(const std::vector<LevelReference>& pool, LevelReference& answer) const;

  std::string m_mapInfoName;  // "MapName" of "CampaignMapInfo.txt"
  std::string m_mapName;      // "MapName" of the adventure file
  std::vector<RegionInfo> m_regions;
  std::vector<CityInfo> m_cities;
  std::vector<PathSectionInfo> m_pathSections;
  std::vector<PathInfo> m_paths;
  std::vector<MapConnection> m_regionConnections;
  std::vector<MapConnection> m_cityConnections;
  std::vector<CanopicJarInfo> m_canopicJars;
  std::vector<std::unique_ptr<SunDisc>> m_sunDiscs;
  std::vector<std::unique_ptr<Thief>> m_thieves;
  std::map<std::string, std::string> m_regionBonusLevels;  // exact region names
  std::vector<std::int32_t> m_progressionLevels;
  std::map<NoCaseString, StoryInfo> m_stories;
  std::map<NoCaseString, TutorialInfo> m_tutorials;
  std::map<NoCaseString, MapHelpInfo> m_mapHelp;
  std::vector<MapEffectInfo> m_mapEffects;
  bool m_mapEffectsFullReported = false;  // in the file being read
  bool m_mapCitiesFullReported = false;   // in the file being read
  std::string m_startingCity;

  mutable std::mutex m_recentLevelsLock;
  std::vector<LevelReference> m_recentLevels;  // most recent first; guarded by m_recentLevelsLock

  // --- Campaign files: "levels/adventure.campaign" and the freeplay and
  // puzzle lists of "levels/alllevels.campaign".
 public:
  // The start-up readers, on the loading thread. A missing file leaves the
  // members as they are; errors name the file and the line.
  void ParseAdventureCampaign(const TeskPath& path);
  void ParseLinearCampaign(const TeskPath& path);
  // Deletes the listed levels' data (at the beginning of shutdown); the
  // level types stay, with empty lists.
  void ReleaseLevelData();

  std::vector<LevelListEntry> GetPuzzleLevels() const;
  std::vector<std::string> GetPuzzleLevelNames() const;
  // The place of the first puzzle of that name (case ignored); -1 for the
  // empty name or one not listed.
  int GetPuzzleLevelIndex(const std::string& levelName) const;
  // The empty text outside the list.
  std::string GetPuzzleLevelName(int index) const;
  // Level name (exact) -> the thumbnail of the level's map. Reads the level
  // files: for filling the puzzle screen, not per frame.
  std::map<std::string, TeskPath> GetPuzzleLevelThumbnails() const;
  // The puzzles of the regions whose cities are all visited, in region
  // order, once the player holds the "Sphinx"; reads the level files.
  std::vector<LevelListEntry> GetUnlockedPuzzleLevels() const;
  std::vector<std::string> GetUnlockedPuzzleLevelNames() const;
  // The first region listing the puzzle (case ignored) and what of it is
  // still to visit.
  PuzzleRegionProgress GetPuzzleRegionProgress(const std::string& levelName) const;
  // The mode's levels (case ignored): those whose map the player has played
  // first, their count in `unlockedCount`, then the others, each in file
  // order. The answer is a buffer that the next call refills: use or copy it
  // first, and ask from one thread at a time.
  const std::vector<LevelListEntry>& GetFreeplayLevels(const std::string& mode, int& unlockedCount);
  const std::vector<LevelMapPath>& GetLevelMapPaths(const std::string& mode);

 private:
  void ParseProgressionSettings(ParseBuffer& buffer);
  void ParseStory(ParseBuffer& buffer);
  void ParseTutorial(ParseBuffer& buffer);
  void ParseMapHelp(ParseBuffer& buffer);
  void ParseLevelListProgression(ParseBuffer& buffer);
  void ParseLevelType(ParseBuffer& buffer);
  void ParseLevels(ParseBuffer& buffer, const std::string& levelType);

  // Per lower-cased level type, in file order; the two lists run in step.
  std::map<std::string, std::vector<LevelListEntry>> m_levelEntriesByType;
  // Levels named by the list file being read, in all its blocks (each one
  // read costs a level file), and whether their limit was reported.
  std::size_t m_levelsListedInAll = 0;
  bool m_tooManyLevelsReported = false;
  std::map<std::string, std::vector<OwnedLevelData>> m_levelDataByType;
  std::vector<LevelListEntry> m_freeplayLevelsBuffer;
  std::vector<LevelMapPath> m_levelMapPathsBuffer;

  // --- The profile chunk "CampaignData System" (CampaignDataProfileChunk.h).
 public:
  // The most levels a list file may name in all its blocks together; the
  // rest are left out with a report.
  static constexpr std::size_t kMaxListedLevelsInAll = 4096;

  // Puts stored levels behind the list as they are, in one step under the
  // list's lock (no trimming: the next level handed out trims).
  void AppendRecentLevels(std::vector<LevelReference> levels);
};

// The running campaign data, or null when none exists.
CampaignDataManager* GetCampaignDataManager();

}  // namespace tesk
