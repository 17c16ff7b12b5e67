#pragma once
// AchievementNotice: tells the player that an achievement was unlocked,
// wherever they are (menus, campaign map, a level's heads-up display). It
// answers "AchievementUnlocked": the screen "AchievementNotice" (from the UI
// definition files) shows the achievement's name ("Name", a "#" key, sent to
// the screen as "UIDisplayAchievementName"), plays its "In" animation and the
// effect "AchievementUnlocked", stays for kShowSeconds, plays "Out" and
// goes. Achievements unlocked while one is shown wait their turn. Fired from
// the console ("Event AchievementUnlocked #AchievementTraveler") the name is
// the rest of the line ("Params"); an event without a name shows nothing.
//
// The screen is not pushed on the screen stack: it takes no input and is
// drawn over every screen of the stack, each time the stack has drawn
// ("UIFinishedDrawing").
//
//   auto notice = std::make_unique<AchievementNotice>();   // the game, at start-up
//
// Main thread.

#include <boost/signals2/trackable.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tesk {

class EffectEmitter;
class GameUI;
class NamedParams;
class UIScreen;

class AchievementNotice : public boost::signals2::trackable {
 public:
  static constexpr const char* kScreenName = "AchievementNotice";
  static constexpr const char* kEffectName = "AchievementUnlocked";
  // From the start of "In" to the start of "Out".
  static constexpr double kShowSeconds = 3.0;

  using UIFinder = std::function<GameUI*()>;
  // The screen stack is the running one unless a test gives another.
  explicit AchievementNotice(UIFinder ui = {});
  ~AchievementNotice();

  // The name shown now (empty when none) and how many wait.
  const std::string& GetShowing() const { return m_showing; }
  std::size_t GetWaitingCount() const { return m_waiting.size(); }

  // One frame: the screen's animations, the timer, the effect.
  void Advance(double seconds);
  void Draw();

 private:
  enum Phase { kIdle, kShowing, kLeaving };

  void OnAchievementUnlocked(const NamedParams& params);
  void OnUIFinishedDrawing(const NamedParams& params);
  UIScreen* FindScreen() const;
  void ShowNext();

  UIFinder m_ui;
  std::deque<std::string> m_waiting;
  std::string m_showing;
  Phase m_phase = kIdle;
  double m_shownFor = 0.0;
  bool m_reportedMissingScreen = false;
  std::unique_ptr<EffectEmitter> m_effects;
};

}  // namespace tesk
