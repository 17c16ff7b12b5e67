#pragma once
// DX8Texture: the texture of the graphics back end. It holds one device
// texture per adapter, made from the decoded picture when the texture is
// committed (or drawn first): the channels are put in the device's order,
// the picture is placed in a texture of the size the device takes (its own
// size, or powers of two for mip chains, block pictures and the axes it
// wraps along) with its edge repeated into the added texels so filtering at
// the edge stays clean, mip maps are built when asked for, and the clamp or
// wrap addressing is applied at every bind.
//
// Textures are made by the renderer for the texture registry
// (DX8Renderer::CreateTextureFromFile); game code never makes one directly.
#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"
#include "platform/dx8/DX8TextureSource.h"

namespace tesk {

class DX8Renderer;
class Image;
class ImageData;

class DX8Texture : public Texture, public DX8TextureSource {
public:
    DX8Texture(DX8Renderer& renderer, const TeskPath& colour, const TeskPath& alpha, const TextureParams& params);
    DX8Texture(DX8Renderer& renderer, const Image& image, const TextureParams& params);
    ~DX8Texture() override;

    // The memory size, x 4 / 3 with a mip-map chain; 0 while not loaded.
    std::uint32_t GetMemoryUsage() const override;
    // Every adapter that has a device holds a texture.
    bool IsLoaded() const override;
    bool CreateHardwareTexture(ImageData* colour, ImageData* alpha, const TextureParams& params) override;
    void ReleaseHardwareTexture() override;

    // Loads the texture on the spot when it is not on the device yet (with a
    // warning unless it is permanent or in a loading channel); a texture the
    // device refused is not tried again until it is released.
    IDirect3DTexture8* GetD3DTexture(unsigned adapterIndex) override;
    unsigned GetHardwareWidth() const override { return m_hardwareWidth; }
    unsigned GetHardwareHeight() const override { return m_hardwareHeight; }
    void ApplyAddressModes(IDirect3DDevice8* device, unsigned stage) override;

    // The device format for a pixel format (D3DFMT_UNKNOWN when there is none).
    static D3DFORMAT GetD3DFormatForImage(int imageDataType);

private:
    bool CreateD3DTexture(unsigned adapter, const ImageData& image, const TextureParams& params);

    DX8Renderer& m_renderer;
    std::vector<IDirect3DTexture8*> m_textures;   // per adapter, in the renderer's device order
    unsigned m_hardwareWidth = 0, m_hardwareHeight = 0;
};

}  // namespace tesk
