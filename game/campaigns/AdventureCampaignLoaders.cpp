// The adventure's loaders: the map and the levels are read on a worker
// thread while the loading screen stays up, and finished on the main
// thread once the loading state's update sees the loader done.
//
// The map loader reads the map and the pictures the map shows. Placing a
// new player in the starting city ("CityReached") and laying the map out
// (CalculateMap) happen on the main thread, in that order, when the load
// is seen done: the city's handlers (the statistics, the map's objects)
// live on the main thread, and the layout must see the city visited.
//
// The level loaders choose the level on the main thread as they start (the
// choice reads the player's progress and records the recent levels), read
// its file on the worker, and build the scene and session on the main
// thread (CampaignLevelLoader).

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/ThreadSystem.h"
#include "engine/core/NoCaseString.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/AdventureCampaign.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

// The place of the level about to be played on the road between the city
// last reached and the destination: the sections won on it so far (the
// section last reached, when it lies on that road, and those before it).
int RoadLevelIndex(const CampaignDataManager& data, const StatsManager& stats) {
  const std::string section = stats.GetCurrentPathSection();
  if (section.empty() || stats.GetCurrentCity().empty() || stats.GetDestinationCity().empty()) return 0;
  const std::string road = data.GetPathBetweenCities(stats.GetCurrentCity(), stats.GetDestinationCity()).Name;
  if (road.empty() || CompareNoCase(data.GetPathForPathSection(section).Name, road) != 0) return 0;
  return std::max(0, data.GetPathSectionIndex(section) + 1);
}

class FunctionRunnable : public ThreadRunnable {
 public:
  explicit FunctionRunnable(std::function<void()> body) : m_body(std::move(body)) {}
  void Run() override { m_body(); }

 private:
  std::function<void()> m_body;
};

std::string WithoutLeadingSlashes(const std::string& path) {
  const std::size_t first = path.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : path.substr(first);
}

void RegisterPicture(TextureManager* textures, const std::string& path) {
  const std::string relative = WithoutLeadingSlashes(path);
  if (textures && !relative.empty()) textures->GetTexture(TeskPath("GameDataPath", relative));
}

// Runs a loader's body; what it throws becomes its error.
template <class Body>
void Guarded(std::string& error, Body body) {
  try {
    body();
  } catch (const std::exception& thrown) {
    error = thrown.what();
  } catch (...) {
    error = "an unknown error";
  }
}

bool SameName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

}  // namespace

// --- starting and polling ----------------------------------------------------------

void AdventureCampaign::StartLoader(std::function<void()> body, const char* threadName) {
  m_loaderStarted = true;
  {
    ScopedLock lock(*m_loaderMutex);
    m_loaderFinished = false;
  }
  m_loader = std::make_unique<Thread>(new FunctionRunnable(body), true, [this] { OnLoaderFinished(); }, threadName);
  m_loader->SetPriority(CampaignLevelLoader::kPriority);
  if (!m_loader->Start()) {
    // No thread: load here instead.
    m_loader.reset();
    body();
    OnLoaderFinished();
  }
}

void AdventureCampaign::OnLoaderFinished() {
  ScopedLock lock(*m_loaderMutex);
  m_loaderFinished = true;
}

bool AdventureCampaign::IsLoaderFinished() {
  ScopedLock lock(*m_loaderMutex);
  return m_loaderFinished;
}

void AdventureCampaign::JoinLoader() {
  if (!m_loader) return;
  m_loader->Wait();
  m_loader.reset();
}

void AdventureCampaign::SleepWhileLoading() {
  if (ThreadSystem* threads = GetThreadSystem()) {
    threads->Sleep(kLoadPollMilliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLoadPollMilliseconds));
  }
}

void AdventureCampaign::Loading_Exit() {
  // Left before the load was seen done (the campaign ends or fails): wait
  // for the loader, so that nothing writes into the campaign afterwards.
  JoinLoader();
  m_loaderStarted = false;
}

void AdventureCampaign::FinishWithFailure(const std::string& text, const std::string& why) {
  LogSystem::Get().LogColored(Rgba::kRed, "The adventure cannot go on: %s.\n", why.c_str());
  m_failureText = text;
  m_level.Release();
  RaiseEvent(kFail);
}

// --- the map -----------------------------------------------------------------------

