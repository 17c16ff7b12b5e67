/*
 * Carries a texture from file to device: FindImageFile finds and decodes the picture, its alpha
 * picture is merged in or kept aside, and size, memory and alpha coverage are taken from the
 * result. Load then hands the pixels to the derived class's CreateHardwareTexture and frees them.
 * The recursive lock guards pixels, sizes and paths; it must be recursive because locked steps
 * call methods that lock again, such as MakePlaceholderImage and GetCompositeName inside Load. The
 * atomic flags are read without it. The constructors register with TextureManager when one exists,
 * and the destructor undoes that.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/image/Image.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {

// Registration happens only when a registry exists; m_registered remembers it, so the destructor
// unregisters only what was registered.
Texture::Texture(const TeskPath& colour, const TeskPath& alpha, const TextureParams& params)
    : m_colourPath(colour), m_alphaPath(alpha), m_params(params) {
    if (TextureManager* registry = TextureManager::Get()) {
        registry->RegisterTexture(colour, alpha, this);
        m_registered = true;
    }
}

// The delegating constructor has already registered; sizes are set from the copy at once, so
// GetWidth never goes to the disk for this texture.
Texture::Texture(const Image& image, const TextureParams& params)
    : Texture(image.GetColorPath(), image.GetAlphaPath(), params) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_colourImage = std::make_unique<ImageData>(image);
    SetSizeFromImageLocked(m_colourImage.get());
}

Texture::Texture(Unregistered, const TextureParams& params) : m_params(params) {}

// Pixels are freed under the lock, but unregistering happens after the lock is dropped, so the
// registry's own locking never runs inside this texture's lock.
Texture::~Texture() {
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        FreeImagesLocked();
    }
    if (m_registered)
        if (TextureManager* registry = TextureManager::Get()) registry->UnregisterTexture(this);
}

std::uint32_t Texture::GetMemoryUsage() const {
    if (!IsLoaded()) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return static_cast<std::uint32_t>(m_memorySize);
}

void Texture::SetSize(std::uint16_t width, std::uint16_t height, std::int32_t memory) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_width = width;
    m_height = height;
    m_memorySize = memory;
}

std::uint16_t Texture::GetWidth() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A texture whose file is missing keeps width 0 and holds no pixels, so every call here
    // searches the disk again.
    if (m_width == 0) LoadImageDataLocked();
    return m_width;
}

std::uint16_t Texture::GetHeight() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_height == 0) LoadImageDataLocked();
    return m_height;
}

Vector2 Texture::GetSize() {
    const float h = GetHeight();
    const float w = GetWidth();
    return Vector2(w, h);
}

TeskPath Texture::GetCompositeName() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return TextureManager::GetCompositePathName(m_colourPath, m_alphaPath);
}

TeskPath Texture::GetAlphaPath() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_alphaPath;
}

TeskPath Texture::GetImageFilePath() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_imageFilePath;
}

std::uint64_t Texture::GetTimeStamp() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_timeStamp;
}

bool Texture::HasImageData() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_colourImage != nullptr;
}

bool Texture::FindImageFile(ImageData& image, const TeskPath& name, TeskPath& found) {
    // A codec exception becomes a logged false, so one damaged file does not stop the search.
    auto attempt = [&](const TeskPath& base, const std::string& extension) {
        try {
            return LoadImageWithExtension(image, base, extension);
        } catch (const TeskException& e) {
            LogSystem::Get().LogColored(Rgba::kRed, "Could not read image '%s.%s': %s",
                                        base.GetRelativePath().c_str(), extension.c_str(), e.GetMessage().c_str());
            return false;
        }
    };
    // For the name "gfx/ball" this tries gfx/ball.dds, .jpg, .png and .tga in turn; if the png
    // decodes, found becomes "gfx/ball.png".
    for (const char* extension : {"dds", "jpg", "png", "tga"}) {
        if (attempt(name, extension)) {
            found = name;
            found.SetRelativePath(name.GetRelativePath() + "." + extension);
            return true;
        }
    }
    // A name that already carries an extension, such as "gfx/ball.png", first fails as
    // "gfx/ball.png.dds" and the others, then is read as base "gfx/ball" with "png"; found keeps
    // the name as given.
    const std::string own = GetPathExtension(name);
    if (!own.empty() && attempt(RemovePathExtension(name), own)) {
        found = name;
        return true;
    }
    return false;
}

AlphaCoverage Texture::GetAlphaCoverage() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_alphaCoverage;
}

bool Texture::LoadImageData() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Already on the device (a level loaded again asks ahead for its map's
    // picture): decoding it again would only keep a copy of its pixels that
    // no commit frees.
    if (m_onDevice) return true;
    return LoadImageDataLocked();
}

bool Texture::LoadImageDataLocked() {
    if (m_colourImage) return true;
    auto image = std::make_unique<ImageData>();
    // Preset because FindImageFile writes found only on success; on failure the path stays the
    // colour path without an extension.
    m_imageFilePath = m_colourPath;
    if (!FindImageFile(*image, m_colourPath, m_imageFilePath)) return false;
    PlatformFileSystem* fs = GetFileSystem();
    // 0 when no file system is available.
    m_timeStamp = fs ? fs->GetFileModificationTime(m_imageFilePath) : 0;
    m_colourImage = std::move(image);
    m_placeholderImage = false;
    // With no alpha path given, "gfx/ball" looks for "gfx/ball_alpha".
    if (m_alphaPath.GetRelativePath().empty()) {
        m_alphaPath = m_colourPath;
        m_alphaPath.SetRelativePath(m_colourPath.GetRelativePath() + "_alpha");
    }
    ImageData alpha;
    TeskPath scratch;
    if (FindImageFile(alpha, m_alphaPath, scratch)) {
        MergeAlphaImageLocked(alpha);
    } else {
        // Cleared when no alpha picture exists, so GetAlphaPath reports none; because it is then
        // empty, a later read derives the "_alpha" name again.
        m_alphaPath = TeskPath();
    }
    SetSizeFromImageLocked(m_colourImage.get());
    return true;
}

void Texture::MergeAlphaImageLocked(ImageData& alpha) {
    const ImageDataType type = m_colourImage->GetDataType();
    // Merging happens only into gray or RGB pictures, and only from alpha types ordered before
    // IMAGE_DATA_DXT1; otherwise the alpha picture is kept separately and passed to
    // CreateHardwareTexture.
    if ((type == IMAGE_DATA_GRAY || type == IMAGE_DATA_RGB) && alpha.GetDataType() < IMAGE_DATA_DXT1) {
        Image merged(*m_colourImage);
        merged.SetPaths(m_colourPath, TeskPath());
        // On a size mismatch the alpha picture is dropped entirely: neither merged nor kept as
        // m_alphaImage.
        if (alpha.GetWidth() != merged.GetWidth() || alpha.GetHeight() != merged.GetHeight()) {
            LogSystem::Get().LogColored(Rgba::kRed,
                                        "Alpha picture '%s' is %u by %u pixels but its colour picture '%s' is %u by "
                                        "%u; the alpha picture is ignored.",
                                        m_alphaPath.GetRelativePath().c_str(), alpha.GetWidth(), alpha.GetHeight(),
                                        m_colourPath.GetRelativePath().c_str(), merged.GetWidth(), merged.GetHeight());
            return;
        }
        merged.AddAlphaChannel();
        merged.SetAlphaFromImage(alpha, TeskPath("GameDataPath", ""));
        *m_colourImage = static_cast<const ImageData&>(merged);
        return;
    }
    m_alphaImage = std::make_unique<ImageData>(std::move(alpha));
}

void Texture::SetSizeFromImageLocked(ImageData* image) {
    m_width = image->GetWidth();
    m_height = image->GetHeight();
    m_memorySize = static_cast<std::int32_t>(image->GetByteCount());
    // Only large pictures are worth drawing by parts.
    m_alphaCoverage = AlphaCoverage();
    // Needs RGBA data of at least 256 x 256 pixels, and byte count of at least width x height x 4,
    // so that FromRgba has every pixel to read; a 512 x 256 picture needs 524288 bytes.
    if (image->GetDataType() == IMAGE_DATA_RGBA && m_width * m_height >= kCoverageMinimumPixels &&
        image->GetByteCount() >= static_cast<std::size_t>(m_width) * m_height * 4)
        m_alphaCoverage = AlphaCoverage::FromRgba(image->GetPixels().data(), m_width, m_height, kCoverageCellSize);
    // Called with the lock held, so an override must not wait on another thread that needs this
    // texture.
    OnImageDataLoaded(image);
}

void Texture::MakePlaceholderImage() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    FreeImagesLocked();
    auto image = std::make_unique<ImageData>();
    std::uint8_t* p = image->Allocate(128 * 128 * 4, IMAGE_DATA_RGBA, 128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x, p += 4) {
            // A 2-pixel magenta frame.
            if (x < 2 || x > 125 || y < 2 || y > 125) {
                p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
                continue;
            }
            // Cell size doubles with distance from the top-left corner: max(x, y) below 8 gives
            // 1-pixel cells, 10 gives 2 (8 << 1 = 16 > 10), and 100 gives 16 (8 << 4 = 128 > 100).
            const int m = std::max(x, y);
            int cell = 1;
            if (m >= 8)
                for (int k = 1;; ++k)
                    if (m < (8 << k)) {
                        cell = 1 << k;
                        break;
                    }
            // Cells alternate between white and blue (0, 0, 255).
            const bool white = (x / cell) % 2 == (y / cell) % 2;
            p[0] = white ? 255 : 0, p[1] = white ? 255 : 0, p[2] = 255, p[3] = 255;
        }
    }
    m_colourImage = std::move(image);
    SetSizeFromImageLocked(m_colourImage.get());
    // Set after SetSizeFromImageLocked, because that call leaves the flag alone but
    // FreeImagesLocked above cleared it.
    m_placeholderImage = true;
}

bool Texture::HoldsPlaceholderImage() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // False again once Load has freed the pixels, even though the device texture came from the
    // placeholder.
    return m_placeholderImage && m_colourImage;
}

void Texture::FreeImagesLocked() {
    m_colourImage.reset();
    m_alphaImage.reset();
    m_placeholderImage = false;
}

bool Texture::Load() {
    if (IsLoaded()) return true;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Held pixels from an earlier LoadImageData are used as they are; otherwise the file is read
    // here, on the calling thread.
    if (!m_colourImage && !LoadImageDataLocked()) {
        MakePlaceholderImage();
        LogSystem::Get().LogColored(Rgba::kRed, "WARNING: Could not load image for texture '%s'",
                                    GetCompositeName().GetRelativePath().c_str());
    }
    const bool result = CreateHardwareTexture(m_colourImage.get(), m_alphaImage.get(), m_params);
    // The pixels are freed even when creation failed, so the next Load reads the file again.
    FreeImagesLocked();
    m_onDevice = result;
    // exchange lets only the first failure log; a success or Release clears the flag, and a later
    // failure then logs again.
    if (!result && !m_failedOnDevice.exchange(true))
        LogSystem::Get().LogColored(Rgba::kRed, "Texture '%s' could not be created on the graphics device.",
                                    GetCompositeName().GetRelativePath().c_str());
    if (result) m_failedOnDevice = false;
    return result;
}

void Texture::Release() {
    // Cleared even when nothing is loaded, so Load may log a new failure.
    m_failedOnDevice = false;
    if (!IsLoaded()) return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Sizes, time stamp and file path are kept, so GetWidth answers without rereading the file.
    ReleaseHardwareTexture();
    m_onDevice = false;
    m_colourImage.reset();
}

void Texture::ReleaseIfUnused() {
    // m_channelMask is set by TextureManager; a permanent texture, or one with any channel bit
    // set, stays on the device.
    if (!m_permanent && m_channelMask == 0) Release();
}

void Texture::LoadIfUsed() {
    if (m_permanent || m_channelMask != 0) Load();
}

}  // namespace tesk
