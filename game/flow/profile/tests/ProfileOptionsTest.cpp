// The options screen's back end: pending values apart from the values in
// force, each of the screen's events, the video-mode confirmation box and
// its time-out.
#include <gtest/gtest.h>

#include "game/flow/profile/ProfileGameVars.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"

namespace tesk {

namespace {

using namespace profiledatatest;

class OptionsTest : public ProfileDataFixture {
 protected:
  OptionsTest()
      : screen({"SetSoundEffectsVolumeSlider", "SetMusicVolumeSlider", "PickFullScreen", "PickWindowed",
                "PickHighDetail", "PickLowDetail", "ShowWideRadioOn", "HideWideRadioOff", "ShowWideRadioOff",
                "HideWideRadioOn", "UISetResolutionText", "UISetSelectedResolution",
                "OnFinishedWithOptionsScreen", "SaveProfile"}) {
    DetailLevel.value = 1.0f;
    data.ResetToDefaults();
    // The screen opens as the main menu opens it.
    Fire("RefreshOptions");
    screen.Clear();
  }
  void Select(const std::string& resolution) { FireString("OnSelectedResolution", "String", resolution); }

  EventRecorder screen;
};

TEST_F(OptionsTest, DefaultsComeFromTheRunningSystems) {
  EXPECT_FLOAT_EQ(data.GetSoundEffectsVolume(), 0.7f);
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.3f);
  EXPECT_EQ(data.GetResolutionText(), "1024x768");
  EXPECT_FALSE(data.IsFullscreen());
  EXPECT_TRUE(data.IsHighDetail());
  EXPECT_EQ(data.GetPendingWidth(), 1024u);
}

// Every event the screen fires that sets a pending value, and that nothing
// is in force before "ConfirmOptions".
TEST_F(OptionsTest, ScreenEventsSetOnlyPendingValues) {
  FireFloat("ChangeSoundEffectsVolume", 0.2f);
  FireFloat("ChangeMusicVolume", 0.9f);
  Fire("PickFullScreen");
  Fire("PickLowDetail");
  Select("800x600");
  EXPECT_FLOAT_EQ(data.GetPendingSoundEffectsVolume(), 0.2f);
  EXPECT_FLOAT_EQ(data.GetPendingMusicVolume(), 0.9f);
  EXPECT_TRUE(data.IsPendingFullscreen());
  EXPECT_FALSE(data.IsPendingHighDetail());
  EXPECT_EQ(data.GetPendingWidth(), 800u);
  EXPECT_EQ(data.GetPendingHeight(), 600u);
  EXPECT_EQ(host.pops, 1);  // the resolution list closed
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.3f);
  EXPECT_FALSE(data.IsFullscreen());
  EXPECT_TRUE(data.IsHighDetail());
  Fire("PickWindowed");
  Fire("PickHighDetail");
  EXPECT_FALSE(data.IsPendingFullscreen());
  EXPECT_TRUE(data.IsPendingHighDetail());
}

TEST_F(OptionsTest, RevertOptionsPutsTheSavedValuesBackOnTheSliders) {
  FireFloat("ChangeMusicVolume", 0.9f);
  FireFloat("ChangeSoundEffectsVolume", 0.1f);
  screen.Clear();
  Fire("RevertOptions");
  EXPECT_FLOAT_EQ(data.GetPendingMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(data.GetPendingSoundEffectsVolume(), 0.7f);
  EXPECT_EQ(screen.Count("SetMusicVolumeSlider"), 1);
  EXPECT_EQ(screen.Count("SetSoundEffectsVolumeSlider"), 1);
  EXPECT_EQ(screen.Seen().back(), "OnFinishedWithOptionsScreen");
}

// "RefreshOptions" and a window mode change show the values in force again.
TEST_F(OptionsTest, RefreshShowsTheValuesInForce) {
  for (const char* event : {"RefreshOptions", "GameRenderWindowChangeResolution"}) {
    SCOPED_TRACE(event);
    FireFloat("ChangeMusicVolume", 0.9f);
    Select("800x600");
    screen.Clear();
    Fire(event);
    EXPECT_FLOAT_EQ(data.GetPendingMusicVolume(), 0.3f);
    EXPECT_EQ(data.GetPendingWidth(), 1024u);
    EXPECT_EQ(screen.Seen(),
              (std::vector<std::string>{"SetSoundEffectsVolumeSlider", "SetMusicVolumeSlider", "PickWindowed",
                                        "PickHighDetail", "ShowWideRadioOff", "HideWideRadioOn",
                                        "UISetResolutionText", "UISetSelectedResolution"}));
  }
}

// Alt+Enter (or the window manager's full-screen action) switches the window
// outside the options screen: the screen then shows the mode in force, and
// a confirmation there starts from it.
TEST_F(OptionsTest, AFullscreenSwitchOutsideTheScreenBecomesTheModeInForce) {
  const struct {
    bool fullscreen;
    unsigned width, height;
    const char* pick;
  } switches[] = {{true, 1280, 1024, "PickFullScreen"}, {false, 1024, 768, "PickWindowed"}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.pick);
    host.fullscreen = s.fullscreen;
    host.width = s.width;
    host.height = s.height;
    screen.Clear();
    Fire("GameRenderWindowChangeFullscreen");
    EXPECT_EQ(data.IsFullscreen(), s.fullscreen);
    EXPECT_EQ(data.GetResolutionText(), std::to_string(s.width) + "x" + std::to_string(s.height));
    EXPECT_EQ(data.IsPendingFullscreen(), s.fullscreen);
    EXPECT_EQ(screen.Count(s.pick), 1);
    EXPECT_EQ(screen.Count("UISetResolutionText"), 1);
    // Opening the screen shows the same.
    screen.Clear();
    Fire("RefreshOptions");
    EXPECT_EQ(screen.Count(s.pick), 1);
    // Confirming unchanged options changes no mode.
    Fire("ConfirmOptions");
    EXPECT_TRUE(host.modeChanges.empty());
    EXPECT_EQ(host.boxesOpened, 0);
  }
}

