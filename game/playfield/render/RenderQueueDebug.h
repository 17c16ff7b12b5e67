#pragma once
// Debug switches of the render queue, process-wide and never saved: one
// on/off switch per render pass (all on at start) and the set of draw
// groups switched off (lower-case names, empty at start). The console
// commands "TogglePass" and "ToggleGroup" change them; every level's queue
// drops what they switch off (RenderQueue::ApplyDebugFilters). Main thread
// only.
//
//   RenderQueueDebug::TogglePass("Reflections");   // as the console command
//   if (!RenderQueueDebug::IsPassEnabled(Reflections)) ...

#include <set>
#include <string>

#include "engine/core/console/InternalCommand.h"
#include "game/playfield/render/SceneRenderPass.h"

namespace tesk {

namespace RenderQueueDebug {

// The draw groups "ToggleGroup" lists, in listing order.
extern const char* const kKnownDrawGroups[7];

bool IsPassEnabled(SceneRenderPass pass);
void SetPassEnabled(SceneRenderPass pass, bool enabled);
const std::set<std::string>& GetDisabledGroups();
bool IsGroupDisabled(const std::string& name);
// Every pass on and every group drawn (the state at start).
void ResetAll();

// The console commands' bodies; the whole argument text is one name.
// "TogglePass": "AllOn", "AllOff" or a pass name to invert; none lists.
void TogglePass(const std::string& arguments);
// "ToggleGroup": "all" draws every group, a name is switched; none lists.
void ToggleGroup(const std::string& arguments);

// Registers "TogglePass" and "ToggleGroup" with the given handles.
void RegisterCommands(CommandHandle& togglePass, CommandHandle& toggleGroup);

}  // namespace RenderQueueDebug

}  // namespace tesk