void AdventureCampaign::LoadingMap_Entry() {
  if (m_loaderStarted) return;
  JoinLoader();
  m_mapLoadError.clear();
  if (!m_campaignMap) m_campaignMap = AdventureMapLink::MakeMap(m_mapName);
  AdventureMapView* map = m_campaignMap.get();
  std::vector<CityInfo> cities;
  if (const CampaignDataManager* data = GetCampaignDataManager()) cities = data->GetCities();
  StartLoader(
      [this, map, cities] {
        Guarded(m_mapLoadError, [&] {
          if (!map) {
            m_mapLoadError = "no campaign map can be made for '" + m_mapName + "'";
            return;
          }
          TextureManager* textures = TextureManager::Get();
          if (textures) textures->SetLoadingChannel(kMapTextureChannel);
          map->UnloadMap();
          if (!map->LoadMap()) {
            m_mapLoadError = "the campaign map '" + m_mapName + "' could not be read";
            return;
          }
          for (const CityInfo& city : cities) {
            for (const std::string* picture :
                 {&city.TextureLarge, &city.TextureSmall, &city.TextureHighlight, &city.TextureInactive}) {
              RegisterPicture(textures, *picture);
            }
          }
          for (const char* picture :
               {"gfx/Campaign_Map/Scryer/Scryer_Active", "gfx/Campaign_Map/Scryer/Scryer_Default",
                "gfx/Campaign_Map/Scryer/Scryer_Detect", "gfx/Campaign_Map/Scryer/Scryer_Eye",
                "gfx/Campaign_Map/Question_Mark"}) {
            RegisterPicture(textures, picture);
          }
          if (textures) textures->LoadChannelImages();
        });
      },
      "MapLoadingThread");
}

void AdventureCampaign::LoadingMap_Update() {
  if (IsLoaderFinished()) {
    JoinLoader();
    m_loaderStarted = false;
    if (TextureManager* textures = TextureManager::Get()) textures->CommitRegisteredTextures();
    if (!m_mapLoadError.empty()) {
      FinishWithFailure(kMapLoadFailedText, m_mapLoadError);
      return;
    }
    // A new adventure begins in the starting city.
    const StatsManager* stats = GetStatsManager();
    if (stats && !m_startingCity.empty() && !stats->IsCityVisited(m_startingCity)) {
      NamedParams params;
      params.Set("CityName", m_startingCity);
      EventSystem::Get().FireEvent("CityReached", &params);
    }
    m_campaignMap->CalculateMap();
    if (GameUI* ui = GetGameUI()) ui->GotoScreen("CampaignMap", "", {}, true);
    RaiseEvent(kMapLoaded);
    return;
  }
  SleepWhileLoading();
}

// --- the levels --------------------------------------------------------------------

AdventureLevelChoice AdventureCampaign::ChooseLevel(int kind, const std::string& restartName,
                                                    const std::string& restartMode, CampaignDataManager& data,
                                                    const StatsManager& stats) {
  AdventureLevelChoice choice;
  if (!restartName.empty() && !restartMode.empty()) {
    choice.name = restartName;
    choice.mode = restartMode;
    return choice;
  }
  switch (kind) {
    case kBonusLevel: {
      const auto region = data.GetRegionForCity(stats.GetCurrentCity());
      choice.name = data.GetRegionBonusLevel(region.Name);
      choice.mode = "TreasureHunter";
      return choice;
    }
    case kThiefLevel: {
      choice.thief = true;
      choice.thiefName = stats.GetTrappedThief();
      choice.name = data.GetThiefLevelName(choice.thiefName);
      choice.mode = "Battle";
      return choice;
    }
    case kNormalLevel: {
      const std::string& destination = stats.GetDestinationCity();
      const std::string next =
          data.GetNextPathSection(stats.GetCurrentCity(), destination, stats.GetCurrentPathSection());
      const std::string fragment = next.empty() ? data.GetCityInfo(destination).ArtifactFragment
                                                : data.GetPathSectionInfo(next).ArtifactFragment;
      choice.decidesArtifact = true;
      choice.spawnArtifact = !fragment.empty();
      LevelReference level;
      if (!next.empty()) {
        level = data.GetPathSectionLevel(next);
      } else {
        level = data.GetCityLevel(destination);
        choice.finalLevel = SameName(destination, kFinalCity);
      }
      choice.name = level.LevelName;
      choice.mode = level.LevelType;
      return choice;
    }
    default:
      choice.error = "no valid level type (" + std::to_string(kind) + ") for the level load";
      return choice;
  }
}

void AdventureCampaign::LoadingLevel_Entry() {
  if (m_loaderStarted) return;
  StartLevelLoader(kNormalLevel, "LevelLoadingThread");
}

