/*
 * A developer console that watches for the tilde press while closed and takes every input event
 * while open, editing one input line with a cursor, recalled history and Tab completion. Return
 * runs the line through DevConsoleServices and echoes it to the LogSystem console. Every edit ends
 * with UpdateCompletionSpan, which recomputes the last-token span that completion and drawing
 * read. m_completionAnchor is nonzero only while a cycling completion is in progress, and any
 * other edit or cursor move zeroes it. Drawing paints the log scrollback, a title panel and the
 * input line with its completion highlight and blinking cursor, all placed from the window size.
 */
#include "tools/console/DevConsole.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/DeclinedError.h"
#include "engine/core/Log.h"
#include "engine/core/Mutex.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

// ChordHeld needs all three keys down at once; it lets the tilde open the console outside
// developer mode.
const int kDevConsoleChord[3] = {INPUT_KEY_CONTROL, INPUT_KEY_SHIFT, INPUT_KEY_ALT};

namespace {

const Rgba kEchoColour(255, 220, 0, 255);
const Rgba kErrorColour(255, 0, 0, 255);
const Rgba kListHeadColour(255, 255, 255, 255);
const Rgba kListColour(192, 192, 192, 255);
const Rgba kScrollbackFill(0, 0, 0, 128);
const Rgba kPanelFill(0, 0, 255, 150);
const Rgba kPanelOutline(100, 100, 255, 255);
const Rgba kHighlightFill(128, 0, 0, 255);
const Rgba kHighlightOutline(255, 0, 0, 255);
const Rgba kBlack(0, 0, 0, 255);
const Rgba kWhite(255, 255, 255, 255);
const Rgba kYellow(255, 255, 0, 255);

// Only spaces count as blank, so an empty line is blank but a line holding a tab is not.
bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// Characters are cast to unsigned char because std::tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first word of a console line and the rest after it (leading blanks
// skipped), as the tokenizer reads them.
struct CommandWord {
    std::string word;
    std::string rest;
    // True when the tokenizer found the end of the text right after the first word; ShellComplete
    // pairs this with its own trailing-blank check.
    bool nothingFollows = true;
};

CommandWord ReadCommandWord(const std::string& text) {
    CommandWord out;
    try {
        ParseBuffer buffer(text, "unnamed", ParseBuffer::kThrowSyntaxErrors);
        out.word = buffer.ReadToken();
        out.nothingFollows = buffer.PeekChar() == '\0';
        out.rest = buffer.ReadLine();
    } catch (const std::exception&) {
        // The token reader does not fail; a tokenizer error leaves what was read.
    }
    return out;
}

}  // namespace

DevConsole::DevConsole(DevConsoleServices& services, LogSystem& log) : m_services(services), m_log(log) {}

// ---------------------------------------------------------------- input

bool DevConsole::ChordHeld() {
    for (int code : kDevConsoleChord) {
        if (m_services.GetInputValue(code) == 0) return false;
    }
    return true;
}

// Every tilde press is consumed, even one that does not open the console, and it flags the
// character event that follows so it is swallowed too. Other events return false and pass on to
// the game.
bool DevConsole::OnInputClosed(const InputEvent& event) {
    if (event.type != INPUT_EVENT_PRESSED || event.code != INPUT_KEY_TILDE) return false;
    if (m_services.IsDeveloperMode() || ChordHeld()) m_open = true;
    m_tookToggleKey = true;
    return true;
}

bool DevConsole::OnInput(const InputEvent& event) {
    // The character of a grave-key press follows the press at once.
    if (std::exchange(m_tookToggleKey, false) && event.type == INPUT_EVENT_CHARACTER &&
        (event.code == '`' || event.code == '~')) {
        return true;
    }
    if (!m_open) return OnInputClosed(event);
    // Repeats go through OnKey as well, so a held Backspace or arrow keeps acting.
    if (event.type == INPUT_EVENT_PRESSED || event.type == INPUT_EVENT_REPEAT) OnKey(event.code);
    if (event.type == INPUT_EVENT_CHARACTER) {
        const int c = event.code;
        // Only printable ASCII is typed; the grave and tilde characters belong to the toggle key.
        if (c >= 32 && c <= 126 && c != '`' && c != '~') InsertChar(static_cast<char>(c));
    } else if (event.code == INPUT_MOUSE_WHEEL &&
               (event.type == INPUT_EVENT_PRESSED || event.type == INPUT_EVENT_RELEASED)) {
        // The wheel amount is read from the Z input value, not from the event, then negated and
        // scaled by the service's increment.
        m_log.ScrollConsole(-m_services.GetInputValue(INPUT_MOUSE_Z) * m_services.WheelScrollIncrement());
    }
    // While open, the console consumes every event.
    return true;
}

