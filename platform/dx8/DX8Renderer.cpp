/*
 * Owns the Direct3D interface and one DX8Device per adapter, placed in monitor order. Each render
 * context attaches to the device whose monitor holds its window; the context of the game render
 * window becomes the main context, which display-mode changes go through. The current device is
 * the adapter of the context made current last. All view, clip and depth calls act on that device
 * and do nothing without one. The view transform holds the whole combined matrix; transforms
 * premultiply onto it, and a stack saves and restores it.
 */
#include "platform/dx8/DX8Renderer.h"

#include <algorithm>

#include "compat/d3d8/D3DX8.h"
#include "compat/win32/Window.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/platform/video/PlatformVideoSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RenderContext.h"
#include "platform/dx8/DX8Texture.h"
#include "platform/win32/video/Win32VideoSystem.h"

namespace tesk {

DX8Renderer::DX8Renderer() = default;

DX8Renderer::~DX8Renderer() {
    // Contexts go before the devices they draw through.
    const std::vector<RenderContext*> contexts = GetRenderContexts();
    for (RenderContext* context : contexts) RemoveRenderContext(context);
    for (DX8Device* d : m_devices) delete d;
    if (m_d3d) m_d3d->Release();
}

void DX8Renderer::CreateInterface() {
    // The windows' drawables hold a depth buffer only when the render
    // contexts will ask for one (the render window is made after this).
    SetWindowDepthBits(CreateDepthBufferEnabled() ? 16 : 0);
    // A failure to create the interface asserts in all builds.
    m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_d3d)
        AssertionFailure(__LINE__, "DX8Renderer", kAssertAllBuilds, "m_d3d != NULL", "Failed to create DX8 interface instance");
    std::vector<DX8Device*> adapters;
    const unsigned count = m_d3d->GetAdapterCount();
    // One device object per adapter is made up front; each Direct3D device is created later, by
    // the first context on that adapter.
    for (unsigned i = 0; i < count; ++i) adapters.push_back(new DX8Device(m_d3d, i));
    m_devices.assign(adapters.size(), nullptr);
    const auto* video = dynamic_cast<Win32VideoSystem*>(GetVideoSystem());
    for (unsigned i = 0; i < adapters.size(); ++i) {
        // Without a Win32 video system, each adapter keeps its own index.
        int index = video ? video->GetMonitorIndex(adapters[i]->GetMonitor()) : static_cast<int>(i);
        // An adapter whose monitor the video system does not know keeps its
        // own place rather than being lost.
        if (index < 0 || index >= static_cast<int>(m_devices.size()) || m_devices[static_cast<std::size_t>(index)])
            index = static_cast<int>(i);
        // If the fallback slot is taken too, the first free slot is used, so every adapter gets
        // one. For example, if both adapters report monitor 1, adapter 0 takes slot 1; adapter 1
        // finds slot 1 taken and falls back to slot 0.
        if (m_devices[static_cast<std::size_t>(index)]) {
            const auto free = std::find(m_devices.begin(), m_devices.end(), nullptr);
            index = static_cast<int>(free - m_devices.begin());
        }
        m_devices[static_cast<std::size_t>(index)] = adapters[i];
    }
}

// A null image gives null; the file variants pass an empty path when there is no alpha file.
Texture* DX8Renderer::CreateTextureFromImage(Image* image, const TextureParams& params) {
    return image ? new DX8Texture(*this, *image, params) : nullptr;
}

Texture* DX8Renderer::CreateTextureFromFile(const TeskPath& colour, const TextureParams& params) {
    return new DX8Texture(*this, colour, TeskPath(), params);
}

Texture* DX8Renderer::CreateTextureFromFiles(const TeskPath& colour, const TeskPath& alpha,
                                             const TextureParams& params) {
    return new DX8Texture(*this, colour, alpha, params);
}

// Also forgets the bound texture, and nulls the interface so a later CreateInterface starts
// afresh.
void DX8Renderer::ReleaseInterface() {
    for (DX8Device* d : m_devices) delete d;
    m_devices.clear();
    m_boundTexture = nullptr;
    if (m_d3d) m_d3d->Release();
    m_d3d = nullptr;
}

// Null only when no adapters are known.
DX8Device* DX8Renderer::DeviceForWindow(WindowHandle window) {
    if (m_devices.empty()) return nullptr;
    const int index = GetAdapterIndexForWindow(window);
    // A window on no known monitor is drawn by the first adapter.
    return m_devices[index >= 0 && index < static_cast<int>(m_devices.size()) ? static_cast<std::size_t>(index) : 0];
}

// MONITOR_DEFAULTTONEAREST always yields a monitor, so -1 means no known adapter drives that
// monitor.
int DX8Renderer::GetAdapterIndexForWindow(WindowHandle window) {
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i] && m_devices[i]->GetMonitor() == monitor) return static_cast<int>(i);
    return -1;
}

// The context's constructor registers it with the device, which may create the Direct3D device.
RenderContext* DX8Renderer::CreateRenderContext(WindowHandle window, bool fullscreen) {
    DX8Device* device = DeviceForWindow(window);
    if (!device) return nullptr;
    auto* context = new DX8RenderContext(this, device, window, fullscreen);
    GameRenderWindow* renderWindow = GetRenderWindow();
    if (renderWindow && renderWindow->GetWindowHandle() == window) m_mainContext = context;
    return context;
}

