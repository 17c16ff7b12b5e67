#pragma once
// Texture: one picture drawn by the graphics device, named by a data path
// without extension (its colour path) and optionally a separate alpha
// picture. Game code never makes textures itself: it asks the texture
// registry by name (TextureManager::GetTexture) and draws them through the
// renderer, which loads a texture on the spot when it is drawn first.
//
//   Texture* t = TextureManager::Get()->GetTexture(TeskPath("GameDataPath", "gfx/ball_shadow"));
//   renderer->DrawTexturedRectCentered2d(t, centre, t->GetSize(), 0, Vector2(1, 1), Rgba::kWhite);
//
// A texture finds its file under the extensions "dds", "jpg", "png", "tga"
// (in that order), merges a gray "<name>_alpha" picture into a picture
// without alpha, holds the decoded pixels while a loader thread works, and
// hands them to the device when it is committed (Load), after which the
// pixels are freed. A texture with no file draws as a 128 x 128 magenta,
// white and blue placeholder (one device texture that every such texture
// shares). The back end (platform/dx8) derives from it.
//
// Threads: LoadImageData may run on a loader thread while the main thread
// draws; each texture guards its pixels and sizes with its own lock. Load,
// Release and the device operations run on the main thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/math/Vector2.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/AlphaCoverage.h"
#include "engine/render/texture/TextureParams.h"

namespace tesk {

class Image;
class ImageData;
class TextureManager;

class Texture {
public:
    // Registers with the texture registry under the composite name of the two paths.
    Texture(const TeskPath& colour, const TeskPath& alpha, const TextureParams& params);
    // Registers under the image's paths and keeps a copy of its pixels.
    Texture(const Image& image, const TextureParams& params);
    // Frees the pixels and unregisters. Releasing the device texture is the
    // derived class's business.
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Bytes on the device while loaded, else 0.
    virtual std::uint32_t GetMemoryUsage() const;
    virtual bool IsHardwareTexture() const { return true; }
    // The device texture exists.
    virtual bool IsLoaded() const = 0;
    // Called with the colour picture after it was loaded or made.
    virtual void OnImageDataLoaded(ImageData* colour) {}
    // Creates the device texture from the pixels; false when the device refuses.
    virtual bool CreateHardwareTexture(ImageData* colour, ImageData* alpha, const TextureParams& params) = 0;
    virtual void ReleaseHardwareTexture() = 0;

    // Font pages, splash pictures, animation frames: never released by a commit.
    void SetPermanent() { m_permanent = true; }
    bool IsPermanent() const { return m_permanent; }

    // Size in pixels; the first call on a texture not yet read decodes its
    // file on the calling thread. 0 when there is no file.
    std::uint16_t GetWidth();
    std::uint16_t GetHeight();
    Vector2 GetSize();

    // Finds and decodes the image file (and its alpha picture) unless the
    // pixels are held already or the texture is on the device (then there
    // is nothing to do: true); false when no file was found.
    bool LoadImageData();
    // Creates the device texture (reading the file first when needed, the
    // placeholder when there is none) and frees the pixels.
    bool Load();
    // Releases the device texture; sizes, time stamp and file path stay.
    void Release();
    void ReleaseIfUnused();
    void LoadIfUsed();
    // Replaces the pixels by the placeholder picture.
    void MakePlaceholderImage();
    // Whether the pixels held are the placeholder picture (a back end makes
    // one device texture of it for every texture without a picture).
    bool HoldsPlaceholderImage() const;

    TeskPath GetCompositeName() const;
    const TeskPath& GetColorPath() const { return m_colourPath; }
    TeskPath GetAlphaPath() const;
    // The file actually read, with its extension.
    TeskPath GetImageFilePath() const;
    std::uint64_t GetTimeStamp() const;
    const TextureParams& GetParams() const { return m_params; }
    std::uint32_t GetChannelMask() const { return m_channelMask; }
    bool HasImageData() const;
    // Which cells of a large picture with alpha are see-through, found when
    // its pixels were read; not known (IsKnown false) for small pictures,
    // pictures without alpha and block pictures.
    AlphaCoverage GetAlphaCoverage() const;
    static constexpr int kCoverageCellSize = 32;
    static constexpr int kCoverageMinimumPixels = 256 * 256;
    // True once the device refused this texture; cleared by Release.
    bool HasFailedOnDevice() const { return m_failedOnDevice; }

    // Tries "dds", "jpg", "png", "tga" after the name, then the name's own
    // extension; sets `found` to the file read. A file that a codec refuses
    // as damaged is logged and the next extension is tried.
    static bool FindImageFile(ImageData& image, const TeskPath& name, TeskPath& found);

protected:
    // For textures made straight from pixels by tools and tests: not known to
    // the registry. The derived class sets the size.
    struct Unregistered {};
    Texture(Unregistered, const TextureParams& params);
    void SetSize(std::uint16_t width, std::uint16_t height, std::int32_t memory);
    std::int32_t GetMemorySize() const { return m_memorySize; }

private:
    friend class TextureManager;
    bool LoadImageDataLocked();
    void SetSizeFromImageLocked(ImageData* image);
    void MergeAlphaImageLocked(ImageData& alpha);
    void FreeImagesLocked();

    mutable std::recursive_mutex m_lock;   // pixels, sizes, file path, alpha path
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::int32_t m_memorySize = 0;
    std::uint64_t m_timeStamp = 0;
    TeskPath m_imageFilePath;
    TeskPath m_colourPath;
    TeskPath m_alphaPath;
    TextureParams m_params;
    std::atomic<bool> m_permanent{false};
    std::atomic<std::uint32_t> m_channelMask{0};   // changed by the registry under its lock
    std::atomic<bool> m_onDevice{false};
    std::atomic<bool> m_failedOnDevice{false};
    bool m_registered = false;
    std::unique_ptr<ImageData> m_colourImage;
    std::unique_ptr<ImageData> m_alphaImage;
    bool m_placeholderImage = false;
    AlphaCoverage m_alphaCoverage;
};

}  // namespace tesk
