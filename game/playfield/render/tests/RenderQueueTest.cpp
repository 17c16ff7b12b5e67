// The render queue: ordering, filters, the debug switches and their console
// commands.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/render/RenderQueueDebug.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// A command that writes its label into a shared list when it runs.
class LabelCommand : public RenderQueue::RenderCommand {
 public:
  // The group pointer is stored, not copied. The tests pass string literals, which outlive every
  // command.
  LabelCommand(std::vector<std::string>* out, std::string label, SceneRenderPass pass, float depth,
               std::uint32_t sequence = 0, const char* group = nullptr)
      : m_out(out), m_label(std::move(label)), m_pass(pass), m_depth(depth),
        m_sequence(sequence), m_group(group) {}
  // Records the label, so the test sees the order in which the commands ran.
  void Execute() override { m_out->push_back(m_label); }
  SceneRenderPass GetPass() const override { return m_pass; }
  float GetDepth() const override { return m_depth; }
  std::uint32_t GetSequence() const override { return m_sequence; }
  const char* GetGroup() const override { return m_group; }

 private:
  std::vector<std::string>* m_out;
  std::string m_label;
  SceneRenderPass m_pass;
  float m_depth;
  std::uint32_t m_sequence;
  const char* m_group;
};

// The debug switches are process-wide, so each test starts and ends with ResetAll to keep one
// test's toggles out of the next.
class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { RenderQueueDebug::ResetAll(); }
  void TearDown() override { RenderQueueDebug::ResetAll(); }

  void Add(std::string label, SceneRenderPass pass, float depth, std::uint32_t sequence = 0,
           const char* group = nullptr) {
    queue.Add(std::make_unique<LabelCommand>(&ran, std::move(label), pass, depth, sequence, group));
  }
  // Runs the whole frame path: reflection drop, debug filters, sort, execute and clear. It returns
  // the labels in run order, and the queue must be empty afterwards.
  std::vector<std::string> Run(bool reflections = true) {
    ran.clear();
    queue.DrawAndClear(reflections);
    EXPECT_EQ(queue.GetCount(), 0u);
    return ran;
  }

  RenderQueue queue;
  std::vector<std::string> ran;
};

// Passes order first regardless of depth, so p2 at -5 runs before p3 at -100. Within pass 8,
// depths -1, 0 and 1 run in order and NaN sorts after every number. At equal depth, sequence 1
// runs before 0xFFFFFFFF, and the three d1 commands with equal keys keep their queue order: first,
// second, third.
TEST_F(RenderQueueTest, SortsByPassThenDepthThenSequenceKeepingQueueOrderOfEqualKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Add("p3 -100", Reflections, -100.0f);
  Add("p2 -5", BackgroundAboveBalls, -5.0f);
  Add("p11", AboveEverything, 0.0f);
  Add("p8 d1 first", ForegroundBalls, 1.0f);
  Add("p8 d0 seq max", ForegroundBalls, 0.0f, 0xFFFFFFFFu);
  Add("p8 d0 seq 1", ForegroundBalls, 0.0f, 1u);
  Add("p8 d1 second", ForegroundBalls, 1.0f);
  Add("p8 nan", ForegroundBalls, nan);
  Add("p8 d-1", ForegroundBalls, -1.0f);
  Add("p0", BackgroundBelowBalls, 1000.0f);
  Add("p8 d1 third", ForegroundBalls, 1.0f);
  EXPECT_EQ(Run(), (std::vector<std::string>{"p0", "p2 -5", "p3 -100", "p8 d-1", "p8 d0 seq 1",
                                             "p8 d0 seq max", "p8 d1 first", "p8 d1 second",
                                             "p8 d1 third", "p8 nan", "p11"}));
}

struct Drawable {
  int draws = 0;
  void Draw() { ++draws; }
};

