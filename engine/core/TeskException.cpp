/*
 * Implements the report path of the engine exception. It logs, asks Yes/No, and then either runs
 * the process-wide continue hook or lets the exception go on. The hook lives in a function-local
 * static guarded by its own mutex, so it can be set on one thread while another reports.
 */
#include "engine/core/TeskException.h"

#include <mutex>

#include "engine/core/DeclinedError.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"

namespace tesk {
namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

std::function<void()>& ContinueHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

TeskException::TeskException(std::string message, std::string title)
    : m_message(std::move(message)), m_title(std::move(title)) {}

const char* TeskException::what() const noexcept { return m_message.c_str(); }

// Throws a TeskException copy, so a derived object that does not override this is thrown as the
// base type.
void TeskException::Rethrow() const { throw TeskException(*this); }

void TeskException::SetContinueHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(HookLock());
  ContinueHook() = std::move(hook);
}

void TeskException::Report() const {
  // The message is text, never a format: it may hold per-cent signs.
  LogSystem::Get().LogColored(Rgba::kRed, "%s", m_message.c_str());
  const MessageBoxResult answer = ShowMessageBox(m_message + kContinueQuestion, m_title,
                                                 MessageBoxButtons::YesNo, MessageBoxIcon::Error);
  if (answer != MessageBoxResult::Yes) {
    // Inside a handler of this very exception: throw it on unchanged.
    if (std::exception_ptr current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const TeskException& handled) {
        if (&handled == this) {
          RememberHandledErrorAsDeclined();
          throw;
        }
      } catch (...) {
      }
    }
    try {
      Rethrow();
    } catch (const TeskException&) {
      // The copy in flight is the one remembered.
      RememberHandledErrorAsDeclined();
      throw;
    }
  }
  // The hook is copied under the lock and called outside it, so a hook that calls SetContinueHook
  // does not deadlock.
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(HookLock());
    hook = ContinueHook();
  }
  if (hook) hook();
}

void ReportUnhandledException() {
  try {
    // `throw;` needs an active exception; called outside a handler it ends the process via
    // std::terminate.
    throw;
  } catch (const TeskException& e) {
    e.Report();
  } catch (const std::exception& e) {
    ShowMessageBox(e.what(), "Unhandled Exception", MessageBoxButtons::Ok, MessageBoxIcon::Error);
  } catch (...) {
    ShowMessageBox("An unknown exception has occurred.", "Unhandled Exception",
                   MessageBoxButtons::Ok, MessageBoxIcon::Error);
  }
}

}  // namespace tesk
