#pragma once
// Declined errors: a TeskException whose report box the user answered with
// anything but "Yes" (TeskException::Report then throws it on) is
// remembered as declined for as long as it travels up the stack. Where it
// reaches the top of the program or of a thread, the run stops in order
// (Application::StopAfterDeclinedError) rather than crashing:
//
//   try { ... } catch (const TeskException& error) {
//     if (!IsDeclinedAtTop(error)) throw;      // "Yes": on to the top as before
//     GetApplication()->StopAfterDeclinedError(error.GetMessage());
//   }
//
// The mark belongs to the exception object in flight: handlers that throw
// it on with `throw;` keep it, a copy (Rethrow, `throw error;`) does not.

namespace tesk {

class TeskException;

// Inside a catch block: the exception being handled was declined.
bool IsHandledErrorDeclined();

// Inside the catch block of `error`, at the top of the program or of a
// thread: true when the user declines to go on after it, having answered
// "No" where it was reported or answering so now (it is reported here when
// it was not declined yet); false after "Yes" (an error answered "Yes" at
// one top and thrown on is not asked about again at the next).
bool IsDeclinedAtTop(const TeskException& error);

// Used by TeskException::Report, inside a catch block of the exception just
// declined.
void RememberHandledErrorAsDeclined();

}  // namespace tesk
