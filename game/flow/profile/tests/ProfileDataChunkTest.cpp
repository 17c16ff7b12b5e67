// The game's profile chunk: its byte layout, damaged chunks, and a profile
// written by the profile system read back whole.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "game/flow/profile/Zemti4ProfileDataProfileChunk.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"

namespace tesk {
namespace {

using namespace profiledatatest;
using profiletest::Hex;
using profiletest::U32;

// Length-prefixed string: a U32 byte count, then the raw bytes. Str("red") is U32(3) followed by
// "red", seven bytes in all.
std::string Str(const std::string& s) { return U32(static_cast<std::uint32_t>(s.size())) + s; }
// Copies the float's raw bits into a U32 with memcpy, so any float is encoded bit for bit, NaN
// included.
std::string F32(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return U32(bits);
}
// A table is a U32 entry count followed, for each entry, by its Str name and one flag byte of 1 or
// 0. Table({}) is U32(0) alone.
std::string Table(const std::vector<std::pair<std::string, bool>>& entries) {
  std::string out = U32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, flag] : entries) out += Str(name) + std::string(1, flag ? '\1' : '\0');
  return out;
}

// The whole default chunk, field by field.
std::string DefaultChunkBytes(float music, float effects) {
  // The tables in order are how-to-play modes, colours, then played maps. Entries stand sorted by
  // name, and only the four start colours are flagged.
  std::string b;
  b += Table({{"battle", false}, {"centipede", false}, {"classic", false}, {"crossingthenile", false},
              {"endless", false}, {"puzzle", false}, {"survival", false}, {"treasurehunter", false},
              {"tugofwar", false}});
  b += Table({{"blue", true}, {"green", true}, {"red", true}, {"yellow", true}});
  b += Table({});
  // High-detail flag byte.
  b += std::string(1, '\1');
  // Music volume comes first, then sound effects.
  b += F32(music) + F32(effects);
  // Selected ball set, then selected shooter.
  b += Str("normal") + Str("normal");
  // Owned ball sets, then owned shooters. Each is a U32 count followed by bare names with no flag
  // bytes.
  b += U32(1) + Str("normal") + U32(1) + Str("normal");
  // Five help flags. The hand-written chunk below shows their order: wild ball, colour replacer,
  // reflector, map, artifact mini-game.
  b += std::string(5, '\0');
  b += Table({{"chariot", false}, {"cowofharbor", false}, {"goldennamerpalette", false}, {"horusstone", false},
              {"onslaughtbust", false}, {"ramofamun", false}, {"scarab", false}, {"scryer", false},
              {"sphinx", false}});
  return b;
}

class ChunkTest : public ProfileDataFixture {
 protected:
  // Every test starts from defaults, so a refused read can be checked against them.
  ChunkTest() { data.ResetToDefaults(); }
  std::string Write() {
    ProfileOutput out;
    chunk.Write(&data, out);
    return out.Bytes();
  }
  bool Read(const std::string& bytes) {
    ProfileInput in(bytes);
    // A read counts only if the chunk accepts it, the input never failed, and no byte is left
    // over. One trailing byte therefore makes it fail.
    return chunk.Read(&data, in) && !in.Failed() && in.Remaining() == 0;
  }
  Zemti4ProfileDataProfileChunk chunk;
};

TEST_F(ChunkTest, DefaultsWriteTheVersionOneLayout) {
  EXPECT_EQ(chunk.GetVersion(), 1u);
  // 0.3 and 0.7 are the FakeHostState volumes, which the defaults take from the host.
  EXPECT_EQ(Hex(Write()), Hex(DefaultChunkBytes(0.3f, 0.7f)));
}

