// The shipped powerups' shop texts say what each level does in play: a
// timed powerup's level names the seconds its effect runs (and its ring
// shows), a speed its factor, the sandstorm the seconds of its rise, the
// train blocker the balls it takes before it bursts (it has no timer and no
// ring), the sizes and counts what the rule hands its shot or pickup; and
// the colour replacer's description says that it changes every ball of the
// struck colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/tests/PowerupEffectsTestSupport.h"
#include "game/powerups/tests/PowerupTestSupport.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "#Key "text"" lines of a strings file.
std::map<std::string, std::string> ReadStrings(const std::string& text) {
  std::map<std::string, std::string> strings;
  const std::regex line(R"(^(#\w+)\s+"([^"]*)\"\s*$)");
  std::istringstream lines(text);
  for (std::string each; std::getline(lines, each);) {
    std::smatch match;
    if (std::regex_match(each, match, line)) strings[match[1]] = match[2];
  }
  return strings;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

class SamplePowerupTexts : public powertest::PowerupFixture {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "run through CTest";
    const fs::path data = fs::path(source) / "data";
    PowerupRuleParser(rules).ParseText(ReadFile(data / "PowerupRules.txt"), "PowerupRules.txt");
    strings = ReadStrings(ReadFile(data / "locale" / "strings" / "English.txt"));
  }

  std::string Text(const std::string& key) {
    const auto found = strings.find(key);
    EXPECT_NE(found, strings.end()) << key;
    return found == strings.end() ? std::string() : found->second;
  }

  // What the level's effect does in play: the seconds it runs, the duration
  // its ring is given (0: no ring), the speed factor it sets, and for the
  // train blocker the balls it takes before it ends.
  struct Played {
    double seconds = 0.0;
    double ring = 0.0;
    double speed = 0.0;
    int balls = 0;
  };
  Played Play(PowerupRule& rule) {
    Played played;
    powerupstest::EventTape tape;
    std::vector<std::string> sounds;
    powerupstest::FakeSounds fakeSounds(sounds);
    powerupstest::EffectRunner runner;
    std::unique_ptr<GameObject> made = rule.CreateEffect(PLAYER_1);
    if (!made) return played;
    GameObject* effect = runner.Add(std::move(made));
    if (std::string(rule.GetName()) == "trainblocker") {
      PowerupEffectTrainBlocker::TryActivate();
      // A minute of play with no ball reaching it: it is still there.
      runner.RunUntil(60.0, 0.05);
      EXPECT_FALSE(effect->IsFinished()) << "a train blocker ran out of time";
      while (!effect->IsFinished() && played.balls < 1000) {
        EventSystem::Get().FireEvent("OnPowerupTrainBlockerDestroyedBall");
        ++played.balls;
      }
    } else {
      // Frames of a quarter second: a time every level's seconds are a whole count of.
      while (!effect->IsFinished() && runner.now < 600.0) runner.Frame(0.25);
      played.seconds = runner.now;
    }
    runner.Clear();
    for (const std::string& line : tape.Take()) {
      std::smatch match;
      if (std::regex_search(line, match, std::regex(R"(^OnPowerupEffectTimeChange \w+ Duration=([\d.]+))"))) {
        played.ring = std::stod(match[1]);
      }
      if (std::regex_search(line, match, std::regex(R"(^Set(Track|Shooter)SpeedModifier SpeedModifier=([\d.]+) P)")) &&
          played.speed == 0.0) {
        played.speed = std::stod(match[2]);
      }
    }
    return played;
  }

  std::map<std::string, std::string> strings;
};

TEST_F(SamplePowerupTexts, EveryLevelSaysWhatItDoesInPlay) {
  int levels = 0;
  for (const auto& owned : rules.GetRules()) {
    PowerupRule& rule = *owned;
    const std::string name = rule.GetName();
    ASSERT_EQ(rule.GetNumLevels(), 4) << name;
    for (int level = 0; level < rule.GetNumLevels(); ++level) {
      SCOPED_TRACE(name + " level " + std::to_string(level + 1));
      rule.SetLevel(static_cast<unsigned>(level));
      const std::string text = Text(rule.GetLevelDescription());
      const Played played = Play(rule);
      std::vector<std::string> says;
      if (name == "trainblocker") {
        EXPECT_EQ(played.ring, 0.0) << "a train blocker shows a ring";
        says.push_back("takes " + std::to_string(played.balls) + " balls");
      } else if (name == "sandstorm") {
        says.push_back("rises in " + Figure(played.seconds) + " s");
      } else if (played.ring > 0.0) {
        // The ring starts full at the seconds the effect runs.
        EXPECT_EQ(played.ring, played.seconds);
        says.push_back("lasts " + Figure(played.seconds) + " s");
      }
      if (played.speed > 0.0) says.push_back(Figure(std::round(played.speed * 100.0)) + "% speed");
      if (rule.GetParameter("radius") > 0.0f) says.push_back("radius " + Figure(rule.GetRadius()));
      if (rule.GetParameter("width") > 0.0f) says.push_back("width " + Figure(rule.GetWidth()));
      if (rule.GetNumTrains() > 0) {
        says.push_back(std::to_string(rule.GetNumTrains()) + (rule.GetNumTrains() == 1 ? " chain" : " chains"));
      }
      if (rule.GetNumBalls() > 0.0f) says.push_back(Figure(rule.GetNumBalls()) + " balls");
      for (const std::string& part : says) EXPECT_NE(text.find(part), std::string::npos) << text << " | " << part;
      // A powerup whose effect has no timer says no time.
      if (played.ring == 0.0 && name != "sandstorm") {
        EXPECT_EQ(text.find(" s,"), std::string::npos) << text;
        EXPECT_FALSE(text.ends_with(" s")) << text;
      }
      ++levels;
    }
  }
  EXPECT_EQ(levels, 64);
}

// The colour replacer changes every ball of the colour it strikes, in every
// chain (the scene's handler); its shop text says so, as its puzzle's
// introduction does.
TEST_F(SamplePowerupTexts, TheColourReplacerSaysItChangesEveryBallOfTheStruckColour) {
  const std::string text = Text(rules.Find("colorreplacer")->GetDescription());
  EXPECT_NE(text.find("every ball of the colour it strikes"), std::string::npos) << text;
  EXPECT_NE(text.find("in every chain"), std::string::npos) << text;
}

}  // namespace
}  // namespace tesk