// The control panel's sliders (or the console) change the volumes while the
// options screen is closed: those are the volumes in force, which the
// screen shows when it opens and puts back when its changes are reverted.
TEST_F(OptionsTest, VolumesChangedOutsideTheScreenAreTheVolumesInForce) {
  Fire("RevertOptions");  // the screen closes
  FireFloat("ChangeMusicVolume", 0.9f);
  FireFloat("ChangeSoundEffectsVolume", 0.1f);
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.9f);
  EXPECT_FLOAT_EQ(data.GetSoundEffectsVolume(), 0.1f);
  Fire("RefreshOptions");  // opened again
  EXPECT_FLOAT_EQ(data.GetPendingMusicVolume(), 0.9f);
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.9f);
  // On the open screen a change waits for the confirmation.
  FireFloat("ChangeMusicVolume", 0.2f);
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.9f);
  Fire("RevertOptions");
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.9f);
  EXPECT_FLOAT_EQ(data.GetPendingMusicVolume(), 0.9f);
  EXPECT_FLOAT_EQ(data.GetSoundEffectsVolume(), 0.1f);
}

TEST_F(OptionsTest, ConfirmingVolumesAndDetailOpensNoBox) {
  FireFloat("ChangeMusicVolume", 0.9f);
  Fire("PickLowDetail");
  Fire("ConfirmOptions");
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.9f);
  EXPECT_FALSE(data.IsHighDetail());
  EXPECT_FLOAT_EQ(DetailLevel.value, 0.0f);
  EXPECT_EQ(host.boxesOpened, 0);
  EXPECT_TRUE(host.modeChanges.empty());
  EXPECT_EQ(screen.Count("SaveProfile"), 1);
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 1);
}

// Filling the list announces its first row: not a choice of the player.
TEST_F(OptionsTest, OnlyAChoiceInTheOpenListCounts) {
  host.topScreen = "Options";
  Select("800x600");
  EXPECT_EQ(data.GetPendingWidth(), 1024u);
  EXPECT_EQ(host.pops, 0);
}

TEST_F(OptionsTest, ResolutionTextsThatAreNoSizeAreIgnored) {
  for (const char* text : {"", "x", "0x600", "800x0", "800", "800x", "x600", "axb", "800x600x2", "-800x600",
                           "99999999999x600"}) {
    SCOPED_TRACE(text);
    Select(text);
    EXPECT_EQ(data.GetPendingWidth(), 1024u);
    EXPECT_EQ(data.GetPendingHeight(), 768u);
  }
  unsigned w = 0, h = 0;
  EXPECT_TRUE(ParseResolutionText("1680x1050", &w, &h));
  EXPECT_EQ(w, 1680u);
  EXPECT_EQ(h, 1050u);
}

