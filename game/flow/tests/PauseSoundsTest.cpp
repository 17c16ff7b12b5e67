// Pausing and unpausing with real sounds: the game's three looping sounds
// (the rolling balls of the current ball set, the net powerup and the warning
// heartbeat) fall silent while paused and come back at the sound-effects
// volume; every other sound is left alone.

#include <gtest/gtest.h>

#include "engine/core/NamedParams.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "engine/fx/sound/tests/SoundTestSupport.h"
#include "game/flow/TheGame.h"
#include "game/playfield/GamePieceFlavor.h"

namespace tesk {
namespace {

constexpr const char* kCatalogue =
    "Sound SpheresRoll { file roll loop normal }\n"
    "Sound SpheresRoll_glass { file roll loop normal }\n"
    "Sound NetPowerupActive { file net loop normal }\n"
    "Sound WarningHeartbeat { file heart loop normal }\n"
    "Sound Wind { file wind loop normal }\n"
    "Music Theme { file theme loop normal }\n";

class PauseSoundsTest : public soundtest::SoundStage {
 protected:
  void SetUp() override {
    SoundStage::SetUp();
    for (const char* file : {"roll", "net", "heart", "wind", "theme"}) {
      fmodtest::WriteBytes(m_data / "sound" / (std::string(file) + ".ogg"), soundtest::Tone(220.0, 0.3));
    }
    soundtest::WriteText(m_data / "GameSounds.txt", kCatalogue);
    Start();
    for (const char* name : {"SpheresRoll", "SpheresRoll_glass", "NetPowerupActive", "WarningHeartbeat", "Wind",
                             "Theme"}) {
      WaitLoaded(name);
    }
    GetBallSetRegistry().Clear();
    game = std::make_unique<TheGame>();
    game->SetReady(true);
  }
  void TearDown() override {
    game.reset();
    GetBallSetRegistry().Clear();
    SoundStage::TearDown();
  }
  float Volume(const char* name) { return m_sound->FindSound(name)->GetVolume(); }
  void PlayAll(std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_TRUE(m_sound->PlaySound(name)) << name;
  }

  std::unique_ptr<TheGame> game;
};

TEST_F(PauseSoundsTest, PauseSilencesTheThreeLoopsAndUnpauseBringsThemBackAtTheEffectsVolume) {
  m_sound->SetSoundEffectsVolume(0.6f);
  PlayAll({"SpheresRoll", "NetPowerupActive", "WarningHeartbeat", "Wind", "SpheresRoll_glass"});
  const float windBefore = Volume("Wind");
  const float glassBefore = Volume("SpheresRoll_glass");
  ASSERT_GT(windBefore, 0.0f);

  game->Pause(NamedParams());
  for (const char* name : {"SpheresRoll", "NetPowerupActive", "WarningHeartbeat"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(m_sound->IsSoundPlaying(name));  // still running, silent
    EXPECT_FLOAT_EQ(Volume(name), 0.0f);
  }
  // Not the current set's roll (no set: no postfix), not another loop.
  EXPECT_FLOAT_EQ(Volume("Wind"), windBefore);
  EXPECT_FLOAT_EQ(Volume("SpheresRoll_glass"), glassBefore);

  // The effects volume changed while paused: the loops come back at the new one.
  m_sound->SetSoundEffectsVolume(0.4f);
  game->Unpause();
  for (const char* name : {"SpheresRoll", "NetPowerupActive", "WarningHeartbeat"}) {
    SCOPED_TRACE(name);
    EXPECT_FLOAT_EQ(Volume(name), 0.4f);
  }
  EXPECT_FLOAT_EQ(Volume("Wind"), windBefore);
}

TEST_F(PauseSoundsTest, TheRollingSoundFollowsTheCurrentBallSet) {
  BallSetRegistry& sets = GetBallSetRegistry();
  sets.GetSets()["glass"].name = "glass";
  sets.GetSets()["glass"].soundPostfix = "_glass";
  ASSERT_TRUE(sets.SetCurrentSets("glass"));
  PlayAll({"SpheresRoll", "SpheresRoll_glass"});
  const float plainBefore = Volume("SpheresRoll");

  game->Pause(NamedParams());
  EXPECT_FLOAT_EQ(Volume("SpheresRoll_glass"), 0.0f);
  EXPECT_FLOAT_EQ(Volume("SpheresRoll"), plainBefore);
  game->Unpause();
  EXPECT_FLOAT_EQ(Volume("SpheresRoll_glass"), m_sound->GetSoundEffectsVolume());
}

TEST_F(PauseSoundsTest, UnpauseResumesTheSoundGroupsAndASecondPauseChangesNothing) {
  PlayAll({"WarningHeartbeat", "Theme"});
  game->Pause(NamedParams());
  // Losing the focus pauses the music group on top of the pause.
  m_sound->PauseMusic();
  m_sound->PauseSoundEffects();
  // A second pause is ignored; a loop set loud in between stays loud until
  // the unpause.
  m_sound->SetPlayingSoundVolume("WarningHeartbeat", 0.9f);
  game->Pause(NamedParams());
  EXPECT_FLOAT_EQ(Volume("WarningHeartbeat"), 0.9f);

  game->Unpause();
  bool paused = true;
  ASSERT_EQ(m_sound->GetMusicGroup()->getPaused(&paused), FMOD_OK);
  EXPECT_FALSE(paused);
  ASSERT_EQ(m_sound->GetEffectsGroup()->getPaused(&paused), FMOD_OK);
  EXPECT_FALSE(paused);
  EXPECT_FLOAT_EQ(Volume("WarningHeartbeat"), m_sound->GetSoundEffectsVolume());

  // Unpause without a pause touches nothing.
  m_sound->SetPlayingSoundVolume("WarningHeartbeat", 0.3f);
  game->Unpause();
  EXPECT_FLOAT_EQ(Volume("WarningHeartbeat"), 0.3f);
}

}  // namespace
}  // namespace tesk
