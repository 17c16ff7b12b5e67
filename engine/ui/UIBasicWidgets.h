#pragma once
// The simplest widget kinds. A button is exactly the base widget (selectable
// while it has actions, is shown and enabled; a click or "enter" runs its
// actions). A label is never selectable and, without picture or style, shows
// only its text. A timer counts down once armed, shows the whole seconds left
// after its counter label, runs its console line at the time-out and then
// stops or, with "Repeat", starts over.
//
//   widget Label Title { mins 300 40 size 300 40 text "#MainMenuTitle" }
//   widget Timer Countdown { mins 10 10 size 120 20 TimeOut 5 TimeOutCommand "PopDialog" }
//
//   timer->Arm(10.0, "PopDialog", "#ClosesIn");   // code arms timers; no key does

#include <string>

#include "engine/ui/UIWidget.h"

namespace tesk {

class Clock;

class UIButton : public UIWidget {
 public:
  const char* GetTypeName() const override { return "Button"; }
};

class UILabel : public UIWidget {
 public:
  const char* GetTypeName() const override { return "Label"; }
  bool IsSelectable() const override { return false; }
  bool DrawsFilledBox() const override { return false; }
};

class UITimer : public UIWidget {
 public:
  const char* GetTypeName() const override { return "Timer"; }
  bool IsSelectable() const override { return false; }
  void Update() override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;

  // Sets the time-out, restarts the count and runs it.
  void Arm(double timeOut, const std::string& command, const std::string& counterLabel);
  // The clock the timer counts with (not owned); null: the application clock.
  void SetClock(Clock* clock) { m_clock = clock; }

  bool m_repeat = false;
  std::string m_timeOutCommand;
  double m_timeOut = 0.0;
  double m_elapsed = 0.0;
  bool m_running = false;
  std::string m_counterLabel;

 private:
  Clock* m_clock = nullptr;
};

}  // namespace tesk
