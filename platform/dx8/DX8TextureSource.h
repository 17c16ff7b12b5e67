#pragma once
// What the back end needs of a texture it draws: the hardware texture for an
// adapter, its top-level size (which may exceed the picture's) and the
// addressing it is drawn with. Textures that the back end can draw implement
// it beside Texture.
#include <cstdint>

#include "compat/d3d8/D3D8.h"

namespace tesk {

class DX8TextureSource {
public:
    virtual IDirect3DTexture8* GetD3DTexture(unsigned adapterIndex) = 0;
    virtual unsigned GetHardwareWidth() const = 0;
    virtual unsigned GetHardwareHeight() const = 0;
    // Clamp or wrap addressing on the stage.
    virtual void ApplyAddressModes(IDirect3DDevice8* device, unsigned stage) = 0;

protected:
    ~DX8TextureSource() = default;
};

// The device takes a picture of one level at its own size, but a picture
// that wraps (along either axis) keeps its padding to powers of two all the
// same: a filtered lookup across its first column or row wraps into the
// texture's last ones, which the padding fills, and so looks as it always
// did. Rounds `size` up when `wraps`.
inline std::uint32_t PaddedForWrapping(std::uint32_t size, bool wraps) {
    if (!wraps) return size;
    std::uint32_t p = 1;
    while (p < size && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace tesk
