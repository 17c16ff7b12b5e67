// Screen animation scripts: parsing, the time line, easing, init commands
// and the reference points of moves.

#include "engine/ui/UIAnimation.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// Every test here builds screen S from one text with two fixed widgets, then plays animations on
// it and steps time through Advance.
class Animations : public UITest {
 protected:
  // A screen with widgets W and V and the given animation entries.
  UIScreen* Make(const std::string& animations) {
    Build("screen S {\n widget Button W { mins 100 100 size 50 20 color 255 255 255 }\n"
          " widget Label V { mins 10 10 size 5 5 }\n" + animations + "\n}");
    return Screen("S");
  }
  // Advance moves the clock before updating, so the update sees the new time. It updates only this
  // screen, where Step updates the whole screen stack.
  void Advance(UIScreen* screen, double step) {
    ui->GetUIClock()->Update(step);
    screen->Update();
  }
};

TEST_F(Animations, TheLengthAndHandOffComeFromTheTimedCommands) {
  UIScreen* s = Make(
      "animation Empty { init widget W position = absolute 1 2 }\n"
      "animation Long { at 200 ms moveWidget W from relative 0 0 to relative 10 0 over 300 ms\n"
      "                 at 100 ms showWidget W }\n"
      "animation Early { at 0 ms hideWidget W\n animHandoffTime 50 }\n"
      "animation Unset { at 10 ms hideWidget W\n animHandoffTime -1000 }\n"
      "animation Negative { at -50 ms hideWidget W }\n");
  // A length is the latest end of any timed command. Long's move starts at 200 ms and runs 300 ms,
  // so its length is 0.5 s. An unset hand-off is the length plus 1 ms, for example 0.01 becomes
  // 0.011; animHandoffTime -1000 gives the same result. A set value such as 50 is read as
  // milliseconds and gives 0.05.
  struct Case {
    const char* name;
    double length, handoff;
  } cases[] = {{"Empty", 0.0, 0.001}, {"Long", 0.5, 0.501}, {"Early", 0.0, 0.05},
               {"Unset", 0.01, 0.011}, {"Negative", 0.0, 0.001}};
  for (const Case& c : cases) {
    UIAnimation* a = s->FindAnimation(c.name);
    ASSERT_TRUE(a) << c.name;
    EXPECT_DOUBLE_EQ(a->GetLength(), c.length) << c.name;
    EXPECT_NEAR(a->GetHandoffTime(), c.handoff, 1e-12) << c.name;
  }
}

TEST_F(Animations, AnAnimationWithoutTimedCommandsEndsInItsFirstFrame) {
  // The init command takes effect inside PlayAnimation, before any time passes.
  UIScreen* s = Make("animation Empty { init widget W position = absolute 1 2 }");
  // The lower-case name still finds "Empty", so this lookup does not depend on case.
  ASSERT_TRUE(s->PlayAnimation("empty"));
  EXPECT_EQ(s->FindWidget("W")->m_currentPosition, Vector2(1, 2));
  // The zero-length animation counts as running until the next update finishes it.
  EXPECT_FALSE(s->IsReady());
  Advance(s, 0.0001);
  EXPECT_EQ(s->GetCurrentAnimation(), nullptr);
  EXPECT_TRUE(s->IsReady());
}

TEST_F(Animations, TimedCommandsRunInStartOrderOnTheFrameAfterTheirStart) {
  // Commands are sorted by start time. The two at 100 ms keep their file order, so "second" runs
  // before "secondToo".
  UIScreen* s = Make(
      "animation A {\n"
      " at 300 ms consoleCommand \"Rec third\"\n"
      " at 0 ms consoleCommand \"Rec first\"\n"
      " at 100 ms consoleCommand \"Rec second\"\n"
      " at 100 ms consoleCommand \"Rec secondToo\"\n"
      "}");
  s->PlayAnimation("A");
  // At 50 ms only the 0 ms command has run: a command fires on the first update strictly past its
  // start.
  Advance(s, 0.05);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:first"});
  Advance(s, 0.05);  // exactly 100 ms: not yet
  EXPECT_EQ(calls.size(), 1u);
  // At 150 ms both 100 ms commands run in the same update.
  Advance(s, 0.05);
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:first", "Rec:second", "Rec:secondToo"}));
  // One long step runs the 300 ms command and ends the animation in the same update.
  Advance(s, 1.0);
  EXPECT_EQ(calls.back(), "Rec:third");
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(s->GetCurrentAnimation(), nullptr);
}

