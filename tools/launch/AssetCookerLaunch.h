#pragma once
// Starting the asset cooker over the raw data folder ("RawData", beside the
// game folder): the subsystem "Asset Cooker Launch" does it when the file
// system has started and on every "CookAssets". The cooker is a program of
// its own, started with an argument vector (never through a shell) and
// waited for; its outcome is logged, in red when it could not start or did
// not succeed, after what it said on its standard error (its reasons, a
// line each), and the game goes on either way.
//
//   AssetCookerPlan plan = PlanAssetCookerLaunch("/opt/zemti/RawData");
//   // plan.program: /opt/zemti/Tools/AssetCooker/bin/zemti/AssetCooker
//   // plan.arguments: -game /opt/zemti -platform linux -pak false
//   AssetCookerOutcome outcome = RunAssetCookerPlan(plan);
#include <string>
#include <vector>

namespace tesk {

struct AssetCookerPlan {
  // The cooker beside the game's folders when it is there, else the name
  // "AssetCooker" to be found on PATH.
  std::string program;
  // -game <folder holding RawData> -platform linux -pak false
  std::vector<std::string> arguments;
};

struct AssetCookerOutcome {
  bool started = false;
  // The exit code; 128 + the signal number when a signal ended it.
  int exitStatus = 0;
};

// The launch for the raw data folder's native path (trailing "/" ignored).
AssetCookerPlan PlanAssetCookerLaunch(const std::string& rawDataPath);

// Runs the plan, waits for it and logs the outcome.
AssetCookerOutcome RunAssetCookerPlan(const AssetCookerPlan& plan);

class PlatformFileSystem;

// What "FileSystemStartupComplete" and "CookAssets" do: when `enabled` and
// the raw data folder ("RawGameDataPath") exists, the cooker runs over it.
// Answers whether it was started.
bool CookRawDataIfPresent(PlatformFileSystem* files, bool enabled);

}  // namespace tesk