// Both calls bind the same object, so it is drawn twice. The call without a group stores an empty
// string, which GetGroup answers as null. Adding null leaves the count at 2.
TEST_F(RenderQueueTest, BoundCallsRunTheMemberFunctionAndAnswerTheirKeys) {
  Drawable text;
  queue.AddCall(&text, &Drawable::Draw, AboveGameplay, 0.0f, "FloatingGameText");
  queue.AddCall(&text, &Drawable::Draw, MidgroundBalls, 2.5f);
  ASSERT_EQ(queue.GetCount(), 2u);
  const RenderQueue::RenderCommand& first = *queue.GetCommands()[0];
  EXPECT_EQ(first.GetPass(), AboveGameplay);
  EXPECT_EQ(first.GetDepth(), 0.0f);
  EXPECT_EQ(first.GetSequence(), 0u);
  EXPECT_STREQ(first.GetGroup(), "FloatingGameText");
  EXPECT_EQ(queue.GetCommands()[1]->GetGroup(), nullptr);
  queue.Add(nullptr);
  EXPECT_EQ(queue.GetCount(), 2u);
  queue.DrawAndClear(true);
  EXPECT_EQ(text.draws, 2);
}

// Execute is called without Sort, so what stays runs in queue order. The pass removal takes b and
// e, and the case-insensitive group removal takes a and c, leaving d and f.
TEST_F(RenderQueueTest, RemovalsKeepTheOrderOfWhatStays) {
  Add("a", ForegroundBalls, 0, 0, "Pieces");
  Add("b", Reflections, 0);
  Add("c", ForegroundBalls, 0, 0, "PIECES");
  Add("d", ForegroundBalls, 0, 0, "Switches");
  Add("e", Reflections, 0, 0, "pieces");
  Add("f", ForegroundBalls, 0);
  queue.RemovePass(Reflections);
  queue.RemoveGroup("pieces");
  queue.Execute();
  EXPECT_EQ(ran, (std::vector<std::string>{"d", "f"}));
  queue.Clear();
}

// DrawAndClear(false) drops Reflections even with every debug switch on; only passing true lets
// that pass run.
TEST_F(RenderQueueTest, AMapWithoutReflectionsNeverRunsTheReflectionsPass) {
  Add("reflection", Reflections, 0);
  Add("ball", ForegroundBalls, 0);
  EXPECT_EQ(Run(false), std::vector<std::string>{"ball"});
  RenderQueueDebug::TogglePass("AllOn");
  Add("reflection", Reflections, 0);
  EXPECT_EQ(Run(false), std::vector<std::string>{});
  Add("reflection", Reflections, 0);
  EXPECT_EQ(Run(true), std::vector<std::string>{"reflection"});
}

// The lower-case name switches ForegroundBalls off, so only the AboveGameplay command runs.
TEST_F(RenderQueueTest, TogglePassSwitchesByNameInAnyCaseAndRefusesUnknownNames) {
  testing::LogCapture log;
  RenderQueueDebug::TogglePass("foregroundballs");
  EXPECT_FALSE(RenderQueueDebug::IsPassEnabled(ForegroundBalls));
  Add("ball", ForegroundBalls, 0);
  Add("text", AboveGameplay, 0);
  EXPECT_EQ(Run(), std::vector<std::string>{"text"});

  // "Foreground" is only a prefix of a pass name, so it is refused with one logged error. The loop
  // below checks that every other switch kept its state.
  RenderQueueDebug::TogglePass("Foreground");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Invalid pass 'Foreground'."});
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    EXPECT_EQ(RenderQueueDebug::IsPassEnabled(static_cast<SceneRenderPass>(pass)),
              pass != ForegroundBalls);
  }
  RenderQueueDebug::TogglePass("FOREGROUNDBALLS");
  EXPECT_TRUE(RenderQueueDebug::IsPassEnabled(ForegroundBalls));
}

// AllOff, after two single toggles, turns every pass off. AllOn then turns all twelve back on,
// including the two switched off one by one, because it fills the whole array rather than undoing
// steps.
TEST_F(RenderQueueTest, AllOffDrawsNothingAndAllOnRestoresPassesSwitchedOffOneByOne) {
  RenderQueueDebug::TogglePass("Reflections");
  RenderQueueDebug::TogglePass("AboveEverything");
  RenderQueueDebug::TogglePass("alloff");
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    Add(SceneRenderPassNameTable[pass], static_cast<SceneRenderPass>(pass), 0);
  }
  EXPECT_TRUE(Run().empty());
  RenderQueueDebug::TogglePass("ALLON");
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    Add(SceneRenderPassNameTable[pass], static_cast<SceneRenderPass>(pass), 0);
  }
  EXPECT_EQ(Run().size(), 12u);
}

