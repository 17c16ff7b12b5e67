// The subsystem "Asset Cooker Launch": runs the asset cooker over the raw
// data folder when the file system has started and on every "CookAssets"
// (AssetCookerLaunch.h), in every run that has a raw data folder.
#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/GameVar.h"
#include "engine/files/PlatformFileSystem.h"
#include "tools/launch/AssetCookerLaunch.h"

namespace tesk {

GameVarBool RunAssetCooker("RunAssetCooker", true, false,
                           "Whether or not to run the asset cooker if a RawData directory exists.");

namespace {

class AssetCookerSystem : public SubsystemImplementation, public boost::signals2::trackable {
 public:
  // The file system announces its start during the start-up steps: the
  // handlers are there before them.
  AssetCookerSystem() {
    EventSystem& events = EventSystem::Get();
    events.RegisterHandler("FileSystemStartupComplete",
                           boost::bind(&AssetCookerSystem::RunCooker, this, boost::placeholders::_1));
    events.RegisterHandler("CookAssets", boost::bind(&AssetCookerSystem::RunCooker, this, boost::placeholders::_1));
  }
  void Startup() override {}
  void Preload() override {}
  void Update() override {}
  void Shutdown() override {}

 private:
  void RunCooker(const NamedParams&) { CookRawDataIfPresent(GetFileSystem(), RunAssetCooker.value); }
};

AutoRegisteringSubsystem<AssetCookerSystem> g_assetCookerSubsystem("Asset Cooker Launch", 4,
                                                                    {.dependencies = {"FileSystem"}});

}  // namespace

}  // namespace tesk
