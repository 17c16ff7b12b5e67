// The campaign map's record: construction and destruction, loading the map
// folder, its drifting effects, and the calculation of the drawing states
// of paths and cities from the player's progress.
#include "game/campaignmap/CampaignMap.h"

#include <boost/signals2/connection.hpp>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/GameVar.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/Scryer.h"
#include "game/playfield/Map.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"

namespace tesk {

using namespace campaignmap;

GameVarStreamableType<float> MapHelpDelay("MapHelpDelay", 0.3f, true,
                                          "Amount of time to wait before firing another map help.");
GameVarStreamableType<float> CampaignMapArtifactFragmentScale(
    "CampaignMapArtifactFragmentScale", 0.3f, false,
    "Amount to scale the artifact fragment image when drawing the campaign map.");
GameVarStreamableType<float> CampaignMapAdjustment("CampaignMapAdjustment", 40.0f, true,
                                                   "Adjusts the campaign map to the right.");
GameVarStreamableType<float> CampaignMapHelpDuration("CampaignMapHelpDuration", 3.0f, true,
                                                     "Sets the default display time for map help text.");

namespace {
// Drops every leading '/' or '\' so the name can be joined to a data path: "//gfx/x" gives
// "gfx/x", while a name made only of slashes gives an empty string, which GetDataTexture treats as
// no picture.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

// Loads the sequence before looking it up, so the lookup finds it on first use; returns null
// without a log when there is no animation system, and with a yellow log line when the sequence
// stays unknown.
AnimSequence* FindAnimation(const char* name) {
  AnimSystem* anims = GetAnimSystem();
  if (!anims) return nullptr;
  anims->LoadSequence(name);
  AnimSequence* sequence = anims->FindSequence(name);
  if (!sequence) LogSystem::Get().LogColored(Rgba::kYellow, "Campaign map: no animation sequence '%s'.\n", name);
  return sequence;
}
}  // namespace

// A function-local static: built on the first call and then shared by every caller for the rest of
// the program.
CampaignMapLinks& GetCampaignMapLinks() {
  static CampaignMapLinks links;
  return links;
}

CampaignMap::CampaignMap(std::string mapName) : m_mapName(std::move(mapName)) {
  RequestLevelTextures();
  m_scryer = std::make_unique<Scryer>(this);
  m_avatarAnim = FindAnimation("Avatar");
  m_artifactLocationAnim = FindAnimation("ArtifactLocation");
  // Copies the still default-constructed current help, so the persistent help also starts empty.
  m_persistentHelp = m_currentHelp;
  SubscribeEvents();
}

// Subscriptions go first: their scoped connections disconnect the handlers that capture this, so
// no event reaches the map while its effects, map and scryer are torn down.
CampaignMap::~CampaignMap() {
  m_subscriptions.reset();
  DestroyEffectInstances();
  m_map.reset();
  m_scryer.reset();
}

void CampaignMap::RequestLevelTextures() {
  m_levelIncompleteTexture = GetDataTexture("gfx/Campaign_Map/Level_incomplete");
  m_levelInactiveTexture = GetDataTexture("gfx/Campaign_Map/Level_inactive");
  m_levelCompleteTexture = GetDataTexture("gfx/Campaign_Map/Level_complete");
  m_levelCurrentTexture = GetDataTexture("gfx/Campaign_Map/Level_current");
  m_footprintTexture = GetDataTexture("gfx/Campaign_Map/Level_footprint");
  Scryer::RequestStateTextures();
}

Texture* CampaignMap::GetDataTexture(const std::string& name) const {
  TextureManager* textures = TextureManager::Get();
  const std::string relative = WithoutLeadingSlashes(name);
  if (!textures || relative.empty()) return nullptr;
  // Returns null when there is no texture manager or the name is empty after the slashes are
  // dropped.
  return textures->GetTexture(TeskPath("GameDataPath", relative));
}

void CampaignMap::UnloadMap() { m_map.reset(); }

bool CampaignMap::LoadMap() {
  const TeskPath folder("GameDataPath", std::string(kCampaignMapFolder) + m_mapName);
  try {
    m_map = std::make_unique<Map>(folder);
    // A freshly read map has no placed view yet, so the first view update jumps straight to its
    // place instead of easing there.
    m_viewPlaced = false;
  } catch (const TeskException& e) {
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: the campaign map '%s' could not be read: %s\n",
                                folder.GetRelativePath().c_str(), e.GetMessage().c_str());
    // On failure no map is kept and the textures, effects and help table below are left as they
    // were.
    m_map.reset();
    return false;
  }
  // Asked again here, on the loader, so that the loading channel of the map
  // holds them: they are read with the map's picture, not on the first draw.
  RequestLevelTextures();
  CreateMapEffects();
  // The help table is read once only; later loads keep the first copy.
  if (m_mapHelpTable.empty()) {
    if (CampaignDataManager* data = GetCampaignDataManager()) m_mapHelpTable = data->GetMapHelp();
  }
  return true;
}

