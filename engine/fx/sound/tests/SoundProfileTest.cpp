// The player's volumes through a real profile file: saved by the profile
// system from the sound system's chunk, and read back when the next sound
// system starts; a profile without the chunk gives the default volumes.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/fx/sound/SoundSystem2DProfileChunk.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "testing/TempFolder.h"

namespace {

class OneSubsystem : public tesk::ProfileSubsystemDirectory {
 public:
  explicit OneSubsystem(tesk::SubsystemImplementation* sound) : m_sound(sound) {}
  std::vector<std::string> GetStartOrder() const override { return {"SoundSystem2D"}; }
  tesk::SubsystemImplementation* FindImplementation(std::string_view name) const override {
    return name == "SoundSystem2D" ? m_sound : nullptr;
  }

 private:
  tesk::SubsystemImplementation* m_sound;
};

struct SoundRun {
  tesk::SoundSystem2D sound;
  OneSubsystem directory{&sound};
  std::unique_ptr<tesk::ProfileSystem> profiles;

  explicit SoundRun(const std::filesystem::path& folder) {
    sound.SetName("SoundSystem2D");
    profiles = std::make_unique<tesk::ProfileSystem>(&directory, &tesk::GetProfileChunkCreators(), folder);
    profiles->Startup();
    // Without a sound device: the volumes are kept all the same.
    sound.Startup();
  }
  ~SoundRun() {
    sound.Shutdown();
    profiles->Shutdown();
  }
};

TEST(SoundProfile, ThePlayersVolumesSurviveARunWithoutSoundDevice) {
  tesk::testing::TempFolder folder;
  std::ofstream(folder.Path() / "Profiles.dat") << "Kim\nKim\n";
  {
    SoundRun first(folder.Path());
    EXPECT_FLOAT_EQ(first.sound.GetSoundEffectsVolume(), 0.7f) << "no chunk yet: the defaults";
    EXPECT_FLOAT_EQ(first.sound.GetMusicVolume(), 0.3f);
    first.sound.SetSoundEffectsVolume(0.45f);
    first.sound.SetMusicVolume(0.85f);
    first.sound.DisableMusic();
    ASSERT_TRUE(first.profiles->SaveCurrentProfile());
  }
  SoundRun second(folder.Path());
  EXPECT_FLOAT_EQ(second.sound.GetSoundEffectsVolume(), 0.45f);
  EXPECT_FLOAT_EQ(second.sound.GetMusicVolume(), 0.85f);
}

}  // namespace
