// Fuzz target: PNG pictures through our reader over libpng. The input is the picture file;
// a picture that decodes must be as large as its pixels say and
// readable everywhere, and a copy written by the same codec must read back
// the same.
#include "fuzz/targets/ImageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tesk::fuzz::FuzzCodec(data, size, "png", true);
    return 0;
}
