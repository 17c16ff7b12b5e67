#pragma once
// The request to end that comes as a signal (SIGTERM at a logout or a
// shutdown, SIGINT from a terminal, SIGHUP when the terminal goes) rather
// than from the window: no one may be there to answer a box. The handler
// only notes the signal; the main loop takes it and ends the program in
// order (everything saved), telling nothing in a box. A second signal while
// the first is still untaken (the main loop held up) ends the process at
// once, as the signal's default does.
//
//   InstallTerminationSignalHandler();          // once, before SDL starts
//   if (const int signal = TakeTerminationSignal()) ...end in order...

namespace tesk {

void InstallTerminationSignalHandler();
// The signal that asked the program to end since the last call, or 0.
int TakeTerminationSignal();

}  // namespace tesk
