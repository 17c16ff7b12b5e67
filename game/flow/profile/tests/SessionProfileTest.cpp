// The level session's view of the player's profile: what it marks seen is
// kept in the profile data, written with the profile and read back by the
// next start; without profile data nothing is seen and nothing kept.
#include <gtest/gtest.h>

#include "engine/platform/profile/ProfileChunkCreators.h"
#include "game/flow/profile/Zemti4ProfileDataProfileChunk.h"
#include "game/flow/profile/Zemti4SessionProfile.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"

namespace tesk {
namespace {

using namespace profiledatatest;

class SessionProfileTest : public ProfileDataFixture {
 protected:
  SessionProfileTest() { data.ResetToDefaults(); }
  Zemti4SessionProfile session{[this] { return &data; }};
};

TEST_F(SessionProfileTest, SeenScreensSurviveSavingAndReloadingTheProfile) {
  EXPECT_FALSE(session.HasSeenHowToPlay("Classic"));
  EXPECT_FALSE(session.HasViewedReflectorHelp());
  EXPECT_FALSE(session.HasViewedWildBallPuzzleHelp());
  EXPECT_FALSE(session.HasViewedColorReplacerPuzzleHelp());
  session.SetSeenHowToPlay("Classic");
  session.SetViewedReflectorHelp();
  session.SetViewedColorReplacerPuzzleHelp();
  EXPECT_TRUE(data.HasViewedColorReplacerPuzzleHelp());
  EXPECT_FALSE(session.HasViewedWildBallPuzzleHelp());
  session.SetViewedWildBallPuzzleHelp();
  EXPECT_TRUE(data.HasSeenHowToPlay("classic"));
  EXPECT_FALSE(session.HasSeenHowToPlay("Centipede"));

  Zemti4ProfileDataProfileChunk chunk;
  ProfileOutput out;
  chunk.Write(&data, out);
  FakeHostState otherHost;
  Zemti4ProfileData reloaded(std::make_unique<FakeHost>(&otherHost));
  reloaded.ResetToDefaults();
  ProfileInput in(out.Bytes());
  ASSERT_TRUE(chunk.Read(&reloaded, in));
  Zemti4SessionProfile next([&reloaded] { return &reloaded; });
  EXPECT_TRUE(next.HasSeenHowToPlay("Classic"));
  EXPECT_TRUE(next.HasViewedReflectorHelp());
  EXPECT_TRUE(next.HasViewedWildBallPuzzleHelp());
  EXPECT_TRUE(next.HasViewedColorReplacerPuzzleHelp());
  EXPECT_FALSE(next.HasSeenHowToPlay("Survival"));
}

// The adventure asks the same view whether its artifact helps were seen:
// the answers are the profile data's, set by the helps' own events.
TEST_F(SessionProfileTest, TheArtifactHelpsAreThoseThePlayerViewed) {
  EXPECT_FALSE(session.HasViewedArtifactMiniGameHelp());
  EXPECT_FALSE(session.HasSeenArtifactUsage("Scarab"));
  Fire("OnViewedArtifactMiniGameHelp");
  FireString("OnViewedArtifactUsageHelp", "Params", "Scarab");
  EXPECT_TRUE(session.HasViewedArtifactMiniGameHelp());
  EXPECT_TRUE(session.HasSeenArtifactUsage("scarab"));
  EXPECT_FALSE(session.HasSeenArtifactUsage("Sphinx"));
}

TEST_F(SessionProfileTest, WithoutProfileDataNothingIsSeenOrKept) {
  Zemti4SessionProfile none([] { return static_cast<Zemti4ProfileData*>(nullptr); });
  none.SetSeenHowToPlay("Classic");
  EXPECT_FALSE(none.HasSeenHowToPlay("Classic"));
  EXPECT_FALSE(none.HasViewedReflectorHelp());
  EXPECT_FALSE(none.HasViewedWildBallPuzzleHelp());
  EXPECT_FALSE(none.HasViewedColorReplacerPuzzleHelp());
  EXPECT_FALSE(none.HasViewedArtifactMiniGameHelp());
  EXPECT_FALSE(none.HasSeenArtifactUsage("Scarab"));
  EXPECT_FALSE(data.HasSeenHowToPlay("Classic"));
}

}  // namespace
}  // namespace tesk
