#pragma once
// The system pointer's display counter, shaped after the call the engine
// makes: ShowCursor(true) raises the counter, ShowCursor(false) lowers it,
// and the pointer is seen while the counter is 0 or more (it starts at 0).
// The pointer is shown and hidden through SDL once video runs; the counter
// is kept either way.
//
//   ShowCursor(false);   // hidden: the game draws its own cursor
namespace tesk {

// The counter after the change.
int ShowCursor(bool show);
// Whether the pointer is seen (counter 0 or more).
bool IsSystemCursorShown();

}  // namespace tesk
