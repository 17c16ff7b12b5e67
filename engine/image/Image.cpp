/*
 * Loads a colour picture by trying codecs by extension, then widens it with an alpha channel that
 * it fills from a separate gray picture when one exists. LoadWithAlpha records both paths and
 * calls LoadColorImage, which tries the registered codecs through LoadImageWithExtension.
 * LoadAlphaImage then reads the alpha file as PNG and calls AddAlphaChannel before
 * SetAlphaFromImage, which needs the alpha channel that the first call guarantees. CopyChannels
 * moves single bytes between pixel layouts, selected by channel masks.
 */
#include "engine/image/Image.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/image/ImageCodec.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

Image::Image(const TeskPath& colour, const TeskPath& alpha) { LoadWithAlpha(colour, alpha); }

void Image::AddAlphaChannel() {
    if (m_type == IMAGE_DATA_GRAY_ALPHA || m_type == IMAGE_DATA_RGBA) return;
    TESK_ASSERT(m_type == IMAGE_DATA_GRAY || m_type == IMAGE_DATA_RGB, "Image", "Image '%s': Invalid pixel format",
                m_colourPath.GetRelativePath().c_str());
    const std::size_t bpp = BytesPerPixelOf(m_type);
    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    std::vector<std::uint8_t> widened(count * (bpp + 1));
    // `have` limits reads to the pixels the buffer really holds; pixels past a short buffer get
    // colour 0 with alpha 255. An RGB picture of 2 x 1 becomes 8 bytes, r g b 255 for each pixel.
    const std::size_t have = std::min(count, m_pixels.size() / bpp);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* d = &widened[i * (bpp + 1)];
        for (std::size_t c = 0; c < bpp; ++c) d[c] = i < have ? m_pixels[i * bpp + c] : 0;
        d[bpp] = 255;
    }
    m_pixels.swap(widened);
    m_type = m_type == IMAGE_DATA_GRAY ? IMAGE_DATA_GRAY_ALPHA : IMAGE_DATA_RGBA;
}

bool Image::SetAlphaFromImage(const ImageData& alpha, const TeskPath& name) {
    const std::string& alphaName = name.GetRelativePath();
    // A gray picture the DDS writer made reads back as gray tiled data, untiled
    // on reading: one linear byte a pixel, as plain gray.
    TESK_ASSERT(alpha.GetDataType() == IMAGE_DATA_GRAY || alpha.GetDataType() == IMAGE_DATA_GRAY_TILED, "Image",
                "Unsupported pixel format in alphaImage '%s'.",
                alphaName.empty() ? "Unknown" : alphaName.c_str());
    TESK_ASSERT(GetPixelFormat() == IMAGE_DATA_RGBA || GetPixelFormat() == IMAGE_DATA_GRAY_ALPHA, "Image",
                "Trying to replace an alpha channel in image '%s' that has no alpha channel.",
                m_colourPath.GetRelativePath().c_str());
    if (alpha.GetWidth() != m_width || alpha.GetHeight() != m_height) {
        LogSystem::Get().LogColored(Rgba::kRed,
                                    "Alpha picture '%s' is %u by %u pixels but its colour picture '%s' is %u by %u; "
                                    "the alpha picture is ignored.",
                                    alphaName.empty() ? "Unknown" : alphaName.c_str(), alpha.GetWidth(),
                                    alpha.GetHeight(), m_colourPath.GetRelativePath().c_str(), m_width, m_height);
        return false;
    }
    const unsigned bpp = BytesPerPixelOf(m_type);
    // Only as many pixels as both buffers hold are written, one alpha byte a pixel.
    const std::size_t pixels = std::min(alpha.GetByteCount(), m_pixels.size() / bpp);
    // Source channel 0 goes to the last channel of the destination: mask 0x8 (channel 3) for RGBA,
    // 0x2 (channel 1) for gray-alpha.
    CopyChannels(alpha.GetPixels().data(), 1, 0x1, m_pixels.data(), bpp, 1u << (bpp - 1), pixels);
    return true;
}

