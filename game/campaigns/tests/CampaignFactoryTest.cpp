// Campaigns made from ".campaign" files: the first word picks the maker
// (case ignored), the campaign reads the rest; missing files, unknown words
// and kinds without a maker give no campaign; an adventure empties the
// recently played levels.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/MessageBox.h"
#include "engine/core/ParseBuffer.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/CampaignFactory.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Keeps the text its Parse was given, from the buffer's position on.
class RecordingCampaign : public CampaignBase {
 public:
  explicit RecordingCampaign(std::string kind) : m_kind(std::move(kind)) {}
  void Start() override {}
  void Update() override {}
  void End() override {}
  // Parse keeps the buffer's text from its current position, so a test sees exactly what the
  // factory left after the kind word, such as " Progression { }" with its leading space.
  void Parse(ParseBuffer& buffer) override { parsed = buffer.GetText().substr(buffer.GetPosition()); }
  std::string GetName() const override { return m_kind; }
  // This stays "(not parsed)" if the factory never calls Parse.
  std::string parsed = "(not parsed)";

 private:
  std::string m_kind;
};

class CampaignFactoryTest : public ::testing::Test {
 protected:
  CampaignFactoryTest() {
    // Makers are registered per test, so each test starts with both kinds playable.
    RegisterCampaignMaker(kLinearCampaignKind, [] { return std::make_unique<RecordingCampaign>("linear"); });
    RegisterCampaignMaker(kAdventureCampaignKind, [] { return std::make_unique<RecordingCampaign>("adventure"); });
  }
  // Empty makers undo the registration, so no maker outlives the fixture, including after a test
  // removes the linear one itself.
  ~CampaignFactoryTest() override {
    RegisterCampaignMaker(kLinearCampaignKind, {});
    RegisterCampaignMaker(kAdventureCampaignKind, {});
  }
  // Every call writes the same path in the memory tree, so the newest text replaces the file made
  // by the previous call.
  std::unique_ptr<CampaignBase> Make(const std::string& text) {
    files.SetFile("levels/test.campaign", text);
    return CreateCampaignFromFile(TeskPath("GameDataPath", "levels/test.campaign"));
  }
  static std::string Parsed(const std::unique_ptr<CampaignBase>& campaign) {
    // A null campaign or a campaign of any other class gives "(none)", because dynamic_cast then
    // yields null.
    auto* recording = dynamic_cast<RecordingCampaign*>(campaign.get());
    return recording ? recording->parsed : "(none)";
  }

  MemoryFileSystem fs;
  // This needs fs to be declared first, since the tree reference is taken from it while the
  // members are built.
  MemoryFileTree& files = fs.AddMemoryTree("GameDataPath");
  testing::LogCapture log;
};

TEST_F(CampaignFactoryTest, TheFirstWordPicksTheMakerAndTheCampaignReadsTheRest) {
  const struct {
    const char* text;
    const char* kind;
    const char* rest;
  } cases[] = {
      {"LinearCampaign Progression { }", "linear", " Progression { }"},
      {"linearcampaign\nProgression {}", "linear", "\nProgression {}"},
      {"LINEARCAMPAIGN", "linear", ""},
      {"\"AdventureCampaign\" MapName Anything", "adventure", " MapName Anything"},
      {"// a comment first\nadventureCampaign", "adventure", ""},
  };
  // The cases cover a newline after the kind word, ignored case, a quoted kind word and a leading
  // comment; the campaign reads whatever follows the word.
  for (const auto& c : cases) {
    std::unique_ptr<CampaignBase> campaign = Make(c.text);
    ASSERT_NE(campaign, nullptr) << c.text;
    EXPECT_EQ(campaign->GetName(), c.kind);
    EXPECT_EQ(Parsed(campaign), c.rest);
  }
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CampaignFactoryTest, NoCampaignForMissingFilesUnknownKindsAndKindsWithoutAMaker) {
  // A missing file gives no campaign and logs no line at all, not even an error.
  EXPECT_EQ(CreateCampaignFromFile(TeskPath("GameDataPath", "levels/nothere.campaign")), nullptr);
  EXPECT_TRUE(log.Lines().empty()) << log.All();

  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"PuzzleCampaign Progression { }", "'levels/test.campaign' is not a valid campaign file."},
      {"", "'levels/test.campaign' is not a valid campaign file."},
      {"LinearCampaigns", "'levels/test.campaign' is not a valid campaign file."},
  };
  // The cases are an unknown kind, an empty file and a word that only begins with a kind name;
  // each must log exactly one error after its Mark.
  for (const auto& c : cases) {
    log.Mark();
    EXPECT_EQ(Make(c.text), nullptr) << c.text;
    EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error}) << c.text;
  }

  // The kind is still known without its maker, so the factory reports it as not playable yet
  // rather than as an invalid file.
  RegisterCampaignMaker(kLinearCampaignKind, {});
  log.Mark();
  EXPECT_EQ(Make("LinearCampaign Progression { }"), nullptr);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"'levels/test.campaign' is a campaign of the kind "
                                                   "'LinearCampaign', which this game cannot play yet."});
}

TEST_F(CampaignFactoryTest, AnAdventureEmptiesTheRecentLevelsALinearCampaignKeepsThem) {
  // The adventure must empty this manager's list, while the linear campaign before it keeps its
  // single entry.
  CampaignDataManager data;
  data.AddRecentLevel({"classic", "Vale01"});
  ASSERT_NE(Make("LinearCampaign Progression { }"), nullptr);
  EXPECT_EQ(data.GetRecentLevels().size(), 1u);
  ASSERT_NE(Make("AdventureCampaign"), nullptr);
  EXPECT_TRUE(data.GetRecentLevels().empty());
}

}  // namespace
}  // namespace tesk
