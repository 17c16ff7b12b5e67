#pragma once
// Handing parts of a window's back buffer to the window, where the driver
// can, instead of swapping the whole buffer.
//
// A software rasterizer spends most of a frame filling pixels and copying the
// finished picture to the window; when only a few parts of the picture
// changed, the device draws those again and hands only them over. That needs
// a back buffer that keeps its pixels from frame to frame: it is never
// swapped, only copied from. Asked for the window whose context is current.
#include <vector>

#include "compat/d3d8/FrameChanges.h"

namespace tesk {

// Whether parts of the current window can be handed over (the window
// system offers the copy, and the renderer draws in software, where it pays).
bool CanCopyWindowParts();
// Hands the rectangles (top-left origin) of the current window's back
// buffer, which is `height` pixels high, to the window; the back buffer
// keeps its pixels.
void CopyWindowParts(const std::vector<ScreenRect>& parts, int height);

}  // namespace tesk
