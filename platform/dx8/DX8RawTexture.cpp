/*
 * Builds the Direct3D texture for an adapter the first time it is asked for and caches it by
 * adapter index. The RGBA copy is kept, so any other adapter can later be filled from it. The
 * engine-side load and release hooks do nothing, because the pixels already live in memory.
 */
#include "platform/dx8/DX8RawTexture.h"

#include <algorithm>
#include <cstring>

#include "compat/d3d8/D3DX8.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {

DX8RawTexture::DX8RawTexture(DX8Renderer& renderer, unsigned width, unsigned height, std::vector<std::uint8_t> rgba,
                             bool clampU, bool clampV)
    : Texture(Unregistered{}, TextureParams{clampV, clampU, false}),
      m_renderer(renderer), m_width(width), m_height(height), m_rgba(std::move(rgba)), m_clampU(clampU),
      m_clampV(clampV) {
    // Pads or truncates the pixels to exactly width*height*4 bytes, with missing bytes zero: a 2
    // by 2 picture needs 16 bytes.
    m_rgba.resize(static_cast<std::size_t>(width) * height * 4, 0);
    SetSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
            static_cast<std::int32_t>(width * height * 4));
}

DX8RawTexture::~DX8RawTexture() {
    for (IDirect3DTexture8* t : m_textures)
        if (t) t->Release();
}

// Returns null when the index is out of range or that adapter's device is not created yet. The
// cache grows to the device count on demand.
IDirect3DTexture8* DX8RawTexture::GetD3DTexture(unsigned adapterIndex) {
    const auto& devices = m_renderer.GetDevices();
    if (adapterIndex >= devices.size() || !devices[adapterIndex] || !devices[adapterIndex]->GetD3DDevice())
        return nullptr;
    if (m_textures.size() < devices.size()) m_textures.resize(devices.size(), nullptr);
    if (m_textures[adapterIndex]) return m_textures[adapterIndex];
    IDirect3DDevice8* device = devices[adapterIndex]->GetD3DDevice();
    std::uint32_t w = m_width, h = m_height, levels = 1;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    // D3DX adjusts width, height, level count and format to what the device supports.
    D3DXCheckTextureRequirements(device, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED);
    // Padding is requested when either axis wraps rather than clamps.
    w = PaddedForWrapping(w, !m_clampU || !m_clampV);
    h = PaddedForWrapping(h, !m_clampU || !m_clampV);
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture))) return nullptr;
    // The hardware size is overwritten on each creation, so with several adapters it holds the
    // last one made.
    m_hardwareWidth = w;
    m_hardwareHeight = h;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        auto* bits = static_cast<std::uint8_t*>(locked.pBits);
        for (std::uint32_t y = 0; y < h; ++y) {
            // Texels beyond the picture repeat its edge.
            const std::uint32_t sy = std::min(y, m_height - 1);
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t sx = std::min(x, m_width - 1);
                const std::uint8_t* s = &m_rgba[(static_cast<std::size_t>(sy) * m_width + sx) * 4];
                // Rows advance by the lock's pitch, which may be wider than w*4 bytes.
                std::uint8_t* d = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch) + x * 4;
                // The source is R, G, B, A; A8R8G8B8 stores B, G, R, A in memory, hence bytes 0
                // and 2 are swapped.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = s[3];
            }
        }
        texture->UnlockRect(0);
    }
    m_textures[adapterIndex] = texture;
    return texture;
}

// Each clamp flag selects clamp, otherwise wrap, for its axis on the given stage.
void DX8RawTexture::ApplyAddressModes(IDirect3DDevice8* device, unsigned stage) {
    device->SetTextureStageState(stage, D3DTSS_ADDRESSU, m_clampU ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSV, m_clampV ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
}

}  // namespace tesk
