#pragma once
// What the back end needs of a texture it draws: the hardware texture for an
// adapter, its top-level size (which may exceed the picture's) and the
// addressing it is drawn with. Textures that the back end can draw implement
// it beside Texture.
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

}  // namespace tesk
