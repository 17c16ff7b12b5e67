#pragma once
// ControlBinding: keeps one text control or choice and one text field of a
// level in step. Attach shows the field's value in the control, then every
// change the user makes (each keystroke, each choice) goes to the field's
// setter; nothing reaches the file before Save. A field without a setter is
// shown greyed and takes no typing (its control disabled).
// Detach stops that; the destructor detaches. Private to the level editor
// (includes the toolkit).
//
//   ControlBinding<wxTextCtrl> name(textCtrl);
//   name.SetField(doc.Field(LevelFieldId::kDisplayName));
//   name.Detach();
//   name.Attach();
#include <wx/choice.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <utility>

#include "tools/editor/LevelDocument.h"

namespace tesk {

template <class Control>
class ControlBinding : public wxEvtHandler {
 public:
  explicit ControlBinding(Control* control) : m_control(control) {}
  ~ControlBinding() override { Detach(); }
  ControlBinding(const ControlBinding&) = delete;
  ControlBinding& operator=(const ControlBinding&) = delete;

  void SetField(LevelField field) { m_field = std::move(field); }

  void Attach() {
    if (m_control == nullptr) return;
    const wxString value = wxString::FromUTF8(m_field.get ? m_field.get() : std::string());
    const bool editable = static_cast<bool>(m_field.set);
    if constexpr (std::is_same_v<Control, wxChoice>) {
      if (!m_control->SetStringSelection(value)) m_control->SetSelection(wxNOT_FOUND);
      m_control->Enable(editable);
      m_control->Bind(wxEVT_CHOICE, &ControlBinding::OnChanged, this);
    } else {
      m_control->ChangeValue(value);
      m_control->SetEditable(editable);
      m_control->Enable(editable);
      m_control->Bind(wxEVT_TEXT, &ControlBinding::OnChanged, this);
    }
    m_attached = true;
  }

  void Detach() {
    if (!m_attached || m_control == nullptr) return;
    if constexpr (std::is_same_v<Control, wxChoice>) {
      m_control->Unbind(wxEVT_CHOICE, &ControlBinding::OnChanged, this);
    } else {
      m_control->Unbind(wxEVT_TEXT, &ControlBinding::OnChanged, this);
    }
    m_attached = false;
  }

 private:
  void OnChanged(wxCommandEvent& event) {
    if (m_field.set) {
      if constexpr (std::is_same_v<Control, wxChoice>) {
        m_field.set(m_control->GetStringSelection().ToStdString(wxConvUTF8));
      } else {
        m_field.set(m_control->GetValue().ToStdString(wxConvUTF8));
      }
    }
    event.Skip();
  }

  Control* m_control;
  LevelField m_field;
  bool m_attached = false;
};

}  // namespace tesk