// True only when the window now lies on another adapter and the context moved. False for a non-DX8
// context or when nothing changes.
bool DX8Renderer::MoveRenderContextToWindowAdapter(RenderContext* context) {
    auto* c = dynamic_cast<DX8RenderContext*>(context);
    if (!c) return false;
    DX8Device* device = DeviceForWindow(c->GetWindow());
    if (!device || device == c->GetDevice()) return false;
    c->MoveToDevice(device);
    return true;
}

// Any device may hold the context, so each one is asked; only the holder removes it.
void DX8Renderer::ReleaseRenderContext(RenderContext* context) {
    auto* c = static_cast<DX8RenderContext*>(context);
    for (DX8Device* d : m_devices)
        if (d) d->RemoveRenderContext(c);
    if (m_mainContext == c) m_mainContext = nullptr;
}

// Without a main context nothing happens. Afterwards every device is polled, and each lost one
// gets one more reset attempt.
void DX8Renderer::ChangeDisplayMode(int width, int height, bool fullscreen) {
    if (!m_mainContext) return;
    m_mainContext->ChangeMode(width, height, fullscreen);
    for (DX8Device* d : m_devices) {
        if (!d) continue;
        d->CheckCooperativeLevel();
        if (d->IsLost()) d->ResetDevice();
    }
}

// False when there is no current device or while it is lost.
bool DX8Renderer::IsDeviceReady() {
    DX8Device* d = GetCurrentDevice();
    return d && !d->IsLost();
}

// A failed present marks the device lost before polling, so IsDeviceReady stays false until a
// reset succeeds.
void DX8Renderer::HandlePresentResult(bool presented) {
    DX8Device* d = GetCurrentDevice();
    if (!d) return;
    if (!presented) d->SetLost(true);
    d->CheckCooperativeLevel();
}

// A device not in the list is ignored. Changing adapters forgets the bound texture, since hardware
// textures are made per device.
void DX8Renderer::SetCurrentDevice(DX8Device* device) {
    const auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end()) return;
    const auto index = static_cast<unsigned>(it - m_devices.begin());
    if (index != m_currentDevice) {
        m_boundTexture = nullptr;
        m_currentDevice = index;
    }
}

// Null when the index is beyond the list, as it is before any device is made current.
DX8Device* DX8Renderer::GetCurrentDevice() const {
    return m_currentDevice < m_devices.size() ? m_devices[m_currentDevice] : nullptr;
}

IDirect3DDevice8* DX8Renderer::GetD3DDevice() const {
    DX8Device* d = GetCurrentDevice();
    return d ? d->GetD3DDevice() : nullptr;
}

// GetClientRect's left and top are always 0, so right and bottom are the width and height.
IntVector2 DX8Renderer::GetWindowSize() const {
    if (GetRenderWindow()) return PlatformRenderer::GetWindowSize();
    // Without the render window (tools, tests): the main context's window.
    if (m_mainContext || !GetRenderContexts().empty()) {
        auto* c = static_cast<DX8RenderContext*>(m_mainContext ? m_mainContext : GetRenderContexts().front());
        if (c) {
            RECT r;
            GetClientRect(c->GetWindow(), &r);
            return IntVector2(r.right, r.bottom);
        }
    }
    return IntVector2();
}

void DX8Renderer::UpdateViewAndProjection() { UpdateViewport(); }

// ---------------------------------------------------------------- view and projection

void DX8Renderer::SetViewport(const IntVector2& position, const IntVector2& size) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    D3DVIEWPORT8 vp;
    // A negative position or size clamps to 0; depth spans the full 0 to 1 range.
    vp.X = static_cast<std::uint32_t>(std::max(position.x, 0));
    vp.Y = static_cast<std::uint32_t>(std::max(position.y, 0));
    vp.Width = static_cast<std::uint32_t>(std::max(size.x, 0));
    vp.Height = static_cast<std::uint32_t>(std::max(size.y, 0));
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    d->SetViewport(&vp);
}

// The ortho matrix goes into the view transform, with world and projection left as identity, so
// later view calls premultiply onto it. The bounds shift by half a pixel, based on the display
// mode size: 800 units over an 800-pixel mode gives hx = 0.5.
void DX8Renderer::SetOrthoProjection(float left, float top, float right, float bottom) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    D3DDISPLAYMODE mode;
    d->GetDisplayMode(&mode);
    const float w = mode.Width ? static_cast<float>(mode.Width) : 1.0f;
    const float h = mode.Height ? static_cast<float>(mode.Height) : 1.0f;
    const float hx = (right - left) / w * 0.5f;
    const float hy = (bottom - top) / h * 0.5f;
    D3DXMATRIX identity, ortho;
    D3DXMatrixIdentity(&identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_PROJECTION, &identity);
    D3DXMatrixOrthoOffCenterRH(&ortho, left + hx, right + hx, bottom + hy, top + hy, 0.0f, 1000.0f);
    d->SetTransform(D3DTS_VIEW, &ortho);
}

