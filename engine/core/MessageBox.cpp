/*
 * Keeps one replaceable message-box handler behind a mutex and routes every request through it,
 * falling back to the headless policy handler when none is installed. ShowMessageBox copies the
 * handler under the lock and calls it after releasing it, so a handler may install another handler
 * without deadlocking. The headless handler picks its answer from the policy string and the
 * request's buttons, then logs the question and the answer.
 */
#include "engine/core/MessageBox.h"

#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/engineCommon.h"

namespace tesk {
namespace {

// Function-local statics are built on first call, so the lock and handler exist even when used
// from other static initializers.
std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

MessageBoxHandler& InstalledHandler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

// A caller-set answer wins; otherwise the answer follows the buttons, and Ok boxes, or any value
// outside the four, fall through to Ok.
MessageBoxResult MessageBoxRequest::SafeAnswer() const {
  if (safeAnswer) return *safeAnswer;
  switch (buttons) {
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel: return MessageBoxResult::Cancel;
    case MessageBoxButtons::YesNo: return MessageBoxResult::No;
    case MessageBoxButtons::Ok: break;
  }
  return MessageBoxResult::Ok;
}

const char* MessageBoxResultName(MessageBoxResult result) {
  switch (result) {
    case MessageBoxResult::Ok: return "Ok";
    case MessageBoxResult::Cancel: return "Cancel";
    case MessageBoxResult::Yes: return "Yes";
    case MessageBoxResult::No: return "No";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(HandlerLock());
    handler = InstalledHandler();
  }
  return handler ? handler(request) : PolicyMessageBoxHandler(request);
}

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon) {
  MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.buttons = buttons;
  request.icon = icon;
  return ShowMessageBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerLock());
  MessageBoxHandler previous = std::move(InstalledHandler());
  InstalledHandler() = std::move(handler);
  return previous;
}

MessageBoxResult PolicyMessageBoxHandler(const MessageBoxRequest& request) {
  const char* env = std::getenv("ZEMTI_MSGBOX_POLICY");
  // Lowercased, so "YES" matches "yes"; an unset variable becomes empty and keeps the safe answer.
  const std::string policy = ToLower(env ? env : "");
  MessageBoxResult answer = request.SafeAnswer();
  const char* policyName = "safe";
  if (policy == "yes") {
    policyName = "yes";
    const bool hasYes =
        request.buttons == MessageBoxButtons::YesNo || request.buttons == MessageBoxButtons::YesNoCancel;
    // Example: under "yes" an OkCancel box gets Ok and a YesNoCancel box gets Yes.
    answer = hasYes ? MessageBoxResult::Yes : MessageBoxResult::Ok;
  } else if (policy == "no") {
    policyName = "no";
    switch (request.buttons) {
      case MessageBoxButtons::YesNo:
      case MessageBoxButtons::YesNoCancel: answer = MessageBoxResult::No; break;
      case MessageBoxButtons::OkCancel: answer = MessageBoxResult::Cancel; break;
      case MessageBoxButtons::Ok: answer = MessageBoxResult::Ok; break;
    }
  }
  LogSystem& log = LogSystem::Get();
  log.Log("MessageBox \"%s\": %s\n", request.caption.c_str(), request.text.c_str());
  log.Log("MessageBox answered %s (policy %s)\n", MessageBoxResultName(answer), policyName);
  return answer;
}

}  // namespace tesk