TEST_F(ChunkTest, HandWrittenChunkReadsIntoEveryField) {
  std::string b;
  b += Table({{"classic", true}, {"mystery", true}});
  b += Table({{"purple", true}});
  // Only entries flagged 1 show in GetPlayedMaps, so "maps/dune" reads back but is not listed.
  b += Table({{"maps/vale", true}, {"maps/dune", false}});
  b += std::string(1, '\0');
  b += F32(0.25f) + F32(0.5f);
  b += Str("Glass") + Str("Enemy");
  b += U32(2) + Str("Normal") + Str("glass") + U32(2) + Str("normal") + Str("Enemy");
  // Read in order: wild ball 1, colour replacer 0, reflector 1, map 0, artifact mini-game 1. The
  // expectations below match this.
  b += std::string("\1\0\1\0\1", 5);
  b += Table({{"scarab", true}});
  ASSERT_TRUE(Read(b));
  EXPECT_TRUE(data.HasSeenHowToPlay("CLASSIC"));
  EXPECT_TRUE(data.HasSeenHowToPlay("mystery"));  // kept beside the nine
  EXPECT_FALSE(data.HasSeenHowToPlay("puzzle"));   // default kept
  EXPECT_TRUE(data.GetSeenColors().at("purple"));
  EXPECT_TRUE(data.GetSeenColors().at("red"));
  EXPECT_EQ(data.GetPlayedMaps(), std::vector<std::string>{"maps/vale"});
  EXPECT_FALSE(data.IsHighDetail());
  EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(data.GetSoundEffectsVolume(), 0.5f);
  // The selections were written as "Glass" and "Enemy" but come back lower-cased.
  EXPECT_EQ(data.GetSelectedBallSet(), "glass");
  EXPECT_EQ(data.GetSelectedShooter(), "enemy");
  EXPECT_EQ(data.GetBallSets(), (std::vector<std::string>{"normal", "glass"}));
  // The selected "enemy" joins the list beside "Enemy" when applied.
  EXPECT_EQ(data.GetShooters(), (std::vector<std::string>{"normal", "Enemy", "enemy"}));
  EXPECT_TRUE(data.HasViewedWildBallPuzzleHelp());
  EXPECT_FALSE(data.HasViewedColorReplacerPuzzleHelp());
  EXPECT_TRUE(data.HasViewedReflectorHelp());
  EXPECT_FALSE(data.HasViewedMapHelp());
  EXPECT_TRUE(data.HasViewedArtifactMiniGameHelp());
  EXPECT_TRUE(data.HasSeenArtifactUsage("Scarab"));
  EXPECT_FALSE(data.HasSeenArtifactUsage("sphinx"));
}

TEST_F(ChunkTest, WrittenStateReadsBackIntoFreshData) {
  data.SetSeenHowToPlay("Survival");
  FireString("OnPlayedMap", "MapId", "Maps/Vale");
  FireString("ChangeBallSet", "Params", "glass");
  FireString("OnViewedArtifactUsageHelp", "Params", "Chariot");
  Fire("OnViewedMapHelp");
  FireFloat("ChangeMusicVolume", 0.9f);
  Fire("PickLowDetail");
  // Confirming puts the pending music volume and low detail into force, so the written chunk holds
  // 0.9 and low detail.
  Fire("ConfirmOptions");
  const std::string bytes = Write();

  // A second data over its own host shows that the bytes alone carry the state.
  FakeHostState otherHost;
  Zemti4ProfileData other(std::make_unique<FakeHost>(&otherHost));
  other.ResetToDefaults();
  ProfileInput in(bytes);
  ASSERT_TRUE(chunk.Read(&other, in));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(other.HasSeenHowToPlay("survival"));
  EXPECT_EQ(other.GetPlayedMaps(), std::vector<std::string>{"maps/vale"});
  EXPECT_EQ(other.GetSelectedBallSet(), "glass");
  EXPECT_TRUE(other.HasSeenArtifactUsage("chariot"));
  EXPECT_TRUE(other.HasViewedMapHelp());
  EXPECT_FLOAT_EQ(other.GetMusicVolume(), 0.9f);
  EXPECT_FALSE(other.IsHighDetail());
  ProfileOutput again;
  chunk.Write(&other, again);
  // Writing the read-back data gives the same bytes, so a round trip changes nothing.
  EXPECT_EQ(Hex(again.Bytes()), Hex(bytes));
}

// Damaged chunks: refused whole, nothing of them applied. Each case starts
// from a sound chunk that marks "classic" seen and owns "glass".
TEST_F(ChunkTest, DamagedChunksAreRefusedWhole) {
  std::string marked = DefaultChunkBytes(0.1f, 0.2f);
  // Adding 7 steps over the letters of "classic" to its flag byte.
  marked[marked.find("classic") + 7] = '\1';
  const std::string owned = U32(1) + Str("normal") + U32(1);
  // The owned ball-set list "count 1, normal" is found by its trailing shooter count U32(1) and
  // rewritten to two entries, "normal" and "glass".
  marked.replace(marked.find(owned), owned.size(), U32(2) + Str("normal") + Str("glass") + U32(1));
  {
    // The marked chunk must itself parse completely. That way each case below fails only because
    // of its own damage.
    ProfileInput sound(marked);
    Zemti4ProfileData::ChunkContents contents;
    ASSERT_TRUE(ReadProfileDataChunk(sound, &contents));
    ASSERT_EQ(sound.Remaining(), 0u);
  }
  // Offset of the owned ball-set count, which the "owned list count huge" case overwrites.
  const std::size_t listAt = marked.find(U32(2) + Str("normal"));
  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"huge table count", U32(0xFFFFFFFFu) + marked.substr(4)},
      {"table count past the bytes left", U32(1000) + marked.substr(4)},
      {"string length 4096", U32(1) + U32(4096) + std::string(4096, 'a') + marked.substr(4)},
      {"string length past the end", marked.substr(0, 8) + U32(0x7FFFFFFF) + "abc"},
      {"owned list count huge", marked.substr(0, listAt) + U32(0x40000000) + marked.substr(listAt + 4)},
      {"trailing byte", marked + "x"},
  };
  // Prefixes cut every 5 bytes, starting with the empty one. Every cut must be refused.
  for (std::size_t cut = 0; cut < marked.size(); cut += 5)
    cases.push_back({"truncated at " + std::to_string(cut), marked.substr(0, cut)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data.ResetToDefaults();
    ProfileInput in(c.bytes);
    const bool accepted = chunk.Read(&data, in) && !in.Failed() && in.Remaining() == 0;
    EXPECT_FALSE(accepted);
    // Each check would show any partial apply: "classic" marked, "glass" owned, or music at 0.1
    // instead of the default 0.3.
    EXPECT_FALSE(data.HasSeenHowToPlay("classic"));
    EXPECT_EQ(data.GetBallSets(), std::vector<std::string>{"normal"});
    EXPECT_FLOAT_EQ(data.GetMusicVolume(), 0.3f);
  }
}

