// The sound system over the offline sound layer: the catalogue, playing by
// name and by event, music cross-fades, volumes and music on/off, the
// application's pause, the replay delay, and the profile chunk.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/app/Application.h"
#include "engine/files/PackWriter.h"
#include "engine/fx/sound/SoundGameVars.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/fx/sound/SoundSystem2DProfileChunk.h"
#include "engine/fx/sound/tests/SoundTestSupport.h"
#include "testing/LogCapture.h"

namespace {

using soundtest::SoundStage;
using tesk::NamedParams;
using tesk::Sound2D;

// Five entries are expected to load: Click, Heart, TrackA, TrackB, and the second of the two beep
// entries. Missing has no file, and Bank points at a bank the tests expect to be refused, so the
// count checked below is 5.
constexpr const char* kCatalogue =
    "// The sounds of the test.\n"
    "Sound Click { file click }\n"               // line 2: click.ogg and click.mp3 exist
    "Sound Missing { file nothere }\n"           // line 3: no such file
    "Sound Heart\n"                              // line 4
    "{\n"
    "  file heart\n"
    "  loop Normal\n"
    "}\n"
    "Music TrackA { file tracka loop normal }\n"
    "Music TrackB { file trackb.mp3 loop normal }\n"
    "Sound Bank { file bank }\n"                 // an .fsb bank
    "Sound Beep { file beep }\n"
    "Sound beep { file click }\n";               // the later one of the name wins

// SetUp writes every file the catalogue names but starts nothing; each test calls Start or
// StartAndLoad itself, so it can first replace GameSounds.txt.
class SoundSystemTest : public SoundStage {
 protected:
  void SetUp() override {
    SoundStage::SetUp();
    fmodtest::WriteBytes(m_data / "sound/click.ogg", soundtest::Tone(440.0, 0.1));
    // A zero-filled click.mp3 sits beside click.ogg so that lookup order decides; the tests expect
    // the .ogg to be chosen.
    fmodtest::WriteBytes(m_data / "sound/click.mp3", std::string(600, '\0'));
    fmodtest::WriteBytes(m_data / "sound/heart.ogg", soundtest::Tone(110.0, 0.2));
    fmodtest::WriteBytes(m_data / "sound/beep.ogg", soundtest::Tone(880.0, 0.1));
    fmodtest::WriteBytes(m_data / "sound/tracka.ogg", soundtest::Tone(220.0, 0.5));
    fmodtest::WriteBytes(m_data / "sound/trackb.mp3",
                         fmodtest::EncodeMp3(fmodtest::Sine(22050, 1, 44100, 330.0), 1, 44100));
    // A four-letter header followed by zeros; the catalogue test expects this bank to be rejected
    // with a platform message and Bank to stay unknown.
    fmodtest::WriteBytes(m_data / "sound/bank.fsb", std::string("FSB4") + std::string(100, '\0'));
    soundtest::WriteText(m_data / "GameSounds.txt", kCatalogue);
  }