TEST_F(Animations, InterpolationEndsOnItsTargetAndZeroDurationsJump) {
  UIScreen* s = Make(
      "animation A {\n"
      " at 0 ms moveWidget W from relative 0 0 to relative 100 0 over 100 ms\n"
      " at 0 ms sizeWidget W from 0 0 to 80 40 over 0 ms\n"
      " at 0 ms colorWidget W from 0 0 0 to 200 100 50 over 100 ms speed = Cosine\n"
      " at 0 ms rotateWidget W from 0 to 90 over 100 ms\n"
      " at 0 ms scaleWidgetText W from 1 to 3 over 100 ms\n"
      "}");
  UIWidget* w = s->FindWidget("W");
  s->PlayAnimation("A");
  Advance(s, 0.05);
  // The relative move starts from 100. Halfway through 100 units gives 100 + 50 = 150.
  EXPECT_FLOAT_EQ(w->m_currentPosition.x, 150.0f);
  // A zero duration lands on the end size in the first update.
  EXPECT_EQ(w->m_size, Vector2(80, 40));
  // At half time the Cosine curve gives half the change: 200→100, 100→50, 50→25.
  EXPECT_EQ(w->m_currentColor, Rgba(100, 50, 25));
  Advance(s, 0.08);  // overshoots the end
  // An overshooting step stops at the target. The relative (100,0) added to (100,100) gives
  // (200,100).
  EXPECT_EQ(w->m_currentPosition, Vector2(200, 100));
  EXPECT_EQ(w->m_currentColor, Rgba(200, 100, 50));
  EXPECT_FLOAT_EQ(w->m_rotation, 90.0f);
  EXPECT_FLOAT_EQ(w->m_textScale, 3.0f);
}

TEST_F(Animations, TheLastSpeedCountsAndUnknownParametersDropTheRestOfTheList) {
  UIScreen* s = Make(
      "animation A {\n"
      " at 0 ms colorScreen from 0 0 0 to 100 100 100 over 100 ms speed = Bounce speed = Linear\n"
      " at 0 ms colorWidget W from 0 0 0 to 100 100 100 over 100 ms wobble = 3 speed = Cosine\n"
      "}");
  s->PlayAnimation("A");
  Advance(s, 0.025);
  // A quarter of 100 ms gives 25. That is the linear value, so the later "speed = Linear" replaced
  // Bounce.
  EXPECT_EQ(s->m_color, Rgba(25, 25, 25));
  // The unknown "wobble" ends parameter reading, so Cosine is never seen. W also gets the plain
  // 25, yet the command itself is still kept.
  EXPECT_EQ(s->FindWidget("W")->m_currentColor, Rgba(25, 25, 25)) << "speed after the bad name is lost";
  EXPECT_TRUE(log.Contains("Parse error in screen \"S\", anim \"A\", colorWidget command:"));
  EXPECT_TRUE(log.Contains("Unknown parameter: wobble"));
}

TEST_F(Animations, AParameterListIsTheRestOfItsOwnLine) {
  UIScreen* s = Make(
      "animation A {\n"
      " at 0 ms colorScreen from 0 0 0 to 100 100 100 over 100 ms\n"
      " at 0 ms consoleCommand \"Rec kept\"\n"
      " at 0 ms colorWidget W from 0 0 0 to 9 9 9 over 0 ms }");
  UIAnimation* a = s->FindAnimation("A");
  // Three commands and no errors show two things: colorScreen's parameters did not take in the
  // next line, and the brace after "over 0 ms" still closed the animation.
  EXPECT_EQ(a->GetTimedCommandCount(), 3u);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  s->PlayAnimation("A");
  Advance(s, 0.2);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:kept"});
  EXPECT_EQ(s->FindWidget("W")->m_currentColor, Rgba(9, 9, 9));
}

TEST_F(Animations, StartingResetsWidgetsUnlessToldNotTo) {
  UIScreen* s = Make(
      "animation Mess { init widget W position = absolute 0 0 color = 1 2 3 size = 7 7 rotation = 45 fontSizeScale = 2 hide }\n"
      "animation Reset { }\n"
      "animation Keep { doNotResetWidgetsAtStart }\n");
  UIWidget* w = s->FindWidget("W");
  // Mess's init commands apply at once, including the move to (0,0) and hiding W.
  s->PlayAnimation("Mess");
  EXPECT_EQ(w->m_currentPosition, Vector2(0, 0));
  EXPECT_TRUE(w->m_hidden);
  // With doNotResetWidgetsAtStart, Keep leaves the colour Mess set.
  s->PlayAnimation("Keep");
  EXPECT_EQ(w->m_currentColor, Rgba(1, 2, 3));
  // A default start resets only position, colour and text scale to their defined values. Size,
  // rotation and hidden stay as Mess left them.
  s->PlayAnimation("Reset");
  EXPECT_EQ(w->m_currentPosition, Vector2(100, 100));
  EXPECT_EQ(w->m_currentColor, Rgba(255, 255, 255));
  EXPECT_FLOAT_EQ(w->m_textScale, 1.0f);
  EXPECT_EQ(w->m_size, Vector2(7, 7));
  EXPECT_FLOAT_EQ(w->m_rotation, 45.0f);
  EXPECT_TRUE(w->m_hidden);
}

