#pragma once
// Image: an ImageData that knows the names it was loaded from (a colour
// path and an alpha path, both without extension) and carries the
// operations that rework pixels. It loads a colour picture (".jpg", ".png",
// ".tga") with an optional separate gray alpha picture (".png"), by name
// through the file system.
//
//   Image picture(TeskPath("GameDataPath", "gfx/pieces"), TeskPath());
//   // gfx/pieces.jpg (say) with gfx/pieces_alpha.png as its alpha, when that exists
//   if (picture.GetDataType() == IMAGE_DATA_INVALID) ... // not found
//
// LoadImageWithExtension reads one file by name and extension through the
// codec registry (ImageCodec.h).
#include <string>

#include "engine/files/TeskPath.h"
#include "engine/image/ImageData.h"

namespace tesk {

class Image : public ImageData {
public:
    Image() = default;
    explicit Image(const ImageData& data) : ImageData(data) {}
    // Loads the colour picture and its alpha picture (LoadWithAlpha).
    Image(const TeskPath& colour, const TeskPath& alpha);

    ImageDataType GetPixelFormat() const { return GetDataType(); }
    const TeskPath& GetColorPath() const { return m_colourPath; }
    const TeskPath& GetAlphaPath() const { return m_alphaPath; }
    void SetPaths(const TeskPath& colour, const TeskPath& alpha) { m_colourPath = colour, m_alphaPath = alpha; }

    // Gray becomes gray-alpha and RGB becomes RGBA, the new alpha bytes 255;
    // pictures with alpha stay. Another format is an assertion failure.
    void AddAlphaChannel();
    // Copies the gray values of `alpha` into this picture's alpha channel,
    // pixel by pixel in buffer order. `alpha` must be gray and this picture
    // must have alpha (assertion failures otherwise); a picture of another
    // size is logged and ignored (answers false).
    bool SetAlphaFromImage(const ImageData& alpha, const TeskPath& name);
    // Stores both paths; loads the colour picture ("jpg", "png", "tga", then
    // the path's own extension) and, when it exists, the alpha picture (the
    // alpha path with ".png", or the colour path with "_alpha.png").
    void LoadWithAlpha(const TeskPath& colour, const TeskPath& alpha);

private:
    bool LoadColorImage(const TeskPath& colour);
    void LoadAlphaImage(const TeskPath& alphaFile);

    TeskPath m_colourPath;
    TeskPath m_alphaPath;
};

// The text after the last '.' of the relative name, when that '.' lies
// after the last '/' and is not the last character; else empty.
std::string GetPathExtension(const TeskPath& path);
// The path without that extension (and its '.').
TeskPath RemovePathExtension(const TeskPath& path);

// Reads `name` + "." + `extension` with the codec registered for the
// extension; false when there is none or the file does not open.
bool LoadImageWithExtension(ImageData& image, const TeskPath& name, const std::string& extension);

// Copies selected channels: the n-th channel selected by `sourceMask` (bit
// i = channel i) of each source pixel goes to the n-th channel selected by
// `destMask` of the same destination pixel, for `pixels` pixels.
void CopyChannels(const std::uint8_t* source, unsigned sourceBytesPerPixel, unsigned sourceMask,
                  std::uint8_t* dest, unsigned destBytesPerPixel, unsigned destMask, std::size_t pixels);

}  // namespace tesk
