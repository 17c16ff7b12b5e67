#pragma once
// Message boxes: a question or notice for the person at the machine. The
// handler is replaceable: the application installs one that shows a real
// box when a display exists. The default handler, used when nobody can
// click, answers from the environment variable ZEMTI_MSGBOX_POLICY:
//   "safe" (or unset or anything else): the request's safe answer;
//   "yes": Yes (or Ok) to every box;  "no": No (or Cancel, or Ok) to every box;
// and logs the question and the answer.
//
//   MessageBoxRequest box{text, "Syntax Error", MessageBoxButtons::YesNo,
//                         MessageBoxIcon::Error};
//   if (ShowMessageBox(box) == MessageBoxResult::Yes) ...
//
// The safe answer of a request is No for Yes/No, Cancel for Ok/Cancel and
// Yes/No/Cancel, and Ok for Ok boxes, unless the caller sets another.

#include <functional>
#include <optional>
#include <string>

namespace tesk {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Information, Warning, Error };
enum class MessageBoxResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
  // The answer given when nobody can answer; unset = the default above.
  std::optional<MessageBoxResult> safeAnswer;

  MessageBoxResult SafeAnswer() const;
};

using MessageBoxHandler = std::function<MessageBoxResult(const MessageBoxRequest&)>;

// Shows the box through the installed handler (any thread; the box is modal
// for the calling thread only).
MessageBoxResult ShowMessageBox(const MessageBoxRequest& request);
MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon);

// Installs a handler; an empty one puts the default handler back. Returns
// the handler that was installed before (empty for the default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The headless handler: the answer from ZEMTI_MSGBOX_POLICY, logged.
MessageBoxResult PolicyMessageBoxHandler(const MessageBoxRequest& request);

const char* MessageBoxResultName(MessageBoxResult result);

}  // namespace tesk
