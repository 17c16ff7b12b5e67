#include "engine/platform/cursor/CursorSubsystem.h"

namespace tesk {

namespace {

std::function<PlatformCursorSystem*()>& Factory() {
    static std::function<PlatformCursorSystem*()> factory;
    return factory;
}

// Leaves the system pointer as it is (no platform cursor layer).
class PortableCursorSystem final : public PlatformCursorSystem {
public:
    void SetSystemCursorShown(bool) override {}
};

}  // namespace

CursorSubsystem::CursorSubsystem() : SubsystemBase<PlatformCursorSystem>("Cursor System", 3) {}

void CursorSubsystem::DoCreate() {
    m_implementation = Factory() ? Factory()() : new PortableCursorSystem;
}

CursorSubsystem& GetCursorSubsystem() {
    static CursorSubsystem subsystem;
    return subsystem;
}

PlatformCursorSystem* GetCursorSystem() { return GetCursorSubsystem().Get(); }

void SetCursorSystemFactory(std::function<PlatformCursorSystem*()> factory) { Factory() = std::move(factory); }

namespace {
// The object exists from static initialisation on, like every subsystem object.
[[maybe_unused]] CursorSubsystem& g_cursorSubsystem = GetCursorSubsystem();
}  // namespace

}  // namespace tesk
