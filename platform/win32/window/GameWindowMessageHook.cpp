/*
 * Routes the game window's messages: GameWindowProc passes each one to HandleMessage and falls
 * back to DefWindowProcA only when that returns false. HandleMessage offers a message first to the
 * keyboard handler and then to the mouse handler, which are kept in one function-local static so
 * they exist before any window does. It then serves the window's own messages, forwarding moves,
 * ends of moves and full-screen system commands to the render window only when its subsystem is
 * ready.
 */
#include "platform/win32/window/GameWindowMessageHook.h"

#include "compat/win32/Messages.h"
#include "engine/core/EventSystem.h"
#include "engine/core/app/Application.h"
#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {

namespace {
struct Handlers {
    WindowMessageHandler keyboard;
    WindowMessageHandler mouse;
};
Handlers& Hook() {
    static Handlers handlers;
    return handlers;
}
}  // namespace

void GameWindowMessageHook::SetKeyboard(WindowMessageHandler handler) { Hook().keyboard = std::move(handler); }
void GameWindowMessageHook::SetMouse(WindowMessageHandler handler) { Hook().mouse = std::move(handler); }

bool GameWindowMessageHook::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Application* application = GetApplication();
    // Once the application is stopped, every message, WM_CLOSE included, gets default processing.
    if (application && application->IsStopped()) return false;
    // A handler that returns true consumes the message, so the mouse handler and the cases below
    // never see it.
    if (Hook().keyboard && Hook().keyboard(message, wParam, lParam)) return true;
    if (Hook().mouse && Hook().mouse(message, wParam, lParam)) return true;
    switch (message) {
        case WM_MOVE:
            if (GetGameRenderWindowSubsystem().IsReady())
                GetRenderWindow()->OnWindowMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return false;
        case WM_CLOSE:
            // Returns true with or without an application, so default processing never destroys
            // the window here; shutting down is left to the application.
            if (application) application->RequestShutdown(true);
            return true;
        case WM_ACTIVATEAPP:
            if (wParam == 1) {
                EventSystem::Get().FireEvent("OnAppGainFocus");
                if (application) application->GainFocus();
            } else {
                EventSystem::Get().FireEvent("OnAppLoseFocus");
                if (application) application->LoseFocus();
            }
            return false;
        case WM_MOUSEMOVE:
            // Asks for a WM_MOUSELEAVE, which is handled below, when the pointer leaves the
            // window.
            TrackMouseEvent(window);
            return false;
        case WM_EXITSIZEMOVE:
            if (GetGameRenderWindowSubsystem().IsReady()) GetRenderWindow()->OnExitSizeMove();
            return false;
        case WM_SYSCOMMAND:
            // The window manager's own full-screen action (or its way back)
            // is followed as Alt+Enter is: the display mode, the drawing and
            // the options all switch.
            if ((wParam == SC_MAXIMIZE || wParam == SC_RESTORE) && GetGameRenderWindowSubsystem().IsReady()) {
                GameRenderWindow* renderWindow = GetRenderWindow();
                // The window toggles only when its state differs: SC_MAXIMIZE while windowed
                // toggles it, SC_MAXIMIZE while already fullscreen does not, and the command is
                // consumed either way.
                if (renderWindow->IsFullscreen() != (wParam == SC_MAXIMIZE)) renderWindow->ToggleFullscreen();
                return true;
            }
            return false;
        case WM_MOUSELEAVE:
            EventSystem::Get().FireEvent("OnMouseLeave");
            return false;
        default:
            return false;
    }
}

LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GameWindowMessageHook::HandleMessage(window, message, wParam, lParam)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tesk