void DevConsole::OnKey(int code) {
    switch (code) {
        case INPUT_KEY_TILDE:
            m_open = false;
            // Flagged so the character that follows this press is not typed into the line.
            m_tookToggleKey = true;
            break;
        case INPUT_KEY_ESCAPE:
            // Escape clears a non-empty line and leaves history browsing; only a second Escape on
            // the empty line closes.
            if (m_line.empty()) {
                m_open = false;
            } else {
                ClearLine();
                m_historyIndex = -1;
            }
            break;
        case INPUT_KEY_BACK: Backspace(); break;
        case INPUT_KEY_TAB: TabComplete(); break;
        case INPUT_KEY_RETURN: ExecuteLine(); break;
        case INPUT_KEY_UP: HistoryPrevious(); break;
        case INPUT_KEY_DOWN: HistoryNext(); break;
        // Cursor moves end any cycling completion by zeroing the anchor.
        case INPUT_KEY_LEFT:
            ClampCursor();
            if (m_cursor > 0) --m_cursor;
            m_completionAnchor = 0;
            break;
        case INPUT_KEY_RIGHT:
            ClampCursor();
            if (m_cursor < m_line.size()) ++m_cursor;
            m_completionAnchor = 0;
            break;
        case INPUT_KEY_HOME:
            m_cursor = 0;
            m_completionAnchor = 0;
            break;
        case INPUT_KEY_END:
            m_cursor = static_cast<std::uint32_t>(m_line.size());
            m_completionAnchor = 0;
            break;
        case INPUT_KEY_PAGE_UP: m_log.ScrollConsole(-m_services.KeyboardScrollStep()); break;
        case INPUT_KEY_PAGE_DOWN: m_log.ScrollConsole(m_services.KeyboardScrollStep()); break;
        case INPUT_KEY_DELETE: DeleteChar(); break;
        default: break;
    }
}

// ---------------------------------------------------------------- editing

void DevConsole::ClampCursor() {
    // Called before every edit so the insert and erase positions stay inside the line.
    if (m_cursor > m_line.size()) m_cursor = static_cast<std::uint32_t>(m_line.size());
}

