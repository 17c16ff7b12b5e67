#pragma once
// PlatformCursorSystem: what the mouse pointer looks like and whether it is
// seen. Drawn cursors are defined in "CustomCursors.txt" (read on the start-up
// preload thread) and chosen by name; while one is current the system
// pointer is hidden and the renderer draws the cursor's picture at the mouse
// position at the end of every frame.
//
//   PlatformCursorSystem* cursors = GetCursorSystem();
//   cursors->SetCursor("hand");        // a drawn cursor; "" for the system pointer
//   cursors->SetCursorVisible(false);  // hide the pointer (the mouse then moves relatively)
//
// While visibility is locked (the developer tools' windows are open),
// SetCursorVisible is ignored and choosing a cursor leaves the system
// pointer as it is. Names ignore letter case.
//
// The cursor table is locked: the preload thread fills it while the main
// thread chooses and draws cursors. The platform class shows and hides the
// system pointer (SetSystemCursorShown).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Mutex.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/platform/cursor/Cursor.h"

namespace tesk {

class PlatformCursorSystem : public SubsystemImplementation {
public:
    static constexpr const char* kCursorFileName = "CustomCursors.txt";

    PlatformCursorSystem() = default;
    ~PlatformCursorSystem() override;

    // Registers the console command "SetCursor <name>" (no name: the system
    // pointer), a developer's way to try the drawn cursors. Given before the
    // definitions are read (on the command line), it takes effect in the
    // first frame after they are.
    void Startup() override;
    void Preload() override {}
    // Reads "CustomCursors.txt", after every subsystem's preload step, so
    // that the animation definitions that animated cursors play are read.
    void AfterPreload() override { LoadCustomCursors(); }
    // Deletes every drawn cursor; no cursor is current afterwards.
    void Shutdown() override;
    // Carries out a "SetCursor" command that waited for the definitions.
    void Update() override;

    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const;
    void SetVisibilityLocked(bool locked);
    bool IsVisibilityLocked() const;
    bool GetHideSystemCursorForDrawnCursors() const { return m_hideSystemCursorForDrawnCursors; }

    // Makes the named drawn cursor current ("" for none). An unknown name is
    // logged in red and changes nothing (false).
    virtual bool SetCursor(const std::string& name);
    bool SetCustomCursor(const std::string& name) { return SetCursor(name); }
    std::string GetCurrentCursorName() const;
    Cursor* GetCurrentCursor() const;
    bool HasCursor(const std::string& name) const;

    // Makes and stores a drawn cursor; the first of two definitions of a name
    // stays, and one whose picture cannot be had is skipped (both logged).
    virtual void AddCursor(const Cursor::Info& info);
    // Parses "CustomCursors.txt" from the game data; a missing file is
    // logged and the system pointer serves.
    void LoadCustomCursors();

    // What the renderer draws this frame: the current cursor's picture while
    // the pointer is visible and drawn cursors replace the system pointer,
    // else null. The hot spot is written to pointerPosition.
    Texture* GetTextureToDraw(Vector2& pointerPosition) const;

    // Shows or hides the system pointer.
    virtual void SetSystemCursorShown(bool shown) = 0;

protected:
    mutable Mutex m_lock;
    bool m_visible = true;
    bool m_visibilityLocked = false;
    bool m_hideSystemCursorForDrawnCursors = true;
    std::string m_currentCursorName;
    Cursor* m_currentCursor = nullptr;
    std::map<NoCaseString, std::unique_ptr<Cursor>> m_cursors;
    CommandHandle m_setCursorCommand;
    bool m_definitionsRead = false;          // guarded by m_lock
    std::optional<std::string> m_commandedCursor;   // main thread only
};

}  // namespace tesk