void CampaignMap::CreateMapEffects() {
  // Runs at most once per set of effects: any effect already present, city sparks included, stops
  // it until DestroyEffectInstances empties the list.
  if (!m_mapEffects.empty()) return;
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  for (const MapEffectInfo& info : data->GetMapEffects()) {
    MapEffectInstance effect;
    // The emitter is made at the origin; the effect's place is kept separately in position and
    // moved by velocity.
    effect.emitter = std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0);
    effect.emitter->PlayEffect(info.EffectName);
    effect.position = info.Position;
    effect.velocity = info.Velocity;
    // Any layer other than 1 is drawn within the map's passes.
    effect.layer = info.Layer == 1 ? 1 : 0;
    m_mapEffects.push_back(std::move(effect));
  }
}

void CampaignMap::DestroyEffectInstances() {
  for (MapEffectInstance& effect : m_mapEffects) {
    if (!effect.emitter) continue;
    // Stops the running effects before the emitter is freed, then the emptied list is cleared.
    effect.emitter->StopEffects();
    effect.emitter.reset();
  }
  m_mapEffects.clear();
}

void CampaignMap::ClearEffects() {
  m_shown = false;
  DestroyEffectInstances();
  // The helps of this visit end with it (the player may set out while some
  // still run). None may come back over the display's entrance next time:
  // its fade-in would take the entrance's place, whose end asks for the
  // return's first help ("ReturnToCampaignMap"), and the map would never
  // get ready.
  m_helpQueue.clear();
  m_currentHelp = MapHelpStep();
  m_persistentHelp.shown = false;
  m_helpTakenFromQueue = false;
  if (m_scryer) m_scryer->ResetState();
  // The pointer goes back to the system: what comes next (a level's
  // how-to-play box, the menus) answers the mouse where it is, not where
  // the scryer was last.
  m_pointerWithDialog = false;
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(true);
  if (GameUI* ui = GetGameUI()) ui->ClearCursorPositionOverride();
}

TrackSection* CampaignMap::FindTrackSectionOf(const std::string& pathSection) const {
  if (!m_map || !m_map->GetTrack()) return nullptr;
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return nullptr;
  const CampaignDataManager::PathSectionInfo info = data->GetPathSectionInfo(pathSection);
  // A campaign section with no track section name in the data gives null rather than a lookup by
  // an empty name.
  if (info.MapPathSection.empty()) return nullptr;
  return m_map->GetTrack()->FindSectionByName(info.MapPathSection);
}

bool CampaignMap::GetPathSectionMidPoint(const std::string& pathSection, Vector2& out) const {
  TrackSection* section = FindTrackSectionOf(pathSection);
  if (!section || section->GetVertices().empty()) return false;
  Vector3 mid;
  section->GetMidPoint(mid);
  // The track's height is dropped; only x and y are used on the map.
  out = Vector2(mid.x, mid.y);
  return true;
}

bool CampaignMap::GetCityPoint(const CityInfo& city, Vector2& out) const {
  // Short-circuits: no map or an empty MapLocation gives false without asking the map, and out is
  // left unchanged.
  return m_map && !city.MapLocation.empty() && m_map->GetNamedPoint(city.MapLocation, out);
}

std::vector<CampaignMap::PathSegment> CampaignMap::CalculateFootprints(const TrackSection& section) {
  std::vector<PathSegment> footprints;
  const std::vector<TrackVertex*>& vertices = section.GetVertices();
  // One footprint per pair of neighbouring vertices, so a section with fewer than two vertices
  // gives none.
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    const Vector2 a(vertices[i]->point.x, vertices[i]->point.y);
    const Vector2 b(vertices[i + 1]->point.x, vertices[i + 1]->point.y);
    const Vector2 d = b - a;
    // The angle is converted from radians to degrees, negative angles are wrapped into 0..360, and
    // a quarter turn is added. For example, a piece from (0,0) to (10,0) gives 0 + 90 = 90; one
    // from (0,0) to (0,-10) gives -90, then 270, then 360.
    float angle = std::atan2(d.y, d.x) * 57.29578f;
    if (angle < 0.0f) angle += 360.0f;
    angle += 90.0f;
    footprints.push_back(PathSegment{(a + b) * 0.5f, angle, PathSegment::kFootprint});
  }
  return footprints;
}

