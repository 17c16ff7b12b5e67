#pragma once
// Console lines printed once a frame has reached the window:
// "EchoAfterPresent <message>" queues a message, and the renderer prints
// every queued one right after the next present of the game window's frame.
// A program driving the game from outside (a test taking a screenshot) learns
// from the line that a frame drawn after its command is on the window.
//
//   EchoAfterPresent Shown      // ... a frame later the console says "Shown"
#include <string>

namespace tesk {

// Queues `message` for the next present.
void QueuePresentNotice(const std::string& message);

// Prints and forgets the queued messages; the renderer calls it after a
// successful present of the game window's frame.
void PrintPresentNotices();

}  // namespace tesk
