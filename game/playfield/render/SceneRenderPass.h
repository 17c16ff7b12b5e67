#pragma once
// SceneRenderPass: the twelve layers a level is drawn in, from the
// background picture up to what lies above everything. Every draw command
// of the play field names its pass; the render queue runs the passes in
// this order. The names are also what data files write (a placeable's
// "drawLayer"):
//
//   SceneRenderPass pass = GetSceneRenderPassByName("foregroundballs");  // ForegroundBalls
//   if (pass < 0) ...                                                     // no such pass

#include <cstdint>

namespace tesk {

enum SceneRenderPass : std::int32_t {
  BackgroundBelowBalls = 0,
  BackgroundBalls = 1,
  BackgroundAboveBalls = 2,
  Reflections = 3,
  MidgroundBelowBalls = 4,
  MidgroundBalls = 5,
  MidgroundAboveBalls = 6,
  ForegroundBelowBalls = 7,
  ForegroundBalls = 8,
  ForegroundAboveBalls = 9,
  AboveGameplay = 10,
  AboveEverything = 11,
  kInvalidSceneRenderPass = -1,
};

constexpr int kNumSceneRenderPasses = 12;

// The passes' names, indexed by pass.
extern const char* const SceneRenderPassNameTable[kNumSceneRenderPasses];

// The pass of that name (ignoring case), or kInvalidSceneRenderPass (-1).
SceneRenderPass GetSceneRenderPassByName(const char* name);

}  // namespace tesk