// Builds a depth mask. The whole Z buffer is cleared to 0, then the rectangle to 1. With LESS
// testing and writes off, only pixels inside the rectangle can pass; outside, nothing is less than
// 0.
void DX8Renderer::SetDepthClipRect(const IntVector2& position, const IntVector2& size) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    const D3DRECT rect{position.x, position.y, position.x + size.x, position.y + size.y};
    d->Clear(1, &rect, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void DX8Renderer::BeginDrawnArea() {
    if (IDirect3DDevice8* d = GetD3DDevice()) d->BeginDrawnBounds();
}

// kUnknown without a device and kNothing when the bounds report nothing drawn. Otherwise kSome,
// with the rectangle copied out when an area is given.
PlatformRenderer::DrawnArea DX8Renderer::EndDrawnArea(PixelArea* area) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return DrawnArea::kUnknown;
    D3DRECT bounds{};
    if (!d->EndDrawnBounds(&bounds)) return DrawnArea::kNothing;
    if (area) *area = PixelArea{bounds.x1, bounds.y1, bounds.x2, bounds.y2};
    return DrawnArea::kSome;
}

// Null removes the pixel clip.
void DX8Renderer::SetPixelClip(const PixelArea* clip) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    if (!clip) {
        d->SetPixelClip(nullptr);
        return;
    }
    const D3DRECT rect{clip->x0, clip->y0, clip->x1, clip->y1};
    d->SetPixelClip(&rect);
}

namespace {
// Computes m times view; with Direct3D's row vectors, m then applies before the existing view.
void PremultiplyView(IDirect3DDevice8* d, const D3DXMATRIX& m) {
    D3DXMATRIX view;
    d->GetTransform(D3DTS_VIEW, &view);
    D3DXMatrixMultiply(&view, &m, &view);
    d->SetTransform(D3DTS_VIEW, &view);
}
}  // namespace

void DX8Renderer::TranslateView(const Vector3& offset) {
    if (IDirect3DDevice8* d = GetD3DDevice()) {
        D3DXMATRIX t;
        D3DXMatrixTranslation(&t, offset.x, offset.y, offset.z);
        PremultiplyView(d, t);
    }
}

void DX8Renderer::RotateView(float angleRadians, const Vector3& axis) {
    if (IDirect3DDevice8* d = GetD3DDevice()) {
        D3DXMATRIX r;
        const D3DXVECTOR3 a{axis.x, axis.y, axis.z};
        D3DXMatrixRotationAxis(&r, &a, angleRadians);
        PremultiplyView(d, r);
    }
}

void DX8Renderer::MultiplyViewByPerspective(float left, float right, float bottom, float top, float zNear,
                                            float zFar) {
    if (IDirect3DDevice8* d = GetD3DDevice()) {
        D3DXMATRIX p;
        D3DXMatrixPerspectiveOffCenterRH(&p, left, right, bottom, top, zNear, zFar);
        PremultiplyView(d, p);
    }
}

// Moves the centre to the origin, scales, then moves it back. Scaling by 2 about x = 10 keeps 10
// at 10 and maps 11 to 12.
void DX8Renderer::ScaleViewAbout(const Vector3& scale, const Vector3& centre) {
    if (IDirect3DDevice8* d = GetD3DDevice()) {
        D3DXMATRIX toOrigin, s, back, m;
        D3DXMatrixTranslation(&toOrigin, -centre.x, -centre.y, -centre.z);
        D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
        D3DXMatrixTranslation(&back, centre.x, centre.y, centre.z);
        D3DXMatrixMultiply(&m, &toOrigin, &s);
        D3DXMatrixMultiply(&m, &m, &back);
        PremultiplyView(d, m);
    }
}

// Applies only the view transform, which holds the combined matrix, then divides by w. Without a
// device, x and y are returned unchanged.
Vector2 DX8Renderer::ProjectToScreen(const Vector3& point) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return Vector2(point.x, point.y);
    D3DXMATRIX view;
    d->GetTransform(D3DTS_VIEW, &view);
    const D3DXVECTOR4 p{point.x, point.y, point.z, 1.0f};
    D3DXVECTOR4 out;
    D3DXVec4Transform(&out, &p, &view);
    return Vector2(out.x / out.w, out.y / out.w);
}

// Saves the current device's view; without a device nothing is pushed.
void DX8Renderer::PushViewMatrix() {
    if (IDirect3DDevice8* d = GetD3DDevice()) {
        D3DXMATRIX view;
        d->GetTransform(D3DTS_VIEW, &view);
        m_viewStack.push_back(view);
    }
}

void DX8Renderer::PopViewMatrix() {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    if (m_viewStack.empty()) {
        // An unbalanced pop keeps the view as it is.
        LogSystem::Get().LogColored(Rgba::kRed, "DX8Renderer::PopViewMatrix : the view stack is empty.\n");
        return;
    }
    // Restores the most recently saved view and drops it from the stack.
    d->SetTransform(D3DTS_VIEW, &m_viewStack.back());
    m_viewStack.pop_back();
}

}  // namespace tesk
