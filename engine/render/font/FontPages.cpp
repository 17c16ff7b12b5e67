/*
 * Holds one process-wide page loader in a function-local static. LoadFontPage calls that loader
 * when one is set. Otherwise it asks the texture registry for the page with mip-maps and marks the
 * texture permanent, and it answers null when there is no registry.
 */
#include "engine/render/font/FontPages.h"

#include "engine/files/TeskPath.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {

namespace {
FontPageLoader& Loader() {
    static FontPageLoader loader;
    return loader;
}
}  // namespace

void SetFontPageLoader(FontPageLoader loader) { Loader() = std::move(loader); }

Texture* LoadFontPage(const TeskPath& page) {
    if (const FontPageLoader& loader = Loader()) return loader(page);
    // The texture registry: clamped, with a full mip-map chain, never released.
    TextureManager* registry = TextureManager::Get();
    if (!registry) return nullptr;
    TextureParams params;
    params.m_mipMaps = true;
    Texture* texture = registry->GetTexture(page, &params);
    if (texture) texture->SetPermanent();
    return texture;
}

}  // namespace tesk
