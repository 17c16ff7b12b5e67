#pragma once
// The system pointer, shaped after the cursor calls the engine makes.
//
// Display counter: ShowCursor(true) raises it, ShowCursor(false) lowers it,
// and the pointer is seen while the counter is 0 or more (it starts at 0).
//
// Cursor pictures: LoadCursorFromFileA reads a ".cur" file (CursorFile.h)
// into a colour cursor; SetCursor shows one at once; each window keeps a
// class cursor (GetClassCursor / SetClassCursor stand in for the class-long
// calls on GCL_HCURSOR), null meaning the standard arrow. Cursors are shown
// through SDL once video runs; before that only the bookkeeping happens.
//
//   HCURSOR hand = LoadCursorFromFileA("/games/zemti/data/ui/hand.cur");
//   if (hand && SetClassCursor(window, hand) == GetClassCursor(window)) ...
//   DestroyCursor(hand);
#include "compat/win32/Window.h"

namespace tesk {

struct Win32Cursor;
using HCURSOR = Win32Cursor*;

// The counter after the change.
int ShowCursor(bool show);
// Whether the pointer is seen (counter 0 or more).
bool IsSystemCursorShown();

// Null when the file cannot be read or is not a cursor file.
HCURSOR LoadCursorFromFileA(const char* fileName);
bool DestroyCursor(HCURSOR cursor);
// Shows the cursor now (null: the standard arrow); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetClassCursor(HWND window);
// Answers the class cursor it replaced.
HCURSOR SetClassCursor(HWND window, HCURSOR cursor);

}  // namespace tesk
