#pragma once
// The game's single top-level window, portable part. It decides when the
// window is created and hidden, keeps the presentation settings (fullscreen,
// widescreen presentation, the aspect classification used by screen layouts,
// the safe-region zoom), stores them in the player profile, publishes every
// mode change as a named event ("GameRenderWindowChangeResolution",
// "GameRenderWindowChangeFullscreen") and toggles fullscreen on Alt+Enter.
//
// It also fits the virtual canvas (910 x 512 units) into the client area:
// which part of the canvas is visible (GetVisibleRect), which pixels show it
// (GetViewport, letterboxed on narrow windows while widescreen presentation is
// on), and the conversions between window pixels and canvas units
// (ScreenToView and its inverse ViewToScreen).
//
// The platform window (platform/win32/window/Win32GameRenderWindow.h) derives
// from it. Reach the running window through GetRenderWindow() (null when the
// "GameRenderWindow" subsystem does not run).
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/window/RenderWindowProfileChunk.h"
#include "engine/platform/window/RendererServices.h"

namespace boost::signals2 {
class scoped_connection;
}

namespace tesk {

class NamedParams;

constexpr float kCanvasWidth = 910.0f;
constexpr float kCanvasHeight = 512.0f;
constexpr float kCanvasAspect = 1.77734375f;   // 910 / 512
constexpr float kWideAspectThreshold = 1.6f;

class GameRenderWindow : public SubsystemImplementation, public RenderWindowProfileTarget {
public:
    GameRenderWindow();
    ~GameRenderWindow() override;

    void Startup() override;
    void Preload() override;
    void Shutdown() override;
    // Applies profile settings read on a loading thread (main thread).
    void Update() override;

    virtual unsigned GetWidth() const = 0;
    virtual unsigned GetHeight() const = 0;
    IntVector2 GetSize() const;
    // The size the window has when it is not fullscreen: its client size in
    // a window, the size it comes back at while fullscreen (never the
    // display mode's size). Saved in the profile; Alt+Enter returns to it.
    virtual IntVector2 GetWindowedSize() const { return GetSize(); }
    virtual float GetPixelAspect() const;
    virtual bool IsFullscreen() const = 0;
    virtual void ScreenToClient(int x, int y, int& outX, int& outY) const = 0;
    virtual void ClientToScreen(int x, int y, int& outX, int& outY) const = 0;
    IntVector2 ScreenToClient(const IntVector2& p) const;
    IntVector2 ClientToScreen(const IntVector2& p) const;
    virtual void OnWindowMoved(int x, int y) = 0;
    virtual void OnExitSizeMove() {}
    virtual void BringToFront() = 0;
    virtual WindowHandle GetWindowHandle() const = 0;
    // Fires "GameRenderWindowChangeResolution" with the values asked for;
    // every implementation calls this first.
    virtual void ChangeMode(unsigned width, unsigned height, bool fullscreen);
    virtual std::vector<std::string> GetResolutionList() const;
    virtual bool IsActive() const { return true; }
    virtual void CreateRenderWindow() = 0;
    virtual void Hide() = 0;

    std::string GetResolutionText() const;
    void RequestProfileChunk();
    void ToggleFullscreen();
    bool OnInput(const InputEvent& event);
    void IncreaseSafeRegionZoomParam(const NamedParams& params);
    void DecreaseSafeRegionZoomParam(const NamedParams& params);

    // Canvas mapping.
    Vector2 GetSizeAsVector2() const;
    float GetAspectRatio() const;
    void UpdateWidescreen(bool flag);
    void GetViewport(IntVector2& offset, IntVector2& size) const;
    AABB2d GetVisibleRect() const;
    AABB2d GetViewportRect() const { return m_viewportRect; }
    void SetViewportSize(const Vector2& size);
    // The canvas rectangle the game draws (normally (0, 0) to (910, 512)).
    AABB2d GetCanvasRect() const { return m_canvasRect; }
    void SetCanvasRect(const AABB2d& rect) { m_canvasRect = rect; }
    void ApplyView();
    void BeginFrameView(const Rgba& clearColour);
    // Window pixel to canvas units through the view ApplyView sets (the
    // viewport clamped into the client area and the visible rectangle), also
    // between frames, when the renderer's viewport covers the whole window.
    Vector2 ScreenToView(const IntVector2& pixel) const;
    // The inverse of ScreenToView: the same viewport and visible rectangle.
    IntVector2 ViewToScreen(const Vector2& point) const;
    Vector2 ScreenToViewDelta(const IntVector2& offset) const;

    // Layout classification: wide when class 1, or class 0 and the aspect
    // ratio reaches the mean of the two reference ratios.
    bool IsWideLayout() const;
    int GetAspectClass() const { return m_aspectClass; }
    bool IsWidescreen() const { return m_isWidescreen; }
    RenderContext* GetRenderContext() const { return m_renderContext; }

    // Profile settings. Applied at once on the main thread; read on another
    // thread, they wait for the window's next update on the main thread.
    RenderWindowProfileSettings GetProfileSettings() const override;
    void ApplyProfileSettings(const RenderWindowProfileSettings& settings) override;

protected:
    void ApplyProfileSettingsNow(const RenderWindowProfileSettings& settings);

    RenderContext* m_renderContext = nullptr;
    int m_aspectClass = 0;
    float m_widescreenAspect = 16.0f / 9.0f;
    float m_standardAspect = 4.0f / 3.0f;
    // Read by the player's options on the start-up loading thread while a
    // profile's settings are applied on the main thread.
    std::atomic<bool> m_isWidescreen{false};
    AABB2d m_viewportRect;
    AABB2d m_canvasRect;

private:
    std::thread::id m_mainThread;
    std::mutex m_pendingLock;
    std::optional<RenderWindowProfileSettings> m_pendingSettings;
    std::vector<boost::signals2::scoped_connection*> m_connections;
    bool m_inputHandlerAdded = false;
    // Alt as the handler's own events left it: the keyboard's channel holds
    // the state after the whole frame's key messages, so a quick Alt+Enter
    // pumped within one frame shows Alt already up when Enter is dispatched.
    // Cleared when the application loses the focus (the release then goes to
    // another window).
    bool m_altDownByEvents = false;
};

class GameRenderWindowSubsystem : public SubsystemBase<GameRenderWindow> {
public:
    GameRenderWindowSubsystem();
    void DoCreate() override;
};

GameRenderWindowSubsystem& GetGameRenderWindowSubsystem();
GameRenderWindow* GetRenderWindow();
// The platform registers the maker of its window at static initialisation.
void SetRenderWindowFactory(std::function<GameRenderWindow*()> factory);

}  // namespace tesk