void CampaignMap::CalculateMap() {
  // Swapping with an empty vector frees the old storage as well; with no data or no map the
  // segments stay empty.
  std::vector<PathSegment>().swap(m_pathSegmentsState);
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data || !m_map) return;
  const StatsManager* stats = Progress();
  const std::string currentCity = CurrentCity();

  for (const CampaignDataManager::PathInfo& path : data->GetPaths()) {
    if (!path.Visible) continue;
    for (const std::string& sectionName : path.PathSections) {
      TrackSection* section = FindTrackSectionOf(sectionName);
      // A section the map's track does not hold cannot be drawn.
      if (!section || section->GetVertices().empty()) continue;
      bool footprints = true;
      std::int32_t icon = PathSegment::kNothing;
      // Order of precedence: a reached section; then a path touching the current city, which is
      // open; then a path touching "Hotan", which shows plain footprints; every other path keeps
      // only its first-vertex marker, without footprints.
      if (stats && stats->IsPathSectionReached(sectionName)) {
        icon = PathSegment::kReached;
      } else if (SameName(currentCity, path.CityA) || SameName(currentCity, path.CityB)) {
        icon = PathSegment::kOpen;
      } else if (SameName(path.CityA, "Hotan") || SameName(path.CityB, "Hotan")) {
        icon = PathSegment::kNothing;
      } else {
        footprints = false;
      }
      const Vector3& first3 = section->GetVertices().front()->point;
      const Vector2 first(first3.x, first3.y);
      if (footprints) {
        for (PathSegment footprint : CalculateFootprints(*section)) {
          // A footprint whose middle falls exactly on the section's first vertex is replaced by a
          // plain marker carrying the section's state.
          if (footprint.position == first) footprint = PathSegment{first, 0.0f, icon};
          m_pathSegmentsState.push_back(footprint);
        }
      }
      // Every drawable section gets a marker at its first vertex, even when it has no footprints.
      m_pathSegmentsState.push_back(PathSegment{first, 0.0f, icon});
    }
  }

  // The sparks of the last run go first: a refresh replaces them.
  std::erase_if(m_mapEffects, [](MapEffectInstance& effect) {
    // Effects read from the map file are kept; only sparks made by an earlier run are stopped and
    // removed.
    if (!effect.citySpark) return false;
    if (effect.emitter) effect.emitter->StopEffects();
    return true;
  });

  const std::vector<std::string> neighbours = data->GetConnectedCities(currentCity);
  for (CityInfo& city : data->GetCities()) {
    std::uint32_t state = 0;
    if (stats && stats->IsCityVisited(city.Name)) {
      state = 1;
    } else if (SameName(city.Name, "Hotan")) {
      state = 2;
    }
    // A neighbour of the current city is matched by exact string comparison. It gets state 2 even
    // when already visited, and a spark above the map. When the city has no named point, the spark
    // keeps its default position.
    if (!currentCity.empty() && std::find(neighbours.begin(), neighbours.end(), city.Name) != neighbours.end()) {
      state = 2;
      MapEffectInstance spark;
      spark.emitter = std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0);
      spark.emitter->PlayEffect(m_citySparkEffect);
      GetCityPoint(city, spark.position);
      spark.layer = 1;
      spark.citySpark = true;
      m_mapEffects.push_back(std::move(spark));
    }
    city.MapState = state;
  }
}

struct CampaignMap::Subscriptions {
  std::vector<boost::signals2::scoped_connection> connections;
};

void CampaignMap::SubscribeEvents() {
  m_subscriptions = std::make_unique<Subscriptions>();
  using Handler = void (CampaignMap::*)(const NamedParams&);
  // An entry with a null handler gets a lambda that only redraws the map.
  const std::pair<const char*, Handler> table[] = {
      {"CityOKClicked", &CampaignMap::OnCityOKClicked},
      {"DrawCampaignMapScryer", &CampaignMap::OnDrawCampaignMapScryer},
      {"DrawCampaignMap", nullptr},
      {"MovePlayer", &CampaignMap::OnMovePlayer},
      {"SetThiefPathSection", &CampaignMap::OnSetThiefPathSection},
      {"ReturnToCampaignMap", &CampaignMap::OnReturnToCampaignMap},
      {"CampaignMapReady", &CampaignMap::OnCampaignMapReady},
      {"CampaignMapArtifactSelected", &CampaignMap::OnCampaignMapArtifactSelected},
      {"CampaignMapResetArtifactSelection", &CampaignMap::OnCampaignMapResetArtifactSelection},
      {"CampaignMapArtifactHovered", &CampaignMap::OnCampaignMapArtifactHovered},
      {"DisplayMapHelp", &CampaignMap::OnDisplayMapHelp},
      {"DisableMapHelp", &CampaignMap::OnDisableMapHelp},
      {"RefreshCampaignMap", &CampaignMap::OnRefreshCampaignMap},
      {"LimitInputToSunDisc", &CampaignMap::OnLimitInputToSunDisc},
      {"RevealHiddenCity", &CampaignMap::OnRevealHiddenCity},
      {"FinishedPlayingTutorial", &CampaignMap::OnFinishedPlayingTutorial},
  };
  EventSystem& events = EventSystem::Get();
  for (const auto& entry : table) {
    const char* name = entry.first;
    const Handler handler = entry.second;
    if (handler) {
      // Each lambda captures this, so it is safe only while the scoped connection lives; the
      // connection is owned by m_subscriptions, which the destructor releases first.
      m_subscriptions->connections.emplace_back(events.RegisterMainThreadHandler(
          name, [this, handler](const NamedParams& params) { (this->*handler)(params); }));
    } else {
      m_subscriptions->connections.emplace_back(
          events.RegisterMainThreadHandler(name, [this](const NamedParams&) { Draw(); }));
    }
  }
}

}  // namespace tesk