  // Sounds load in the background, so tests that play wait for these five first. Missing and Bank
  // are left out because FindSound gives nullptr for them and WaitLoaded would fail its assertion.
  void StartAndLoad() {
    Start();
    for (const char* name : {"Click", "Heart", "TrackA", "TrackB", "Beep"}) WaitLoaded(name);
  }
};

TEST_F(SoundSystemTest, TheCatalogueKeepsGoodEntriesAndReportsAMissingFileWithItsLine) {
  tesk::testing::LogCapture log;
  StartAndLoad();
  EXPECT_EQ(m_sound->GetSoundCount(), 5u) << log.All();
  EXPECT_EQ(m_sound->FindSound("Click")->GetFile(), "sound/click.ogg");
  EXPECT_TRUE(m_sound->FindSound("Heart")->IsLooping());
  EXPECT_FALSE(m_sound->FindSound("Click")->IsLooping());
  EXPECT_TRUE(m_sound->FindSound("tracka")->IsMusic());
  EXPECT_EQ(m_sound->FindSound("TrackB")->GetFile(), "sound/trackb.mp3");
  // Names ignore case, and the later definition is the one kept.
  EXPECT_EQ(m_sound->FindSound("BEEP")->GetFile(), "sound/click.ogg");
  EXPECT_EQ(m_sound->FindSound("Missing"), nullptr);
  EXPECT_EQ(m_sound->FindSound("Bank"), nullptr);
  // The missing file is reported with the catalogue line of its "file" key, here the third.
  EXPECT_TRUE(log.Contains("line number 3 in file 'GameSounds.txt' on key 'file'")) << log.All();
  EXPECT_TRUE(log.Contains("Could not locate file nothere")) << log.All();
  EXPECT_TRUE(log.Contains("cannot be read on this platform")) << log.All();
}

// ZEMTI_MSGBOX_POLICY answers the error report. With "no", reading is expected to stop after
// First. With "yes", all four entries are kept, including the one with a bad loop mode and the one
// with an unknown key.
TEST_F(SoundSystemTest, ABadEntryIsReportedAndEndsOrSkipsAsTheReportIsAnswered) {
  soundtest::WriteText(m_data / "GameSounds.txt",
                       "Sound First { file click }\n"
                       "Sound Second { file click loop sometimes }\n"
                       "Sound Third\n{\n  file click\n  colour red\n}\n"
                       "Sound Fourth { file click }\n");
  struct Case {
    const char* answer;
    std::vector<const char*> kept;
  };
  for (const Case& c : {Case{"no", {"First"}}, Case{"yes", {"First", "Second", "Third", "Fourth"}}}) {
    SCOPED_TRACE(c.answer);
    setenv("ZEMTI_MSGBOX_POLICY", c.answer, 1);
    tesk::testing::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("Invalid loop mode sometimes")) << log.All();
    EXPECT_EQ(m_sound->GetSoundCount(), c.kept.size()) << log.All();
    for (const char* name : c.kept) EXPECT_NE(m_sound->FindSound(name), nullptr) << name;
    // Both layers are shut down before the next pass so that its Start replaces them from a
    // stopped state.
    m_sound->Shutdown();
    m_fmod->Shutdown();
  }
  // Unset so the answer does not reach later tests in the same process.
  unsetenv("ZEMTI_MSGBOX_POLICY");
}

TEST_F(SoundSystemTest, ASoundInsideADataPackPlaysFromItsPlaceInThePack) {
  tesk::PackWriter pack;
  // A 5000-byte file placed ahead of the sound puts the sound at a non-zero offset inside the
  // pack, which the playback check relies on.
  pack.AddFile("readme.txt", std::string(5000, 'r'));
  pack.AddFile("sound/packed.ogg", soundtest::Tone(500.0, 0.2));
  const std::filesystem::path packs = m_folder.Path() / "packs";
  std::filesystem::create_directories(packs);
  ASSERT_TRUE(pack.WriteToFile(packs / "sounds.npk"));
  soundtest::WriteText(m_data / "GameSounds.txt", "Sound Packed { file packed }\n");
  // The stage's Start mounts only the data folder, so the setup is done by hand. Both trees are
  // mounted before AddPackFile, because the pack path names the PackFolder alias and is attached
  // to GameDataPath.
  m_files = std::make_unique<soundtest::FolderFileSystem>();
  m_files->AddDirectoryTree("PackFolder", packs.string(), false);
  m_files->AddDirectoryTree("GameDataPath", m_data.string(), false);
  m_files->AddPackFile("GameDataPath", tesk::TeskPath("PackFolder", "sounds.npk"));
  m_fmod = std::make_unique<tesk::FmodExSoundSystem>(tesk::FmodExSoundSystem::Output::kOffline);
  m_fmod->Startup();
  m_sound = std::make_unique<tesk::SoundSystem2D>();
  // This is the same frame-step source Start installs, so Frame and Render drive this instance
  // too.
  m_sound->SetFrameStepSource([this] { return m_step; });
  m_sound->Startup();
  m_sound->Preload();
  WaitLoaded("Packed");
  EXPECT_EQ(m_sound->FindSound("Packed")->GetFile(), "sound/packed.ogg");
  ASSERT_TRUE(m_sound->PlaySound("Packed"));
  double peak = 0;
  for (float v : Render(4096)) peak = std::max(peak, static_cast<double>(std::abs(v)));
  EXPECT_GT(peak, 0.1);
  // The sound system's chunk is known to the profile system by its name.
  EXPECT_TRUE(tesk::GetProfileChunkCreators().Has("SoundSystem2D"));
}