void AdventureCampaign::LoadingBonusLevel_Entry() {
  if (m_loaderStarted) return;
  StartLevelLoader(kBonusLevel, "BonusLevelLoader");
}

void AdventureCampaign::LoadingThiefLevel_Entry() {
  if (m_loaderStarted) return;
  StartLevelLoader(kThiefLevel, "ThiefLevelLoader");
}

void AdventureCampaign::StartLevelLoader(int kind, const char* threadName) {
  JoinLoader();
  m_level.Release();
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = GetStatsManager();
  AdventureLevelChoice choice;
  if (!data || !stats) {
    choice.error = "the campaign data or the statistics are missing";
  } else if (kind == kNormalLevel && m_restartLevel) {
    choice = ChooseLevel(kind, m_lastLevelName, m_lastLevelMode, *data, *stats);
  } else {
    choice = ChooseLevel(kind, "", "", *data, *stats);
  }
  if (choice.decidesArtifact) {
    if (!m_artifactChoiceFound) m_artifactChoiceFound = ShouldSpawnArtifact.value;
    ShouldSpawnArtifact = choice.spawnArtifact;
  }

  m_request = LevelLoadRequest{};
  m_request.mode = choice.mode;
  m_request.fileName = choice.name + ".lvl";
  m_request.behaviourName = "adventure";
  // The adventure's difficulty, chosen when it began (medium for one
  // begun without a choice).
  m_request.difficultyName = stats ? stats->GetSavedAdventureDifficulty() : std::string();
  if (m_request.difficultyName.empty()) m_request.difficultyName = "medium";
  m_request.finalLevel = choice.finalLevel;
  // The heads-up display's "stage - level": the road being travelled (the
  // roads completed before it, plus one) and the level's place on it, or
  // "Bonus" for a bonus level and "Battle" for a thief's battle, which take
  // no place on the road.
  if (data && stats) {
    m_request.stageIndex = std::max(0, static_cast<int>(stats->GetPathsCompleted()));
    m_request.levelIndex = kind == kBonusLevel   ? kBonusLevelIndex
                           : kind == kThiefLevel ? kBattleLevelIndex
                                                 : RoadLevelIndex(*data, *stats);
  }
  if (choice.thief) {
    const std::string thiefName = choice.thiefName;
    m_request.readLevel = [thiefName](const LevelLoadRequest& request) {
      return LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), request.mode, request.fileName, true,
                                      thiefName);
    };
  }
  PrepareLoadRequest(m_request);

  // The pictures of the level's HUD and its minimap.
  std::vector<std::string> pictures = {"gfx/Hud/targetingIndicatorNextBall", "gfx/ball_shadow/ball_shadow"};
  if (data && stats) {
    pictures.push_back(data->GetCityInfo(stats->GetCurrentCity()).TextureMinimap);
    pictures.push_back(data->GetCityInfo(stats->GetDestinationCity()).TextureMinimap);
  }
  for (const char* picture : {"gfx/Campaign_Map/Level_incomplete", "gfx/Campaign_Map/Level_current",
                              "gfx/Campaign_Map/Level_complete"}) {
    pictures.emplace_back(picture);
  }

  const std::string error = choice.error.empty() && choice.name.empty()
                                ? "no level is set for this place on the map"
                                : choice.error;
  LoadedLevel* target = &m_level;
  const LevelLoadRequest request = m_request;
  StartLoader(
      [target, request, pictures, error] {
        if (!error.empty()) {
          target->error = error;
          return;
        }
        // Reads the level under the level's texture channel, which it opens.
        CampaignLevelLoader::ReadLevel(request, *target);
        TextureManager* textures = TextureManager::Get();
        for (const std::string& picture : pictures) RegisterPicture(textures, picture);
      },
      threadName);
}

void AdventureCampaign::LoadingAnyLevel_Update() {
  if (IsLoaderFinished()) {
    JoinLoader();
    m_loaderStarted = false;
    // The scene, the session and the level's pictures, on this thread.
    CampaignLevelLoader::BuildPlay(m_request, m_level);
    if (!m_level.IsPlayable()) {
      FinishWithFailure(kLevelLoadFailedText,
                        "the level '" + m_request.fileName + "' (" + m_request.mode + ") is not valid: " + m_level.error);
      return;
    }
    const int state = GetState();
    RaiseEvent(state == kLoadingLevel ? kLevelLoaded : state == kLoadingBonusLevel ? kBonusLevelLoaded : kThiefLevelLoaded);
    return;
  }
  SleepWhileLoading();
}

}  // namespace tesk
