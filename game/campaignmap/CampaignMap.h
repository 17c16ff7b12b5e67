#pragma once
// CampaignMap: the adventure campaign's map screen. It holds the map
// picture with its named points and its track of paths, the drawing state
// of every path section and city worked out from the player's progress,
// the map's drifting effects and city sparks, the scryer pointer, the queue
// of map helps and the player's selections on the map.
//
//   auto map = std::make_unique<CampaignMap>("Main");   // or AdventureMapLink::MakeMap
//   map->UnloadMap(); map->LoadMap(); map->CalculateMap();   // the campaign's map loader
//   every frame: map->Update(dt); map->UpdateSequence(); map->Draw();
//   input:       map->HandleInput(event);                // a left click on a city
//
// Everything else is driven by named events: "CityOKClicked" (the city
// panel's travel button), "ReturnToCampaignMap" (asks for the transition
// delay), "CampaignMapReady" (input back on), "RefreshCampaignMap",
// "DisplayMapHelp", "MovePlayer" and the HUD's artifact events. The map
// never stores progress: it fires the adventure events ("CityReached",
// "DestinationSelected", "PathSectionReached", ...) and reads the
// statistics back.
//
// Threads: construction, UnloadMap, LoadMap and CalculateMap run on the
// campaign's map loader while nothing else uses the map; everything else,
// the event handlers included, runs on the main thread (its handlers are
// main-thread handlers, so an event fired by a loader reaches the map on
// the main thread).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/math/Vector2.h"
#include "game/campaigndata/CampaignRecords.h"
#include "game/campaignmap/MapHelpStep.h"
#include "game/campaigns/AdventureMapLink.h"

namespace tesk {

class AnimSequence;
class CampaignDataManager;
class EffectEmitter;
class Map;
class NamedParams;
class Scryer;
class StatsManager;
class Texture;
class TrackSection;

// The map folders lie under this folder of the game data.
inline constexpr char kCampaignMapFolder[] = "maps/CampaignMaps/Main/";

class CampaignMap : public AdventureMapView {
 public:
  // One drawable element of a path.
  struct PathSegment {
    enum State : std::int32_t { kFootprint = -1, kNothing = 0, kReached = 1, kOpen = 2 };
    Vector2 position;
    float angle = 0.0f;  // degrees; a footprint's rotation
    std::int32_t state = kNothing;
  };

  // One running map effect (a drifting effect of the map file, a city
  // spark, the hidden city's sandstorm).
  struct MapEffectInstance {
    std::unique_ptr<EffectEmitter> emitter;
    Vector2 position;
    Vector2 velocity;       // map units per second
    std::int32_t layer = 0;  // 1 above the map's elements, 0 within the map's passes
    bool citySpark = false;  // made by CalculateMap, replaced on each run
  };

  explicit CampaignMap(std::string mapName);
  ~CampaignMap() override;
  CampaignMap(const CampaignMap&) = delete;
  CampaignMap& operator=(const CampaignMap&) = delete;

  // --- AdventureMapView ------------------------------------------------------
  void Draw() override;
  bool HandleInput(const InputEvent& event) override;
  void Update(float frameStep) override;
  void UpdateSequence() override;
  void ShowHud() override;
  void SetActiveTutorial(const std::string& screenName) override;
  void ClearEffects() override;
  void UnloadMap() override;
  // Reads the map folder "maps/CampaignMaps/Main/<name>"; false (logged,
  // nothing kept) when it cannot be read.
  bool LoadMap() override;
  // Rebuilds the path segments, the city states and the city sparks from
  // the campaign data and the player's progress. Needs a loaded map.
  void CalculateMap() override;
  void ProcessThiefCheckForSinglePathSection(const std::string& pathSection) override;

  // --- Model ------------------------------------------------------------------
  void DestroyEffectInstances();
  // One footprint per straight piece of the section, at its middle.
  static std::vector<PathSegment> CalculateFootprints(const TrackSection& section);

