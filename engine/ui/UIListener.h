#pragma once
// UIListener: the base of screens and widgets. It gives them a name and a
// list of on-action entries, each binding an input action ("enter",
// "leftclick", "gainfocus", ... or any name a widget kind or a console line
// uses) to a console line. Running an action fires "WidgetExecuteCommand"
// with the line in "CommandString"; the screen stack runs it.
//
//   onaction enter "GotoScreen Options"        // in a screen file
//   widget->ExecuteAction("enter");            // runs "GotoScreen Options"
//
// A listener is trackable: event handlers bound to it end with it.

#include <boost/signals2/trackable.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace tesk {

class ParseBuffer;

struct UIOnAction {
  std::string action;   // compared ignoring case
  std::string command;  // a console line
};

class UIListener : public boost::signals2::trackable {
 public:
  UIListener() = default;
  UIListener(const UIListener&) = delete;
  UIListener& operator=(const UIListener&) = delete;
  virtual ~UIListener();

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::vector<UIOnAction>& GetActions() const { return m_actions; }
  void AppendAction(UIOnAction entry) { m_actions.push_back(std::move(entry)); }
  // Binds the action to this command alone, in place of any entries it had;
  // an empty command leaves the action unbound.
  void SetAction(const std::string& action, const std::string& command);

  // The first entry for the action (ignoring case), or null.
  const UIOnAction* FindAction(const std::string& action) const;
  // Fires "WidgetExecuteCommand" with the first matching entry's command and
  // answers true; false when the listener has no entry for the action.
  bool ExecuteAction(const std::string& action);

  // Reads an action name (a word or a quoted string) and its command, a
  // double-quoted string that begins on the same line.
  static UIOnAction ParseOnAction(ParseBuffer& buffer);
  // indent tabs, "onaction ", the name, " \"", the command, "\"", a line feed.
  static void WriteOnAction(std::ostream& out, const UIOnAction& entry, int indent);
  void WriteOnActions(std::ostream& out, int indent) const;

 protected:
  std::string m_name;
  std::vector<UIOnAction> m_actions;
};

}  // namespace tesk
