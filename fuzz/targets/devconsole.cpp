// Fuzz target: key and character sequences into the developer console.
// The first byte picks developer mode, the completion style and the history
// depth (0 to 24); every further pair of bytes is one input event (kind,
// code). The console runs against a fixed registry of names and argument
// completions (some longer than the typed limit) and a log of its own; it
// is drawn into a recording renderer every 16 events and at the end. After
// every event its promises must hold: the cursor and the completion span
// inside the line, the history within its depth and its index inside it,
// a typed character never growing a line of the limit's length, and the
// displayed input at most "> " and the limit's characters.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/render/RecordingRenderer.h"
#include "fuzz/support/FuzzSupport.h"
#include "tools/console/DevConsole.h"

using namespace tesk;

namespace {

class FuzzServices : public DevConsoleServices {
public:
    bool developer = true;
    bool unix = false;
    std::uint32_t depth = 20;
    std::vector<std::string> names = {"Echo", "Event", "ShowControlPanel", "ShowConsole", "Sho", "s", "S p"};

    void ExecuteCommandString(const std::string&) override {}
    std::vector<std::string> GetMatchingCommandNames(const std::string& prefix) override {
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
        return out;
    }
    std::vector<std::string> GetArgumentCompletions(const std::string& command, const std::string& typed) override {
        if (command == "Event") return {"ShowGameEditor", "ShowControlPanel"};
        if (command == "Echo") return {typed + "a", typed + "b"};
        if (command == "Sho") return {std::string(1500, 'q')};
        return {};
    }
    bool IsDeveloperMode() override { return developer; }
    std::uint32_t HistoryDepth() override { return depth; }
    int WheelScrollIncrement() override { return 4; }
    int KeyboardScrollStep() override { return 8; }
    bool UseUnixTabCompletion() override { return unix; }
    int GetInputValue(int code) override { return code == 3 ? -2 : 0; }
    double GetSeconds() override { return 0.1; }
    std::string GetVersionText() override { return "Zemti"; }
    Vector2 GetWindowSize(PlatformRenderer&) override { return Vector2(640.0f, 480.0f); }
    Vector2 GetTextSize(const std::string& text) override { return Vector2(8.0f * text.size(), 16.0f); }
    void DrawText(PlatformRenderer&, const Vector2&, const std::string& text, const Rgba&) override {
        if (text.size() > 2047) fuzz::Fail("a drawn text of %zu characters", text.size());
    }
};

void Check(const DevConsole& console, const FuzzServices& services) {
    const std::size_t length = console.GetLine().size();
    if (console.GetCursor() > length) fuzz::Fail("cursor %u beyond the line's %zu", console.GetCursor(), length);
    if (!(console.GetTokenStart() <= console.GetFragmentEnd() && console.GetFragmentEnd() <= console.GetTokenEnd() &&
          console.GetTokenEnd() <= length)) {
        fuzz::Fail("span %u %u %u outside the line's %zu", console.GetTokenStart(), console.GetFragmentEnd(),
                   console.GetTokenEnd(), length);
    }
    if (console.GetHistory().size() > services.depth)
        fuzz::Fail("history of %zu beyond its depth %u", console.GetHistory().size(), services.depth);
    const int index = console.GetHistoryIndex();
    if (index < -1 || index >= static_cast<int>(console.GetHistory().size()))
        fuzz::Fail("history index %d outside the history", index);
    if (console.DisplayedInput().size() > 2 + DevConsole::kMaxLineLength)
        fuzz::Fail("displayed input of %zu characters", console.DisplayedInput().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    if (size == 0) return 0;
    FuzzServices services;
    services.developer = (data[0] & 1) != 0;
    services.unix = (data[0] & 2) != 0;
    services.depth = (data[0] >> 2) % 25;
    LogSystem log;
    DevConsole console(services, log);
    RecordingRenderer renderer;
    renderer.SetWindowSize(IntVector2(640, 480));
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        const int kinds[] = {INPUT_EVENT_PRESSED, INPUT_EVENT_RELEASED, INPUT_EVENT_REPEAT, INPUT_EVENT_CHARACTER};
        const InputEvent event{kinds[data[i] % 4], data[i] >= 128 ? data[i + 1] : data[i + 1] % 132, 0};
        const std::size_t before = console.GetLine().size();
        console.OnInput(event);
        if (event.type == INPUT_EVENT_CHARACTER && before >= DevConsole::kMaxLineLength &&
            console.GetLine().size() > before) {
            fuzz::Fail("a typed character grew a line of %zu", before);
        }
        Check(console, services);
        if ((i / 2) % 16 == 15) {
            renderer.ClearCalls();
            console.Draw(renderer);
        }
    }
    renderer.ClearCalls();
    console.SetOpen(true);
    console.Draw(renderer);
    return 0;
}
