#pragma once
// Texture parameters (clamping and mip chain) passed with every texture
// lookup; stands in until the texture registry provides its own.
namespace tesk {
struct TextureParams {
  bool clampV = false;
  bool clampU = false;
  bool fullMipChain = false;
};
}  // namespace tesk