void DevConsole::ClearLine() {
    m_line.clear();
    m_cursor = 0;
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::SetLine(const std::string& line) {
    m_line = line;
    m_cursor = static_cast<std::uint32_t>(m_line.size());
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::InsertChar(char c) {
    ClampCursor();
    // The display holds "> " and kMaxLineLength characters; typing stops there.
    if (m_line.size() < kMaxLineLength) {
        m_line.insert(m_line.begin() + m_cursor, c);
        ++m_cursor;
    }
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::Backspace() {
    ClampCursor();
    // Example: "abc" with the cursor at 3 erases index 2, leaving "ab" and the cursor at 2.
    if (m_cursor > 0 && !m_line.empty()) {
        m_line.erase(m_cursor - 1, 1);
        --m_cursor;
    }
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::DeleteChar() {
    ClampCursor();
    if (m_cursor < m_line.size()) m_line.erase(m_cursor, 1);
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

// Trailing spaces are ignored, and the last token is what follows the last remaining blank.
// Example: "map  de " trims to "map  de", the blank at 4 gives m_tokenStart 5, and m_tokenEnd is
// 7.
void DevConsole::UpdateCompletionSpan() {
    std::string trimmed = m_line;
    const std::size_t end = trimmed.find_last_not_of(' ');
    trimmed.resize(end == std::string::npos ? 0 : end + 1);
    const std::size_t blank = trimmed.rfind(' ');
    m_tokenStart = blank == std::string::npos ? 0 : static_cast<std::uint32_t>(blank + 1);
    m_tokenEnd = static_cast<std::uint32_t>(trimmed.size());
    // While cycling, the anchor marks where the typed fragment ended, so the longer inserted names
    // are not mistaken for typed text.
    m_fragmentEnd = m_completionAnchor != 0 && m_completionAnchor < m_tokenEnd ? m_completionAnchor : m_tokenEnd;
    // A completion started with the cursor before the last token (Home,
    // then Tab) has no typed fragment of that token.
    if (m_fragmentEnd < m_tokenStart) m_fragmentEnd = m_tokenStart;
}

// ---------------------------------------------------------------- history

void DevConsole::AddToHistory(const std::string& line) {
    // A line equal to the newest entry is not stored again. Beyond HistoryDepth the oldest entries
    // go: depth 3 with a,b,c plus d leaves b,c,d.
    if (m_history.empty() || m_history.back() != line) {
        m_history.push_back(line);
        const std::size_t depth = m_services.HistoryDepth();
        if (m_history.size() > depth) {
            m_history.erase(m_history.begin(), m_history.begin() + static_cast<long>(m_history.size() - depth));
        }
    }
    m_historyIndex = -1;
}

void DevConsole::HistoryPrevious() {
    if (m_history.empty()) return;
    const int newest = static_cast<int>(m_history.size()) - 1;
    // An index of -1 means not browsing, so the first Up shows the newest entry; further Ups stop
    // at the oldest, index 0.
    if (m_historyIndex < 0 || m_historyIndex > newest) {
        m_historyIndex = newest;
    } else if (m_historyIndex > 0) {
        --m_historyIndex;
    }
    m_line = m_history[static_cast<std::size_t>(m_historyIndex)];
    m_cursor = static_cast<std::uint32_t>(m_line.size());
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::HistoryNext() {
    // Down acts only while browsing; stepping past the newest entry empties the line and ends
    // browsing.
    if (m_history.empty() || m_historyIndex < 0) return;
    const int newest = static_cast<int>(m_history.size()) - 1;
    if (m_historyIndex >= newest) {
        m_line.clear();
        m_cursor = 0;
        m_historyIndex = -1;
    } else {
        ++m_historyIndex;
        m_line = m_history[static_cast<std::size_t>(m_historyIndex)];
        m_cursor = static_cast<std::uint32_t>(m_line.size());
    }
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

void DevConsole::ExecuteLine() {
    // Return on a blank line closes the console and stores nothing in history.
    if (IsBlankLine(m_line)) {
        m_open = false;
        return;
    }
    AddToHistory(m_line);
    // Copied first because ClearLine empties m_line.
    const std::string line = m_line;
    ClearLine();
    m_log.LogColored(kEchoColour, "> %s\n", line.c_str());
    // If the user had scrolled back, the view jumps to the newest lines so the echo and the
    // command's output show.
    if (m_log.GetViewOffset() != 0) m_log.ScrollConsoleToNewest();
    try {
        m_services.ExecuteCommandString(line);
    } catch (const TeskException& error) {
        // A typed line that fails is reported where it was typed and the
        // game goes on, as a bound key's line does. An error the user has
        // declined to go on after still stops the run.
        if (IsHandledErrorDeclined()) throw;
        m_log.LogColored(kErrorColour, "ERROR: %s\n", error.GetMessage().c_str());
    }
}

// ---------------------------------------------------------------- completion

void DevConsole::TabComplete() {
    // A blank line has no token to complete.
    if (IsBlankLine(m_line)) return;
    if (m_services.UseUnixTabCompletion()) {
        ShellComplete();
    } else {
        CyclingComplete();
    }
}

// Candidates are reduced to their longest common prefix, compared case-insensitively but keeping
// the first candidate's casing; that prefix replaces the text after the last blank. Example:
// "map_load" and "Map_list" give "map_l".
void DevConsole::ShellComplete() {
    const CommandWord command = ReadCommandWord(m_line);
    const std::vector<std::string> candidates =
        command.nothingFollows && m_line.back() != ' '
            ? m_services.GetMatchingCommandNames(command.word)
            : m_services.GetArgumentCompletions(command.word, command.rest);
    if (candidates.empty()) return;

    std::string prefix = candidates.front();
    for (const std::string& candidate : candidates) {
        std::size_t n = 0;
        while (n < prefix.size() && n < candidate.size() &&
               std::tolower(static_cast<unsigned char>(prefix[n])) ==
                   std::tolower(static_cast<unsigned char>(candidate[n]))) {
            ++n;
        }
        prefix.resize(n);
    }
    const std::size_t oldLength = m_line.size();
    const std::size_t blank = m_line.rfind(' ');
    m_line = (blank == std::string::npos ? std::string() : m_line.substr(0, blank + 1)) + prefix;
    // The list appears only when the Tab added nothing, so a first Tab extends the line and a
    // repeated Tab lists the choices.
    if (candidates.size() >= 2 && m_line.size() == oldLength) {
        m_log.LogColored(kListHeadColour, "TAB-Complete:\n");
        for (const std::string& candidate : candidates) m_log.LogColored(kListColour, "  %s\n", candidate.c_str());
    }
    m_cursor = static_cast<std::uint32_t>(m_line.size());
    m_completionAnchor = 0;
    UpdateCompletionSpan();
}

// The first Tab inserts the first candidate, lists them all and records the anchor. Later Tabs
// find the current token among the candidates and replace it with the next one. A single candidate
// completes the line and ends cycling.
void DevConsole::CyclingComplete() {
    // With no cycle in progress, the whole last token is the typed fragment.
    if (m_completionAnchor == 0) m_fragmentEnd = m_tokenEnd;
    const std::string token = m_line.substr(m_tokenStart, m_tokenEnd - m_tokenStart);
    const std::string fragment = m_line.substr(m_tokenStart, m_fragmentEnd - m_tokenStart);
    // The command word and rest are read only up to the typed fragment, so each Tab asks for
    // candidates of the same text.
    const std::string head = m_line.substr(0, m_fragmentEnd);
    const CommandWord command = ReadCommandWord(head);
    // Argument mode means the line continues past its last token with blanks. Example: "map "
    // trims to "map", so m_tokenEnd and m_fragmentEnd are 3 while the size is 4.
    const bool argumentMode = m_tokenEnd == m_fragmentEnd && m_line.size() > m_tokenEnd;

    const std::vector<std::string> candidates = m_tokenStart != 0 || argumentMode
                                                    ? m_services.GetArgumentCompletions(command.word, command.rest)
                                                    : m_services.GetMatchingCommandNames(fragment);
    if (candidates.empty()) {
        m_completionAnchor = 0;
        return;
    }
    const int count = static_cast<int>(candidates.size());
    if (count == 1) {
        // Only a single word followed by blanks keeps its text and gets the candidate appended;
        // otherwise the candidate replaces the last token.
        if (!(argumentMode && m_tokenStart == 0)) m_line.resize(m_tokenStart);
        m_line += candidates.front() + " ";
        m_completionAnchor = 0;
    } else if (m_completionAnchor != 0) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const std::string& c) { return EqualNoCase(c, token); });
        // Nothing happens if the current token is not among the candidates.
        if (found == candidates.end()) return;
        // The index wraps: with 3 candidates and the token at index 2, the next index is (2 + 1) %
        // 3 = 0.
        const int next = (static_cast<int>(found - candidates.begin()) + 1) % count;
        m_line.resize(m_tokenStart);
        m_line += candidates[static_cast<std::size_t>(next)] + " ";
    } else {
        // The cursor before insertion becomes the anchor, which marks both that cycling has begun
        // and where the typed fragment ends.
        m_completionAnchor = m_cursor;
        if (!argumentMode) m_line.resize(m_tokenStart);
        m_line += candidates.front() + " ";
        m_log.LogColored(kListHeadColour,
                         "Can TAB-complete the command-fragment \"%s\" to any of the %d following commands and/or "
                         "game variable names:\n",
                         token.c_str(), count);
        for (const std::string& candidate : candidates) m_log.LogColored(kListColour, "  %s\n", candidate.c_str());
    }
    m_cursor = static_cast<std::uint32_t>(m_line.size());
    UpdateCompletionSpan();
}

// ---------------------------------------------------------------- drawing

AABB2d DevConsole::InputBox(const Vector2& size) {
    // A box 16 units tall whose bottom edge is 2 units from the window's last row, inset 2 units
    // from each side; TitleBox stacks another 16 units directly above it.
    return AABB2d(2.0f, (size.y - 1.0f) - 18.0f, (size.x - 1.0f) - 2.0f, (size.y - 1.0f) - 2.0f);
}

AABB2d DevConsole::TitleBox(const Vector2& size) {
    const AABB2d input = InputBox(size);
    return AABB2d(input.mins.x, (size.y - 1.0f) - 34.0f, input.maxs.x, (size.y - 1.0f) - 18.0f);
}

std::string DevConsole::DisplayedInput() const { return "> " + m_line.substr(0, kMaxLineLength); }

void DevConsole::SetProjection(PlatformRenderer& renderer, const Vector2& size) {
    renderer.SetOrthoProjectionForEdges(0.0f, 0.0f, size.x, size.y);
    renderer.SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
}

void DevConsole::Draw(PlatformRenderer& renderer) {
    if (!m_open) return;
    DrawScrollback(renderer);
    DrawPanel(renderer);
    DrawInputLine(renderer);
}

void DevConsole::DrawScrollback(PlatformRenderer& renderer) {
    const Vector2 size = m_services.GetWindowSize(renderer);
    SetProjection(renderer, size);
    renderer.UpdateViewport();
    // The lock is held while the line range and texts are read, so the log cannot change in the
    // middle of a draw.
    ScopedLock lock(m_log.GetConsoleLock());
    const int top = static_cast<int>(TitleBox(size).mins.y);
    // Only as many rows as fit below the title box's top are drawn, and they hold the newest
    // lines.
    const int rows = top > 0 ? top / kRowHeight : 0;
    const int last = m_log.GetLastConsoleLine();
    const int first = m_log.GetFirstConsoleLine();
    int start = last - rows + 1;
    int skipped = 0;
    if (start < first) {
        skipped = first - start;
        start = first;
    }
    renderer.DrawAABB2d(Vector2(0.0f, 0.0f), Vector2(size.x, static_cast<float>(top)), kScrollbackFill, true);
    float y = static_cast<float>(skipped * kRowHeight - kRowHeight);
    for (int i = start; i <= last; ++i) {
        y += kRowHeight;
        m_services.DrawText(renderer, Vector2(2.0f, y), m_log.GetConsoleLineText(i), m_log.GetConsoleLineColor(i));
    }
}

void DevConsole::DrawPanel(PlatformRenderer& renderer) {
    const Vector2 size = m_services.GetWindowSize(renderer);
    SetProjection(renderer, size);
    const AABB2d box = TitleBox(size);
    renderer.DrawAABB2d(box.mins, box.maxs, kPanelFill, true);
    renderer.DrawAABB2d(box.mins, box.maxs, kPanelOutline, false);
    const std::string text = m_services.GetVersionText() + " [Release]";
    const Vector2 at(box.mins.x + 4.0f, box.mins.y - 1.0f);
    // The text is drawn twice, offset by 2 units in black under white, to give it a shadow.
    m_services.DrawText(renderer, at + Vector2(2.0f, 2.0f), text, kBlack);
    m_services.DrawText(renderer, at, text, kWhite);
}

void DevConsole::DrawInputLine(PlatformRenderer& renderer) {
    const Vector2 size = m_services.GetWindowSize(renderer);
    SetProjection(renderer, size);
    const AABB2d box = InputBox(size);
    renderer.DrawAABB2d(box.mins, box.maxs, kPanelFill, true);
    renderer.DrawAABB2d(box.mins, box.maxs, kPanelOutline, false);
    const Vector2 at(box.mins.x + 4.0f, box.mins.y - 1.0f);
    // Everything is measured within the displayed text, which holds at most
    // kMaxLineLength characters of the line.
    const std::string shown = m_line.substr(0, kMaxLineLength);
    if (m_completionAnchor != 0) {
        const std::size_t from = std::min<std::size_t>(m_fragmentEnd, shown.size());
        // The highlight starts at the end of the typed fragment and covers the completed rest of
        // the token plus one character, the blank that completion appends.
        const std::size_t count = m_tokenEnd >= m_fragmentEnd ? m_tokenEnd - m_fragmentEnd + 1 : 1;
        const float x = at.x + m_services.GetTextSize("> " + shown.substr(0, from)).x;
        const float width = m_services.GetTextSize(shown.substr(from, count)).x;
        const Vector2 min(x, box.mins.y), max(x + width, box.maxs.y);
        renderer.DrawAABB2d(min, max, kHighlightFill, true);
        renderer.DrawAABB2d(min, max, kHighlightOutline, false);
    }
    const std::string text = "> " + shown;
    m_services.DrawText(renderer, at + Vector2(2.0f, 2.0f), text, kBlack);
    m_services.DrawText(renderer, at, text, kYellow);
    // The cursor blinks on for 0.4 s of every 0.5 s.
    if (std::fmod(m_services.GetSeconds(), 0.5) < 0.4) {
        const std::size_t cursor = std::min<std::size_t>(m_cursor, shown.size());
        const float x = box.mins.x + 4.0f + m_services.GetTextSize("> " + shown.substr(0, cursor)).x;
        renderer.DrawAABB2d(Vector2(x, box.mins.y), Vector2(x + 2.0f, box.maxs.y), kWhite, true);
    }
}

}  // namespace tesk