// click.wav is found as given because the value carries an extension. A bare name tries .ogg, then
// .mp3, then .fsb, and a name with no match gives an empty path.
TEST_F(SoundSystemTest, FileLookupTriesTheNameThenOggMp3AndFsb) {
  fmodtest::WriteBytes(m_data / "sound/click.wav", "RIFF");
  fmodtest::WriteBytes(m_data / "sound/only.mp3", "x");
  soundtest::WriteText(m_data / "sound/deep/only.fsb", "x");
  Start();
  struct Case {
    const char* value;
    const char* expected;
  };
  for (const Case& c : {Case{"click", "sound/click.ogg"}, Case{"click.wav", "sound/click.wav"},
                        Case{"only", "sound/only.mp3"}, Case{"deep/only", "sound/deep/only.fsb"},
                        Case{"nothere", ""}}) {
    EXPECT_EQ(Sound2D::FindSoundFile(c.value), c.expected) << c.value;
  }
}

TEST_F(SoundSystemTest, APlaySoundEventPlaysAtTheVolumeItCarries) {
  StartAndLoad();
  Sound2D* click = m_sound->FindSound("Click");
  struct Case {
    const char* key;
    std::string text;
    float volume;  // negative: no "Volume" entry
    float expected;
  };
  // With "Params", the name and an optional volume share one text. A negative volume, as in "Click
  // -1", gives full volume, as does leaving it out, and quotes around the name are accepted. With
  // "Name", the volume comes from a separate "Volume" entry.
  const Case cases[] = {
      {"Params", "Click 0.5", -1, 0.5f},  {"Params", "Click -1", -1, 1.0f},
      {"Params", "Click", -1, 1.0f},      {"Params", "\"Click\" 0.25", -1, 0.25f},
      {"Name", "Click", -1, 1.0f},        {"Name", "Click", 0.0f, 0.0f},
      {"Name", "click", 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case moves the clock 0.1 s so the replay delay does not refuse the next start of Click.
    Frame(0.1);
    NamedParams params;
    params.Set(c.key, c.text);
    if (c.volume >= 0) params.Set("Volume", c.volume);
    tesk::EventSystem::Get().FireEvent("PlaySound", &params);
    ASSERT_TRUE(click->IsPlaying());
    EXPECT_FLOAT_EQ(click->GetVolume(), c.expected);
    m_sound->StopSound("Click");
    EXPECT_FALSE(m_sound->IsSoundPlaying("Click"));
  }
  // "StopSound" takes the name from "Name" or, whole, from "Params".
  Frame(0.1);
  m_sound->PlaySound("Click");
  NamedParams stop;
  stop.Set("Params", std::string("click"));
  tesk::EventSystem::Get().FireEvent("StopSound", &stop);
  EXPECT_FALSE(click->IsPlaying());

  tesk::testing::LogCapture log;
  // An unknown name is logged in red and refused; an empty name is refused as well.
  EXPECT_FALSE(m_sound->PlaySound("Nope"));
  EXPECT_TRUE(log.Has("Tried to play sound 'Nope' that does not exist.", tesk::Rgba::kRed)) << log.All();
  EXPECT_FALSE(m_sound->PlaySound(""));
}

TEST_F(SoundSystemTest, ASoundStartsOncePerReplayDelayAndEndedChannelsAreDropped) {
  StartAndLoad();
  Frame(0.1);
  EXPECT_TRUE(m_sound->PlaySound("Click"));
  EXPECT_FALSE(m_sound->PlaySound("Click")) << "the clock has not moved";
  Sound2D* click = m_sound->FindSound("Click");
  EXPECT_EQ(click->GetChannelCount(), 1u);
  // The test expects 2 ms of clock to be past the replay delay, so a second channel opens while
  // the first still plays.
  m_now += 0.002;
  EXPECT_TRUE(m_sound->PlaySound("Click"));
  EXPECT_EQ(click->GetChannelCount(), 2u);
  // 0.1 s of sound ends within 0.2 s of output; the next frame drops it.
  Render(FMOD_OUTPUT_RATE / 5);
  Frame(0.016);
  EXPECT_EQ(click->GetChannelCount(), 0u);
  // With no channel left, the sound reports a volume of zero.
  EXPECT_EQ(click->GetVolume(), 0.0f);
  // A track that plays is not started a second time.
  EXPECT_TRUE(m_sound->PlaySoundAtVolume("TrackA", 1.0f));
  Frame(0.1);
  // Frame moved the clock past the replay delay, yet the playing track keeps its single channel.
  EXPECT_TRUE(m_sound->PlaySoundAtVolume("TrackA", 1.0f));
  EXPECT_EQ(m_sound->FindSound("TrackA")->GetChannelCount(), 1u);
}

TEST_F(SoundSystemTest, AFrequencyScaleShortensOrLengthensAPlayingSound) {
  StartAndLoad();
  // Click lasts 0.1 s at its own rate; 0.07 s of output ends it only when it
  // plays at twice its rate, and 0.15 s does not end it at half its rate.
  struct Case {
    float scale;
    unsigned frames;
    bool endsInTime;
  };
  // Each case renders a fraction of the output rate. FMOD_OUTPUT_RATE * 7 / 100 frames are 0.07 s
  // of output, shorter than Click's 0.1 s unless Click plays at twice its rate.
  for (const Case& c : {Case{2.0f, FMOD_OUTPUT_RATE * 7 / 100, true}, Case{1.0f, FMOD_OUTPUT_RATE * 7 / 100, false},
                        Case{0.5f, FMOD_OUTPUT_RATE * 15 / 100, false}}) {
    SCOPED_TRACE(c.scale);
    // A full second of clock between cases clears the replay delay, so every PlaySound starts a
    // new channel.
    m_now += 1.0;
    ASSERT_TRUE(m_sound->PlaySound("Click"));
    m_sound->SetSoundFrequencyScale("Click", c.scale);
    Render(c.frames);
    // The frame after rendering lets the system notice a channel that ended during the render, as
    // in the replay-delay test.
    Frame(0.016);
    EXPECT_EQ(m_sound->IsSoundPlaying("Click"), !c.endsInTime);
    m_sound->StopSound("Click");
  }
}

TEST_F(SoundSystemTest, MusicCrossFadesOverTwoSecondsAndTheOldTrackStops) {
  StartAndLoad();
  Sound2D* a = m_sound->FindSound("TrackA");
  Sound2D* b = m_sound->FindSound("TrackB");
  NamedParams params;
  params.Set("TrackName", std::string("TrackA"));
  tesk::EventSystem::Get().FireEvent("PlayMusicTrack", &params);
  EXPECT_EQ(a->GetVolume(), 0.0f) << "a track starts silent and fades in";
  Frame(1.0);
  // After one second of the two-second fade-in, the volume is halfway: 0.5.
  EXPECT_NEAR(a->GetVolume(), 0.5f, 1e-5f);
  Frame(1.0);
  EXPECT_NEAR(a->GetVolume(), 1.0f, 1e-5f);
  // A finished fade leaves the list, so nothing keeps adjusting TrackA.
  EXPECT_TRUE(m_sound->GetFades().empty());

  params.Set("TrackName", std::string("TrackB"));
  tesk::EventSystem::Get().FireEvent("PlayMusicTrack", &params);
  EXPECT_EQ(m_sound->GetCurrentMusicTrack(), b);
  // Four half-second frames cover the two-second cross-fade. After step 2, A is at 0.5 and B at
  // 0.5. The state after the last step is checked after the loop, once A has stopped.
  for (int step = 1; step <= 4; ++step) {
    Frame(0.5);
    if (step < 4) {
      EXPECT_NEAR(a->GetVolume(), 1.0f - 0.25f * step, 1e-5f) << step;
      EXPECT_NEAR(b->GetVolume(), 0.25f * step, 1e-5f) << step;
      EXPECT_TRUE(a->IsPlaying());
    }
  }
  EXPECT_NEAR(b->GetVolume(), 1.0f, 1e-5f);
  EXPECT_FALSE(a->IsPlaying()) << "a faded-out track does not go on decoding";
  EXPECT_TRUE(b->IsPlaying());

  // The current track asked for again at another volume fades, not restarts.
  m_now += 1.0;
  // Fading from 1.0 to 0.5 over two seconds, one second in gives 0.75, while the channel count
  // stays at one.
  EXPECT_TRUE(m_sound->PlaySoundAtVolume("TrackB", 0.5f));
  Frame(1.0);
  EXPECT_NEAR(b->GetVolume(), 0.75f, 1e-5f);
  EXPECT_EQ(b->GetChannelCount(), 1u);

  // Coming back to a track while it fades out keeps it.
  m_now += 1.0;
  // TrackA starts to fade in and TrackB to fade out. Half a second later TrackB is asked for
  // again, and two seconds on it is expected to be playing at full volume.
  m_sound->PlaySound("TrackA");
  Frame(0.5);
  m_sound->PlaySound("TrackB");
  Frame(2.0);
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_NEAR(b->GetVolume(), 1.0f, 1e-5f);
}

TEST_F(SoundSystemTest, DisablingMusicRemembersItsVolumeAcrossChanges) {
  StartAndLoad();
  std::vector<float> reported;
  boost::signals2::scoped_connection listen = tesk::EventSystem::Get().RegisterHandler(
      "MusicVolumeChanged", [&reported](const NamedParams& p) {
        float volume = -1;
        p.Get("Volume", &volume);
        reported.push_back(volume);
      });
  float group = -1;
  // Every event carries Value 0.8, but only ChangeMusicVolume is expected to use it. While music
  // is disabled, the change is remembered and the group stays at 0.
  for (const char* event : {"DisableMusic", "ChangeMusicVolume", "EnableMusic"}) {
    NamedParams params;
    params.Set("Value", 0.8f);
    tesk::EventSystem::Get().FireEvent(event, &params);
    m_sound->GetMusicGroup()->getVolume(&group);
    if (std::strcmp(event, "EnableMusic") != 0) EXPECT_EQ(group, 0.0f) << event;
  }
  // Disabling reports 0, the change reports 0.8 although the group stays silent, and enabling
  // reports the remembered 0.8.
  EXPECT_EQ(reported, (std::vector<float>{0.0f, 0.8f, 0.8f}));
  EXPECT_FLOAT_EQ(group, 0.8f);
  EXPECT_FLOAT_EQ(m_sound->GetMusicVolume(), 0.8f);

  // The options screen's sliders learn both volumes.
  m_sound->SetSoundEffectsVolume(0.6f);
  std::vector<std::pair<std::string, float>> sliders;
  boost::signals2::scoped_connection a = tesk::EventSystem::Get().RegisterHandler(
      "SetSoundEffectsVolumeSlider", [&sliders](const NamedParams& p) {
        float v = -1;
        p.Get("Value", &v);
        sliders.emplace_back("effects", v);
      });
  boost::signals2::scoped_connection b = tesk::EventSystem::Get().RegisterHandler(
      "SetMusicVolumeSlider", [&sliders](const NamedParams& p) {
        float v = -1;
        p.Get("Value", &v);
        sliders.emplace_back("music", v);
      });
  // Showing the options screen fires one event per slider, effects first, each with its current
  // volume; music gives the remembered 0.8.
  tesk::EventSystem::Get().FireEvent("ShowScreenOptions");
  EXPECT_EQ(sliders, (std::vector<std::pair<std::string, float>>{{"effects", 0.6f}, {"music", 0.8f}}));
}

// A minimal Application whose loop and pacing do nothing, so the test can add and remove pause
// reasons without running a game.
class PausingApplication : public tesk::Application {
 public:
  bool CanStart() override { return true; }
  int MainLoop() override { return 0; }
  void PaceFrame() override {}
};

TEST_F(SoundSystemTest, AllSoundPausesWhileTheApplicationHasAPauseReason) {
  StartAndLoad();
  PausingApplication application;
  tesk::PauseReason reason{u"Window minimised"};
  m_sound->PlaySound("Heart");
  m_sound->PauseMusic();  // a pause of the caller's own
  application.AddPauseReason(&reason);
  // One frame runs before the checks so that Update can see the new pause reason.
  Frame(0.016);
  bool paused = false;
  for (auto* group : {m_sound->GetEffectsGroup(), m_sound->GetMusicGroup(), m_sound->GetMasterGroup()}) {
    group->getPaused(&paused);
    EXPECT_TRUE(paused);
  }
  EXPECT_TRUE(m_sound->IsPausedByApplication());
  const std::vector<float> silent = Render(1024);
  // With every group paused, the mixer must render exact zeros, so any non-zero sample fails at
  // once.
  for (float v : silent) ASSERT_EQ(v, 0.0f);

  // Heart loops, so after the reason is removed and a frame runs, there is still audio to measure.
  application.RemovePauseReason(reason);
  Frame(0.016);
  EXPECT_FALSE(m_sound->IsPausedByApplication());
  m_sound->GetMasterGroup()->getPaused(&paused);
  EXPECT_FALSE(paused);
  double energy = 0;
  for (float v : Render(1024)) energy += v * v;
  EXPECT_GT(energy, 0.1);
  // A caller's pause is not the application's: the next frames leave it.
  m_sound->PauseSoundEffects();
  Frame(0.016);
  m_sound->GetEffectsGroup()->getPaused(&paused);
  EXPECT_TRUE(paused);
}

TEST_F(SoundSystemTest, StoppingByGroupByMusicAndEverything) {
  StartAndLoad();
  m_sound->PlaySound("Heart");
  m_sound->PlaySound("TrackA");
  // StopSoundEffects leaves the music track playing; Heart is checked after a frame, while
  // StopMusic is checked at once.
  m_sound->StopSoundEffects();
  Frame(0.016);
  EXPECT_FALSE(m_sound->IsSoundPlaying("Heart"));
  EXPECT_TRUE(m_sound->IsSoundPlaying("TrackA"));
  m_sound->StopMusic();
  EXPECT_FALSE(m_sound->IsSoundPlaying("TrackA"));
  m_sound->PlaySound("Heart");
  m_now += 1;
  m_sound->PlaySound("TrackB");
  m_sound->StopAllSounds();
  EXPECT_FALSE(m_sound->IsSoundPlaying("Heart"));
  EXPECT_FALSE(m_sound->IsSoundPlaying("TrackB"));
  // Unknown names do nothing, quietly.
  tesk::testing::LogCapture log;
  m_sound->StopSound("Nope");
  m_sound->SetPlayingSoundVolume("Nope", 1);
  m_sound->SetSoundFrequencyScale("Nope", 2);
  EXPECT_FALSE(m_sound->IsSoundPlaying("Nope"));
  EXPECT_TRUE(log.Errors().empty());
}

// ---------------------------------------------------------------- profile chunk

std::string WriteChunk(tesk::SoundSystem2D& sound) {
  tesk::ProfileOutput out;
  // A temporary chunk suffices because the chunk class holds no state and Write reads both volumes
  // from the sound system.
  tesk::SoundSystem2DProfileChunk().Write(&sound, out);
  return out.TakeBytes();
}

// The expected bytes are built with the same writer, so comparisons do not depend on how floats
// are encoded.
std::string Floats(float a, float b) {
  tesk::ProfileOutput out;
  out.WriteFloat(a);
  out.WriteFloat(b);
  return out.TakeBytes();
}

TEST_F(SoundSystemTest, TheProfileChunkKeepsBothVolumesAndRefusesDamagedOnes) {
  StartAndLoad();
  m_sound->SetSoundEffectsVolume(0.4f);
  m_sound->SetMusicVolume(0.6f);
  m_sound->DisableMusic();
  const std::string bytes = WriteChunk(*m_sound);
  EXPECT_EQ(bytes, Floats(0.4f, 0.6f)) << "music off: the remembered volume is stored";

  // A fresh SoundSystem2D that was never started is enough for Read, which only calls the two
  // volume setters.
  tesk::SoundSystem2D other;
  tesk::ProfileInput in(bytes);
  ASSERT_TRUE(tesk::SoundSystem2DProfileChunk().Read(&other, in));
  EXPECT_FLOAT_EQ(other.GetSoundEffectsVolume(), 0.4f);
  EXPECT_FLOAT_EQ(other.GetMusicVolume(), 0.6f);

  struct Case {
    std::string bytes;
    bool accepted;
    float effects, music;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Empty, four-byte and nine-byte inputs fail the exact-length check. NaN and infinity fail the
  // finite check. 1.5 and -2.0 pass and are clamped to 1 and 0.
  const Case cases[] = {
      {"", false, 0, 0},
      {Floats(0.5f, 0.5f).substr(0, 4), false, 0, 0},
      {Floats(0.5f, 0.5f) + "x", false, 0, 0},
      {Floats(nan, 0.5f), false, 0, 0},
      {Floats(0.5f, std::numeric_limits<float>::infinity()), false, 0, 0},
      {Floats(1.5f, -2.0f), true, 1.0f, 0.0f},
      {Floats(0.0f, 1.0f), true, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    tesk::SoundSystem2D target;
    tesk::ProfileInput input(c.bytes);
    EXPECT_EQ(tesk::SoundSystem2DProfileChunk().Read(&target, input), c.accepted);
    if (c.accepted) {
      // Exact equality is expected because clamping yields the bounds themselves and 0 and 1
      // round-trip as floats.
      EXPECT_EQ(target.GetSoundEffectsVolume(), c.effects);
      EXPECT_EQ(target.GetMusicVolume(), c.music);
    }
  }
  // SetDefaults takes the game variables' values, which the tests expect to be 0.7 and 0.3.
  tesk::SoundSystem2D defaults;
  tesk::SoundSystem2DProfileChunk().SetDefaults(&defaults);
  EXPECT_FLOAT_EQ(defaults.GetSoundEffectsVolume(), 0.7f);
  EXPECT_FLOAT_EQ(defaults.GetMusicVolume(), 0.3f);
}

TEST_F(SoundSystemTest, WithoutASoundDriverTheGameIsSilentButKeepsTheVolumes) {
  // The dummy driver offers no sound device, so the sound layer starts without a system.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tesk::testing::LogCapture log;
  Start(tesk::FmodExSoundSystem::Output::kDevice);
  EXPECT_EQ(m_fmod->GetSystem(), nullptr);
  EXPECT_EQ(tesk::GetFmodSystem(), nullptr);
  int lines = 0;
  for (const std::string& line : log.Texts())
    lines += line == "FMOD failed to find any sound drivers. The game will run with no sound." ? 1 : 0;
  // The missing-driver message must appear exactly once, not once per subsystem call.
  EXPECT_EQ(lines, 1) << log.All();
  // Defaults at start-up.
  EXPECT_FLOAT_EQ(m_sound->GetSoundEffectsVolume(), 0.7f);
  EXPECT_FLOAT_EQ(m_sound->GetMusicVolume(), 0.3f);
  log.Mark();
  // Without a system, playing is refused even for a catalogued name, and none of the following
  // calls may log an error.
  EXPECT_FALSE(m_sound->PlaySound("Click"));
  EXPECT_FALSE(m_sound->PlaySound("Nope"));
  m_sound->PauseMusic();
  m_sound->StopSoundEffects();
  m_sound->UnpauseAllSounds();
  m_sound->StopAllSounds();
  m_sound->SetSoundFrequencyScale("Click", 2.0f);
  Frame(0.016);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  m_sound->SetSoundEffectsVolume(0.2f);
  m_sound->SetMusicVolume(0.9f);
  // Volumes set while there is no device still reach the chunk, so the profile keeps them.
  EXPECT_EQ(WriteChunk(*m_sound), Floats(0.2f, 0.9f));
}

}  // namespace
