#pragma once
// How a texture is addressed and filtered on the device: clamp or wrap in
// U and V, and whether it gets a full mip-map chain. Passed with every
// request to the texture registry and kept by the texture.
//
//   TextureParams tiled;
//   tiled.m_clampU = tiled.m_clampV = false;     // repeats across the rectangle
//   Texture* t = TextureManager::Get()->GetTexture(TeskPath("GameDataPath", "gfx/sand"), &tiled);
namespace tesk {

struct TextureParams {
    bool m_clampV = true;
    bool m_clampU = true;
    bool m_mipMaps = false;
};

}  // namespace tesk
