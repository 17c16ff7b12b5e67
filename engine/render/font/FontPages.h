#pragma once
// Where fonts get the pictures of their glyph pages. A font asks for each
// page by its data path ("locale/fonts/Engine_Common0" under "GameDataPath",
// no extension); the loader answers the page texture, kept for the life of
// the program, or null when there is no picture. The texture registry's
// loader (clamped in both directions, full mip-map chain, permanent) is the
// default; tests install their own.
//
//   SetFontPageLoader([&](const TeskPath& page) { return &fakePages[page.GetRelativePath()]; });
//   ...
//   SetFontPageLoader({});   // back to the texture registry
#include <functional>

namespace tesk {

class Texture;
class TeskPath;

using FontPageLoader = std::function<Texture*(const TeskPath& page)>;

void SetFontPageLoader(FontPageLoader loader);
// The installed loader's answer (the registry's when none is installed).
Texture* LoadFontPage(const TeskPath& page);

}  // namespace tesk