TEST_F(ChunkTest, ZeroLengthEntriesReadAsEmptyNames) {
  std::string b;
  b += Table({{"classic", true}, {"", true}});
  b += Table({});
  b += Table({});
  b += std::string(1, '\1');
  b += F32(0.3f) + F32(0.7f);
  // Empty selections. Applying them below keeps "normal".
  b += Str("") + Str("");  // keep "normal"
  b += U32(2) + Str("glass") + Str("") + U32(0);
  b += std::string(5, '\0');
  b += Table({});
  Zemti4ProfileData::ChunkContents contents;
  ProfileInput in(b);
  ASSERT_TRUE(ReadProfileDataChunk(in, &contents));
  // The raw parse keeps empty names as they are. Only applying the contents drops or replaces
  // them.
  EXPECT_EQ(contents.ballSets, (std::vector<std::string>{"glass", ""}));
  EXPECT_EQ(contents.seenHowToPlay.count(""), 1u);
  EXPECT_EQ(contents.selectedBallSet, "");
  ASSERT_TRUE(Read(b));
  EXPECT_EQ(data.GetSelectedBallSet(), "normal");
  EXPECT_EQ(data.GetSelectedShooter(), "normal");
  // The empty owned entry is gone after applying, and "normal" comes first.
  EXPECT_EQ(data.GetBallSets(), (std::vector<std::string>{"normal", "glass"}));
}

TEST_F(ChunkTest, NotANumberVolumeIsRefused) {
  std::string b = DefaultChunkBytes(0.3f, 0.7f);
  const std::string nan = F32(std::numeric_limits<float>::quiet_NaN());
  // Finds the volume pair and overwrites only its first four bytes, the music volume, with NaN
  // bits.
  const std::size_t at = b.find(F32(0.3f) + F32(0.7f));
  b.replace(at, 4, nan);
  EXPECT_FALSE(Read(b));
}

// The profile system saves the chunk in a player's file and reads it back.
class ChunkInProfileTest : public profiletest::ProfileFixture {};

TEST_F(ChunkInProfileTest, ProfileWrittenByThisBuildReadsBackWhole) {
  FakeHostState hostState;
  Zemti4ProfileData data(std::make_unique<FakeHost>(&hostState));
  // The data is registered under kProfileDataSubsystemName, and a creator for that name is added.
  // The profile system then writes and reads this chunk for the player.
  data.Startup();
  data.SetName(kProfileDataSubsystemName);
  directory.order.push_back(kProfileDataSubsystemName);
  directory.implementations[kProfileDataSubsystemName] = &data;
  creators.Add(kProfileDataSubsystemName,
               [] { return std::unique_ptr<ProfileChunk>(new Zemti4ProfileDataProfileChunk); });
  ProfileSystem& profiles = Start();
  RequestAllAndFinish();
  ASSERT_TRUE(profiles.GetProfileList()->CreateProfile("Ann"));
  data.SetSeenHowToPlay("classic");
  NamedParams p;
  p.Set("Params", std::string("glass"));
  EventSystem::Get().FireEvent("ChangeBallSet", &p);
  ASSERT_TRUE(profiles.SaveCurrentProfile());

  // The reset comes before loading, so the later checks can only pass through the saved file.
  data.ResetToDefaults();
  ASSERT_FALSE(data.HasSeenHowToPlay("classic"));
  ASSERT_TRUE(profiles.LoadCurrentProfile());
  EXPECT_TRUE(data.HasSeenHowToPlay("classic"));
  EXPECT_EQ(data.GetSelectedBallSet(), "glass");
  EXPECT_EQ(data.GetBallSets(), (std::vector<std::string>{"normal", "glass"}));
  data.Shutdown();
}

}  // namespace
}  // namespace tesk
