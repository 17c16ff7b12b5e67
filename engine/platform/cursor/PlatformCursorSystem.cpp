/*
 * Keeps the drawn-cursor table, the current cursor and the visibility flags under m_lock. Each
 * change becomes a SetSystemCursorShown call, which the platform subclass implements and which is
 * made only after the lock is released. LoadCustomCursors fills the table through CursorFileParser
 * and AddCursor, then sets m_definitionsRead. A "SetCursor" console command given before that is
 * parked in m_commandedCursor, and Update applies it on the main thread. GetTextureToDraw hands
 * the renderer the current picture only while drawn cursors replace a visible system pointer.
 */
#include "engine/platform/cursor/PlatformCursorSystem.h"

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/cursor/CursorFileParser.h"

namespace tesk {

namespace {
// The argument text without surrounding blanks and double quotes.
std::string TrimQuotesAndSpaces(const std::string& text) {
    // Strips spaces, tabs and double quotes from the two ends only: ' "arrow" ' gives arrow. An
    // all-blank argument gives "", which SetCursor takes as the system pointer.
    std::size_t begin = text.find_first_not_of(" \t\"");
    if (begin == std::string::npos) return "";
    std::size_t end = text.find_last_not_of(" \t\"");
    return text.substr(begin, end - begin + 1);
}
}  // namespace

PlatformCursorSystem::~PlatformCursorSystem() = default;

void PlatformCursorSystem::Startup() {
    RegisterConsoleCommand(
        m_setCursorCommand, "SetCursor",
        [this](const std::string& arguments) {
            const std::string name = TrimQuotesAndSpaces(arguments);
            bool waiting;
            {
                ScopedLock lock(m_lock);
                // The preload thread sets m_definitionsRead, hence the lock.
                waiting = !m_definitionsRead;
            }
            // Only the last command given while waiting is kept.
            if (waiting)
                m_commandedCursor = name;
            else
                SetCursor(name);
        },
        nullptr,
        "Chooses the drawn mouse cursor of that name from CustomCursors.txt; with no name the system pointer "
        "shows. Usage is: SetCursor <name>",
        "");
}

void PlatformCursorSystem::Update() {
    // m_commandedCursor is touched only on the main thread, so it is tested without the lock.
    if (!m_commandedCursor) return;
    {
        ScopedLock lock(m_lock);
        if (!m_definitionsRead) return;
    }
    const std::string name = *m_commandedCursor;
    // Cleared before SetCursor, so an unknown name is logged once rather than every frame.
    m_commandedCursor.reset();
    SetCursor(name);
}

void PlatformCursorSystem::Shutdown() {
    UnregisterConsoleCommand(m_setCursorCommand);
    ScopedLock lock(m_lock);
    // The current pointer is dropped before the table that owns its cursor is cleared, so
    // GetCurrentCursor cannot hand out a deleted cursor.
    m_currentCursor = nullptr;
    m_currentCursorName.clear();
    m_cursors.clear();
}

void PlatformCursorSystem::SetCursorVisible(bool visible) {
    bool shown;
    {
        ScopedLock lock(m_lock);
        // While locked, the request is dropped entirely and m_visible keeps its old value.
        if (m_visibilityLocked) return;
        m_visible = visible;
        // The system pointer shows only when it is visible and not replaced: visible, with "arrow"
        // current and m_hideSystemCursorForDrawnCursors set, gives false.
        shown = m_visible && !(m_currentCursor && m_hideSystemCursorForDrawnCursors);
    }
    SetSystemCursorShown(shown);
}

bool PlatformCursorSystem::IsCursorVisible() const {
    ScopedLock lock(m_lock);
    return m_visible;
}

void PlatformCursorSystem::SetVisibilityLocked(bool locked) {
    ScopedLock lock(m_lock);
    m_visibilityLocked = locked;
}

bool PlatformCursorSystem::IsVisibilityLocked() const {
    ScopedLock lock(m_lock);
    return m_visibilityLocked;
}

bool PlatformCursorSystem::SetCursor(const std::string& name) {
    bool shown;
    {
        ScopedLock lock(m_lock);
        if (name.empty()) {
            m_currentCursor = nullptr;
            m_currentCursorName.clear();
            // Locked: the cursor is still cleared and true is returned, but the system pointer is
            // left as it is.
            if (m_visibilityLocked) return true;
            shown = m_visible;
        } else {
            // Keys are NoCaseString, so "ARROW" finds the cursor defined as "arrow".
            auto it = m_cursors.find(NoCaseString(name));
            if (it == m_cursors.end()) {
                LogSystem::Get().LogColored(Rgba::kRed,
                                            "Trying to use custom cursor '%s' when no cursor exists by that name.\n",
                                            name.c_str());
                return false;
            }
            // The stored name keeps the definition's spelling, not the caller's.
            m_currentCursorName = it->first.str();
            m_currentCursor = it->second.get();
            if (m_visibilityLocked) return true;
            shown = m_visible && !m_hideSystemCursorForDrawnCursors;
        }
    }
    SetSystemCursorShown(shown);
    return true;
}

std::string PlatformCursorSystem::GetCurrentCursorName() const {
    ScopedLock lock(m_lock);
    return m_currentCursorName;
}

Cursor* PlatformCursorSystem::GetCurrentCursor() const {
    ScopedLock lock(m_lock);
    return m_currentCursor;
}

bool PlatformCursorSystem::HasCursor(const std::string& name) const {
    ScopedLock lock(m_lock);
    return m_cursors.count(NoCaseString(name)) != 0;
}

void PlatformCursorSystem::AddCursor(const Cursor::Info& info) {
    // Duplicates are turned away before the picture is looked up; emplace below repeats the test
    // under the lock.
    if (HasCursor(info.name)) {
        LogSystem::Get().LogColored(Rgba::kYellow, "WARNING: Cursor '%s' has already been defined.", info.name.c_str());
        return;
    }
    // The picture is had outside the lock: the texture registry and the
    // animation system keep their own.
    std::unique_ptr<Cursor> cursor;
    if (info.isAnimation) {
        cursor = std::make_unique<CursorAnimation>(info.pointerPosition, MakeCursorAnimation(info.fileName));
    } else {
        Texture* texture = LookUpCursorTexture(TeskPath("GameDataPath", NormalizePath(info.fileName)));
        cursor = std::make_unique<CursorTexture>(info.pointerPosition, texture);
    }
    // A null texture means the lookup or the animation maker gave nothing, and the cursor is
    // dropped without being stored.
    if (!cursor->GetTexture()) {
        LogSystem::Get().LogColored(Rgba::kYellow,
                                    "WARNING: Could not load cursor texture or animation '%s' for cursor '%s', "
                                    "skipping cursor.",
                                    info.fileName.c_str(), info.name.c_str());
        return;
    }
    ScopedLock lock(m_lock);
    // Another thread may have defined the name meanwhile: the first stays.
    m_cursors.emplace(NoCaseString(info.name), std::move(cursor));
}

void PlatformCursorSystem::LoadCustomCursors() {
    LogSystem::Get().LogLevel(kLogLevelTrace, "Loading custom cursors...");
    PlatformFileSystem* fileSystem = GetFileSystem();
    const TeskPath path("GameDataPath", kCursorFileName);
    // Either way m_definitionsRead is set below, so a waiting SetCursor command still runs and
    // logs the unknown name.
    if (!fileSystem || !fileSystem->DoesFileExist(path)) {
        LogSystem::Get().LogColored(Rgba::kYellow, "WARNING: No custom cursor file '%s'; the system pointer is used.",
                                    path.ToString().c_str());
    } else {
        CursorFileParser(*this).Parse(kCursorFileName);
    }
    ScopedLock lock(m_lock);
    // Set last, so Update applies a waiting command only once every definition is in the table.
    m_definitionsRead = true;
}

Texture* PlatformCursorSystem::GetTextureToDraw(Vector2& pointerPosition) const {
    ScopedLock lock(m_lock);
    // A null result means nothing is drawn; pointerPosition is written only when a texture is
    // returned.
    if (!m_currentCursor || !m_visible || !m_hideSystemCursorForDrawnCursors) return nullptr;
    pointerPosition = m_currentCursor->GetPointerPosition();
    return m_currentCursor->GetTexture();
}

}  // namespace tesk
