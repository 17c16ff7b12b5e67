// The cursor system's pictures come from the texture registry: a cursor's
// texture is asked for by name and kept on the device for good.
#include "engine/platform/cursor/Cursor.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {
namespace {
[[maybe_unused]] const bool g_installed = [] {
    SetCursorTextureLookup([](const TeskPath& path) -> Texture* {
        TextureManager* registry = TextureManager::Get();
        Texture* texture = registry ? registry->GetTexture(path) : nullptr;
        if (texture) texture->SetPermanent();
        return texture;
    });
    return true;
}();
}  // namespace
}  // namespace tesk
