#pragma once
// The cursor subsystem object, "Cursor System" (update priority 3, no
// dependencies; the input subsystem links it). Its creation step makes the
// platform's cursor system, registered with SetCursorSystemFactory at static
// initialisation; without one a cursor system that leaves the system pointer
// alone serves.
//
//   if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursor("arrow");
#include <functional>

#include "engine/core/app/Subsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"

namespace tesk {

class CursorSubsystem : public SubsystemBase<PlatformCursorSystem> {
public:
    CursorSubsystem();
    void DoCreate() override;
};

CursorSubsystem& GetCursorSubsystem();
// The cursor system's implementation, or null.
PlatformCursorSystem* GetCursorSystem();
void SetCursorSystemFactory(std::function<PlatformCursorSystem*()> factory);

}  // namespace tesk
