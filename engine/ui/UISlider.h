#pragma once
// UISlider (type keyword "Slider"): a thumb the player drags with the mouse
// or moves a tenth of the track at a time with the arrow keys, along a
// horizontal or vertical track. Its position is a whole number of steps,
// published as a value in a range through a named event; another event sets
// it from outside without publishing. A list box can drive one as its
// scroll bar (SetFraction).
//
//   widget Slider Volume { mins 300 200 size 200 24 style "Slider"
//                          range 0 1 eventOnChange "OnVolume" setValueEvent "UISetVolume" }
//
// It draws the "FilledArea" piece of its style up to the thumb, then the
// "Thumb" piece. An empty range (min = max) always publishes its minimum.

#include <string>

#include "engine/core/math/AABB2d.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

class UISlider : public UIWidget {
 public:
  const char* GetTypeName() const override { return "Slider"; }
  bool OnInput(const InputEvent& event) override;
  bool IsSelectable() const override;
  bool WantsInput() const override { return true; }
  void Update() override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void WriteDefinition(std::ostream& out, int indent) const override;
  void Draw(UIWidgetState state) override;

  // The step becomes fraction x steps (truncated, clamped); a new step fires
  // the change event.
  void SetFraction(float fraction);
  // Handler of the set-value event: "Value" (float) sets the step without
  // firing; ignored while the slider fires its own change.
  void OnSetValue(const NamedParams& params);

  float GetValue() const;
  AABB2d GetThumbRect() const;
  void SetChangeEvent(const std::string& name) { m_eventOnChange = name; }
  const std::string& GetChangeEvent() const { return m_eventOnChange; }

  float m_rangeMin = 0.0f;
  float m_rangeMax = 100.0f;
  int m_step = 0;
  int m_numSteps = 65535;
  int m_thumbSize = 0;
  int m_orientation = 0;  // 0 horizontal, 1 vertical
  int m_sliderType = 1;   // 1 keeps the thumb inside the track, 0 "accurate"
  bool m_dragging = false;

 private:
  void SetStep(long long step);
  void DragToCursor();
  void StepBy(float delta);
  float GetFraction() const;

  bool m_firingChange = false;
  std::string m_eventOnChange;
  std::string m_setValueEvent;
};

}  // namespace tesk
