#include "engine/render/font/FontPages.h"

#include "engine/files/TeskPath.h"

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
    return nullptr;
}

}  // namespace tesk
