/*
 * Builds and manages the Direct3D 8 textures behind one engine texture, keeping a separate device
 * texture for each adapter in the renderer's device list. CreateHardwareTexture turns picture data
 * into device textures for every live device through CreateD3DTexture. GetD3DTexture loads the
 * texture on first use when it is not yet on every live device. Pictures are copied pixel by pixel
 * into managed-pool textures, with one edge row and column of padding when the device needs a
 * larger size; block-compressed pictures are uploaded as they are, or decoded first when padding
 * is needed. Placeholder textures share one device texture per device, and ReleaseHardwareTexture
 * drops every device texture and clears the renderer's binding cache.
 */
#include "platform/dx8/DX8Texture.h"

#include <algorithm>
#include <cstring>

#include "compat/d3d8/D3DX8.h"
#include "engine/core/Log.h"
#include "engine/image/DxtDecode.h"
#include "engine/image/Image.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {

namespace {

// One picture pixel of `s` bytes into its device slot: gray; gray, alpha;
// and red, green, blue (alpha) turned into blue, green, red (alpha).
inline void ConvertPixel(std::uint8_t* d, const std::uint8_t* p, unsigned s) {
    switch (s) {
        case 1: d[0] = p[0]; break;
        case 2: d[0] = p[0], d[1] = p[1]; break;
        case 3: d[0] = p[2], d[1] = p[1], d[2] = p[0]; break;
        // The default case serves 4 only, because the caller rejects sizes outside 1 to 4 before
        // converting.
        default: d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = p[3]; break;
    }
}

}  // namespace

DX8Texture::DX8Texture(DX8Renderer& renderer, const TeskPath& colour, const TeskPath& alpha,
                       const TextureParams& params)
    : Texture(colour, alpha, params), m_renderer(renderer), m_textures(renderer.GetDevices().size(), nullptr) {}

DX8Texture::DX8Texture(DX8Renderer& renderer, const Image& image, const TextureParams& params)
    : Texture(image, params), m_renderer(renderer), m_textures(renderer.GetDevices().size(), nullptr) {}

DX8Texture::~DX8Texture() { ReleaseHardwareTexture(); }

D3DFORMAT DX8Texture::GetD3DFormatForImage(int type) {
    switch (type) {
        // The DDS reader hands tiled gray pictures on untiled.
        case IMAGE_DATA_GRAY:
        case IMAGE_DATA_GRAY_TILED: return D3DFMT_L8;
        case IMAGE_DATA_GRAY_ALPHA:
        case IMAGE_DATA_GRAY_ALPHA_TILED: return D3DFMT_A8L8;
        case IMAGE_DATA_RGB: return D3DFMT_R8G8B8;
        case IMAGE_DATA_RGBA: return D3DFMT_A8R8G8B8;
        case IMAGE_DATA_DXT1:
        case IMAGE_DATA_DXT1_TILED: return D3DFMT_DXT1;
        case IMAGE_DATA_DXT3:
        case IMAGE_DATA_DXT3_TILED: return D3DFMT_DXT3;
        case IMAGE_DATA_DXT5:
        case IMAGE_DATA_DXT5_TILED: return D3DFMT_DXT5;
        // Any other type gives D3DFMT_UNKNOWN, which CreateD3DTexture logs and refuses.
        default: return D3DFMT_UNKNOWN;
    }
}

std::uint32_t DX8Texture::GetMemoryUsage() const {
    if (!IsLoaded()) return 0;
    const auto memory = static_cast<std::uint32_t>(GetMemorySize());
    // A full mip chain adds about a third: 3,000,000 bytes are reported as 4,000,000.
    return GetParams().m_mipMaps ? memory * 4u / 3u : memory;
}

bool DX8Texture::IsLoaded() const {
    // Loaded means a device texture exists for every adapter with a live device. Adapters without
    // one are skipped, so with no live devices this returns true.
    const auto& devices = m_renderer.GetDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!devices[i] || !devices[i]->GetD3DDevice()) continue;
        if (i >= m_textures.size() || !m_textures[i]) return false;
    }
    return true;
}

bool DX8Texture::CreateHardwareTexture(ImageData* colour, ImageData* alpha, const TextureParams& params) {
    if (!colour) return false;
    const auto& devices = m_renderer.GetDevices();
    // The device list may have grown since construction.
    if (m_textures.size() < devices.size()) m_textures.resize(devices.size(), nullptr);
    bool created = true;
    for (unsigned i = 0; i < devices.size(); ++i)
        if (devices[i] && devices[i]->GetD3DDevice() && !CreateD3DTexture(i, *colour, params)) created = false;
    return created;
}