  // --- Travel -----------------------------------------------------------------
  // A click on a city (a copy of its record); showInfo asks for the city
  // panel. True when the click started something.
  bool OnCityClicked(const CityInfo& city, bool showInfo);
  void ShowCityInfo(const CityInfo& city, bool canTravel, const std::string& textKey);
  void OnCityOKClicked(const NamedParams& params);
  void OnMovePlayer(const NamedParams& params);
  void AdvanceAlongPath();
  void DisableSunDiscAtDestination();
  // A spoken help is up that holds the journeys (MapHelpStep::holdsJourneys).
  bool AreJourneysHeld() const;
  // The help shown and those waiting hold no journey any more.
  void ReleaseJourneyHolds();

  // --- Update and input -----------------------------------------------------
  // Keeps the scryer on the visible map, where the mouse moved it on the
  // screen, and eases the view towards the one the scryer's place on the map
  // asks for (CampaignMapAmountOfScreenEdgeToDisplay); a scryer the map
  // placed (PlaceAt) brings the view there at once.
  void UpdateView();
  void RunNextHelpStep();
  // Who has the pointer this frame: a panel or dialog over the map gets the
  // system cursor (shown where the scryer points when it takes over); the
  // map itself hides it and moves the scryer with the mouse's motion.
  void UpdatePointerOwner();
  // The nearest city whose point lies within the radius (ties: the later).
  bool FindCityAt(const Vector2& point, float radius, CityInfo* outCity) const;
  // What the scryer points at, named as its hover help: a shown city, a
  // thief ("<thief>DiscPlaced" once a sun disc is placed for it, where the
  // helps hold that id), a placed sun disc or "Player"; empty for nothing.
  static constexpr const char* kDiscPlacedHelpSuffix = "DiscPlaced";
  std::string GetScryerTarget(const Vector2& point, float maxDistance) const;
  // The nearest fragment of the artifact still lying on the map within
  // maxDistance; empty when none.
  std::string FindNearestFragment(const Vector2& point, float maxDistance, const std::string& artifact) const;

  // --- Drawing ----------------------------------------------------------------
  void DrawMap();
  void DrawTrackSections();
  void DrawCities();
  void DrawPlayer();
  void DrawArtifactFragments();
  void DrawThieves();
  void DrawSunDiscs();
  void DrawMapEffectsAbove();
  void DrawMapEffectsBelow();
  void OnDrawCampaignMapScryer(const NamedParams& params);

  // --- Events and city information -------------------------------------------
  void OnCampaignMapReady(const NamedParams& params);
  void OnRevealHiddenCity(const NamedParams& params);
  void OnRefreshCampaignMap(const NamedParams& params);
  void OnSetThiefPathSection(const NamedParams& params);
  void OnCampaignMapArtifactSelected(const NamedParams& params);
  void OnCampaignMapArtifactHovered(const NamedParams& params);
  // The map help that hovering the sun disc's slot asks for.
  std::string SunDiscSlotHelp(const StatsManager& stats, const CampaignDataManager& data) const;
  void OnCampaignMapResetArtifactSelection(const NamedParams& params);
  void OnLimitInputToSunDisc(const NamedParams& params);
  void OnFinishedPlayingTutorial(const NamedParams& params);
  void OnDisableMapHelp(const NamedParams& params);

  // --- Map help ---------------------------------------------------------------
  void OnDisplayMapHelp(const NamedParams& params);
  void DrawMapHelp(MapHelpStep& step);
  // The help window's place and size for the step's text and prompt: 400
  // wide, its lines' height, at the lower right of the visible canvas.
  void PlaceHelpWindow(MapHelpStep& step);
  void ShowCityNavigationHelp();
  void OnReturnToCampaignMap(const NamedParams& params);

