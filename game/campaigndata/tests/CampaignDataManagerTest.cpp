// The campaign data's stand-in: every non-empty name is a city as spelled,
// hiding changes nothing, there are no sun discs; the newest one is the
// running one.

#include <gtest/gtest.h>

#include "game/campaigndata/CampaignDataManager.h"

namespace tesk {
namespace {

TEST(CampaignDataManagerTest, EveryNonEmptyNameIsACityAsSpelled) {
  CampaignDataManager data;
  const struct {
    const char* asked;
    const char* name;
  } cases[] = {{"Memphis", "Memphis"}, {"mEmPhIs", "mEmPhIs"}, {"", ""}, {"Two Words", "Two Words"}};
  for (const auto& c : cases) EXPECT_EQ(data.GetCityInfo(c.asked).name, c.name);
  data.HidePath("Kashgar_Hotan");
  data.HideCity("Hotan");
  EXPECT_EQ(data.GetCityInfo("Hotan").name, "Hotan");
  EXPECT_TRUE(data.GetCityInfo("Hotan").visible);
  EXPECT_TRUE(data.GetSunDiscNames().empty());
}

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
