#pragma once
// UIListBox (type keyword "ListBox"): a scrollable column of text rows. Each
// entry is a key and a display text; the box is filled by a named event
// carrying a "StringPairList" (or SetEntries), reports the selected key
// through another event, and scrolls by a slider and an up and a down
// button of its screen that it links by name. Clicking a row selects it;
// with the keyboard, Up and Down move the selection and Enter announces it.
// The row under the pointer is lit as the selected one is, except after a
// key moved the selection, until the pointer moves.
//
//   widget ListBox Players { mins 300 120 size 300 144 style "List"
//                            EventToPopulateFrom UIDisplayAvailableProfiles
//                            EventToSetSelectedStringFrom UISetSelectedProfile
//                            EventToFireOnSelection OnSelectedProfile
//                            SliderToUse PlayersSlider UpButtonToUse Up DownButtonToUse Down }
//
// Rows are the style's text size + 8 units high; the selected row is drawn
// over the style's "ListboxSelectionBackground" piece.

#include <string>
#include <utility>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

class UIButton;
class UISlider;

// The parameter type of "StringPairList": (key, display text) in order.
using StringPairList = std::vector<std::pair<std::string, LocalizedString>>;

class UIListBox : public UIWidget {
 public:
  const char* GetTypeName() const override { return "ListBox"; }
  bool OnInput(const InputEvent& event) override;
  bool IsSelectable() const override { return true; }
  void Update() override;
  void LinkControls() override;
  void ParseDefinition(ParseBuffer& buffer) override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;

  virtual void SetEntries(const StringPairList& entries);

  std::string GetSelectedString() const;
  void SetSelectedString(const std::string& key, bool fire);
  void FireSelection();
  void Scroll(bool up);

  // Event handlers.
  void OnPopulate(const NamedParams& params);
  void OnSetSelected(const NamedParams& params, bool fire);
  void OnSliderUpdate(const NamedParams& params);
  void OnButton(const NamedParams&, bool up) { Scroll(up); }

  // Forgets a linked control that is about to be deleted.
  void UnlinkControl(const UIWidget* widget);

  const StringPairList& GetEntries() const { return m_entries; }
  int GetFirstVisible() const { return m_firstVisible; }
  int GetSelectedIndex() const { return m_selectedIndex; }
  int GetVisibleRows() const { return m_visibleRows; }
  UISlider* GetLinkedSlider() const { return m_slider; }
  UIButton* GetLinkedUpButton() const { return m_upButton; }
  UIButton* GetLinkedDownButton() const { return m_downButton; }
  // "UIListBox" + box + "OnScreen" + screen + what.
  std::string GetEventName(const std::string& what) const;

  std::string m_eventToFireOnSelection;
  Vector2 m_imagePadding;
  std::string m_sliderToUse;
  std::string m_upButtonToUse;
  std::string m_downButtonToUse;

 private:
  bool OnKey(const InputEvent& event);
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  int GetLargestFirstRow() const;
  float GetRowHeight() const { return GetTextSize() + 8.0f; }
  // The visible row (0-based) whose reacting area holds the point, or -1.
  int FindRowAt(const Vector2& point) const;
  void UpdateSliderPosition();

  int m_selectedIndex = 0;
  int m_firstVisible = 0;
  int m_visibleRows = 3;
  bool m_mouseDown = false;
  // Set when Up or Down moved the selection: the row under the pointer is
  // not lit until the pointer leaves the place it had then.
  bool m_keysLead = false;
  Vector2 m_pointerAtKey;
  UISlider* m_slider = nullptr;
  UIButton* m_upButton = nullptr;
  UIButton* m_downButton = nullptr;
  StringPairList m_entries;
};

}  // namespace tesk
