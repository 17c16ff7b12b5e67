// The puzzle's ammunition queue (names to shots, popping front first, the
// special kinds it reports) and the heads-up widget that shows it as a
// small train on its own track, fed only through the two events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/ParseBuffer.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/powerups/PuzzleAmmoQueue.h"
#include "game/powerups/SpecialShots.h"
#include "game/powerups/tests/PowerupTestSupport.h"
#include "game/shooter/PuzzleAmmoDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using shootertest::EventLog;

// A display track in the widget's units: "Feed" and then "Arc01".
const char* kQueueTrack = R"(Verts
{
  Vert 400 -20 0
  Vert 200 -20 0
  Vert 40 -20 0
  Vert 20 -30 0
}
Sections
{
  "Feed" { 0 1 2 }
  "Arc01" { 2 3 }
}
)";

class PuzzleAmmoQueueTest : public powertest::PowerupFixture {
 protected:
  // Reads the four rules each test's queue draws on and registers two tracks in the fake file
  // system: one with "Arc01" and one without.
  PuzzleAmmoQueueTest() {
    Read(powertest::RuleBlock("fireball", "Red", 1.0f) + powertest::RuleBlock("ColorCloud", "Blue", 1.0f) +
         powertest::RuleBlock("ColorReplacer", "Green", 1.0f) + powertest::RuleBlock("wild", "Red", 1.0f));
    files.Add("ui/queue.trk", kQueueTrack);
    files.Add("ui/noarc.trk", "Verts { Vert 0 0 0 Vert 100 0 0 } Sections { \"Feed\" { 0 1 } }");
  }
  // A widget read from its definition, listening to the queue's events.
  std::unique_ptr<UIPuzzleAmmoQueue> Widget(const std::string& track = "ui/queue.trk") {
    auto widget = std::make_unique<UIPuzzleAmmoQueue>();
    // The definition sets the widget's rectangle, its track and the two events it listens to;
    // kThrowSyntaxErrors makes a bad definition throw instead of building a partial widget.
    ParseBuffer definition("Queue { mins 20 40 size 300 40 TrackPath " + track +
                               " EventToPopulateAmmoFrom UIPushAmmoQueue EventToPopFrontAmmoOn "
                               "UIPopFrontAmmoFromQueue }",
                           "Puzzle_Hud", ParseBuffer::kThrowSyntaxErrors);
    widget->ParseDefinition(definition);
    return widget;
  }
  // Summarises the queue front first as kind plus lower-cased colour, so one string comparison
  // checks both what was built and its order.
  static std::string Kinds(const PuzzleAmmoQueue& queue) {
    std::string out;
    for (const auto& ammo : queue.GetQueue()) {
      switch (ammo->GetKind()) {
        case SceneShot::Kind::Ball: out += "ball:" + ammo->GetFlavor()->GetName() + " "; break;
        case SceneShot::Kind::Fireball: out += "fireball "; break;
        case SceneShot::Kind::ColorCloud: out += "cloud:" + ammo->GetFlavor()->GetName() + " "; break;
        case SceneShot::Kind::ColorReplacer: out += "replacer:" + ammo->GetFlavor()->GetName() + " "; break;
        default: out += "other "; break;
      }
    }
    return out;
  }
  ::tesk::testing::LogCapture log;
};

TEST_F(PuzzleAmmoQueueTest, NamesBecomeShotsAndTheWidgetShowsTheFrontAsTheLead) {
  EventLog events({"UIPushAmmoQueue"});
  auto widget = Widget();
  // Building the queue converts each name, drops "Mauve" with a red log line and fires
  // UIPushAmmoQueue once with the shots it kept.
  PuzzleAmmoQueue queue({"Red", "Mauve", "fireball"}, &rules);
  EXPECT_EQ(Kinds(queue), "ball:red fireball ");
  EXPECT_TRUE(log.Has("Invalid shooter ammo 'Mauve' for puzzle queue.", Rgba::kRed)) << log.All();
  EXPECT_FALSE(log.Contains("'Red'"));
  ASSERT_EQ(events.Count("UIPushAmmoQueue"), 1);
  std::vector<PuzzleAmmoDisplay> shown;
  ASSERT_EQ(events.last["UIPushAmmoQueue"].Get("AmmoQueue", &shown), NamedParams::kFound);
  // Two displays for three names: the invalid name sends nothing.
  EXPECT_EQ(shown.size(), 2u);
  // Pusher, fireball, ball: the red ball, the first shot, leads at "Arc01".
  EXPECT_EQ(widget->DescribeTrain(), "PSB");
  const TrainPiece* lead = widget->GetTrain()->GetLeadPiece();
  EXPECT_EQ(lead->GetFlavor(), Flavor("Red"));
  // The lead sits at the very start of "Arc01"; "Feed" is where the rest of the train waits behind
  // it.
  EXPECT_EQ(lead->GetTrackPosition().GetSection()->m_name, "Arc01");
  EXPECT_NEAR(lead->GetTrackPosition().GetDistanceFromSectionStart(), 0.0f, 0.01f);
}

