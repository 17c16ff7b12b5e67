/*
 * Builds the renderer subsystem object and chooses its back end: DoCreate calls the factory stored
 * by SetRendererFactory, or makes a RecordingRenderer when none was stored. Factory and object sit
 * in function-local statics, so registration works in whatever order static initialisers run.
 */
#include "engine/render/RendererSubsystem.h"

#include "engine/render/RecordingRenderer.h"

namespace tesk {

namespace {
std::function<PlatformRenderer*()>& Factory() {
    static std::function<PlatformRenderer*()> factory;
    return factory;
}
}  // namespace

RendererSubsystem::RendererSubsystem()
    : SubsystemBase<PlatformRenderer>("Renderer System", 8,
                                      SubsystemLinks{{"Video System"}, {"Input System"}, {"GameRenderWindow", "Font System", "Time System"}}) {}

void RendererSubsystem::DoCreate() {
    // Checked at create time, not at registration.
    m_implementation = Factory() ? Factory()() : new RecordingRenderer;
}

RendererSubsystem& GetRendererSubsystem() {
    static RendererSubsystem subsystem;
    return subsystem;
}

void SetRendererFactory(std::function<PlatformRenderer*()> factory) { Factory() = std::move(factory); }

namespace {
// The object exists from static initialisation on, like every subsystem object.
[[maybe_unused]] RendererSubsystem& g_rendererSubsystem = GetRendererSubsystem();
}  // namespace

}  // namespace tesk
