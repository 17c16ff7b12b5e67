#pragma once
// DevConsoleSystem: the subsystem "Developer Console System", which runs the
// developer console (DevConsole.h) in the game: it takes input events as
// the input system's handler under key 0 and draws in the renderer's
// DevConsole overlay slot, after the scene and before the frame-rate
// read-out. The grave key opens it with `Developer` set (or while Control,
// Shift and Alt are held); it then takes every input event until closed.
//
//   if (DevConsoleSystem* console = DevConsoleSystem::GetRunning()) console->GetConsole().SetOpen(true);
//
// Its settings are console variables: `CommandHistoryDepth`,
// `ConsoleMouseWheelScrollIncrement`, `ConsoleKeyboardScrollStepSize` and
// `UseUnixTabCompletion` (shell-style completion instead of cycling).
#include <memory>

#include "engine/core/app/Subsystem.h"
#include "tools/console/DevConsole.h"

namespace tesk {

class DevConsoleSystem : public SubsystemImplementation {
public:
    DevConsoleSystem();
    ~DevConsoleSystem() override;

    // Adds the input handler and fills the overlay slot.
    void Startup() override;
    void Preload() override {}
    void Update() override {}
    // Empties the overlay slot; the input handler stays but passes events on.
    void Shutdown() override;
    bool IsSingleton() const override { return true; }

    DevConsole& GetConsole() { return *m_console; }

    // The started console system, or null.
    static DevConsoleSystem* GetRunning();

private:
    std::unique_ptr<DevConsoleServices> m_services;
    std::unique_ptr<DevConsole> m_console;
};

}  // namespace tesk