TEST_F(PuzzleAmmoQueueTest, PrefixesAreComparedInAnyCaseAndBadColoursFallThrough) {
  struct Case {
    const char* name;
    const char* kinds;  // empty: no shot
  } cases[] = {
      {"ColorCloudBlue", "cloud:blue "},       {"colorcloudgreen", "cloud:green "},
      {"COLORREPLACERred", "replacer:red "},   {"ColorReplacerMauve", ""},
      {"FIREBALL", "fireball "},               {"wild", "ball:wild "},
      {"blue", "ball:blue "},                  {"ColorCloud", "cloud:green "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mark limits Contains to lines logged since this point, so each case sees only its own
    // warning.
    log.Mark();
    PuzzleAmmoQueue queue({c.name}, &rules);
    EXPECT_EQ(Kinds(queue), c.kinds);
    // !*c.kinds is true exactly when the case expects no shot, so only those cases may log
    // "Invalid shooter ammo".
    EXPECT_EQ(log.Contains("Invalid shooter ammo"), !*c.kinds) << log.All();
  }
}

TEST_F(PuzzleAmmoQueueTest, PopsHandOutTheFrontAndBurstTheLeadNeverThePusher) {
  auto widget = Widget();
  PuzzleAmmoQueue queue({"Red", "Blue", "ColorReplacerGreen"}, &rules);
  // Reads from the pusher toward the lead, back of the queue first: P, then the replacer (S), blue
  // (B), and the red lead (B).
  EXPECT_EQ(widget->DescribeTrain(), "PSBB");
  EventLog events({"UIPopFrontAmmoFromQueue", "PlayEffect"});
  std::vector<std::string> popped;
  for (int i = 0; i < 3; ++i) {
    // Each pop hands over ownership of the front shot and fires UIPopFrontAmmoFromQueue, which
    // makes the widget burst its lead piece.
    std::unique_ptr<ShooterAmmo> shot = queue.PopFrontAmmo();
    ASSERT_NE(shot, nullptr);
    popped.push_back(shot->GetFlavor()->GetName());
  }
  EXPECT_EQ(popped, (std::vector<std::string>{"red", "blue", "green"}));
  EXPECT_EQ(events.Count("UIPopFrontAmmoFromQueue"), 3);
  EXPECT_EQ(widget->DescribeTrain(), "P");
  // A fourth pop gives nothing and says nothing; the pusher stays.
  EXPECT_EQ(queue.PopFrontAmmo(), nullptr);
  EXPECT_EQ(events.Count("UIPopFrontAmmoFromQueue"), 3);
  // A pop event with only the pusher left removes nothing.
  EventSystem::Get().FireEvent("UIPopFrontAmmoFromQueue");
  EXPECT_EQ(widget->DescribeTrain(), "P");
}

TEST_F(PuzzleAmmoQueueTest, TheWidgetKeepsCopiesNotTheShots) {
  auto widget = Widget();
  {
    std::vector<std::unique_ptr<ShooterAmmo>> owned;
    owned.push_back(Ball("Green"));
    owned.push_back(std::make_unique<ColorReplacerProjectile>(Flavor("Blue")));
    NamedParams params;
    params.Set("AmmoQueue", std::vector<ShooterAmmo*>{owned[0].get(), owned[1].get()});
    // The shots are freed at the end of this block, so everything checked below must come from
    // copies the widget made here.
    widget->OnPopulate(params);
  }
  // The shots are gone; the widget still shows, moves and draws its copies.
  ASSERT_EQ(widget->GetShown().size(), 2u);
  EXPECT_EQ(widget->GetShown()[1].kind, SceneShot::Kind::ColorReplacer);
  EXPECT_EQ(widget->GetShown()[1].flavor, Flavor("Blue"));
  EXPECT_EQ(widget->DescribeTrain(), "PSB");
  // Update and Draw run after the shots are gone, and the renderer must still receive calls.
  widget->Update();
  renderer.ClearCalls();
  widget->Draw(UIWS_NORMAL);
  EXPECT_FALSE(renderer.calls().empty());
  // A populate without "AmmoQueue" leaves the pusher alone; loading a scene
  // drops the train.
  widget->OnPopulate(NamedParams());
  EXPECT_EQ(widget->DescribeTrain(), "P");
  // BeginLoadingScene drops the train completely rather than leaving only the pusher.
  EventSystem::Get().FireEvent("BeginLoadingScene");
  EXPECT_EQ(widget->GetTrain(), nullptr);
}

TEST_F(PuzzleAmmoQueueTest, ATrackWithoutArc01IsSaidOnceAndShowsNoTrain) {
  auto first = Widget("ui/noarc.trk");
  auto second = Widget("ui/noarc.trk");
  int said = 0;
  // Counts every error line that names the track: two widgets reading the same bad track must
  // produce exactly one.
  for (const std::string& line : log.Errors()) said += line.find("ui/noarc.trk") != std::string::npos;
  EXPECT_EQ(said, 1) << log.All();
  // The queue's push event reaches a widget with no train; it, the Draw and the pop event below
  // must all pass without one.
  PuzzleAmmoQueue queue({"Red"}, &rules);
  EXPECT_EQ(first->GetTrain(), nullptr);
  first->Draw(UIWS_NORMAL);
  EventSystem::Get().FireEvent("UIPopFrontAmmoFromQueue");
}

TEST_F(PuzzleAmmoQueueTest, WildAndColourReplacerShotsAreFoundAnywhereInTheQueue) {
  struct Case {
    std::vector<std::string> names;
    bool wild, replacer;
  } cases[] = {
      {{}, false, false},
      {{"Red", "Blue"}, false, false},
      {{"Red", "wild"}, true, false},
      {{"Wild"}, true, false},
      {{"fireball", "ColorReplacerRed"}, false, true},
      {{"ColorCloudRed"}, false, false},
      {{"ColorReplacerBlue", "Red", "wild"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    PuzzleAmmoQueue queue(c.names, &rules);
    // The wild check ignores case ("Wild" counts) and looks at every position, and an empty queue
    // has neither kind.
    EXPECT_EQ(queue.HasWildAmmo(), c.wild);
    // A colour cloud shot does not count as a colour replacer.
    EXPECT_EQ(queue.HasColorReplacerAmmo(), c.replacer);
  }
}

}  // namespace
}  // namespace tesk