void DX8Texture::ReleaseHardwareTexture() {
    // The renderer's cache is cleared first, so the next bind of this texture reaches the device
    // instead of being skipped.
    m_renderer.ForgetBoundTexture(this);
    for (IDirect3DTexture8*& t : m_textures) {
        // A shared placeholder was AddRef'd for each holder, so this release drops only this
        // texture's reference.
        if (t) t->Release();
        t = nullptr;
    }
}

IDirect3DTexture8* DX8Texture::GetD3DTexture(unsigned adapterIndex) {
    // Loads on demand, but not again once loading has failed on a device, so a broken picture is
    // not reloaded on every bind.
    if (!IsLoaded() && !HasFailedOnDevice()) {
        if (!IsPermanent() && GetChannelMask() == 0)
            LogSystem::Get().LogColored(Rgba::kRed, "Registration error, texture '%s' not loaded during registration.",
                                        GetColorPath().GetRelativePath().c_str());
        Load();
    }
    // An adapter index past the slots gives null, which binds no texture.
    return adapterIndex < m_textures.size() ? m_textures[adapterIndex] : nullptr;
}

void DX8Texture::ApplyAddressModes(IDirect3DDevice8* device, unsigned stage) {
    // Clamp or wrap is chosen per axis from the texture's parameters.
    device->SetTextureStageState(stage, D3DTSS_ADDRESSU, GetParams().m_clampU ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSV, GetParams().m_clampV ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
}

bool DX8Texture::CreateD3DTexture(unsigned adapter, const ImageData& image, const TextureParams& params) {
    const auto& devices = m_renderer.GetDevices();
    if (adapter >= devices.size() || !devices[adapter] || !devices[adapter]->GetD3DDevice()) return false;
    // A texture already made for this adapter is kept, so repeated loads do nothing.
    if (m_textures[adapter]) return true;
    IDirect3DDevice8* device = devices[adapter]->GetD3DDevice();
    // Every texture without a picture shows the same placeholder: one device
    // texture for all of them (thousands of missing pictures would each
    // have taken a texture's memory and an upload of their own).
    const bool placeholder = HoldsPlaceholderImage();
    if (placeholder) {
        // The first placeholder on a device builds its texture the normal way and registers it at
        // the end; later ones reuse it and each take their own reference.
        if (IDirect3DTexture8* shared = devices[adapter]->GetPlaceholderTexture(params.m_mipMaps)) {
            shared->AddRef();
            D3DSURFACE_DESC desc;
            shared->GetLevelDesc(0, &desc);
            m_hardwareWidth = desc.Width;
            m_hardwareHeight = desc.Height;
            // A memory size of 0 means the picture's memory is counted only for the texture that
            // made it.
            SetSize(image.GetWidth(), image.GetHeight(), 0);
            m_textures[adapter] = shared;
            return true;
        }
    }

    const std::uint32_t w = image.GetWidth(), h = image.GetHeight();
    // Empty pictures are refused before any device call.
    if (w == 0 || h == 0 || image.GetByteCount() == 0) return false;
    D3DFORMAT format = GetD3DFormatForImage(image.GetDataType());
    if (format == D3DFMT_UNKNOWN) {
        LogSystem::Get().LogColored(Rgba::kRed, "Invalid pixel format %d for image '%s'",
                                    static_cast<int>(image.GetDataType()), GetColorPath().GetRelativePath().c_str());
        return false;
    }
    const bool block = IsBlockCompressed(image.GetDataType());
    // A level count of 0 asks Direct3D for a full mip chain.
    std::uint32_t hw = w, hh = h, levels = params.m_mipMaps ? 0 : 1;
    D3DFORMAT deviceFormat = format;
    // Direct3D may change the size, level count and format to what the device supports, so hw, hh
    // and deviceFormat may differ from the picture afterwards.
    D3DXCheckTextureRequirements(device, &hw, &hh, &levels, 0, &deviceFormat, D3DPOOL_MANAGED);
    if (!block) {
        hw = PaddedForWrapping(hw, !params.m_clampU || !params.m_clampV);
        hh = PaddedForWrapping(hh, !params.m_clampU || !params.m_clampV);
    }
    // Example: a 100 x 100 DXT1 picture on a device that wants 128 x 128 takes this path, and the
    // recursive call gets RGBA data of the same size.
    if (block && (hw != w || hh != h)) {
        // Block pictures the device takes only padded: decoded, then padded
        // like any picture. Its memory size stays the stored one.
        ImageData rgba(DecodeDxt(image.GetPixels().data(), image.GetByteCount(), image.GetDataType(), w, h), IMAGE_DATA_RGBA,
                       image.GetWidth(), image.GetHeight());
        const std::int32_t memory = GetMemorySize();
        const bool made = CreateD3DTexture(adapter, rgba, params);
        SetSize(image.GetWidth(), image.GetHeight(), memory);
        return made;
    }

    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(hw, hh, levels, 0, deviceFormat, D3DPOOL_MANAGED, &texture)) || !texture)
        return false;
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    m_hardwareWidth = desc.Width;
    m_hardwareHeight = desc.Height;

    if (block) {
        IDirect3DSurface8* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        // Bytes per row of 4 x 4 blocks: 8 per block for DXT1 and 16 otherwise. Width 100 gives 25
        // blocks, so 200 bytes for DXT1 and 400 for DXT3 or DXT5.
        const std::uint32_t pitch = (w + 3) / 4 * 4 * (format == D3DFMT_DXT1 ? 2 : 4);
        const D3DXRECT rect{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
        // Only the picture's rectangle is loaded, without filtering, and D3DX converts the data if
        // the device chose another format.
        const HRESULT loaded = D3DXLoadSurfaceFromMemory(surface, &rect, image.GetPixels().data(), format, pitch, &rect,
                                                         D3DX_FILTER_NONE);
        if (surface) surface->Release();
        if (FAILED(loaded)) {
            texture->Release();
            return false;
        }
    } else {
        // Source bytes per pixel come from the data size: a 64 x 64 picture of 12,288 bytes gives
        // 3.
        const unsigned s = static_cast<unsigned>(image.GetByteCount() / (static_cast<std::size_t>(w) * h));
        if (s < 1 || s > 4) {
            LogSystem::Get().LogColored(Rgba::kRed, "DX8Texture::CreateD3DTexture : invalid srcBytesPerPixel = %d",
                                        static_cast<int>(s));
            texture->Release();
            return false;
        }
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
            texture->Release();
            return false;
        }
        const std::size_t pitch = static_cast<std::size_t>(locked.Pitch);
        // Device bytes per pixel come from the locked pitch: pitch 512 across 128 pixels gives 4.
        // When this exceeds what ConvertPixel writes, the 255 fill below supplies the remaining
        // bytes.
        const unsigned d = static_cast<unsigned>(pitch / m_hardwareWidth);
        // Memory is counted at the picture's size, not the padded hardware size.
        SetSize(image.GetWidth(), image.GetHeight(), static_cast<std::int32_t>(w * h * d));
        auto* bits = static_cast<std::uint8_t*>(locked.pBits);
        const std::uint8_t* src = image.GetPixels().data();
        const std::size_t srcPitch = static_cast<std::size_t>(w) * s;
        // Padding copies the edge pixel when clamping, or the first pixel when wrapping, so a
        // sample just past the last column or row reads what that addressing mode would.
        const std::uint32_t edgeX = params.m_clampU ? w - 1 : 0;
        const std::uint32_t edgeY = params.m_clampV ? h - 1 : 0;
        auto convertRow = [&](std::uint8_t* row, std::uint32_t sy) {
            const std::uint8_t* in = src + sy * srcPitch;
            for (std::uint32_t x = 0; x < w; ++x) ConvertPixel(row + x * d, in + x * s, s);
            if (w < m_hardwareWidth) {
                std::memset(row + w * d, 255, d);
                ConvertPixel(row + w * d, in + edgeX * s, s);
            }
        };
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = bits + y * pitch;
            std::memset(row, 0, pitch);
            // Each row is zeroed across the whole pitch, then its picture part is set to 255 so
            // that any bytes ConvertPixel leaves unwritten stay 255.
            std::memset(row, 255, static_cast<std::size_t>(d) * w);
            convertRow(row, y);
        }
        // One padding row below the picture repeats row edgeY; rows past it are not written.
        if (h < m_hardwareHeight) {
            std::uint8_t* row = bits + static_cast<std::size_t>(h) * pitch;
            std::memset(row, 255, pitch);
            convertRow(row, edgeY);
        }
        texture->UnlockRect(0);
    }
    // Lower mip levels are filtered from the uploaded level 0.
    if (params.m_mipMaps) D3DXFilterTexture(texture, 0, D3DX_DEFAULT);
    m_textures[adapter] = texture;
    // The first placeholder picture built on a device is stored there for later placeholders to
    // share.
    if (placeholder) devices[adapter]->SetPlaceholderTexture(params.m_mipMaps, texture);
    return true;
}

}  // namespace tesk
