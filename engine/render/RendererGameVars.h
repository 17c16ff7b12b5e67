#pragma once
// The renderer's console variables: "RenderCreateDepthBuffer" (the render
// contexts ask for a 16-bit depth buffer, which the clip rectangle uses) and
// "ShowRenderStats" (per-frame statistics are gathered and drawn).
#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarBool RenderCreateDepthBuffer;
extern GameVarBool ShowRenderStats;

}  // namespace tesk
