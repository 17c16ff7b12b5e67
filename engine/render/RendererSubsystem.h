#pragma once
// The renderer's subsystem object, "Renderer System" (update priority 8). It
// depends on "Video System", optionally on "Input System", and links "GameRenderWindow", "Font System" and
// "Time System". Its create step makes the renderer the back end registered
// with SetRendererFactory (the graphics device back end registers itself at
// static initialisation); without one it makes a RecordingRenderer, which
// draws nothing.
#include <functional>

#include "engine/core/app/Subsystem.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

class RendererSubsystem : public SubsystemBase<PlatformRenderer> {
public:
    RendererSubsystem();
    void DoCreate() override;
};

RendererSubsystem& GetRendererSubsystem();
void SetRendererFactory(std::function<PlatformRenderer*()> factory);

}  // namespace tesk
