/*
 * Keeps a mutex-guarded list of messages that QueuePresentNotice appends to and
 * PrintPresentNotices empties in one batch into the log; a static object registers
 * "EchoAfterPresent" during static initialisation, so the console feeds the queue.
 */
#include "engine/render/PresentNotices.h"

#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/console/InternalCommand.h"

namespace tesk {

namespace {

std::mutex g_lock;
std::vector<std::string> g_notices;

struct PresentNoticeCommand {
  PresentNoticeCommand() {
    RegisterConsoleCommand(
        handle, "EchoAfterPresent", [](const std::string& arguments) { QueuePresentNotice(arguments); }, nullptr,
        "Print a message to the console once the next frame has been presented", "EchoAfterPresent <message>");
  }
  CommandHandle handle;
};

// Built before main, so the command is registered for the program's lifetime while its handle
// lives here.
PresentNoticeCommand g_command;

}  // namespace

void QueuePresentNotice(const std::string& message) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_notices.push_back(message);
}

void PrintPresentNotices() {
  std::vector<std::string> notices;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_notices.empty()) return;
    // Swapping takes the whole queue and lets logging run outside the lock, so a message queued
    // during printing waits for the next present.
    notices.swap(g_notices);
  }
  for (const std::string& notice : notices) LogSystem::Get().Log("%s\n", notice.c_str());
}

}  // namespace tesk
