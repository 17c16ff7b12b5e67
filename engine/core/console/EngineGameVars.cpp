/*
 * Defines both engine variables, unsaved and off by default, each with a change callback that
 * fires its named event through the event system.
 */
#include "engine/core/console/EngineGameVars.h"

#include "engine/core/EventSystem.h"

namespace tesk {

namespace {

void OnDeveloperChanged() { EventSystem::Get().FireEvent("DeveloperChanged"); }
void OnShowFPSChanged() { EventSystem::Get().FireEvent("ShowFPSChanged"); }

}  // namespace

GameVarBool Developer("Developer", false, false, "", &OnDeveloperChanged);
GameVarBool ShowFPS("ShowFPS", false, false, "", &OnShowFPSChanged);

}  // namespace tesk
