/*
 * Splits the loading of one level in two. ReadLevel, run by Run on the loader thread, fills the
 * target's level data. BuildPlay, run afterwards on the main thread, makes the behaviour, scene
 * and session from that data. Both steps go through Guarded, which turns a thrown error into the
 * target's error text and drops any session, so an error set in ReadLevel stops BuildPlay from
 * building anything.
 */
#include "game/campaigns/CampaignLevelLoader.h"

#include <exception>

#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"

namespace tesk {

LoadedLevel::LoadedLevel() = default;
LoadedLevel::~LoadedLevel() { Release(); }

void LoadedLevel::Release() {
  session.reset();
  levelData.reset();
  behaviour.reset();
  error.clear();
}

CampaignLevelLoader::CampaignLevelLoader(LevelLoadRequest request, LoadedLevel* target)
    : m_request(std::move(request)), m_target(target) {}

void CampaignLevelLoader::Run() { ReadLevel(m_request, *m_target); }

namespace {

// Runs one step; an error it throws becomes the level's error.
template <class Step>
void Guarded(LoadedLevel& target, Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    target.error = error.what();
  } catch (...) {
    target.error = "an unknown error";
  }
  // Also drops the session when the step set an error itself without throwing, so a target left
  // with an error after a guarded step is never playable.
  if (!target.error.empty()) target.session.reset();
}

}  // namespace

void CampaignLevelLoader::ReadLevel(const LevelLoadRequest& request, LoadedLevel& target) {
  // Opens texture channel 1 before the read, so textures requested while reading are registered
  // under the level's channel; BuildPlay later decodes that channel.
  if (TextureManager* textures = TextureManager::Get()) textures->SetLoadingChannel(kTextureChannel);
  Guarded(target, [&] {
    target.levelData = request.readLevel ? request.readLevel(request)
                                         : LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), request.mode,
                                                                    request.fileName, false, "");
    if (!target.levelData) {
      target.error = "the mode '" + request.mode + "' has no level data, or the file could not be read";
    } else if (target.levelData->GetName().empty()) {
      target.error = "the level file is missing or empty";
    }
  });
}

void CampaignLevelLoader::BuildPlay(const LevelLoadRequest& request, LoadedLevel& target) {
  TextureManager* textures = TextureManager::Get();
  // Building is skipped when the read left an error; the else branch covers a target with neither
  // level data nor an error, for example when ReadLevel never ran.
  if (target.error.empty() && target.levelData) {
    Guarded(target, [&] {
      target.behaviour = CreateGameCampaignBehavior(request.behaviourName, request.difficultyName);
      std::unique_ptr<Scene> scene = request.makeScene
                                         ? request.makeScene(*target.levelData, *target.behaviour)
                                         : std::unique_ptr<Scene>(target.levelData->CreateScene(*target.behaviour));
      if (!scene) {
        target.error = std::string("the ") + target.levelData->GetModeName() + " mode has no scene yet";
        return;
      }
      target.session = MakeCampaignLevelSession(std::move(scene), 1, 1, false, request.finalLevel);
      if (!target.session) target.error = "no level session can play it";
      if (target.session) target.session->SetStageAndLevel(request.stageIndex, request.levelIndex);
      // The level's pictures (asked for under the level's channel since the
      // read began), decoded and put on the device before its first frame.
      if (textures) textures->LoadChannelImages();
    });
  } else if (target.error.empty()) {
    target.error = "no level was read";
  }
  // Runs on success and on failure alike, after any decoding done inside the guarded step.
  if (textures) textures->CommitRegisteredTextures();
}

}  // namespace tesk