TEST_F(OptionsTest, WideResolutionsForceWidescreenAndNarrowOnesToggleIt) {
  EXPECT_TRUE(IsWideAspect(1280, 800));
  EXPECT_TRUE(IsWideAspect(1680, 1050));
  EXPECT_FALSE(IsWideAspect(1024, 768));
  EXPECT_FALSE(IsWideAspect(1279, 800));
  host.readyScreen = "options";
  Select("1280x800");
  EXPECT_TRUE(data.IsPendingWidescreen());
  screen.Clear();
  Fire("PickWidescreen");
  EXPECT_TRUE(data.IsPendingWidescreen());
  EXPECT_EQ(screen.Seen(), (std::vector<std::string>{"ShowWideRadioOn", "HideWideRadioOff"}));
  Select("1024x768");
  const bool before = data.IsPendingWidescreen();
  Fire("PickWidescreen");
  EXPECT_NE(data.IsPendingWidescreen(), before);
  Fire("PickWidescreen");
  EXPECT_EQ(data.IsPendingWidescreen(), before);
  // Away from the options screen the window's own size counts.
  host.readyScreen = "MainMenu";
  host.width = 1280;
  host.height = 800;
  Fire("PickWidescreen");
  EXPECT_TRUE(data.IsPendingWidescreen());
}

class ModeChangeTest : public OptionsTest {
 protected:
  void ChangeTo1280() {
    Select("1280x800");
    Fire("PickFullScreen");
    screen.Clear();
    Fire("ConfirmOptions");
  }
};

TEST_F(ModeChangeTest, AModeChangeOpensTheConfirmationBox) {
  ChangeTo1280();
  ASSERT_EQ(host.boxesOpened, 1);
  EXPECT_EQ(host.modeChanges, std::vector<std::string>{"1280x800 full"});
  EXPECT_EQ(host.lastBox.text, "#AreYouSureYouWantTheseSettings");
  EXPECT_EQ(host.lastBox.okCommand, "event OnConfirmChanges");
  EXPECT_EQ(host.lastBox.cancelCommand, "event OnCancelChanges");
  EXPECT_EQ(host.lastBox.timeOutCommand, "event CancelDisplaySettings");
  EXPECT_EQ(host.lastBox.counterLabel, "#RevertingIn");
  EXPECT_DOUBLE_EQ(host.lastBox.timeOutSeconds, 15.0);
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 0);
  // Still the old mode in force until confirmed.
  EXPECT_EQ(data.GetResolutionText(), "1024x768");
}

TEST_F(ModeChangeTest, KeepingTheModeMakesItTheModeInForce) {
  ChangeTo1280();
  Fire("OnConfirmChanges");
  EXPECT_EQ(data.GetResolutionText(), "1280x800");
  EXPECT_TRUE(data.IsFullscreen());
  EXPECT_FALSE(data.HasConfirmationBox());
  EXPECT_EQ(host.boxesClosed, 1);
  // Closed from its own button: deleted after the update, not at once.
  EXPECT_EQ(host.boxesDeleted, 0);
  data.Update();
  EXPECT_EQ(host.boxesDeleted, 1);
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 0);
  Fire("OkDisplaySettings");
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 1);
}

TEST_F(ModeChangeTest, CancellingGoesBackAndStaysOnTheScreen) {
  ChangeTo1280();
  Fire("OnCancelChanges");
  EXPECT_EQ(host.modeChanges.back(), "1024x768");
  EXPECT_EQ(host.width, 1024u);
  EXPECT_EQ(data.GetResolutionText(), "1024x768");
  EXPECT_FALSE(data.HasConfirmationBox());
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 0);
  EXPECT_EQ(screen.Seen().back(), "PickWindowed");
}

// Nobody answers: the box's timer runs its command after 15 seconds.
TEST_F(ModeChangeTest, TimeOutRevertsAndLeavesTheScreen) {
  ChangeTo1280();
  ASSERT_EQ(host.lastBox.timeOutCommand, "event CancelDisplaySettings");
  Fire("CancelDisplaySettings");
  EXPECT_EQ(host.width, 1024u);
  EXPECT_FALSE(host.fullscreen);
  EXPECT_FALSE(data.HasConfirmationBox());
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 1);
}

TEST_F(ModeChangeTest, AModeTheWindowRefusesEndsTheScreenWithoutABox) {
  host.refuseModeChange = true;
  ChangeTo1280();
  EXPECT_EQ(host.boxesOpened, 0);
  EXPECT_EQ(screen.Count("OnFinishedWithOptionsScreen"), 1);
  EXPECT_EQ(data.GetPendingWidth(), 1024u);
}

TEST_F(ModeChangeTest, ClosingHandlersWithoutABoxCloseNothing) {
  Fire("OnConfirmChanges");
  Fire("OnCancelChanges");
  EXPECT_EQ(host.boxesClosed, 0);
}

}  // namespace
}  // namespace tesk
