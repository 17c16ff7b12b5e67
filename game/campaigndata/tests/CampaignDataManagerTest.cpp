// The running campaign data is the newest one that still exists, whatever
// the order they end in.

#include <gtest/gtest.h>

#include <memory>

#include "game/campaigndata/CampaignDataManager.h"

namespace tesk {
namespace {

TEST(CampaignDataManagerTest, TheRunningOneIsTheNewestThatStillExists) {
  EXPECT_EQ(GetCampaignDataManager(), nullptr);
  {
    CampaignDataManager first;
    EXPECT_EQ(GetCampaignDataManager(), &first);
    {
      CampaignDataManager second;
      EXPECT_EQ(GetCampaignDataManager(), &second);
    }
    EXPECT_EQ(GetCampaignDataManager(), &first);
  }
  EXPECT_EQ(GetCampaignDataManager(), nullptr);
}

// A test that replaces its data (a new one made before the old is freed)
// ends them oldest first: once both are gone, none is running, not the
// freed older one.
TEST(CampaignDataManagerTest, OnesEndedOldestFirstLeaveNoneRunning) {
  auto first = std::make_unique<CampaignDataManager>();
  auto second = std::make_unique<CampaignDataManager>();
  first.reset();
  EXPECT_EQ(GetCampaignDataManager(), second.get());
  second.reset();
  EXPECT_EQ(GetCampaignDataManager(), nullptr);
}

}  // namespace
}  // namespace tesk
