#pragma once
// OtherCampaignDataLoader: rebuilds the freeplay and puzzle level-select
// lists on a worker thread ("Unspecified") while the main thread waits. It
// walks its copy of the game's manager table in key order (so "freeplay"
// comes before "puzzle"), populates each manager, then decodes the
// thumbnails those registered; the main thread puts them on the device once
// the loader is done. A manager that throws still ends the load, as a
// failure.
//
//   threads->StartThread(new OtherCampaignDataLoader(managers, [&](bool ok) { game.SetLoadingDone(ok); }),
//                        3, {}, "Unspecified");

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/ThreadRunnable.h"

namespace tesk {

class LevelSelectUIManager;

class OtherCampaignDataLoader : public ThreadRunnable {
 public:
  using Managers = std::map<std::string, LevelSelectUIManager*>;
  // The texture channel the thumbnails are tagged with (menus use 1,
  // levels 4).
  static constexpr std::uint32_t kThumbnailChannel = 2;
  OtherCampaignDataLoader(Managers managers, std::function<void(bool succeeded)> done);
  void Run() override;

 private:
  Managers m_managers;
  std::function<void(bool)> m_done;
};

}  // namespace tesk
