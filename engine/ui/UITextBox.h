#pragma once
// UITextBox (type keyword "TextBox"): a one-line text entry. While it has the
// input it collects printable ASCII characters up to its maximum length,
// "Back" deletes the last one, and a blinking bar follows the text; the keys
// that type (IsTypingKey) are its alone, so no key binding runs for them.
// Asked to commit (its own CommitText, or the event "commitText" that every
// text box listens to) it fires its commit event with the text as
// "TextBoxContents".
// The event commits only the boxes of screens that are shown (or about to
// be): a box of a screen that is loaded but not open keeps quiet, so that
// committing one dialog's box does not also commit a closed dialog's empty
// one. A box outside any screen stack answers it always.
//
//   widget TextBox InputText { mins 300 230 size 310 36 style "Field"
//                              maxlength 16 eventToClearOn UIClearInputBoxTextBox
//                              TextCommitEvent "OnNameTyped" }
//
// A text box starts empty whatever its "defaultvalue", which is kept only to
// be written back.

#include <string>

#include "engine/core/math/Rgba.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

class UITextBox : public UIWidget {
 public:
  UITextBox();
  const char* GetTypeName() const override { return "TextBox"; }
  bool OnInput(const InputEvent& event) override;
  bool IsSelectable() const override { return true; }
  bool IsClickable() const override { return false; }
  bool TakesTyping() const override { return true; }
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void WriteDefinition(std::ostream& out, int indent) const override;
  void Draw(UIWidgetState state) override;

  virtual void SetCommitEvent(const std::string& name) { m_commitEvent = name; }
  // Fires the commit event with "TextBoxContents" unless the box is disabled.
  virtual void CommitText();

  const std::string& GetContents() const { return m_contents; }
  void SetContents(const std::string& text);
  const std::string& GetCommitEvent() const { return m_commitEvent; }
  void OnClear(const NamedParams&) { SetContents(""); }
  void OnCommitText(const NamedParams&);

  int m_maxLength = 8;
  Rgba m_cursorColor{255, 255, 255, 255};
  std::string m_defaultValue;

 private:
  void RefreshText();

  std::string m_contents;
  std::string m_commitEvent;
};

}  // namespace tesk
