#pragma once
// TeskException: the engine's exception, carrying a message and a title.
// Report logs the message in red and asks, in a Yes/No box captioned with the
// title, whether to continue:
//   - Yes: returns to the caller (first calling the continue hook, which the
//     render window uses to bring the game window back to the front);
//   - No (or no answer): the exception goes on. Inside a handler of this very
//     exception it is thrown on as it is; otherwise Rethrow is called, which
//     throws a copy of this object (a derived class keeps its own type only
//     when it overrides Rethrow).
//
//   try { ... } catch (TeskException& e) { e.Report(); throw; }
//   ValidationError error(...); error.Report();   // reported on the spot

#include <exception>
#include <functional>
#include <string>

namespace tesk {

class TeskException : public std::exception {
 public:
  TeskException(std::string message, std::string title);
  TeskException(const TeskException&) = default;
  ~TeskException() override = default;

  const char* what() const noexcept override;
  const std::string& GetMessage() const { return m_message; }
  const std::string& GetTitle() const { return m_title; }

  // Throws a copy of this object as a TeskException.
  [[noreturn]] virtual void Rethrow() const;
  // Logs and asks; see above.
  virtual void Report() const;

  // Called when the user chose to continue. One hook, process-wide; empty
  // removes it.
  static void SetContinueHook(std::function<void()> hook);

  // The text after the message in the report box.
  static constexpr const char* kContinueQuestion =
      "\n\nWould you like to continue?  Undesired behavior may occur.";

 private:
  std::string m_message;
  std::string m_title;
};

// Reports the exception being handled before it is let go to end the process,
// as a thread body or the program's main does: a TeskException by Report (which
// may throw it on at once), any other in an "Unhandled Exception" box. Call it
// only inside a catch block, and throw on after it:
//   catch (...) { ReportUnhandledException(); throw; }
void ReportUnhandledException();

}  // namespace tesk
