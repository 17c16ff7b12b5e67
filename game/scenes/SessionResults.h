#pragma once
// SessionResults: the end-of-level results of one level session. The
// results pages belong to the statistics, which sit above the scenes, so
// the game installs a maker in SessionLinks (SceneViewport.h); every
// SceneViewport makes one object with it when it is built, keeps it for
// its whole life, passes it the frame step every frame and asks it for the
// results when the level ends:
//
//   GetSessionLinks().makeResults = [] { return std::make_unique<MyResults>(); };
//   results->Update(step);                 // every frame (count-ups)
//   results->ShowResults(params, scene);   // "OnGameWon" (or a survival loss)
//
// Main thread only.

namespace tesk {

class NamedParams;
class Scene;

class SessionResults {
 public:
  virtual ~SessionResults() = default;
  // One frame of the session, its clock's step in seconds.
  virtual void Update(double elapsedSeconds) = 0;
  // The level is over: the bag of the scene's end event ("Campaign", "Mode",
  // "WonGame", "SecondsLasted") and the level's scene.
  virtual void ShowResults(const NamedParams& params, Scene& scene) = 0;
};

}  // namespace tesk
