#pragma once
// Pictures of an X window taken inside the test program itself: the
// window's pixels read from the X server (the display named by DISPLAY) and
// written as an RGB PNG (or kept in memory), and PNG files read back through the engine's own
// image codec. No outside image tool is involved.
//
//   std::string why;
//   if (!CaptureWindow(window, folder / "shot.png", &why)) FAIL() << why;
//   const tesk::ImageData shot = ReadPicture(folder / "shot.png");
//   const tesk::Rgba c = shot.GetPixelColor(10, 20);
#include <filesystem>
#include <string>

#include "engine/image/ImageData.h"

namespace tesk::testing {

// Writes the whole client area of X window `window` as a PNG; false, with
// the reason in `error`, when there is no display, the window is not viewable
// or the file cannot be written.
bool CaptureWindow(unsigned long window, const std::filesystem::path& png, std::string* error = nullptr);

// The same picture kept in memory, as RGB (no file written or read back):
// for a test that looks many times a second.
bool CaptureWindowPicture(unsigned long window, ImageData* picture, std::string* error = nullptr);

// The picture of a PNG file, decoded by the engine's PNG codec; an empty
// picture when the file is missing or unreadable.
ImageData ReadPicture(const std::filesystem::path& png);

}  // namespace tesk::testing
