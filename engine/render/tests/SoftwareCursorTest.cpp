// The drawn cursor among the frame's overlays: at the mouse position less
// its hot spot, in window pixels, only while it should be seen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputDevice.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"

namespace tesk {
namespace {

// A device with only the two mouse position channels. Polling changes nothing, so the position
// moves only through SetChannelValue.
class FakeMouse : public InputDevice {
public:
    FakeMouse() {
        AddChannel(INPUT_MOUSE_X);
        AddChannel(INPUT_MOUSE_Y);
    }
    void Poll() override {}
    std::vector<InputEvent> GetChangedInputs() override { return {}; }
    void Activate() override {}
    void Deactivate() override {}
};

class FakeInputSystem : public PlatformInputSystem {
protected:
    // The fake mouse is the only device, so it is device 0, which MoveMouse relies on.
    void CreateDevices() override { AddDevice(std::make_unique<FakeMouse>()); }
    void PlatformShutdown() override {}
};

// A 32 x 32 picture outside the texture registry.
class Picture : public Texture {
public:
    // 32 x 32 pixels at four bytes each gives 4096 bytes. IsLoaded is true, so the picture can be
    // drawn without loading.
    Picture() : Texture(Unregistered{}, TextureParams{}) { SetSize(32, 32, 32 * 32 * 4); }
    bool IsLoaded() const override { return true; }
    bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
    void ReleaseHardwareTexture() override {}
};

class SoftwareCursorTest : public ::testing::Test {
protected:
    SoftwareCursorTest() {
        // The lookup returns the picture only for the hand's path and null for any other. It
        // captures this, so the destructor clears it.
        SetCursorTextureLookup([this](const TeskPath& path) -> Texture* {
            return path.GetRelativePath() == "gfx/cursors/hand" ? &m_picture : nullptr;
        });
        // Input starts before the cursor subsystem, and the destructor ends them in the reverse
        // order.
        m_input.Create();
        m_input.StartupSubsystem();
        GetCursorSubsystem().Create();
        GetCursorSubsystem().StartupSubsystem();
        cursors = GetCursorSystem();
        // The hot spot (0.5, 0.5) is half the 32-pixel picture, 16 pixels on each axis.
        cursors->AddCursor({"hand", "gfx/cursors/hand", false, Vector2(0.5f, 0.5f)});
        r.SetWindowSize(IntVector2(800, 600));
        r.SetDefaultRenderContext(r.AddRenderContext(nullptr, false));
    }
    ~SoftwareCursorTest() override {
        r.Shutdown();
        GetCursorSubsystem().ShutdownSubsystem();
        GetCursorSubsystem().Destroy();
        m_input.ShutdownSubsystem();
        m_input.Destroy();
        SetCursorTextureLookup({});
    }
    void MoveMouse(int x, int y) {
        m_input.Get()->GetDevice(0)->SetChannelValue(INPUT_MOUSE_X, x);
        m_input.Get()->GetDevice(0)->SetChannelValue(INPUT_MOUSE_Y, y);
    }
    // Runs one full frame on a cleared record and keeps only the textured quads.
    std::vector<std::string> Frame() {
        r.ClearCalls();
        r.BeginRenderFrame();
        r.EndRenderFrame();
        return r.CallsStartingWith("DrawTexturedRect2d");
    }

    Picture m_picture;
    Subsystem<FakeInputSystem> m_input{"Input System", 2};
    PlatformCursorSystem* cursors = nullptr;
    RecordingRenderer r;
};

// The hand is drawn only after SetCursor chooses it, and only while it is visible.
TEST_F(SoftwareCursorTest, DrawnAtTheMouseLessTheHotSpotWhileSeen) {
    MoveMouse(100, 80);
    EXPECT_TRUE(Frame().empty());   // no cursor chosen
    ASSERT_TRUE(cursors->SetCursor("hand"));
    const std::vector<std::string> quads = Frame();
    // Under the developer console and again above it.
    ASSERT_EQ(quads.size(), 2u);
    // Worked case: the mouse at (100, 80) less the 16-pixel hot spot puts the 32-pixel quad at
    // (84, 64)-(116, 96), covering the whole texture.
    EXPECT_NE(quads[1].find("(84,64)-(116,96) uv (0,0)-(1,1)"), std::string::npos) << quads[1];
    // In window pixels: the projection is the window's area right before.
    const auto& calls = r.calls();
    // Searching from the end finds the later quad; one step further along the reverse iterator is
    // the call made just before it.
    const auto last = std::find(calls.rbegin(), calls.rend(), quads[1]);
    ASSERT_NE(last, calls.rend());
    EXPECT_EQ(*(last + 1), "SetOrthoProjection 0 0 800 600");
    // Hiding the cursor, or choosing no cursor with an empty name, draws no quad at all.
    cursors->SetCursorVisible(false);
    EXPECT_TRUE(Frame().empty());
    cursors->SetCursorVisible(true);
    cursors->SetCursor("");
    EXPECT_TRUE(Frame().empty());
}

}  // namespace
}  // namespace tesk
