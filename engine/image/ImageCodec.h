#pragma once
// Image codecs: small stateless objects that read one file format into an
// ImageData and write an ImageData in that format, made on demand by the
// codec registry, Factory<ImageDataLoadSave>, keyed by file extension
// (letter case ignored). Four are built in: "jpg", "png", "tga", "dds".
//
//   std::unique_ptr<ImageDataLoadSave> codec = Factory<ImageDataLoadSave>::Create("png");
//   ImageData image;
//   if (codec && codec->LoadFromFile(TeskPath("GameDataPath", "gfx/logo.png"), image)) ...
//
//   std::vector<std::uint8_t> bytes;              // no file system needed:
//   codec->Encode(image, "logo", bytes);          // the data generators write this way
//
// Reading: a file that does not open answers false without a message; data
// that is not a valid picture of the format is an assertion failure
// (TeskException) naming the file; a truncated file never reads beyond its
// data. Decoding works on the whole file in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"

namespace tesk {

class TeskFile;
class TeskPath;

class ImageDataLoadSave {
public:
    virtual ~ImageDataLoadSave() = default;

    // Opens the path as a binary file for reading; false when it does not
    // open, else Load on it.
    bool LoadFromFile(const TeskPath& path, ImageData& image);
    // Reads the open file from its current position to its end and decodes it.
    virtual bool Load(TeskFile& file, ImageData& image);
    // Encodes the picture and writes it to the open file; answers whether
    // every byte was written.
    virtual bool Save(TeskFile& file, const ImageData& image);

    // Decodes `size` bytes; `name` is used in messages (a file's relative
    // name). On failure the image is left untouched.
    virtual bool Decode(const std::uint8_t* data, std::size_t size, const std::string& name, ImageData& image) = 0;
    // Encodes the picture into `out` (replacing its contents); false when
    // the format cannot hold the picture.
    virtual bool Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) = 0;
};

template <class T>
class Factory;

// The codec registry. The built-in codecs are present from the first use on.
template <>
class Factory<ImageDataLoadSave> {
public:
    using Creator = std::function<std::unique_ptr<ImageDataLoadSave>()>;
    // Stores or replaces the creator under the name; answers true.
    static bool Register(const std::string& name, Creator creator);
    // A new codec, or null when no creator is registered under the name.
    static std::unique_ptr<ImageDataLoadSave> Create(const std::string& name);
    static bool IsValidName(const std::string& name);
};

}  // namespace tesk
