/*
 * Connects the developer console to the running engine and runs it as a subsystem.
 * EngineConsoleServices answers every request by looking up the engine subsystem it needs at that
 * moment, and returns an empty or zero value when that subsystem is not there. DevConsoleSystem
 * owns the services and the console built on them. Startup records the instance in g_running, then
 * adds an input handler and an overlay callback that reach the console only through GetRunning.
 * Shutdown empties the overlay, and it and the destructor clear g_running only while it still
 * names this instance, so a left-behind handler passes events on.
 */
#include "tools/console/DevConsoleSystem.h"

#include "engine/core/Log.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {

namespace {

// None of them may be 0: that would turn the history or the scrolling off
// without a word.
GameVarStreamableType<unsigned int> CommandHistoryDepth("CommandHistoryDepth", 20u, true, "(No description)", 1u,
                                                        1000u);
// The scroll steps and the completion style are read through EngineConsoleServices each time the
// console asks, so a changed value applies from the next event on.
GameVarStreamableType<int> ConsoleMouseWheelScrollIncrement("ConsoleMouseWheelScrollIncrement", 4, true,
                                                            "(No description)", 1, 1000);
GameVarStreamableType<int> ConsoleKeyboardScrollStepSize("ConsoleKeyboardScrollStepSize", 8, true, "(No description)",
                                                         1, 1000);
GameVarBool UseUnixTabCompletion("UseUnixTabCompletion", false, true);

// Registration under the name that DevConsoleSystem.h gives. The input system is a dependency
// because Startup adds its handler there.
Subsystem<DevConsoleSystem> g_devConsoleSubsystem(
    "Developer Console System", 4,
    {.dependencies = {"Input System"},
     .linked = {"CommandSystem", "Renderer System", "Font System", "GameRenderWindow"}});

// The instance between Startup and Shutdown or destruction. The input handler and the overlay
// callback read it on every call instead of holding a pointer of their own.
DevConsoleSystem* g_running = nullptr;

// Each byte becomes one character.
UnicodeString Widen(const std::string& text) {
    UnicodeString wide;
    wide.reserve(text.size());
    // Going through unsigned char keeps bytes above 127 positive: byte 0xE9 becomes U+00E9, not a
    // sign-extended value. A two-byte UTF-8 sequence becomes two characters.
    for (unsigned char c : text) wide.push_back(static_cast<char16_t>(c));
    return wide;
}

// Null until the font subsystem reports ready. Until then GetTextSize gives a zero size and
// DrawText draws nothing.
FontSystem* RunningFonts() { return GetFontSubsystem().IsReady() ? GetFontSystem() : nullptr; }

// The engine's own subsystems, each asked for only while it runs.
class EngineConsoleServices : public DevConsoleServices {
public:
    void ExecuteCommandString(const std::string& line) override {
        // With no command system the line is dropped without a message.
        if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteCommandString(line);
    }
    std::vector<std::string> GetMatchingCommandNames(const std::string& prefix) override {
        CommandSystem* commands = CommandSystem::Get();
        return commands ? commands->GetMatchingCommandNames(prefix) : std::vector<std::string>();
    }
    std::vector<std::string> GetArgumentCompletions(const std::string& command, const std::string& typed) override {
        CommandSystem* commands = CommandSystem::Get();
        // The command name goes to the lookup wrapped in NoCaseString, while the typed argument
        // text goes unchanged.
        return commands ? commands->GetArgumentCompletions(NoCaseString(command), typed) : std::vector<std::string>();
    }
    bool IsDeveloperMode() override { return Developer.value; }
    std::uint32_t HistoryDepth() override { return CommandHistoryDepth.value; }
    int WheelScrollIncrement() override { return ConsoleMouseWheelScrollIncrement.value; }
    int KeyboardScrollStep() override { return ConsoleKeyboardScrollStepSize.value; }
    bool UseUnixTabCompletion() override { return tesk::UseUnixTabCompletion.value; }
    int GetInputValue(int code) override {
        const PlatformInputSystem* input = GetInputSystem();
        // The same code is passed as both halves of the pair, and only the first value is
        // returned.
        return input ? input->GetInputPair(code, code).first : 0;
    }
    double GetSeconds() override {
        // Before the time subsystem or its master clock exists this returns 0.0, which keeps the
        // blinking cursor at one fixed phase.
        PlatformTimeSystem* time = GetTimeSubsystem().IsReady() ? GetTimeSystem() : nullptr;
        Clock* clock = time ? time->GetSystemMasterClock() : nullptr;
        return clock ? clock->GetTotalTime() : 0.0;
    }
    std::string GetVersionText() override {
        Application* application = GetApplication();
        return application ? application->GetVersion() : std::string();
    }
    Vector2 GetWindowSize(PlatformRenderer& renderer) override {
        // The renderer gives whole pixels; the console lays out in floats.
        const IntVector2 size = renderer.GetWindowSize();
        return Vector2(static_cast<float>(size.x), static_cast<float>(size.y));
    }
    Vector2 GetTextSize(const std::string& text) override {
        FontSystem* fonts = RunningFonts();
        return fonts ? fonts->GetTextSize(Widen(text), fonts->GetEngineFont(), DevConsole::kTextHeight) : Vector2();
    }
    void DrawText(PlatformRenderer& renderer, const Vector2& position, const std::string& text,
                  const Rgba& colour) override {
        FontSystem* fonts = RunningFonts();
        if (!fonts) return;
        renderer.DrawText(position, Widen(text), fonts->GetEngineFont(), colour, DevConsole::kTextHeight, 0.0f);
    }
};

}  // namespace

// m_services is declared before m_console, so it is built first and the reference handed to
// DevConsole already points at a live object.
DevConsoleSystem::DevConsoleSystem()
    : m_services(std::make_unique<EngineConsoleServices>()),
      m_console(std::make_unique<DevConsole>(*m_services, LogSystem::Get())) {}

DevConsoleSystem::~DevConsoleSystem() {
    // Only clears g_running when it still points here, so destroying an instance that never
    // started leaves a running one in place.
    if (g_running == this) g_running = nullptr;
}

DevConsoleSystem* DevConsoleSystem::GetRunning() { return g_running; }

void DevConsoleSystem::Startup() {
    // Set before the handler and overlay exist, so their first call already finds this console.
    g_running = this;
    // Key 0 is shared with other permanent handlers, so the handler is never
    // removed: it finds the running console, if any, at each event.
    if (PlatformInputSystem* input = GetInputSystem()) {
        input->AddInputHandler(
            [](const InputEvent& event) {
                DevConsoleSystem* console = GetRunning();
                // Without a running console this returns false, and the event goes on to the other
                // handlers under key 0.
                return console && console->GetConsole().OnInput(event);
            },
            0);
    }
    PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::DevConsole, [](PlatformRenderer& renderer) {
        if (DevConsoleSystem* console = GetRunning()) console->GetConsole().Draw(renderer);
    });
}

void DevConsoleSystem::Shutdown() {
    // Only the overlay is removed; the input handler stays, and once g_running is cleared it gives
    // false for every event.
    PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::DevConsole, nullptr);
    if (g_running == this) g_running = nullptr;
}

}  // namespace tesk
