#pragma once
// A texture made straight from RGBA pixels (rows top to bottom), created on
// each adapter's device when first drawn there. The picture is placed in a
// hardware texture of the size the device accepts; the texels beyond it
// repeat its edge. For tools, tests and benchmarks that draw generated
// pictures.
#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"
#include "platform/dx8/DX8TextureSource.h"

namespace tesk {

class DX8Renderer;

class DX8RawTexture : public Texture, public DX8TextureSource {
public:
    DX8RawTexture(DX8Renderer& renderer, unsigned width, unsigned height, std::vector<std::uint8_t> rgba,
                  bool clampU = true, bool clampV = true);
    ~DX8RawTexture() override;

    std::uint32_t GetMemoryUsage() const override { return m_width * m_height * 4; }
    bool IsLoaded() const override { return true; }
    bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
    void ReleaseHardwareTexture() override {}

    IDirect3DTexture8* GetD3DTexture(unsigned adapterIndex) override;
    unsigned GetHardwareWidth() const override { return m_hardwareWidth; }
    unsigned GetHardwareHeight() const override { return m_hardwareHeight; }
    void ApplyAddressModes(IDirect3DDevice8* device, unsigned stage) override;

private:
    DX8Renderer& m_renderer;
    unsigned m_width, m_height;
    std::vector<std::uint8_t> m_rgba;
    bool m_clampU, m_clampV;
    unsigned m_hardwareWidth = 0, m_hardwareHeight = 0;
    std::vector<IDirect3DTexture8*> m_textures;   // per adapter
};

}  // namespace tesk
