// Fuzz target: DDS pictures through our reader (the header, block and
// uncompressed data). The input is the picture file;
// a picture that decodes must be as large as its pixels say and
// readable everywhere.
#include "fuzz/targets/ImageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tesk::fuzz::FuzzCodec(data, size, "dds", false);
    return 0;
}
