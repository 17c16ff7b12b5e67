#pragma once
// The game window over the platform's windows (compat/win32/Window.h): the
// window class, the first-run size choice, creation centred on its monitor,
// windowed and fullscreen switching through the video system and the
// renderer, and following the window to another monitor.
#include "compat/win32/Window.h"
#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {

class Win32GameRenderWindow : public GameRenderWindow {
public:
    Win32GameRenderWindow();
    // Destroys the platform window it made (its record, the SDL window).
    ~Win32GameRenderWindow() override;

    void Update() override { GameRenderWindow::Update(); }
    unsigned GetWidth() const override;
    unsigned GetHeight() const override;
    float GetPixelAspect() const override;
    bool IsFullscreen() const override { return m_isFullscreen; }
    IntVector2 GetWindowedSize() const override;
    void ScreenToClient(int x, int y, int& outX, int& outY) const override;
    void ClientToScreen(int x, int y, int& outX, int& outY) const override;
    void OnWindowMoved(int x, int y) override;
    void OnExitSizeMove() override;
    void BringToFront() override;
    WindowHandle GetWindowHandle() const override { return m_hWnd; }
    // Going fullscreen remembers the size asked for and the window's place;
    // coming back to a window restores that place (kept on the monitor).
    void ChangeMode(unsigned width, unsigned height, bool fullscreen) override;
    // The display modes of the window's device of at least 800 x 600, and
    // the window's own size and the default window size where they fit on
    // the monitor, so that a display offering only larger modes still lets
    // the window keep its size.
    std::vector<std::string> GetResolutionList() const override;
    bool IsActive() const override;
    void CreateRenderWindow() override;
    void Hide() override;

    int GetDeviceIndex() const { return m_deviceIndex; }
    const RECT& GetClientRectangle() const { return m_clientRect; }
    const RECT& GetWindowRectangle() const { return m_windowRect; }
    IntVector2 GetMonitorSize() const { return IntVector2(m_monitorWidth, m_monitorHeight); }

    // Exposed for tests of the placement rules.
    void CreateRenderingWindow(unsigned width, unsigned height);
    void ComputeWindowRect(unsigned width, unsigned height);
    void ClampToMonitor();
    // A window partly or wholly off its monitor (a saved developer place
    // beyond the screen's edge, or on a monitor no longer there) is moved
    // wholly onto the monitor it overlaps most, or the one nearest to it
    // when it overlaps none; a window larger than that monitor keeps its
    // top-left corner on it.
    void KeepOnAMonitor();
    void AdjustForMode(unsigned width, unsigned height);
    RECT GetMonitorRect() const;
    void UpdateMonitorSize();
    // The first run picks the size from the primary monitor.
    static void ChooseInitialRunSize();
    // The first run's size on a primary monitor of that size: 800 x 600 below
    // 1024 wide, the widescreen size on a monitor wider than 1024 and more
    // than 1.4 times as wide as high, else the configured size.
    // The client size (width, height), made smaller with its shape kept when
    // the window with its frame would not fit into `workArea`.
    static IntVector2 FitWindowedSize(int width, int height, const RECT& workArea);
    static IntVector2 InitialRunSize(int monitorWidth, int monitorHeight, const IntVector2& configured,
                                     const IntVector2& widescreen);

private:
    std::uint32_t Style() const;
    // Moves the window into `monitor` (its top-left corner first when it is
    // larger).
    void ShiftOntoMonitor(const RECT& monitor);
    // The renderer's adapter for the window; a window on no known adapter
    // keeps the previous index.
    void UpdateDeviceIndex();
    // FitWindowedSize on the work area of the window's monitor (the primary
    // one before the window exists).
    IntVector2 FitWindowedSizeOnMonitor(unsigned width, unsigned height) const;

    HWND m_hWnd = nullptr;
    int m_deviceIndex = 0;
    RECT m_clientRect;
    RECT m_windowRect;
    int m_monitorWidth = 0, m_monitorHeight = 0;
    bool m_isFullscreen = false;
    // While fullscreen: the size the window comes back at and the client
    // origin it had before.
    IntVector2 m_windowedSize;
    POINT m_windowedPlace;
    bool m_hasWindowedPlace = false;
    // Set while a switch back to a window computes its rectangle.
    bool m_restoringPlace = false;
};

}  // namespace tesk
