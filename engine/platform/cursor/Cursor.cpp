/*
 * Keeps one process-wide texture lookup and one animation maker for cursor code, each in a
 * function-local static built on first use. Setters replace the stored function. The lookup and
 * make calls use it when one is set and return null otherwise.
 */
#include "engine/platform/cursor/Cursor.h"

#include "engine/files/TeskPath.h"

namespace tesk {

namespace {
CursorTextureLookup& TextureLookup() {
    static CursorTextureLookup lookup;
    return lookup;
}
CursorAnimationMaker& AnimationMaker() {
    static CursorAnimationMaker maker;
    return maker;
}
}  // namespace

void SetCursorTextureLookup(CursorTextureLookup lookup) { TextureLookup() = std::move(lookup); }

Texture* LookUpCursorTexture(const TeskPath& path) {
    if (const CursorTextureLookup& lookup = TextureLookup()) return lookup(path);
    return nullptr;
}

void SetCursorAnimationMaker(CursorAnimationMaker maker) { AnimationMaker() = std::move(maker); }

std::unique_ptr<CursorAnimationInstance> MakeCursorAnimation(const std::string& name) {
    if (const CursorAnimationMaker& maker = AnimationMaker()) return maker(name);
    return nullptr;
}

}  // namespace tesk