// Toggling "pieces" re-enables the group hidden as "Pieces", because names are stored lower-case.
// A group missing from the known list can be hidden too, and "ALL" empties the set.
TEST_F(RenderQueueTest, ToggleGroupHidesAndShowsAGroupAndAllShowsEveryGroup) {
  auto fill = [this] {
    Add("piece", ForegroundBalls, 0, 0, "Pieces");
    Add("switch", ForegroundBalls, 0, 0, "Switches");
    Add("custom", ForegroundBalls, 0, 0, "MyGroup");
  };
  RenderQueueDebug::ToggleGroup("Pieces");
  fill();
  EXPECT_EQ(Run(), (std::vector<std::string>{"switch", "custom"}));
  RenderQueueDebug::ToggleGroup("pieces");
  fill();
  EXPECT_EQ(Run(), (std::vector<std::string>{"piece", "switch", "custom"}));
  RenderQueueDebug::ToggleGroup("Switches");
  RenderQueueDebug::ToggleGroup("mygroup");  // any name, known or not
  fill();
  EXPECT_EQ(Run(), std::vector<std::string>{"piece"});
  RenderQueueDebug::ToggleGroup("ALL");
  EXPECT_TRUE(RenderQueueDebug::GetDisabledGroups().empty());
  fill();
  EXPECT_EQ(Run().size(), 3u);
}

// Only whole names match, in any case. A prefix, an empty string, a longer name and null all give
// -1.
TEST(SceneRenderPassTest, NamesLookUpIgnoringCase) {
  struct Case {
    const char* name;
    int pass;
  } cases[] = {{"BackgroundBelowBalls", 0}, {"reflections", 3}, {"MIDGROUNDBALLS", 5},
               {"AboveEverything", 11},     {"Above", -1},       {"", -1},
               {"AboveEverythingX", -1}};
  for (const Case& c : cases) EXPECT_EQ(GetSceneRenderPassByName(c.name), c.pass) << c.name;
  EXPECT_EQ(GetSceneRenderPassByName(nullptr), -1);
}

// Registers the commands with the fixture's own handles and unregisters them in TearDown. The
// switches are reset on both sides.
class RenderQueueCommandsTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    RenderQueueDebug::ResetAll();
    RenderQueueDebug::RegisterCommands(togglePass, toggleGroup);
    log.Mark();
  }
  void TearDown() override {
    UnregisterConsoleCommand(togglePass);
    UnregisterConsoleCommand(toggleGroup);
    RenderQueueDebug::ResetAll();
    ConsoleTest::TearDown();
  }
  CommandHandle togglePass, toggleGroup;
};

// After Reflections and Pieces are switched off, the listings show exactly those two as Off.
// Passes are listed in enum order and groups in kKnownDrawGroups order. The help text checked is
// the one RegisterCommands passes.
TEST_F(RenderQueueCommandsTest, CommandsListTheirStatesWithoutArguments) {
  commands->ExecuteCommandString("TogglePass Reflections");
  commands->ExecuteCommandString("togglegroup Pieces");
  log.Mark();
  commands->ExecuteCommandString("TogglePass");
  std::vector<std::string> expected{">>Passes:", ">>>>AllOn:    Turns all passes on",
                                    ">>>>AllOff:    Turns all passes off"};
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    expected.push_back(std::string(">>>>") + SceneRenderPassNameTable[pass] + ":    " +
                       (pass == Reflections ? "Off" : "On"));
  }
  EXPECT_EQ(log.Texts(), expected);
  log.Mark();
  commands->ExecuteCommandString("ToggleGroup");
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             ">>Groups:", ">>>>All:    Enable all groups",
                             ">>>>FallingCatchable:    On", ">>>>Pieces:    Off",
                             ">>>>Placeables:    On", ">>>>ShooterAmmo:    On",
                             ">>>>Reflectors:    On", ">>>>Switches:    On",
                             ">>>>FloatingGameText:    On"}));
  ASSERT_NE(commands->FindCommand("TogglePass"), nullptr);
  EXPECT_EQ(commands->FindCommand("TogglePass")->help,
            "Turns a render pass on or off, just type 'TogglePass' with no args for list of all "
            "passes and their states.");
}

}  // namespace
}  // namespace tesk
