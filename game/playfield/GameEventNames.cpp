/*
 * One table of event names, built on first use, and a lookup that scans it comparing names while
 * ignoring case.
 */
#include "game/playfield/GameEventNames.h"

#include "engine/core/NoCaseString.h"

namespace tesk {

// A function-local static, so the table is built once, on the first call.
const std::vector<std::string>& GetKnownGameEventNames() {
  // The section events come in all eight forms the trains raise.
  static const std::vector<std::string> names = {
      "OnBallEnter", "OnBallExit", "OnBallEnterReverse", "OnBallExitReverse", "OnTrainEnter", "OnTrainExit",
      "OnTrainEnterReverse", "OnTrainExitReverse", "OnAllTrainsOffStart", "OnDangerZoneOccupied",
      "OnDangerZoneClear", "OnGameLostBegin", "OnGameLostEnd", "OnGameWon", "OnShotMatch", "OnShotNoMatch",
      "OnShotMiss", "OnDestroyedBall", "OnBreakMushroom", "OnCatchAnkhCoin", "OnCatchPowerup",
      "OnCatchPowerupColorBomb", "OnCatchPowerupSandstorm", "OnCatchPowerupColorCloud", "OnCatchPowerupColorSort",
      "OnCatchPowerupColorReplacer", "OnCatchPowerupFireball", "OnCatchPowerupLightningBolt", "OnCatchPowerupWild",
      "OnCatchPowerupMatchHiglighter", "OnCatchPowerupReflector", "OnCatchPowerupNet", "OnCatchPowerupScorpion",
      "OnCatchPowerupReverse", "OnCatchPowerupStop", "OnCatchPowerupSlow", "OnCatchPowerupSpeedShot",
      "OnCatchPowerupTrainBlocker", "OnPowerupTrainBlockerExpire", "OnPowerupTrainBlockerDestroyedBall",
      "TrainBlockerStopBlinking", "SetTrainBlockerBlinkRate", "OnPowerupSandstormUpdate", "OnShootLightningBolt",
      "HighlightPotentialMatches", "ClearMatchHighlighting", "OnPrimaryAmmoReplaced", "OnProjectileHitReflector",
      "OnPowerupColorCloudHit", "SetShooterNetEffect", "OnPyramidReachedTop", "SpawnPyramidPowerup",
      "OnGoodPyramidHit", "OnPowerupEffectTimeChange", "RefreshPotentialMatchHighlighting", "OnTrainCreated",
      "PlayMusicTrack", "StopMusic", "ChangeMusicVolume", "ChangeSoundEffectsVolume", "OkDisplaySettings",
      "CancelDisplaySettings", "OnPlayedMap", "ConfirmOptions", "RevertOptions", "PickFullScreen", "PickWindowed",
      "HideContinueGameButton", "ShowContinueGameButton", "SetRankText", "PlayGodEffect", "RenewPowerupEffect",
      "NewPowerupUnlocked"};
  return names;
}

bool IsKnownGameEventName(const std::string& name) {
  // Linear scan over the whole table. Any name not listed, the empty string included, gives false.
  for (const std::string& known : GetKnownGameEventNames()) {
    if (CompareNoCase(known, name) == 0) return true;
  }
  return false;
}

}  // namespace tesk
