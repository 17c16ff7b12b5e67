// A profile save killed at any moment leaves either the old or a new
// complete profile, never a mixture or a cut-off file; so does the repair of
// a damaged profile.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"

namespace tesk::profiletest {
namespace {

constexpr std::uint32_t kWords = 64 * 1024;  // 256 KiB of data per save

std::uint32_t Word(std::uint32_t generation, std::uint32_t index) {
  return generation * 2654435761u ^ (index * 40503u + 17u);
}

// Writes a generation number and a block of words that all depend on it.
struct GenerationChunk : ProfileChunk {
  void SetDefaults(SubsystemImplementation*) override {}
  bool Read(SubsystemImplementation* impl, ProfileInput& in) override {
    auto* s = static_cast<FakeSubsystem*>(impl);
    const std::uint32_t generation = in.ReadU32();
    for (std::uint32_t i = 0; i < kWords; ++i)
      if (in.ReadU32() != Word(generation, i)) return false;
    if (in.Failed()) return false;
    s->value = generation;
    return true;
  }
  void Write(SubsystemImplementation* impl, ProfileOutput& out) override {
    const std::uint32_t generation = static_cast<FakeSubsystem*>(impl)->value;
    out.WriteU32(generation);
    for (std::uint32_t i = 0; i < kWords; ++i) out.WriteU32(Word(generation, i));
  }
  std::uint32_t GetVersion() const override { return 1; }
};

using ProfileKill = ProfileFixture;

TEST_F(ProfileKill, AKilledSaveLeavesTheOldOrTheNewProfile) {
  FakeSubsystem& saver = AddSubsystem("Saver", 1);
  creators.Add("Saver", [] { return std::unique_ptr<ProfileChunk>(new GenerationChunk); });
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  Start();
  saver.value = 1;
  ASSERT_TRUE(system->SaveCurrentProfile());

  // How long a round's child takes to make one save, its start included,
  // to spread the kills over whole saves: the longest of a few (a save's
  // flush to disk takes from one to tens of milliseconds).
  long saveMicros = 50;
  for (int trial = 0; trial < 3; ++trial) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(system->SaveCurrentProfile() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    saveMicros = std::max<long>(saveMicros, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                                  std::chrono::steady_clock::now() - t0)
                                                                  .count()));
  }

  std::mt19937 random(12345);
  std::uint32_t lastSeen = 1;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves new generations until killed.
      for (std::uint32_t generation = lastSeen + 1;; ++generation) {
        saver.value = generation;
        system->SaveCurrentProfile();
      }
    }
    std::uniform_int_distribution<long> delay(0, 3 * saveMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The file is whole: a version, exactly one chunk, nothing damaged, and
    // the chunk reads back as a single generation not older than the last.
    const std::string bytes = ReadFileBytes(File("Kim.prf"));
    const ProfileFileLayout layout = ParseProfileFile(bytes);
    ASSERT_TRUE(layout.damage.empty()) << layout.damage;
    ASSERT_EQ(layout.chunks.size(), 1u);
    ASSERT_EQ(bytes.size(), 4u + 4 + 5 + 8 + 4 * (kWords + 1));

    saver.value = 0;
    ProfileSystem reader(&directory, &creators, folder);
    reader.Startup();
    LogCapture log;
    reader.OnSubsystemStartupProfileRequested("Saver");
    ASSERT_TRUE(log.Lines().empty()) << log.All();
    ASSERT_GE(saver.value, lastSeen);
    // A save cut short leaves at most its temporary file, which the next
    // start clears away.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ASSERT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    lastSeen = saver.value;
  }
  // The kills landed inside saves often enough to matter: some rounds saw
  // a new generation, and the file kept up.
  EXPECT_GT(lastSeen, 1u);
}

// A damaged file is repaired as the profile is read: a kill at any moment
// of it leaves the player's file under its own name, whole (the damaged
// file as it was, or its sound part), and the next start reads the player.
TEST_F(ProfileKill, ARepairKilledAtAnyMomentLeavesThePlayersFile) {
  FakeSubsystem& saver = AddSubsystem("Saver", 1);
  creators.Add("Saver", [] { return std::unique_ptr<ProfileChunk>(new GenerationChunk); });
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  Start();
  saver.value = 7;
  ASSERT_TRUE(system->SaveCurrentProfile());
  const std::string sound = ReadFileBytes(File("Kim.prf"));
  // A chunk header cut off after the sound chunk.
  const std::string damaged = sound + U32(5) + "Sav";

  auto clear = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename() != "Profiles.dat") std::filesystem::remove_all(entry.path());
    WriteFileBytes(File("Kim.prf"), damaged);
  };
  // How long a start with a repair takes, to spread the kills over it.
  clear();
  const auto t0 = std::chrono::steady_clock::now();
  {
    ProfileSystem reader(&directory, &creators, folder);
    reader.Startup();
  }
  const long repairMicros = std::max<long>(
      50, static_cast<long>(
              std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count()));
  ASSERT_EQ(ReadFileBytes(File("Kim.prf")), sound);

  std::mt19937 random(2468);
  // The kills are spread over the time a repair takes; on a busy machine
  // the child starts late, so while no kill has come after a finished
  // repair the spread is widened. The rounds go on until kills on both
  // sides of the repair's end were seen (at least 60 rounds).
  long spreadMicros = 3 * repairMicros / 2;
  int repaired = 0;
  int rounds = 0;
  for (; rounds < 60 || repaired == 0 || repaired == rounds; ++rounds) {
    ASSERT_LT(rounds, 600) << "no kill landed on both sides of a repair's end; " << repaired << " after it";
    SCOPED_TRACE(rounds);
    clear();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ProfileSystem reader(&directory, &creators, folder);
      reader.Startup();
      ::_exit(0);
    }
    std::uniform_int_distribution<long> delay(0, spreadMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string bytes = ReadFileBytes(File("Kim.prf"));
    ASSERT_TRUE(bytes == damaged || bytes == sound) << bytes.size() << " bytes under the player's name";
    repaired += bytes == sound;
    if (repaired == 0 && rounds % 10 == 9) spreadMicros *= 2;
    // The next start reads the player's chunk.
    saver.value = 0;
    ProfileSystem reader(&directory, &creators, folder);
    reader.Startup();
    reader.OnSubsystemStartupProfileRequested("Saver");
    ASSERT_EQ(saver.value, 7u);
    ASSERT_EQ(ReadFileBytes(File("Kim.prf")), sound);
  }
}

}  // namespace
}  // namespace tesk::profiletest