  // --- State, for the campaign, the scryer and the tests ---------------------
  Map* GetMap() const { return m_map.get(); }
  Scryer* GetScryer() const { return m_scryer.get(); }
  const std::string& GetMapName() const { return m_mapName; }
  const std::vector<PathSegment>& GetPathSegments() const { return m_pathSegmentsState; }
  const std::vector<MapEffectInstance>& GetMapEffects() const { return m_mapEffects; }
  const MapHelpStep& GetCurrentHelp() const { return m_currentHelp; }
  const MapHelpStep& GetPersistentHelp() const { return m_persistentHelp; }
  const std::deque<MapHelpStep>& GetHelpQueue() const { return m_helpQueue; }
  bool IsHelpTakenFromQueue() const { return m_helpTakenFromQueue; }
  bool IsInputEnabled() const { return m_inputEnabled; }
  // A panel or dialog stands over the map's own screens ("CampaignMap",
  // "CampaignMapHud"): it has the pointer, the system cursor shows, the
  // scryer holds still and the map neither scrolls nor takes clicks.
  bool IsCoveredByDialog() const;
  bool IsPointerWithDialog() const { return m_pointerWithDialog; }
  bool IsInputLimitedToSunDisc() const { return m_inputLimitedToSunDisc; }
  const std::string& GetSelectedPath() const { return m_selectedPath; }
  const std::string& GetSelectedArtifact() const { return m_selectedArtifact; }
  const std::string& GetActiveTutorial() const { return m_activeTutorial; }
  int GetNavigationHelpStage() const { return m_navigationHelpStage; }
  const Vector2& GetPlayerPosition() const { return m_playerPosition; }
  const Vector2& GetCurrentCityPoint() const { return m_currentCityPoint; }
  float GetAnimTime() const { return m_animTime; }
  // The map's drawing offset (the map scrolled after the scryer).
  Vector2 GetDrawOffset() const;

 private:
  void SubscribeEvents();
  // The map's named point of the city's MapLocation; false when missing.
  bool GetCityPoint(const CityInfo& city, Vector2& out) const;
  TrackSection* FindTrackSectionOf(const std::string& pathSection) const;
  // Halfway between the first and last vertex of the section's track
  // section; false when it has none.
  bool GetPathSectionMidPoint(const std::string& pathSection, Vector2& out) const;
  void HandOverCanopicJar(const std::string& jar);
  void SelectArtifact(const std::string& name);
  // The five level pictures, tagged with the texture registry's current
  // loading channel.
  void RequestLevelTextures();
  // A picture of the game data by its name (leading slashes dropped).
  Texture* GetDataTexture(const std::string& name) const;

  std::unique_ptr<Scryer> m_scryer;
  // The map has been drawn since the campaign last left it. The dialogs over
  // the map draw its pointer; once the campaign has left the map (a level
  // loads, whose loading hands the map's pictures back) they draw none.
  bool m_shown = false;
  std::unique_ptr<Map> m_map;
  std::string m_mapName;
  Texture* m_levelIncompleteTexture = nullptr;
  Texture* m_levelInactiveTexture = nullptr;
  Texture* m_levelCompleteTexture = nullptr;
  Texture* m_levelCurrentTexture = nullptr;
  Texture* m_footprintTexture = nullptr;
  AnimSequence* m_avatarAnim = nullptr;
  Vector2 m_playerPosition;
  AnimSequence* m_artifactLocationAnim = nullptr;
  float m_animTime = 0.0f;
  std::string m_selectedPath;
  std::string m_activeTutorial;
  std::vector<std::string> m_navigationCities;
  int m_navigationHelpStage = 1;
  std::map<NoCaseString, MapHelpInfo> m_mapHelpTable;
  MapHelpStep m_currentHelp;
  MapHelpStep m_persistentHelp;
  std::deque<MapHelpStep> m_helpQueue;
  bool m_helpTakenFromQueue = false;
  std::string m_lastHelpId;
  Vector2 m_currentCityPoint;
  std::string m_selectedArtifact;
  std::string m_citySparkEffect = "city_spark";
  std::vector<MapEffectInstance> m_mapEffects;
  bool m_inputEnabled = false;
  // Whether the last UpdateSequence handed the pointer to a panel or dialog,
  // and whether that was the city panel.
  bool m_pointerWithDialog = false;
  bool m_cityPanelUp = false;
  bool m_inputLimitedToSunDisc = false;
  std::vector<PathSegment> m_pathSegmentsState;
  // The view has been placed since the map was loaded; until then (and
  // whenever the map puts the scryer somewhere) it goes straight to its
  // place instead of easing there.
  bool m_viewPlaced = false;
  // The last frame's time step, over which the view eases after the scryer.
  float m_viewStep = 0.0f;

  struct Subscriptions;
  std::unique_ptr<Subscriptions> m_subscriptions;

  void CreateMapEffects();
};

}  // namespace tesk
