#pragma once
// CampaignBase: whatever the player is playing at the moment (one level, a
// series of levels, the adventure). The game owns at most one campaign and
// drives it: Start when it becomes the one played, Update (unless the game
// is paused) and Draw every frame, OnInput first for every input while it is
// played, End before it is deleted. A campaign that reports IsFinished sends
// the game back to the menus; one that finished because it could not be
// played says why in GetFailureText.
//
//   game->SetCurrentCampaign(std::make_unique<SingleLevelCampaign>("Vale01", "classic", "medium"));

#include <string>

namespace tesk {

class Clock;
struct InputEvent;
class ParseBuffer;

// The game clock campaigns run on (set by the game; null before): its last
// frame step, 0 without a clock.
void SetCampaignGameClock(Clock* clock);
double GetCampaignFrameStep();
// The game clock's time since it started (0 without a clock), and whether
// the game is paused: its clock stopped, or the window without the focus.
double GetCampaignGameTime();
bool IsCampaignGamePaused();

class CampaignBase {
 public:
  virtual ~CampaignBase() = default;
  virtual void Start() = 0;
  virtual void Update() = 0;
  virtual void End() = 0;
  virtual void Draw() {}
  // True: the campaign consumed the event.
  virtual bool OnInput(const InputEvent&) { return false; }
  // Only for a campaign read from a ".campaign" file, before it starts.
  virtual void Parse(ParseBuffer&) {}
  virtual bool IsFinished() const { return false; }
  // Why a finished campaign could not be played, as a text for the player
  // (localized keys expanded); empty when it finished normally. The game
  // shows it once it is back on the menus.
  virtual std::string GetFailureText() const { return {}; }
  virtual std::string GetName() const = 0;
};

}  // namespace tesk
