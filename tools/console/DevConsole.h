#pragma once
// DevConsole: the developer console's state and behaviour, apart from the
// subsystem that runs it. It keeps the input line, the cursor, the command
// history and the tab-completion state; it takes input events (the grave
// key opens and closes it; while open it takes every event), runs executed
// lines through its services, and draws the log's console lines, a title
// line and the input line over the bottom of the window.
//
//   DevConsole console(services, LogSystem::Get());
//   input->AddInputHandler([&](const InputEvent& e) { return console.OnInput(e); }, 0);
//   PlatformRenderer::SetOverlay(Overlay::DevConsole, [&](PlatformRenderer& r) { console.Draw(r); });
//
// Everything outside the console (commands, console variables, the input
// channels, the clock, the font) is reached through DevConsoleServices, so
// tests drive it with fakes; DevConsoleSystem (DevConsoleSystem.h) gives it
// the engine's own.
//
// A typed line whose command throws a TeskException is reported in red in
// the scroll-back and the game goes on (unless the user declined to go on
// after it, when it travels on to the top).
//
// The grave key belongs to the console: a press of it that the console
// takes (opening or closing it, or refused outside developer mode) takes the
// character it types with it, so it never lands in a text box of the game.
//
// The line holds at most kMaxLineLength characters typed in (the display
// shows "> " and the line in a buffer of 1024); a completion may make it
// longer, and then the display shows its first kMaxLineLength characters.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputEvent.h"

namespace tesk {

class LogSystem;
class PlatformRenderer;

class DevConsoleServices {
public:
    virtual ~DevConsoleServices() = default;
    // Runs a console line through the command system.
    virtual void ExecuteCommandString(const std::string& line) = 0;
    // Command names, then console variable names, beginning with the prefix.
    virtual std::vector<std::string> GetMatchingCommandNames(const std::string& prefix) = 0;
    // What the command offers for the argument text typed so far.
    virtual std::vector<std::string> GetArgumentCompletions(const std::string& command, const std::string& typed) = 0;
    // Settings: `Developer`, `CommandHistoryDepth`, the scroll steps, the
    // completion style.
    virtual bool IsDeveloperMode() = 0;
    virtual std::uint32_t HistoryDepth() = 0;
    virtual int WheelScrollIncrement() = 0;
    virtual int KeyboardScrollStep() = 0;
    virtual bool UseUnixTabCompletion() = 0;
    // The current value of an input code on any device (0 without one).
    virtual int GetInputValue(int code) = 0;
    // Total seconds of the master clock (the cursor blinks by it).
    virtual double GetSeconds() = 0;
    // The application's version text, shown in the title line.
    virtual std::string GetVersionText() = 0;
    // The window's client size in pixels.
    virtual Vector2 GetWindowSize(PlatformRenderer& renderer) = 0;
    // The engine font at the console's text size: width and height of an
    // 8-bit text, and drawing it with its top left at `position`.
    virtual Vector2 GetTextSize(const std::string& text) = 0;
    virtual void DrawText(PlatformRenderer& renderer, const Vector2& position, const std::string& text,
                          const Rgba& colour) = 0;
};

class DevConsole {
public:
    // Characters the line takes from typing; the displayed text is "> " and
    // at most this many characters of the line.
    static constexpr std::size_t kMaxLineLength = 1021;
    static constexpr float kTextHeight = 16.0f;
    static constexpr int kRowHeight = 14;

    DevConsole(DevConsoleServices& services, LogSystem& log);

    // True when the console took the event.
    bool OnInput(const InputEvent& event);
    // Draws the scroll-back, the title line and the input line while open.
    void Draw(PlatformRenderer& renderer);

    // --- state ------------------------------------------------------------
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }
    const std::string& GetLine() const { return m_line; }
    std::uint32_t GetCursor() const { return m_cursor; }
    const std::vector<std::string>& GetHistory() const { return m_history; }
    int GetHistoryIndex() const { return m_historyIndex; }
    std::uint32_t GetTokenStart() const { return m_tokenStart; }
    std::uint32_t GetTokenEnd() const { return m_tokenEnd; }
    std::uint32_t GetFragmentEnd() const { return m_fragmentEnd; }
    std::uint32_t GetCompletionAnchor() const { return m_completionAnchor; }

    // --- editing ------------------------------------------------------------
    // Sets the line as if typed (tests, fuzzing); the cursor goes to its end.
    void SetLine(const std::string& line);
    void InsertChar(char c);
    void Backspace();
    void DeleteChar();
    void HistoryPrevious();
    void HistoryNext();
    void AddToHistory(const std::string& line);
    void ExecuteLine();
    void TabComplete();
    void UpdateCompletionSpan();

    // --- layout (pixels, origin top left) -------------------------------------
    static AABB2d InputBox(const Vector2& windowSize);
    static AABB2d TitleBox(const Vector2& windowSize);
    // The input line as displayed: "> " and at most kMaxLineLength
    // characters of the line.
    std::string DisplayedInput() const;

    void DrawScrollback(PlatformRenderer& renderer);
    void DrawPanel(PlatformRenderer& renderer);
    void DrawInputLine(PlatformRenderer& renderer);

private:
    bool OnInputClosed(const InputEvent& event);
    void OnKey(int code);
    void ClearLine();
    void ShellComplete();
    void CyclingComplete();
    void ClampCursor();
    bool ChordHeld();
    void SetProjection(PlatformRenderer& renderer, const Vector2& size);

    DevConsoleServices& m_services;
    LogSystem& m_log;
    bool m_open = false;
    std::string m_line;
    std::uint32_t m_tokenStart = 0;
    std::uint32_t m_tokenEnd = 0;
    std::uint32_t m_fragmentEnd = 0;
    std::uint32_t m_cursor = 0;
    std::vector<std::string> m_history;
    int m_historyIndex = -1;
    std::uint32_t m_completionAnchor = 0;
    // Set when the console took a press of the grave key: the character
    // that press types ('`', or '~' with Shift) is the console's too.
    bool m_tookToggleKey = false;
};

// Input codes of the three keys that, held together, let the grave key open
// the console outside developer mode.
extern const int kDevConsoleChord[3];

}  // namespace tesk
