// Fuzz target: ".cur" cursor files. A picture that decodes must have the
// size it says, its pixels all there and its hot spot inside it.

#include <cstdint>
#include <string>

#include "compat/win32/CursorFile.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    CursorPicture picture;
    std::string why;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (DecodeCursorFile(bytes, picture, &why)) {
        if (picture.width <= 0 || picture.width > 256 || picture.height <= 0 || picture.height > 256)
            fuzz::Fail("a picture of a refused size");
        if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
            fuzz::Fail("the pixels do not fill the picture");
        if (picture.hotspotX < 0 || picture.hotspotX >= picture.width || picture.hotspotY < 0 ||
            picture.hotspotY >= picture.height)
            fuzz::Fail("the hot spot lies outside the picture");
    } else if (why.empty()) {
        fuzz::Fail("a refused file without a reason");
    }
    return 0;
}
