#pragma once
// The request to end that comes as a signal (SIGTERM at a logout or a
// shutdown, SIGINT from a terminal, SIGHUP when the terminal goes) rather
// than from the window: no one may be there to answer a box. The handler
// only notes the signal; the main loop takes it and ends the program in
// order (everything saved), asking nothing.
//
//   InstallTerminationSignalHandler();          // once, before SDL starts
//   if (const int signal = TakeTerminationSignal()) ...end in order...
//
// Signals often come in twos and threes a few microseconds apart (a closed
// terminal sends SIGHUP twice, a logout SIGTERM then SIGHUP): more of them
// change nothing while the program ends in order. Only a program that has
// not ended kHeldUpAfter after the first signal, and was asked again, is
// held up (a box on its main thread, a load that does not stop): it then
// ends at once, as the signal's default ends it. Every save goes to a
// temporary file first, so nothing saved before is lost even then.
//
// A box the system shows in a process of its own (BoxProcessScope) is
// closed by the first signal, as if no one answered it, so that the thread
// waiting on it goes on; a box asked for after a signal is not shown
// (HasTerminationSignalArrived).

#include <chrono>
#include <memory>

namespace tesk {

inline constexpr std::chrono::milliseconds kHeldUpAfter{20000};

// `heldUpAfter` is for tests; the program keeps kHeldUpAfter. The first
// call starts the thread that watches the signals; later calls change
// nothing.
void InstallTerminationSignalHandler(std::chrono::milliseconds heldUpAfter = kHeldUpAfter);
// The signal that asked the program to end since the last call, or 0.
int TakeTerminationSignal();
// Whether any signal asked the program to end (taken or not).
bool HasTerminationSignalArrived();

// While one lives, the processes that the thread which made it starts are
// a box shown by a process of its own (the system's message box forks
// one): a termination signal ends them, so that the thread waiting on the
// box goes on. Processes the thread had already started are left alone.
class BoxProcessScope {
 public:
  BoxProcessScope();
  ~BoxProcessScope();
  BoxProcessScope(const BoxProcessScope&) = delete;
  BoxProcessScope& operator=(const BoxProcessScope&) = delete;

  // Whether a termination signal closed the box (its process ended).
  bool ClosedBySignal() const;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace tesk
