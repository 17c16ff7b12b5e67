// Reward codes: reading "RewardCodes.txt", the "RewardCode" command and the
// events it fires.
#include <gtest/gtest.h>

#include "engine/core/console/CommandSystem.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"
#include "game/flow/rewards/RewardCodeManager.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk {
namespace {

using namespace profiledatatest;

// Each test builds a fresh fixture: `fired` records only the two event names used here, `data`
// starts on a fake host and is shut down afterwards, and `rewards` is this fixture's own manager,
// not the Get() registry.
class RewardCodeTest : public scenetests::DataTest {
 protected:
  // Members are built in declaration order (fired, host, data, rewards), so `host` already exists
  // when `data` is given its address.
  RewardCodeTest() : fired({"RewardCodePowerupLevel", "GiveCoins"}), data(std::make_unique<FakeHost>(&host)) {
    data.Startup();
  }
  ~RewardCodeTest() override { data.Shutdown(); }

  // The fired events as "event code level powerup".
  std::vector<std::string> Fired() const {
    std::vector<std::string> out;
    // Each recorded event becomes one string, so a whole sequence of events compares in a single
    // EXPECT_EQ.
    for (const NamedParams& p : fired.Params()) {
      std::string event, powerup;
      unsigned code = 0, level = 0;
      p.Get("EventName", &event);
      p.Get("Code", &code);
      p.Get("Level", &level);
      p.Get("Powerup", &powerup);
      out.push_back(event + " " + std::to_string(code) + " " + std::to_string(level) + " " + powerup);
    }
    return out;
  }

  EventRecorder fired;
  FakeHostState host;
  Zemti4ProfileData data;
  RewardCodeManager rewards;
};

// The second block repeats code 5 with lowercase keys and is still read, but the first block of a
// code wins, so both "5" commands fire ColorBomb. The third block gives its keys in another order.
// Code 5 redeemed twice appears once in the expected redeemed list.
TEST_F(RewardCodeTest, TheFirstBlockOfACodeWinsAndRunsEveryTime) {
  Put("RewardCodes.txt",
      "Reward { Code 5 Event RewardCodePowerupLevel Level 2 Powerup ColorBomb }\n"
      "Reward { code 5 event GiveCoins level 9 powerup \"x y\" }\n"
      "Reward { Powerup all Level 3 Event RewardCodePowerupLevel Code 0 }\n");
  // The leading slash still finds the file under the data folder.
  rewards.Load("/RewardCodes.txt");
  ASSERT_EQ(rewards.GetRewards().size(), 3u);
  rewards.RewardCodeCommand("5");
  rewards.RewardCodeCommand("5");
  rewards.RewardCodeCommand("0");  // an ordinary code
  EXPECT_EQ(Fired(), (std::vector<std::string>{"RewardCodePowerupLevel 5 2 ColorBomb",
                                               "RewardCodePowerupLevel 5 2 ColorBomb",
                                               "RewardCodePowerupLevel 0 3 all"}));
  EXPECT_EQ(data.GetRedeemedRewardCodes(), (std::vector<std::uint32_t>{5, 0}));
}

TEST_F(RewardCodeTest, ArgumentsThatNameNoKnownCodeDoNothing) {
  Put("RewardCodes.txt", "Reward { Code 12 Event GiveCoins Level 1 Powerup none }\n");
  rewards.Load("RewardCodes.txt");
  // None of these fires: no digit, an unknown 13, a minus sign before the digits, or a number too
  // big for 32 bits. 4294967308 is 4294967296 + 12, so it would reach code 12 if overflow wrapped
  // instead of being refused.
  for (const char* argument : {"", "abc", "13", "-12", "99999999999", "  ", "4294967308"}) {
    SCOPED_TRACE(argument);
    rewards.RewardCodeCommand(argument);
  }
  EXPECT_TRUE(Fired().empty());
  EXPECT_TRUE(data.GetRedeemedRewardCodes().empty());
  // The spaces are skipped and 12 is read; "abc" after it is ignored.
  rewards.RewardCodeCommand("  12abc");  // the leading digits count
  EXPECT_EQ(Fired().size(), 1u);
}

TEST(ReadLeadingUnsignedTest, Cases) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  // 4294967295 is the largest 32-bit value and 4294967296 the first too big. In "\t 08 9" the tab
  // and space are skipped, "08" reads as 8, and reading stops at the next space.
  const Case cases[] = {{"7", 7u},          {" 42x", 42u},        {"+3", 3u}, {"4294967295", 4294967295u},
                        {"4294967296", {}}, {"-1", {}},           {"", {}},   {"x1", {}},
                        {"0", 0u},          {"\t 08 9", 8u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadLeadingUnsigned(c.text), c.value);
  }
}

// Errors of the file reach the caller; the command exists afterwards with
// the blocks read before the error.
TEST_F(RewardCodeTest, ErrorsOfTheFileReachTheCaller) {
  // Each file has a good first block and then a bad one: a missing Powerup, a repeated Code, the
  // unknown key Evnt, a code that is not a number, or an unknown block name.
  const char* files[] = {
      "Reward { Code 1 Event GiveCoins Level 1 Powerup a }\nReward { Code 2 Event GiveCoins Level 1 }\n",
      "Reward { Code 1 Event GiveCoins Level 1 Powerup a }\nReward { Code 2 Code 3 Event E Level 1 Powerup a }\n",
      "Reward { Code 1 Event GiveCoins Level 1 Powerup a }\nReward { Code 2 Evnt E Level 1 Powerup a }\n",
      "Reward { Code 1 Event GiveCoins Level 1 Powerup a }\nReward { Code two Event E Level 1 Powerup a }\n",
      "Reward { Code 1 Event GiveCoins Level 1 Powerup a }\nBonus { }\n",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    // A new manager for each file keeps records of earlier files out, so index 0 is this file's
    // good first block, kept after the throw.
    RewardCodeManager manager;
    Put("RewardCodes.txt", text);
    EXPECT_THROW(manager.Load("RewardCodes.txt"), TeskException);
    ASSERT_FALSE(manager.GetRewards().empty());
    EXPECT_EQ(manager.GetRewards()[0].Code, 1u);
  }
}

TEST_F(RewardCodeTest, AFileWithoutBlocksGivesAnEmptyRegistry) {
  Put("RewardCodes.txt", "// nothing here\n");
  rewards.Load("RewardCodes.txt");
  EXPECT_TRUE(rewards.GetRewards().empty());
  rewards.RewardCodeCommand("1");
  EXPECT_TRUE(Fired().empty());
}

// The real data file: its three records read, its second code fires, and reading it logs no
// errors.
TEST_F(RewardCodeTest, TheShippedFileReads) {
  PutFromSourceData("RewardCodes.txt");
  rewards.Load("RewardCodes.txt");
  const std::vector<RewardInfo> list = rewards.GetRewards();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Powerup, "all");
  rewards.RewardCodeCommand(std::to_string(list[1].Code));
  EXPECT_EQ(Fired(), std::vector<std::string>{"RewardCodePowerupLevel 2718 2 ColorBomb"});
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace tesk
