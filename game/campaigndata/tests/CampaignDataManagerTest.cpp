// The running campaign data is the newest one that still exists.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tesk