TEST_F(Animations, ReferencePointsAndScreenMoves) {
  UIScreen* s = Make(
      "animation Scaled { init widget W position = screenRelative 0.5 0 }\n"
      "animation Absolute { at 0 ms moveScreen from absolute 10 20 to absolute 10 20 over 0 ms }\n"
      "animation InitAbsolute { init screen position = absolute 10 20 }\n"
      "animation Teleport { at 0 ms teleportWidget W to absolute 3 4 }\n"
      "animation Current { init widget W position = current 5 5 }\n");
  UIWidget* w = s->FindWidget("W");
  s->PlayAnimation("Scaled");
  // A screenRelative x of 0.5 is half of the 910-unit width, 455. Added to W's 100 it gives 555,
  // while y stays 100.
  EXPECT_EQ(w->m_currentPosition, Vector2(555, 100)) << "half of the 910-unit visible width";
  s->PlayAnimation("Absolute");
  // A timed zero-duration screen move lands after one update. The init form in the next case needs
  // no update.
  Advance(s, 0.01);
  EXPECT_EQ(s->m_currentOffset, Vector2(10, 20));
  s->PlayAnimation("InitAbsolute");
  EXPECT_EQ(s->m_currentOffset, Vector2(10, 20));
  s->PlayAnimation("Teleport");
  // teleportWidget applies on the first update past its start.
  Advance(s, 0.01);
  EXPECT_EQ(w->m_currentPosition, Vector2(3, 4));
  s->PlayAnimation("Current");
  EXPECT_TRUE(log.Has("GetReferencePoint() - UIAMR_FROM_CURRENT not yet implemented!", Rgba::kRed));
  // W ends at its defined (100,100), the position the reset at start gives it.
  EXPECT_EQ(w->m_currentPosition, Vector2(100, 100));
}

TEST_F(Animations, BadCommandsAreReportedAndTheRestOfTheScriptStays) {
  UIScreen* s = Make(
      "animation A {\n"
      " at 0 ms moveWidget Ghost from relative 0 0 to relative 1 1 over 10 ms\n"
      " at 0 ms showWidget Ghost\n"
      " at 0 ms wiggleWidget W\n"
      " at 0 ms moveWidget W from sideways 0 0 to relative 1 1 over 10 ms\n"
      " init sparkle W\n"
      " twirl 3\n"
      " at 0 ms hideWidget V\n"
      "}");
  UIAnimation* a = s->FindAnimation("A");
  ASSERT_TRUE(a);
  // Each bad line is dropped on its own. Only the final "hideWidget V" survives as a timed
  // command.
  EXPECT_EQ(a->GetTimedCommandCount(), 1u);
  // The unknown init type "sparkle" leaves no init command behind.
  EXPECT_EQ(a->GetInitCommandCount(), 0u);
  EXPECT_TRUE(log.Contains("Failed to load widget \"Ghost\" in UI screen \"S\" (file 'UIScreens/test.txt', line 5)"))
      << log.All();
  EXPECT_TRUE(log.Contains("refers to widget \"Ghost\" in a \"showWidget\" command (line 6)"));
  EXPECT_TRUE(log.Contains("unknown animation action \"wiggleWidget\" in animation \"A\" (line 7)"));
  EXPECT_TRUE(log.Contains("unknown movement relative type \"sideways\""));
  EXPECT_TRUE(log.Contains("unknown init command type \"sparkle\""));
  EXPECT_TRUE(log.Contains("unknown UI animation attribute \"twirl\" in animation \"A\""));
}

// A long animation whose timed commands stand after runs of empty lines:
// every command is read, and the bad ones cite the lines they stand on
// (counted as the reading goes, never again from the start).
TEST_F(Animations, TimedCommandsAfterLongRunsOfEmptyLinesCiteTheirOwnLines) {
  std::string script = "animation A {\n";
  int line = 5;  // the screen's own lines come first
  std::vector<int> badLines;
  for (int i = 0; i < 300; ++i) {
    script.append(40, '\n');
    line += 40;
    // Iterations 99, 199 and 299 use a bad relative type. Iterations 50, 150 and 250 add an
    // unknown parameter.
    if (i % 100 == 99) {
      script += " at 0 ms moveWidget W from sideways 0 0 to relative 1 1 over 10 ms\n";
      badLines.push_back(line);
    } else if (i % 100 == 50) {
      script += " at 0 ms colorWidget W from 0 0 0 to 9 9 9 over 1 ms wobble = 3\n";
      badLines.push_back(line);
    } else {
      script += " at " + std::to_string(i) + " ms colorWidget W from 0 0 0 to 9 9 9 over 1 ms\n";
    }
    // Each command line itself takes one line, which this counts after the 40 empty ones.
    ++line;
  }
  script += "}";
  UIScreen* s = Make(script);
  UIAnimation* a = s->FindAnimation("A");
  ASSERT_TRUE(a);
  // Only the three commands with the bad relative type are dropped. The "wobble" commands are
  // reported but kept.
  EXPECT_EQ(a->GetTimedCommandCount(), 300u - 3u);
  for (int bad : badLines) {
    EXPECT_TRUE(log.Contains("line " + std::to_string(bad) + ")")) << bad << "\n" << log.All();
  }
}

}  // namespace
}  // namespace tesk::uitests
