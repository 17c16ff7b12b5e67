#pragma once
// Animated mouse cursors: the cursor system's animation cursors play
// sequences of the animation registry (AnimSystem). The connection is made
// at static initialisation; a program that links this module only through
// tests calls InstallCursorAnimations to make sure it is made.
namespace tesk {

void InstallCursorAnimations();

}  // namespace tesk
