// Animated cursors play a sequence of the animation registry.
#include <gtest/gtest.h>

#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/CursorAnimations.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {
namespace {

// A cursor system whose call to show or hide the system cursor does nothing, so it can run without
// a window.
class TestCursorSystem : public PlatformCursorSystem {
public:
    void SetSystemCursorShown(bool) override {}
};

// InstallCursorAnimations makes sure the cursor system's animation maker is set before any cursor
// is added.
TEST(CursorAnimation, AnAnimatedCursorShowsTheFrameOfItsPlayback) {
    InstallCursorAnimations();
    testing::MemoryFileSystem files;
    testing::FakeTextures textures;
    ScopedAnimTextureSource use(&textures);
    for (int i = 1; i <= 4; ++i) files.Add("gfx/cursors/busy000" + std::to_string(i) + ".png", "");
    files.Add("AnimDefs.txt", R"(Sequence { name "CursorBusy" fileName gfx/cursors/busy playbackRate 4 isLooping true })");
    AnimSystem anims;
    anims.LoadAnimDefs();

    TestCursorSystem cursors;
    cursors.AddCursor({"busy", "CursorBusy", true, Vector2(0.5f, 0.5f)});
    // The maker gives nothing for an unknown sequence, so this cursor is not kept.
    cursors.AddCursor({"none", "NoSuchSequence", true, Vector2()});
    EXPECT_FALSE(cursors.HasCursor("none"));
    ASSERT_TRUE(cursors.SetCursor("busy"));
    Vector2 hotspot;
    Texture* first = cursors.GetTextureToDraw(hotspot);
    ASSERT_NE(first, nullptr);
    // Only the busy cursor holds a playback; the failed cursor created none.
    EXPECT_EQ(anims.GetInstanceCount(), 1u);
    // The cursor shows its playback's frame: the first one at time 0.
    AnimSequence* sequence = anims.FindSequence("CursorBusy");
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(first, sequence->GetFrameAtTime(0.0));
    // At 4 frames per second, 0.3 is frame 1, which the fake source gives its own texture.
    EXPECT_NE(sequence->GetFrameAtTime(0.3), first);
    cursors.Shutdown();
    EXPECT_EQ(anims.GetInstanceCount(), 0u);   // the cursor gave its playback back
}

}  // namespace
}  // namespace tesk
