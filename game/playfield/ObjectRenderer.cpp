/*
 * Keeps an override renderer in a file-level pointer; GetObjectRenderer falls back to GetRenderer
 * while it is null.
 */
#include "game/playfield/ObjectRenderer.h"

#include "engine/render/PlatformRenderer.h"

namespace tesk {

namespace {
PlatformRenderer* g_renderer = nullptr;
}

PlatformRenderer* GetObjectRenderer() { return g_renderer ? g_renderer : GetRenderer(); }

void SetObjectRenderer(PlatformRenderer* renderer) { g_renderer = renderer; }

}  // namespace tesk
