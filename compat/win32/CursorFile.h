#pragma once
// Reading ".cur" cursor files: a small directory of pictures, each with a
// hot spot, stored as device-independent bitmaps (1, 4, 8, 24 or 32 bits a
// pixel, bottom row first) followed by a one-bit transparency mask. The
// first picture of the directory that decodes is taken. Pictures stored as
// PNG inside the file are refused.
//
//   CursorPicture picture;
//   std::string why;
//   if (DecodeCursorFile(bytes, picture, &why)) ... picture.rgba ...
//
// Every count, offset and size is checked against the bytes that are there;
// pictures are at most 256 x 256.
#include <cstdint>
#include <string>
#include <vector>

namespace tesk {

struct CursorPicture {
    int width = 0, height = 0;
    int hotspotX = 0, hotspotY = 0;
    std::vector<std::uint8_t> rgba;   // rows top to bottom, straight alpha
};

// False (with the reason in `why` when given) for anything that is not a
// readable cursor file.
bool DecodeCursorFile(const std::string& bytes, CursorPicture& picture, std::string* why = nullptr);

}  // namespace tesk
