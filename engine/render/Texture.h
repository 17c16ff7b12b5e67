#pragma once
// A picture the renderer can draw with: its size in pixels and its memory
// use. The texture registry's textures derive from it; a back end finds its
// own hardware texture behind it (platform/dx8/DX8TextureSource.h).
#include <cstdint>

#include "engine/core/math/Vector2.h"

namespace tesk {

class Texture {
public:
    virtual ~Texture() = default;
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    virtual std::uint32_t GetMemoryUsage() const { return 0; }
    Vector2 GetSize() const { return Vector2(static_cast<float>(GetWidth()), static_cast<float>(GetHeight())); }
};

}  // namespace tesk
