// One frame of the sample classic level in play, drawn by the whole program
// on the real device with the device counting what it is asked to draw: the
// draw calls and the pixels blended stay within the budget the lean frame
// was measured at, with some room, so that a change that doubles the
// overdraw (a full-screen layer blended again, a mask drawn whole) or
// splits the batches fails here rather than on a player's machine.
#include <gtest/gtest.h>

#include "app/InProcessGame.h"

namespace tesk {
namespace {

// The lean frame (1024 x 768) measured about 23 draw calls, 0.86 million
// pixels drawn (the map's picture once, the rest small) and 0.15 million
// blended; the budget leaves room for the trains, shots and effects of a
// busier moment, but not for another full-screen layer.
constexpr double kScreenPixels = 1024.0 * 768.0;
constexpr std::uint64_t kDrawCallBudget = 48;
constexpr double kDrawnPixelBudget = 1.6 * kScreenPixels;
constexpr double kBlendedPixelBudget = 0.4 * kScreenPixels;

TEST(LevelFrameBudget, ASampleLevelFrameInPlayStaysWithinItsDrawingBudget) {
  InProcessGame game;
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.LoadSampleLevel()) << ::testing::PrintToString(game.Stack());
  ASSERT_TRUE(game.StartPlaying()) << ::testing::PrintToString(game.Stack());
  // The trains roll in.
  for (int i = 0; i < 30; ++i) game.PumpAndFrame();

  IDirect3DDevice8* device = game.Device();
  ASSERT_NE(device, nullptr);
  if (!device->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
  device->SetCounting(true);
  game.PumpAndFrame();
  const DeviceCounts counts = device->GetCounts();
  device->SetCounting(false);

  EXPECT_EQ(counts.frames, 1u);
  EXPECT_GE(counts.pixelsDrawn, kScreenPixels) << "the map covers the screen";
  EXPECT_LE(counts.drawCalls, kDrawCallBudget);
  EXPECT_LE(counts.pixelsDrawn, kDrawnPixelBudget);
  EXPECT_LE(counts.pixelsBlended, kBlendedPixelBudget)
      << "drawn " << counts.pixelsDrawn << ", asked " << counts.primitives << " draws";
  std::printf("level frame: %llu draw calls, %llu texture binds, %llu draws asked, %.0f pixels drawn, %.0f blended\n",
              static_cast<unsigned long long>(counts.drawCalls), static_cast<unsigned long long>(counts.textureBinds),
              static_cast<unsigned long long>(counts.primitives), counts.pixelsDrawn, counts.pixelsBlended);
}

}  // namespace
}  // namespace tesk
