#pragma once
// The console variables of the render window, shared by its portable and
// platform parts.
#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarStreamableType<unsigned int> RenderWidth;
extern GameVarStreamableType<unsigned int> RenderHeight;
extern GameVarStreamableType<unsigned int> RenderWidescreenWidth;
extern GameVarStreamableType<unsigned int> RenderWidescreenHeight;
extern GameVarBool RenderFullscreen;
extern GameVarStreamableType<float> SafeRegionZoomParam;

}  // namespace tesk
