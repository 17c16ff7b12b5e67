// The splash sequence's timing (pictures, cross-fades, the logo and its
// loading bar, the fade-out) and the play-time reports.

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/PlayTimeReport.h"
#include "game/flow/SplashScreenSequence.h"

namespace tesk {
namespace {

// Pictures are only counted here; nothing is drawn.
std::unique_ptr<SplashScreenSequence> Splash(int images) {
  auto splash = std::make_unique<SplashScreenSequence>(2.0f, std::vector<Texture*>(images, nullptr), nullptr,
                                                       nullptr, nullptr);
  splash->SetSleepMilliseconds(0);
  return splash;
}

// Runs frames of `step` seconds until the sequence reaches the logo; the
// time that took.
double SecondsToLogo(SplashScreenSequence& splash, double step) {
  double t = 0;
  while (splash.GetState() != SplashScreenSequence::kLogoAndLoadingBar && t < 100) {
    splash.Update(step);
    t += step;
  }
  return t;
}

TEST(SplashScreenSequenceTest, EachPictureShowsTwoSecondsAndFadesOneSecondIntoTheNextOrTheLogo) {
  struct Case {
    int images;
    double seconds;  // until the logo and its bar
  } cases[] = {{0, 1.0}, {1, 3.0}, {2, 6.0}, {3, 9.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images);
    auto splash = Splash(c.images);
    EXPECT_EQ(splash->GetState(), SplashScreenSequence::kShowingImage);
    EXPECT_EQ(splash->GetImageIndex(), c.images ? 0 : -1);
    EXPECT_NEAR(SecondsToLogo(*splash, 0.01), c.seconds, 0.05);
    EXPECT_TRUE(splash->ShowsLoadingBar());
  }
}

TEST(SplashScreenSequenceTest, OnePictureShowsThenCrossFadesIntoTheLogo) {
  auto splash = Splash(1);
  splash->Update(1.9);
  EXPECT_EQ(splash->GetState(), SplashScreenSequence::kShowingImage);
  EXPECT_FALSE(splash->ShowsLogo());
  splash->Update(0.2);  // past 2 s
  EXPECT_EQ(splash->GetState(), SplashScreenSequence::kCrossFading);
  EXPECT_TRUE(splash->ShowsLogo());  // under the fading picture
  EXPECT_FLOAT_EQ(splash->GetFadeAlpha(), 1.0f);
  splash->Update(0.5);
  EXPECT_NEAR(splash->GetFadeAlpha(), 0.5f, 1e-6);
  splash->Update(0.6);
  EXPECT_EQ(splash->GetState(), SplashScreenSequence::kLogoAndLoadingBar);
}

TEST(SplashScreenSequenceTest, TheLoadingBarFillsInFiveSecondsAndStartsAgain) {
  auto splash = Splash(0);
  SecondsToLogo(*splash, 0.5);
  const float start = splash->GetLoadingBarFill();
  splash->Update(2.5);
  EXPECT_NEAR(splash->GetLoadingBarFill(), start + 0.5f, 1e-5);
  splash->Update(2.0);
  splash->Update(1.0);  // past the 5-second cycle: from empty again
  EXPECT_LT(splash->GetLoadingBarFill(), 0.5f);
  EXPECT_GE(splash->GetLoadingBarFill(), 0.0f);
}

TEST(SplashScreenSequenceTest, FadingOutDropsTheBarAndEndsAfterOneSecond) {
  auto splash = Splash(1);
  splash->FadeOut();  // not before the logo
  EXPECT_EQ(splash->GetState(), SplashScreenSequence::kShowingImage);
  SecondsToLogo(*splash, 0.1);
  splash->FadeOut();
  EXPECT_EQ(splash->GetState(), SplashScreenSequence::kFadingOut);
  EXPECT_FALSE(splash->ShowsLoadingBar());
  EXPECT_TRUE(splash->ShowsLogo());
  splash->Update(0.6);
  EXPECT_FALSE(splash->IsDone());
  splash->Update(0.6);
  EXPECT_TRUE(splash->IsDone());
  EXPECT_FLOAT_EQ(splash->GetFadeAlpha(), 0.0f);
}

TEST(PlayTimeReportTest, EachMinuteIsReportedOnceWithTheExcessCarried) {
  PlayTimeReport report;
  report.Start(100.0);
  // Not before the loading screen has gone.
  EXPECT_TRUE(report.Advance(120.0).empty());
  report.SetReporting(true);
  EXPECT_TRUE(report.Advance(59.9).empty());
  EXPECT_EQ(report.Advance(0.5), std::vector<int>{60});
  EXPECT_NEAR(report.GetSecondsSinceReport(), 0.4, 1e-9);  // carried, not dropped
  EXPECT_TRUE(report.Advance(59.6).empty());                // exactly 60 s: nothing yet
  EXPECT_EQ(report.Advance(130.0), (std::vector<int>{60, 60, 60}));
  EXPECT_NEAR(report.GetPlayTime(), 100.0 + 120.0 + 59.9 + 0.5 + 59.6 + 130.0, 1e-9);
  // Bad steps add nothing.
  EXPECT_TRUE(report.Advance(-5.0).empty());
  EXPECT_TRUE(report.Advance(std::numeric_limits<double>::quiet_NaN()).empty());
}

TEST(PlayTimeReportTest, ShutdownReportsOnlyTheUnreportedRemainder) {
  struct Case {
    double run;
    bool reporting;
    int remainder;
  } cases[] = {{59.9, true, 59}, {0.0, true, 0}, {61.0, true, 1}, {61.0, false, 61}, {185.5, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    PlayTimeReport report;
    report.Start(10.0);
    report.SetReporting(c.reporting);
    int reported = 0;
    for (int seconds : report.Advance(c.run)) reported += seconds;
    EXPECT_EQ(report.TakeRemainder(), c.remainder);
    EXPECT_EQ(reported + c.remainder, static_cast<int>(c.run));
    EXPECT_EQ(report.TakeRemainder(), 0);  // once
    EXPECT_NEAR(report.GetPlayTime(), 10.0 + c.run, 1e-9);
  }
}

}  // namespace
}  // namespace tesk