void Image::LoadWithAlpha(const TeskPath& colour, const TeskPath& alpha) {
    // Both paths are kept even when loading fails.
    m_colourPath = colour;
    m_alphaPath = alpha;
    if (!LoadColorImage(colour)) return;
    TeskPath alphaFile = alpha;
    // An alpha path "gfx/mask" names "gfx/mask.png"; an empty one derives "gfx/pieces_alpha.png"
    // from the colour path "gfx/pieces".
    if (!alpha.GetRelativePath().empty()) {
        alphaFile.SetRelativePath(alpha.GetRelativePath() + ".png");
    } else {
        alphaFile = colour;
        alphaFile.SetRelativePath(colour.GetRelativePath() + "_alpha.png");
    }
    LoadAlphaImage(alphaFile);
}

bool Image::LoadColorImage(const TeskPath& colour) {
    // The first extension whose file opens and decodes wins, so a ".jpg" hides a ".png" of the
    // same name.
    for (const char* extension : {"jpg", "png", "tga"})
        if (LoadImageWithExtension(*this, colour, extension)) return true;
    // As a last try, a path carrying its own extension is split, "gfx/pieces.dds" into
    // "gfx/pieces" and "dds", and read with that extension's codec.
    return LoadImageWithExtension(*this, RemovePathExtension(colour), GetPathExtension(colour));
}

void Image::LoadAlphaImage(const TeskPath& alphaFile) {
    PlatformFileSystem* fs = GetFileSystem();
    // Without a file system or the file, the picture keeps its format and no alpha channel is
    // added.
    if (!fs || !fs->DoesFileExist(alphaFile)) return;
    ImageData alpha;
    ImageDataLoadSavePNG codec;
    codec.LoadFromFile(alphaFile, alpha);
    AddAlphaChannel();
    SetAlphaFromImage(alpha, alphaFile);
}

std::string GetPathExtension(const TeskPath& path) {
    const std::string& name = path.GetRelativePath();
    const std::size_t dot = name.rfind('.');
    // A name ending in '.' has no extension.
    if (dot == std::string::npos || dot + 1 == name.size()) return std::string();
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a directory name, so "a.b/c" has no extension.
    if (slash != std::string::npos && slash > dot) return std::string();
    return name.substr(dot + 1);
}

TeskPath RemovePathExtension(const TeskPath& path) {
    const std::string extension = GetPathExtension(path);
    if (extension.empty()) return path;
    TeskPath stripped = path;
    const std::string& name = path.GetRelativePath();
    // Drops the extension and its dot: "gfx/pieces.jpg" (14 characters, extension 3) keeps its
    // first 10.
    stripped.SetRelativePath(name.substr(0, name.size() - extension.size() - 1));
    return stripped;
}

bool LoadImageWithExtension(ImageData& image, const TeskPath& name, const std::string& extension) {
    std::unique_ptr<ImageDataLoadSave> codec = Factory<ImageDataLoadSave>::Create(extension);
    // The codec is looked up by extension, ignoring letter case; an unknown extension fails before
    // any file is opened.
    if (!codec) return false;
    TeskPath file = name;
    file.SetRelativePath(name.GetRelativePath() + "." + extension);
    return codec->LoadFromFile(file, image);
}

void CopyChannels(const std::uint8_t* source, unsigned sourceBytesPerPixel, unsigned sourceMask,
                  std::uint8_t* dest, unsigned destBytesPerPixel, unsigned destMask, std::size_t pixels) {
    unsigned from[4], to[4];
    unsigned nFrom = 0, nTo = 0;
    for (unsigned c = 0; c < 4; ++c) {
        // A channel counts only when its mask bit is set and it lies within the pixel, and only
        // mask bits 0 to 3 are read.
        if ((sourceMask >> c & 1u) && c < sourceBytesPerPixel) from[nFrom++] = c;
        if ((destMask >> c & 1u) && c < destBytesPerPixel) to[nTo++] = c;
    }
    // Selected channels are paired in order, and extras on the longer side are ignored. Source
    // mask 0x1 with 1 byte a pixel and destination mask 0x8 with 4 bytes a pixel pair channel 0
    // with channel 3.
    const unsigned n = std::min(nFrom, nTo);
    for (std::size_t p = 0; p < pixels; ++p)
        for (unsigned i = 0; i < n; ++i)
            dest[p * destBytesPerPixel + to[i]] = source[p * sourceBytesPerPixel + from[i]];
}

}  // namespace tesk
