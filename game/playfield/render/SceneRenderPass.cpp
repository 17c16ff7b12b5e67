/*
 * Maps pass names to SceneRenderPass values. The name table is indexed by pass value, so its order
 * must match the enum. The lookup scans the table in order and needs equal length plus a
 * case-insensitive match. It answers kInvalidSceneRenderPass for null, empty or partial names.
 */
#include "game/playfield/render/SceneRenderPass.h"

#include "engine/core/NoCaseString.h"

namespace tesk {

const char* const SceneRenderPassNameTable[kNumSceneRenderPasses] = {
    "BackgroundBelowBalls", "BackgroundBalls",      "BackgroundAboveBalls", "Reflections",
    "MidgroundBelowBalls",  "MidgroundBalls",       "MidgroundAboveBalls",  "ForegroundBelowBalls",
    "ForegroundBalls",      "ForegroundAboveBalls", "AboveGameplay",        "AboveEverything",
};

SceneRenderPass GetSceneRenderPassByName(const char* name) {
  if (!name) return kInvalidSceneRenderPass;
  const std::string_view text(name);
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    const std::string_view candidate(SceneRenderPassNameTable[pass]);
    if (text.size() == candidate.size() && CompareNoCase(text, candidate) == 0) {
      return static_cast<SceneRenderPass>(pass);
    }
  }
  return kInvalidSceneRenderPass;
}

}  // namespace tesk
