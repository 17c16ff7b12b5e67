/*
 * Formats the trace line for each handled event and passes it to the log system at its trace
 * level.
 */
#include "engine/core/StateMachine.h"

#include "engine/core/Log.h"

namespace tesk::detail {

void WriteStateMachineTrace(const std::string& machine, const std::string& event,
                            const std::string& oldState, const std::string& newState) {
  // The names go in as C strings for the format.
  LogSystem::Get().LogLevel(kLogLevelTrace, ">>>STATEMACHINE: %s EVENT: %s OLD: %s NEW: %s\n",
                            machine.c_str(), event.c_str(), oldState.c_str(), newState.c_str());
}

}  // namespace tesk::detail
