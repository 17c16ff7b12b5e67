/*
 * Keeps a listener's on-action bindings and turns one into a console command. Lookups compare
 * action names ignoring case, and the first matching entry wins. ExecuteAction hands that entry's
 * command to the event system as "WidgetExecuteCommand". The parse and write helpers read and emit
 * the screen-file form `onaction name "command"`.
 */
#include "engine/ui/UIListener.h"

#include <ostream>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"

namespace tesk {

UIListener::~UIListener() = default;

// Linear scan that returns the first match, so an entry added later by AppendAction for the same
// action (in any case) is never found while an earlier one exists.
const UIOnAction* UIListener::FindAction(const std::string& action) const {
  for (const UIOnAction& entry : m_actions) {
    if (CompareNoCase(entry.action, action) == 0) return &entry;
  }
  return nullptr;
}

void UIListener::SetAction(const std::string& action, const std::string& command) {
  // Removes every entry for the action, whatever its case, so after a non-empty command is
  // appended exactly one entry remains; for example, "Enter" and "enter" are both dropped before
  // the new one is pushed.
  std::erase_if(m_actions, [&](const UIOnAction& entry) { return CompareNoCase(entry.action, action) == 0; });
  if (!command.empty()) m_actions.push_back(UIOnAction{action, command});
}

bool UIListener::ExecuteAction(const std::string& action) {
  const UIOnAction* entry = FindAction(action);
  if (!entry) return false;
  // Copies: the command may rebuild or delete this listener.
  const std::string command = entry->command;
  const std::string name = m_name;
  NamedParams params;
  params.Set("CommandString", command);
  EventSystem::Get().FireEvent("WidgetExecuteCommand", &params);
  // The log call runs after the event and reads only the local copies and the caller's action
  // string, never this listener's members.
  LogSystem::Get().LogLevel(kLogLevelTrace, "GameUI: UIListener '%s' executing action '%s': '%s'",
                            name.c_str(), action.c_str(), command.c_str());
  return true;
}

UIOnAction UIListener::ParseOnAction(ParseBuffer& buffer) {
  UIOnAction entry;
  entry.action = buffer.ReadString();
  // The command starts on the action's line.
  const std::string& text = buffer.GetText();
  std::size_t pos = static_cast<std::size_t>(buffer.GetPosition());
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
  if (pos >= text.size() || text[pos] != '"') {
    // The reader is moved to the first non-blank byte, so the syntax error points at the byte that
    // is not a quote.
    buffer.SetPosition(static_cast<int>(pos));
    buffer.ThrowSyntaxError("Couldn't find expected '\"' character.");
  }
  entry.command = buffer.ReadQuotedString();
  return entry;
}

void UIListener::WriteOnAction(std::ostream& out, const UIOnAction& entry, int indent) {
  // A negative indent is clamped to zero tabs.
  out << std::string(static_cast<std::size_t>(std::max(indent, 0)), '\t') << "onaction "
      << entry.action << " \"" << entry.command << "\"\n";
}

void UIListener::WriteOnActions(std::ostream& out, int indent) const {
  for (const UIOnAction& entry : m_actions) WriteOnAction(out, entry, indent);
}

}  // namespace tesk
