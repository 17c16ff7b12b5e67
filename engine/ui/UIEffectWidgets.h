#pragma once
// Two widget kinds driven by named events.
//
// UIEffectEmitter (type keyword "EffectEmitter") plays a particle effect at
// the widget's place; events start, stop and kill it. It draws only its
// effects.
//
//   widget EffectEmitter Sparks { mins 455 120 EffectName "menu_sparkle" StartOn
//                                 EventToStartEffectsOn UIMainMenuArrived }
//
// UIScrollingWidget (type keyword "ScrollingWidget") shows a text taller than
// its box, clipped to the box, at a scroll position set by an event (0 top,
// 1 bottom) or moved from top to bottom over a given time by an auto-scroll,
// after which it runs its "AutoScrollExit" action.
//
//   widget ScrollingWidget Credits { mins 200 80 size 500 340 text "#CreditsText" wordWrap
//                                    eventToStartAutoScrollOn UIStartCredits
//                                    onaction AutoScrollExit "PopDialog" }
//   Event UIStartCredits 20          // twenty seconds from top to bottom

#include <memory>
#include <string>

#include "engine/ui/UIWidget.h"

namespace tesk {

class Clock;
class EffectEmitter;

class UIEffectEmitter : public UIWidget {
 public:
  UIEffectEmitter();
  ~UIEffectEmitter() override;
  const char* GetTypeName() const override { return "EffectEmitter"; }
  void Update() override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;
  bool DrawsFilledBox() const override { return false; }

  void StartEffects(const NamedParams&);
  void StopEffects(const NamedParams&);
  void KillEffects(const NamedParams&);

  EffectEmitter& GetEmitter() const { return *m_emitter; }
  const std::string& GetEffectName() const { return m_effectName; }

 private:
  std::unique_ptr<EffectEmitter> m_emitter;
  std::string m_effectName;
};

class UIScrollingWidget : public UIWidget {
 public:
  UIScrollingWidget();
  const char* GetTypeName() const override { return "ScrollingWidget"; }
  void Update() override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;

  void OnScroll(const NamedParams& params);
  void StartAutoScroll(const NamedParams& params);
  void StopAutoScroll(const NamedParams&) { m_isAutoScrolling = false; }

  // The y at which the text's top is drawn for the current position.
  float GetTextTop() const;

  float m_scrollPosition = 0.0f;
  double m_autoScrollStart = 0.0;
  double m_autoScrollEnd = 0.0;
  bool m_isAutoScrolling = false;
  std::string m_scrollEvent;

 protected:
  // The text scrolls through the box at its own size, however long it is.
  bool ShrinksWrappedTextToFit() const override { return false; }

 private:
  double Now() const;
  float GetWholeTextHeight() const;
};

}  // namespace tesk
