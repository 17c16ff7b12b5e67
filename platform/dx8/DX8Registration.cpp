// Makes the renderer subsystem create this back end.
#include "engine/render/RendererSubsystem.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {
[[maybe_unused]] const bool g_registered = [] {
    SetRendererFactory([]() -> PlatformRenderer* { return new DX8Renderer; });
    return true;
}();
}  // namespace
}  // namespace tesk
