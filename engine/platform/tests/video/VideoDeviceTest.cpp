// Display-mode choice and listing of a video device over made-up modes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/platform/video/PlatformVideoSystem.h"

namespace tesk {
namespace {

// Width, height, bits per pixel and refresh rate, in VideoMode's constructor order.
struct Mode {
    int w, h, bpp, hz;
};

// A mode whose switching can be told to fail, counting its applications.
class TestMode : public VideoMode {
public:
    // The mode's pixel aspect is always 1. Each mode keeps a pointer to its device's shared
    // counter.
    TestMode(const Mode& m, int* applied, bool fails)
        : VideoMode(m.w, m.h, m.bpp, m.hz, 1.0f), m_applied(applied), m_fails(fails) {}
    // Every attempt counts, whether it fails or not, so tests can tell a real switch from a
    // skipped one.
    bool Apply() override {
        ++*m_applied;
        return !m_fails;
    }

private:
    int* m_applied;
    bool m_fails;
};

// All modes share one counter, which tallies applications across the device. Only the mode at
// index `failing` refuses to switch, and the default of -1 matches none.
class TestDevice : public VideoDevice {
public:
    TestDevice(const std::vector<Mode>& modes, int failing = -1) {
        for (std::size_t i = 0; i < modes.size(); ++i)
            AddMode(std::make_unique<TestMode>(modes[i], &applied, static_cast<int>(i) == failing));
    }
    int applied = 0;
};

// FindMode returns an index. With an empty list it returns 0, which still works as an index for
// SetCurrentMode.
TEST(VideoDeviceFindMode, PicksTheHighestScoreEarliestOnTies) {
    const struct {
        std::vector<Mode> modes;
        int w, h, bpp, hz;
        unsigned expected;
    } cases[] = {
        {{{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1024, 768, 16, 75}}, 1024, 768, 32, 75, 1u},
        {{{1024, 768, 32, 60}, {960, 600, 32, 60}}, 1000, 700, 32, 0, 0u},
        {{{800, 600, 32, 75}, {800, 600, 32, 60}}, 800, 600, 32, 0, 1u},     // refresh 0 prefers 60
        {{{800, 600, 32, 60}, {800, 600, 32, 60}}, 800, 600, 32, 60, 0u},    // tie: the earlier one
        {{{640, 480, 16, 60}, {1280, 720, 32, 60}}, 1280, 720, 16, 60, 1u},  // size outweighs depth
        {{}, 1024, 768, 32, 60, 0u},
    };
    // A fresh device per case, so each case's modes start at index 0.
    for (const auto& c : cases) {
        TestDevice d(c.modes);
        EXPECT_EQ(d.FindMode(c.w, c.h, c.bpp, c.hz), c.expected) << c.w << "x" << c.h;
    }
}

// Asking for the current index without force returns at once without Apply. Forcing re-applies it,
// and an index past the end throws.
TEST(VideoDeviceSetCurrentMode, AppliesOnlyWhenChangedOrForced) {
    TestDevice d({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    EXPECT_EQ(d.SetCurrentMode(0, false), 0u);
    EXPECT_EQ(d.applied, 0);
    EXPECT_EQ(d.SetCurrentMode(0, true), 0u);
    EXPECT_EQ(d.applied, 1);
    EXPECT_EQ(d.SetCurrentMode(1, false), 1u);
    EXPECT_EQ(d.applied, 2);
    EXPECT_EQ(d.GetCurrentMode().m_width, 1024);
    EXPECT_THROW(d.SetCurrentMode(2, false), TeskException);
}

// Mode 1 is built to fail. The device keeps mode 0, returns 0 and logs the failure in red.
TEST(VideoDeviceSetCurrentMode, AFailedSwitchKeepsTheCurrentModeAndIsReportedInRed) {
    TestDevice d({{800, 600, 32, 60}, {1024, 768, 32, 60}}, 1);
    LogSystem& log = LogSystem::Get();
    const int before = log.GetLastConsoleLine();
    EXPECT_EQ(d.SetCurrentMode(1, false), 0u);
    EXPECT_EQ(d.GetCurrentModeIndex(), 0u);
    EXPECT_EQ(d.GetCurrentMode().m_width, 800);
    bool reported = false;
    for (int i = before + 1; i <= log.GetLastConsoleLine(); ++i)
        if (log.GetConsoleLineText(i).find("Failed to set display mode #1") != std::string::npos) {
            reported = true;
            EXPECT_EQ(log.GetConsoleLineColor(i), Rgba::kRed);
        }
    EXPECT_TRUE(reported);
    // Asked again, the mode is tried again rather than taken for current.
    EXPECT_EQ(d.SetCurrentMode(1, false), 0u);
    // The count is 2 because both requests for mode 1 called Apply, and neither succeeded.
    EXPECT_EQ(d.applied, 2);
}

// With no modes, FindMode gives 0. Setting it does not assert, and the current mode reads as a
// default with aspect 1.
TEST(VideoDeviceSetCurrentMode, ADeviceWithoutModesNeverAsserts) {
    TestDevice d({});
    EXPECT_EQ(d.SetCurrentMode(d.FindMode(1024, 768, 32, 75), false), 0u);
    EXPECT_FLOAT_EQ(d.GetCurrentMode().m_pixelAspect, 1.0f);
    EXPECT_TRUE(d.GetResolutionList(0, 0).empty());
}

// Sizes are listed once each, ordered by width then height, and only if at least the minimum. So
// 640x480 is left out, 800x600 is kept, and the two 1024x768 modes give one entry.
TEST(VideoDeviceResolutionList, DistinctSizesAscendingAboveTheMinimum) {
    TestDevice d({{1280, 720, 32, 60}, {1024, 768, 32, 75}, {640, 480, 32, 60}, {800, 600, 32, 60},
                  {1024, 768, 32, 60}, {1024, 600, 32, 60}});
    EXPECT_EQ(d.GetResolutionList(800, 600),
              (std::vector<std::string>{"800x600", "1024x600", "1024x768", "1280x720"}));
}

// Width and height are each padded on the left to four characters, with " x " between them.
TEST(VideoModeDescription, NumbersRightAlignedInFourCharacters) {
    EXPECT_EQ(VideoMode(800, 600, 32, 60, 1.0f).GetDescription(), " 800 x  600");
    EXPECT_EQ(VideoMode(1920, 1080, 32, 60, 1.0f).GetDescription(), "1920 x 1080");
}

// Startup and Shutdown do nothing, so devices exist only when the test adds them.
class TestVideoSystem : public PlatformVideoSystem {
public:
    void Startup() override {}
    void Shutdown() override {}
};

// Indexes -1 and 5 behave like 0 once a device exists. With no devices at all, the system returns
// a default mode and index 0.
TEST(VideoSystemDeviceIndex, OutOfRangeIndexesFallBackToDeviceZero) {
    TestVideoSystem video;
    EXPECT_FLOAT_EQ(video.GetCurrentMode(-1).m_pixelAspect, 1.0f);   // no devices at all
    EXPECT_EQ(video.FindAndSetMode(-1, 800, 600, 32, 60), 0u);
    video.AddDevice(std::make_unique<TestDevice>(std::vector<Mode>{{800, 600, 32, 60}, {1024, 768, 32, 60}}));
    for (int index : {-1, 0, 5}) {
        EXPECT_EQ(video.FindAndSetMode(index, 1024, 768, 32, 60), 1u) << index;
        EXPECT_EQ(video.GetCurrentMode(index).m_width, 1024) << index;
        EXPECT_EQ(video.GetResolutionList(index, 800, 600).size(), 2u) << index;
    }
}

}  // namespace
}  // namespace tesk
