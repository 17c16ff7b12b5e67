#pragma once
// AdventureMapLink: what the adventure campaign uses of its map and of the
// artifact minigame. The map module sits above the campaigns, so it installs
// its makers here when it starts (and removes them when it stops); the
// campaign only ever sees the two small interfaces below.
//
//   AdventureMapLink::Install({.makeMap = [](const std::string& name) {
//                                return std::make_unique<CampaignMap>(name); }});
//   std::unique_ptr<AdventureMapView> map = AdventureMapLink::MakeMap("Main");
//
// Without a maker MakeMap and MakeMinigame answer null; the campaign then
// treats the map load as failed and gives a completed artifact at once.
// Installing and removing happen on the main thread while no loader runs.

#include <functional>
#include <memory>
#include <string>

namespace tesk {

struct InputEvent;

// The campaign map as the adventure campaign drives it. UnloadMap, LoadMap,
// CalculateMap and ProcessThiefCheckForSinglePathSection may run on the
// campaign's loader thread; everything else runs on the main thread.
class AdventureMapView {
 public:
  virtual ~AdventureMapView() = default;

  virtual void Draw() = 0;
  // Answers whether the map took the input.
  virtual bool HandleInput(const InputEvent& event) = 0;
  // Advances the map's time by the frame step (seconds).
  virtual void Update(float frameStep) = 0;
  // The pointer, the view and the help queue, once per frame after Update.
  virtual void UpdateSequence() = 0;
  virtual void ShowHud() = 0;
  // Shows the tutorial screen of that name (fires "ActiveTutorial").
  virtual void SetActiveTutorial(const std::string& screenName) = 0;
  // The campaign leaves the map: its effects and helps end, its pointer is
  // not drawn again until the map is, and the system cursor shows and is
  // the pointer again.
  virtual void ClearEffects() = 0;
  virtual void UnloadMap() = 0;
  // Answers false when the map could not be read.
  virtual bool LoadMap() = 0;
  virtual void CalculateMap() = 0;
  // Traps a thief on the section with a sun disc, or moves it.
  virtual void ProcessThiefCheckForSinglePathSection(const std::string& pathSection) = 0;
};

// The artifact minigame, made for one artifact when the adventure reaches
// its artifact step.
class ArtifactMinigameView {
 public:
  virtual ~ArtifactMinigameView() = default;
  virtual void Begin() = 0;
  virtual void Update(float frameStep) = 0;
  virtual void Draw() = 0;
};

class AdventureMapLink {
 public:
  struct Makers {
    std::function<std::unique_ptr<AdventureMapView>(const std::string& mapName)> makeMap;
    std::function<std::unique_ptr<ArtifactMinigameView>(const std::string& artifact)> makeMinigame;
  };

  // Replaces the makers; an empty function makes nothing.
  static void Install(Makers makers);
  static void Remove() { Install({}); }

  static std::unique_ptr<AdventureMapView> MakeMap(const std::string& mapName);
  static std::unique_ptr<ArtifactMinigameView> MakeMinigame(const std::string& artifact);
};

}  // namespace tesk
