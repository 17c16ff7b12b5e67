// The device's interface objects (D3D8.h): the adapters, devices with their
// states, transforms and viewports, the draws gathered into batches
// (DrawPrimitiveUP) and clears, surfaces and swap chains. How batches reach
// GL (DeviceBatches.cpp), textures (DeviceTextures.cpp, TextureFormats.cpp),
// presents (Presenting.cpp), the programs (GlPrograms.cpp) and what is
// measured of each draw (DrawMeasures.cpp) have files of their own.
#include "compat/d3d8/D3D8.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "compat/d3d8/internal/GlDevice.h"
#include "compat/win32/DisplayWatch.h"

namespace tesk {

using namespace gldevice;

namespace gldevice {

void MakeCurrent(HWND window) {
    if (!g_gl.context) return;
    auto* sdl = static_cast<SDL_Window*>(GetSdlWindow(window));
    if (!sdl || sdl == g_gl.current || IsWindowGone(window)) return;
    if (SDL_GL_MakeCurrent(sdl, g_gl.context) == 0) g_gl.current = sdl;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

namespace {
// Built once so that IsIdentity can compare bytes against it.
const D3DMATRIX g_identity = Identity();
}  // namespace

// A byte comparison matches only an exact identity. An entry of -0.0 makes it differ, which only
// sends vertices through the transform path.
bool IsIdentity(const D3DMATRIX& m) { return std::memcmp(&m, &g_identity, sizeof m) == 0; }

// A plain 4×4 product. With Direct3D's row vectors, v·(a·b) applies a first and then b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

}  // namespace gldevice

namespace {

// Maps the bits per pixel of the desktop mode to a format. 32 and any depth not listed give
// X8R8G8B8.
D3DFORMAT FormatForBits(std::uint32_t bits) {
    switch (bits) {
        case 8: return D3DFMT_P8;
        case 15: return D3DFMT_X1R5G5B5;
        case 16: return D3DFMT_R5G6B5;
        case 24: return D3DFMT_R8G8B8;
        default: return D3DFMT_X8R8G8B8;
    }
}

// Adapter numbers are indexes into the monitor list in enumeration order. The list is fetched anew
// on every call, so the numbers follow monitors as they come and go.
std::vector<HMONITOR> EnumerateAdapters() {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(
        [](HMONITOR monitor, const RECT&, void* data) {
            static_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
            return true;
        },
        &monitors);
    return monitors;
}

}  // namespace

// The object deletes itself when the last reference goes, so nothing may touch this after a call
// that returned 0.
std::uint32_t D3DObject::Release() {
    const std::uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------- interface

IDirect3D8* Direct3DCreate8(unsigned sdkVersion) {
    // Any SDK version but the one built against gives nullptr.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new IDirect3D8;
}

std::uint32_t IDirect3D8::GetAdapterCount() const { return static_cast<std::uint32_t>(EnumerateAdapters().size()); }

HMONITOR IDirect3D8::GetAdapterMonitor(std::uint32_t adapter) const {
    const auto monitors = EnumerateAdapters();
    // An adapter number past the end gives nullptr, which GetAdapterDisplayMode turns into
    // D3DERR_INVALIDCALL.
    return adapter < monitors.size() ? monitors[adapter] : nullptr;
}

HRESULT IDirect3D8::GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) const {
    if (!mode) return D3DERR_INVALIDCALL;
    HMONITOR monitor = GetAdapterMonitor(adapter);
    MONITORINFOEXA info;
    DEVMODEA dm;
    if (!monitor || !GetMonitorInfoA(monitor, &info) || !EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &dm))
        return D3DERR_INVALIDCALL;
    mode->Width = dm.dmPelsWidth;
    mode->Height = dm.dmPelsHeight;
    mode->RefreshRate = dm.dmDisplayFrequency;
    mode->Format = FormatForBits(dm.dmBitsPerPel);
    return D3D_OK;
}

HRESULT IDirect3D8::CreateDevice(std::uint32_t adapter, D3DDEVTYPE, HWND focusWindow, std::uint32_t,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    if (!params || !device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    // The device window falls back to the focus window. When CreateSharedGl answers false, the
    // device is still created and answers calls, but skips every GL step.
    const bool gl = CreateSharedGl(static_cast<SDL_Window*>(GetSdlWindow(window)));
    *device = new IDirect3DDevice8(this, adapter, *params, gl);
    return D3D_OK;
}

// ---------------------------------------------------------------- surfaces

IDirect3DSurface8::IDirect3DSurface8(Kind kind, HWND window, IDirect3DTexture8* texture)
    : m_kind(kind), m_window(window), m_texture(texture) {
    // The surface holds a reference to its texture for its whole life, released in the destructor.
    if (m_texture) m_texture->AddRef();
}

IDirect3DSurface8::~IDirect3DSurface8() {
    if (m_texture) m_texture->Release();
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    // A texture's surface reports the texture's level 0. A window surface reports the client area,
    // as D16 for depth and X8R8G8B8 otherwise.
    if (m_texture) return m_texture->GetLevelDesc(0, desc);
    RECT r;
    GetClientRect(m_window, &r);
    desc->Format = m_kind == Kind::DepthStencil ? D3DFMT_D16 : D3DFMT_X8R8G8B8;
    desc->Width = static_cast<std::uint32_t>(r.right);
    desc->Height = static_cast<std::uint32_t>(r.bottom);
    return D3D_OK;
}

// ---------------------------------------------------------------- swap chains

IDirect3DSwapChain8::IDirect3DSwapChain8(IDirect3DDevice8* device, const D3DPRESENT_PARAMETERS& params)
    : m_device(device), m_params(params) {
    // The chain keeps its device alive and registers in the device's list. The destructor
    // unregisters before releasing, since that release may delete the device together with its
    // state.
    m_device->AddRef();
    m_device->m_state->swapChains.push_back(this);
}

IDirect3DSwapChain8::~IDirect3DSwapChain8() {
    auto& chains = m_device->m_state->swapChains;
    chains.erase(std::remove(chains.begin(), chains.end(), this), chains.end());
    m_device->Release();
}

HRESULT IDirect3DSwapChain8::GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
    // Only back buffer 0 exists. Each call makes a new surface, which the caller must Release.
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::BackBuffer, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DSwapChain8::Present(const void*, const void*, HWND destWindowOverride, const void*) {
    // An override window redirects this present but keeps this chain's parameters.
    return m_device->PresentWindow(destWindowOverride ? destWindowOverride : m_params.hDeviceWindow, m_params);
}

// ---------------------------------------------------------------- device

IDirect3DDevice8::IDirect3DDevice8(IDirect3D8* d3d, std::uint32_t adapter, const D3DPRESENT_PARAMETERS& params,
                                   bool gl)
    : m_d3d(d3d), m_adapter(adapter), m_params(params), m_gl(gl), m_state(new State) {
    // GL devices are counted so that the shared context outlives every device drawing with it.
    d3d->AddRef();
    if (m_gl) ++g_gl.devices;
    State& s = *m_state;
    // The design's defaults for the states the renderer relies on.
    s.renderStates[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? 1 : 0;
    s.renderStates[D3DRS_ZWRITEENABLE] = 1;
    s.renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    s.renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    s.renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    s.renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    s.renderStates[D3DRS_LIGHTING] = 1;
    s.stageStates[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    s.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    s.stageStates[1][D3DTSS_COLOROP] = D3DTOP_DISABLE;
    s.stageStates[1][D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
    // Every stage takes texture and current as its arguments, with wrap addressing and point
    // filtering and no mip filter. Stage 0 modulates colour and selects the texture's alpha, and
    // stage 1 is off.
    for (auto& stage : s.stageStates) {
        stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        stage[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        stage[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        stage[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        stage[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        stage[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    }
    s.target = params.hDeviceWindow;
    s.targetHasDepth = params.EnableAutoDepthStencil;
    // The viewport starts out covering the whole target: its client area, or the back buffer size
    // when that cannot be read.
    RefreshTargetSize();
    s.viewport.Width = static_cast<std::uint32_t>(s.targetWidth);
    s.viewport.Height = static_cast<std::uint32_t>(s.targetHeight);
    if (m_gl) {
        MakeCurrent(s.target);
        // A swap interval of 0 means presents do not wait for vertical blank. g_gl records the
        // value set.
        SDL_GL_SetSwapInterval(0);
        g_gl.swapInterval = 0;
    }
}

IDirect3DDevice8::~IDirect3DDevice8() {
    // Textures are orphaned before the state is deleted. The loop walks a copy, so the list can
    // change while Orphan runs without upsetting the loop.
    m_state->vertices.clear();
    m_state->indices.clear();
    if (m_state->texture) m_state->texture->Release();
    m_state->texture = nullptr;
    for (IDirect3DTexture8* t : std::vector<IDirect3DTexture8*>(m_state->textures)) t->Orphan();
    delete m_state;
    // The shared GL context is destroyed with the last GL device.
    if (m_gl && --g_gl.devices == 0) DestroySharedGl();
    m_d3d->Release();
}

// GL devices are never lost; only the test hook makes one answer as if it were.
HRESULT IDirect3DDevice8::TestCooperativeLevel() const {
    switch (m_state->loss) {
        case LossForTesting::Lost: return D3DERR_DEVICELOST;
        case LossForTesting::Resettable: return D3DERR_DEVICENOTRESET;
        default: return D3D_OK;
    }
}

void IDirect3DDevice8::SetLossForTesting(LossForTesting loss) { m_state->loss = loss; }

std::uint64_t IDirect3DDevice8::GetSceneCount() const { return m_state->scenes; }

std::uint64_t IDirect3DDevice8::GetPresentCount() const { return m_state->presents; }

HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // A device in the Lost test state refuses to reset. From Resettable or no loss, the loss is
    // cleared, pending draws are flushed and the frames kept so far are forgotten, as when the
    // target window changes. The display mode is re-read later, and the viewport covers the whole
    // new target.
    if (m_state->loss == LossForTesting::Lost) return D3DERR_DEVICELOST;
    m_state->loss = LossForTesting::None;
    Flush();
    ForgetFrames();
    m_state->displayModeKnown = false;
    m_params = *params;
    m_state->target = m_params.hDeviceWindow;
    m_state->targetHasDepth = m_params.EnableAutoDepthStencil;
    RefreshTargetSize();
    m_state->viewport = D3DVIEWPORT8{};
    m_state->viewport.Width = static_cast<std::uint32_t>(m_state->targetWidth);
    m_state->viewport.Height = static_cast<std::uint32_t>(m_state->targetHeight);
    return D3D_OK;
}

// When GetClientRect fails, the back buffer size from the present parameters stands in.
void IDirect3DDevice8::RefreshTargetSize() {
    RECT r;
    if (GetClientRect(m_state->target, &r)) {
        m_state->targetWidth = r.right;
        m_state->targetHeight = r.bottom;
    } else {
        m_state->targetWidth = static_cast<int>(m_params.BackBufferWidth);
        m_state->targetHeight = static_cast<int>(m_params.BackBufferHeight);
    }
}

// Only back buffer 0 exists. Each call makes a new surface, which the caller must Release.
HRESULT IDirect3DDevice8::GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::BackBuffer, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Without an auto depth buffer there is no surface: the call answers D3DERR_NOTAVAILABLE and
    // leaves *surface as nullptr.
    if (!m_params.EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::DepthStencil, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) {
    if (!params || !swapChain) return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    // An additional chain needs a window of its own.
    if (!params->hDeviceWindow) return D3DERR_INVALIDCALL;
    *swapChain = new IDirect3DSwapChain8(this, *params);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
    // Only window back buffers may be targets and only depth surfaces may be depth. Texture
    // surfaces are refused.
    if (!renderTarget || renderTarget->GetKind() != IDirect3DSurface8::Kind::BackBuffer) return D3DERR_INVALIDCALL;
    if (depthStencil && depthStencil->GetKind() != IDirect3DSurface8::Kind::DepthStencil) return D3DERR_INVALIDCALL;
    if (renderTarget->GetWindow() != m_state->target) {
        // Drawing goes to another window: this frame is not told apart from
        // the last one.
        Flush();
        ForgetFrames();
    } else {
        // On the same window only the open batch is closed, so draws gathered before keep the
        // target settings they were made under.
        CloseBatch();
    }
    m_state->target = renderTarget->GetWindow();
    // Whether the target has depth follows whether a depth surface was given, and Clear checks it.
    m_state->targetHasDepth = depthStencil != nullptr;
    // Drawing goes to the target's window from here on (a second window,
    // such as a developer tool's view, shares the one context).
    if (m_gl) MakeCurrent(m_state->target);
    RefreshTargetSize();
    // Setting a render target resets the viewport to the whole target.
    m_state->viewport = D3DVIEWPORT8{};
    m_state->viewport.Width = static_cast<std::uint32_t>(m_state->targetWidth);
    m_state->viewport.Height = static_cast<std::uint32_t>(m_state->targetHeight);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::BeginScene() {
    // Scenes do not nest. Dropping the cached display mode makes GetDisplayMode ask the display at
    // most once a scene.
    if (m_state->inScene) return D3DERR_INVALIDCALL;
    m_state->inScene = true;
    ++m_state->scenes;
    m_state->displayModeKnown = false;
    RefreshTargetSize();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene() {
    if (!m_state->inScene) return D3DERR_INVALIDCALL;
    m_state->inScene = false;
    // The open batch is closed, not flushed.
    CloseBatch();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour,
                                float z, std::uint32_t) {
    // Clearing depth needs both an auto depth buffer on the device and a current target that uses
    // it.
    if ((flags & D3DCLEAR_ZBUFFER) && !(m_state->targetHasDepth && m_params.EnableAutoDepthStencil))
        return D3DERR_INVALIDCALL;
    CloseBatch();
    // With bounds kept, any clear makes the drawn bounds infinite on both axes. This happens
    // before the GL checks, so a clear counts even on a device without GL.
    if (m_state->keepingBounds) {
        // A clear may reach anywhere in the viewport.
        m_state->boundsEmpty = false;
        m_state->boundsMin[0] = m_state->boundsMin[1] = -std::numeric_limits<float>::infinity();
        m_state->boundsMax[0] = m_state->boundsMax[1] = std::numeric_limits<float>::infinity();
    }
    // Without GL, or once the window is gone, the clear stops after the bookkeeping above.
    if (!m_gl || IsWindowGone(m_state->target)) return D3D_OK;
    State& s = *m_state;
    CountingScope timing(s.counting ? &s.counts.driverSeconds : nullptr);
    MakeCurrent(s.target);
    RefreshTargetSize();
    HeldDraw h;
    h.clear = true;
    h.viewport = s.viewport;
    h.targetWidth = s.targetWidth;
    h.targetHeight = s.targetHeight;
    if (flags & D3DCLEAR_TARGET) h.clearMask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) h.clearMask |= GL_DEPTH_BUFFER_BIT;
    h.colour = (flags & D3DCLEAR_TARGET) ? colour : 0;
    h.z = (flags & D3DCLEAR_ZBUFFER) ? z : 0.0f;
    // Flags naming neither the target nor depth record nothing.
    if (!h.clearMask) return D3D_OK;
    // The rectangles within the viewport (all of it when none are given).
    const auto& v = s.viewport;
    const D3DRECT whole{static_cast<std::int32_t>(v.X), static_cast<std::int32_t>(v.Y),
                        static_cast<std::int32_t>(v.X + v.Width), static_cast<std::int32_t>(v.Y + v.Height)};
    std::vector<D3DRECT> inside;
    // With no rectangles given, the whole viewport is one rectangle. Each rectangle is clipped to
    // the viewport: with a 640×480 viewport at 0,0, the rectangle (600,400)-(700,500) keeps
    // (600,400)-(640,480). Rectangles wholly outside are dropped, and if none remain nothing is
    // recorded.
    const std::uint32_t n = (count && rects) ? count : 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const D3DRECT r = (count && rects) ? rects[i] : whole;
        const D3DRECT c{std::max(r.x1, whole.x1), std::max(r.y1, whole.y1), std::min(r.x2, whole.x2),
                        std::min(r.y2, whole.y2)};
        if (c.x2 > c.x1 && c.y2 > c.y1) inside.push_back(c);
    }
    if (inside.empty()) return D3D_OK;
    h.count = static_cast<std::uint32_t>(inside.size());
    Record(h, nullptr, nullptr, inside.data());
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    State& s = *m_state;
    switch (state) {
        // A world change never closes a batch, because vertices go into world space as they are
        // gathered. View and projection close the batch only when the matrix bytes actually
        // change.
        case D3DTS_WORLD: s.world = *matrix; return D3D_OK;   // applied to vertices as they are gathered
        case D3DTS_VIEW:
            if (std::memcmp(&s.view, matrix, sizeof *matrix) != 0) {
                CloseBatch();
                s.view = *matrix;
            }
            return D3D_OK;
        case D3DTS_PROJECTION:
            if (std::memcmp(&s.projection, matrix, sizeof *matrix) != 0) {
                CloseBatch();
                s.projection = *matrix;
            }
            return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DTS_WORLD: *matrix = m_state->world; return D3D_OK;
        case D3DTS_VIEW: *matrix = m_state->view; return D3D_OK;
        case D3DTS_PROJECTION: *matrix = m_state->projection; return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    RefreshTargetSize();
    // The viewport must fit the target's current client area. X and Y are unsigned, so only the
    // far edges are checked: X 100 with Width 600 on a 640-wide target is refused.
    if (static_cast<int>(viewport->X + viewport->Width) > m_state->targetWidth ||
        static_cast<int>(viewport->Y + viewport->Height) > m_state->targetHeight)
        return D3DERR_INVALIDCALL;
    CloseBatch();
    m_state->viewport = *viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport) const {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_state->viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
    // Render states live in a 256-entry table, and any state number past it is refused. Setting
    // the value already held leaves the batch open.
    if (state >= 256) return D3DERR_INVALIDCALL;
    if (m_state->renderStates[state] != value) {
        CloseBatch();
        m_state->renderStates[state] = value;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) const {
    if (state >= 256 || !value) return D3DERR_INVALIDCALL;
    *value = m_state->renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                               std::uint32_t value) {
    // Two stages of 32 state types each are kept. Anything outside that range is refused.
    if (stage >= 2 || type >= 32) return D3DERR_INVALIDCALL;
    // Stage 1 only adds the specular colour, which is baked into the vertices
    // as they are gathered: no flush needed for it.
    if (m_state->stageStates[stage][type] != value) {
        if (stage == 0) CloseBatch();
        m_state->stageStates[stage][type] = value;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                               std::uint32_t* value) const {
    if (stage >= 2 || type >= 32 || !value) return D3DERR_INVALIDCALL;
    *value = m_state->stageStates[stage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(std::uint32_t stage, IDirect3DTexture8* texture) {
    if (stage >= 2) return D3DERR_INVALIDCALL;
    // Only stage 0 holds a texture. A texture for stage 1 is accepted and ignored.
    if (stage != 0) return D3D_OK;
    if (m_state->texture == texture) return D3D_OK;
    CloseBatch();
    // The device holds one reference to its bound texture. It takes the new texture's reference
    // before giving up the old one.
    if (texture) texture->AddRef();
    if (m_state->texture) m_state->texture->Release();
    m_state->texture = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(std::uint32_t fvf) {
    // Only formats with an XYZ position are accepted. The format is read again on each draw, so
    // changing it closes no batch.
    if (!(fvf & D3DFVF_XYZ)) return D3DERR_INVALIDCALL;
    m_state->fvf = fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                          std::uint32_t stride) {
    State& s = *m_state;
    if (!vertices || !s.fvf) return D3DERR_INVALIDCALL;
    // Zero primitives succeed with nothing gathered.
    if (primitiveCount == 0) return D3D_OK;
    std::uint32_t count = 0;
    BatchClass cls = kNone;
    // Primitives become vertex counts: 10 triangles take 30 vertices as a list but 12 as a strip
    // or fan, and 5 lines take 6 as a strip. Points, lines and triangles are the batch classes,
    // and a draw of another class closes the batch.
    switch (type) {
        case D3DPT_POINTLIST: count = primitiveCount; cls = kPoints; break;
        case D3DPT_LINELIST: count = primitiveCount * 2; cls = kLines; break;
        case D3DPT_LINESTRIP: count = primitiveCount + 1; cls = kLines; break;
        case D3DPT_TRIANGLELIST: count = primitiveCount * 3; cls = kTriangles; break;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: count = primitiveCount + 2; cls = kTriangles; break;
        default: return D3DERR_INVALIDCALL;
    }
    // Field offsets of the vertex format.
    std::uint32_t offset = 12, sizeAt = 0, diffuseAt = 0, specularAt = 0, uvAt = 0;
    if (s.fvf & D3DFVF_PSIZE) { sizeAt = offset; offset += 4; }
    if (s.fvf & D3DFVF_DIFFUSE) { diffuseAt = offset; offset += 4; }
    if (s.fvf & D3DFVF_SPECULAR) { specularAt = offset; offset += 4; }
    if (s.fvf & D3DFVF_TEX1) { uvAt = offset; offset += 8; }
    // The position takes bytes 0-11. Size, diffuse, specular and one UV pair follow when present,
    // and an offset of 0 means absent. XYZ|DIFFUSE|TEX1 puts diffuse at 12 and UV at 16, and needs
    // a stride of at least 24.
    if (stride < offset) return D3DERR_INVALIDCALL;
    // Without GL the call is validated and then dropped.
    if (!m_gl) return D3D_OK;
    CountingScope timing(s.counting ? &s.counts.gatherSeconds : nullptr);
    if (s.batch != cls) {
        CloseBatch();
        s.batch = cls;
    }
    // Specular is kept only when stage 1 adds it. The batch then remembers that it holds specular.
    const bool addSpecular = s.stageStates[1][D3DTSS_COLOROP] == D3DTOP_ADD;
    if (addSpecular && specularAt) s.batchSpecular = true;
    const bool transform = !IsIdentity(s.world);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // Vertex i is read at i·stride. Under a non-identity world matrix its position is transformed
    // as a row vector and divided by w, with a w of 0 taken as 1. Diffuse defaults to opaque white
    // when the format has none.
    auto read = [&](std::uint32_t i) {
        const std::uint8_t* p = bytes + static_cast<std::size_t>(i) * stride;
        GlVertex v{};
        std::memcpy(&v.x, p, 12);
        if (transform) {
            const auto& m = s.world.m;
            const float x = v.x, y = v.y, z = v.z;
            float w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
            if (w == 0.0f) w = 1.0f;
            v.x = (x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]) / w;
            v.y = (x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]) / w;
            v.z = (x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]) / w;
        }
        v.diffuse = 0xFFFFFFFFu;
        if (diffuseAt) std::memcpy(&v.diffuse, p + diffuseAt, 4);
        if (specularAt && addSpecular) std::memcpy(&v.specular, p + specularAt, 4);
        if (uvAt) std::memcpy(&v.u, p + uvAt, 8);
        if (sizeAt) std::memcpy(&v.size, p + sizeAt, 4);
        return v;
    };
    auto& out = s.vertices;
    auto& idx = s.indices;
    const auto base = static_cast<std::uint32_t>(out.size());
    // One entry per draw records where its vertices and indices start in the batch.
    s.batchCallVertices.push_back(base);
    s.batchCallIndices.push_back(static_cast<std::uint32_t>(idx.size()));
    // The first draw of a batch resets its opacity and texel density. Later draws can only lower
    // the opacity and raise the density.
    if (base == 0) {
        s.batchOpaque = true;
        s.batchTexelsPerPixel = 0;
    }
    GlVertex octagon[8];
    // A textured four-vertex fan that TrimEmptyCorners accepts becomes its eight-vertex octagon,
    // with the texture's empty corners cut away. Fanning from vertex 0 then gives 6 triangles
    // instead of 2.
    if (type == D3DPT_TRIANGLEFAN && count == 4 && uvAt && TrimEmptyCorners(read(0), read(1), read(2), read(3), octagon)) {
        out.insert(out.end(), octagon, octagon + 8);
        count = 8;
    } else {
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(read(i));
    }
    switch (type) {
        case D3DPT_TRIANGLEFAN:
            for (std::uint32_t i = 2; i < count; ++i) idx.insert(idx.end(), {base, base + i - 1, base + i});
            break;
        case D3DPT_TRIANGLESTRIP:
            // Strip triangles alternate winding, so each odd one swaps its first two vertices.
            // From base 0 this gives 0,1,2, then 2,1,3, then 2,3,4.
            for (std::uint32_t i = 0; i + 2 < count; ++i) {
                const bool odd = i & 1;
                idx.insert(idx.end(), {base + i + (odd ? 1 : 0), base + i + (odd ? 0 : 1), base + i + 2});
            }
            break;
        case D3DPT_LINESTRIP:
            // A line strip becomes separate pairs: 0-1, 1-2, 2-3.
            for (std::uint32_t i = 1; i < count; ++i) idx.insert(idx.end(), {base + i - 1, base + i});
            break;
        default:
            for (std::uint32_t i = 0; i < count; ++i) idx.push_back(base + i);
            break;
    }
    // The batch stays opaque only while every draw in it is triangles that WritesOpaque accepts.
    s.batchOpaque = s.batchOpaque && cls == kTriangles && WritesOpaque(base);
    if (s.keepingBounds) AddDrawnBounds(base);
    // Texel density is measured only for triangles whose texture has more than two mip levels.
    if (cls == kTriangles && s.texture && s.texture->GetLevelCount() > 2)
        s.batchTexelsPerPixel = std::max(s.batchTexelsPerPixel, TexelsPerPixel(base));
    if (s.counting) CountPrimitive(base);
    return D3D_OK;
}

bool IDirect3DDevice8::TrimEmptyCorners(const GlVertex& a, const GlVertex& b, const GlVertex& c, const GlVertex& d,
                                        GlVertex* octagon) const {
    const State& s = *m_state;
    const IDirect3DTexture8* t = s.texture && s.texture->GetGlName() ? s.texture : nullptr;
    // Trimming needs a texture with a GL name and a nonzero corner cut. The checks that follow
    // require blending and alpha settings under which the cut corners would have left the target
    // unchanged.
    if (!t || t->EmptyCornerCut() == 0) return false;
    const std::uint32_t* st = s.stageStates[0];
    const std::uint32_t* rs = s.renderStates;
    // Alpha 0 must leave the target as it was, and the texture's alpha must
    // make the drawn alpha 0.
    if (!rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        (rs[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA && rs[D3DRS_DESTBLEND] != D3DBLEND_ONE))
        return false;
    const std::uint32_t op = st[D3DTSS_ALPHAOP];
    // Only an argument's low four bits pick its source. Any bits above them are refused on the
    // line after the next.
    const bool arg1 = (st[D3DTSS_ALPHAARG1] & 0xF) == D3DTA_TEXTURE, arg2 = (st[D3DTSS_ALPHAARG2] & 0xF) == D3DTA_TEXTURE;
    const bool modulates = op == D3DTOP_MODULATE;
    if (!((modulates && (arg1 || arg2)) || (op == D3DTOP_SELECTARG1 && arg1) || (op == D3DTOP_SELECTARG2 && arg2)))
        return false;
    if ((st[D3DTSS_ALPHAARG1] | st[D3DTSS_ALPHAARG2]) & ~0xFu) return false;   // complemented or replicated
    if (t->GetLevelCount() > 1 && st[D3DTSS_MIPFILTER] != D3DTEXF_NONE) return false;
    // Mip filtering across several levels is refused, and so is any addressing mode but wrap,
    // clamp or mirror.
    for (const std::uint32_t address : {st[D3DTSS_ADDRESSU], st[D3DTSS_ADDRESSV]})
        if (address != D3DTADDRESS_WRAP && address != D3DTADDRESS_CLAMP && address != D3DTADDRESS_MIRROR) return false;
    // One colour, the texture's four corners, a parallelogram: then every
    // attribute is one plane over the quad and any triangulation draws it alike.
    const GlVertex* q[4] = {&a, &b, &c, &d};
    for (const GlVertex* v : q)
        if (v->diffuse != a.diffuse || v->specular != a.specular) return false;
    for (const GlVertex* v : q)
        if ((v->u != 0.0f && v->u != 1.0f) || (v->v != 0.0f && v->v != 1.0f)) return false;
    const float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = d.u - a.u, dv2 = d.v - a.v;
    const float det = du1 * dv2 - du2 * dv1;
    // In UV, c must sit opposite a (c = b + d - a), and the two edges from a must not be parallel.
    // With a(0,0), b(1,0) and d(0,1), c must be (1,1), and det is 1.
    if (det == 0.0f || c.u != b.u + d.u - a.u || c.v != b.v + d.v - a.v) return false;
    // at solves for the two edge weights of a UV point and places it on the plane through a, b and
    // d. Diffuse and specular are copied from a, which the equality check above allows.
    auto at = [&](float u, float v) {
        // P = a + alpha (b - a) + beta (d - a), with (u, v) - (a.u, a.v) = alpha du1,dv1 + beta du2,dv2.
        const float eu = u - a.u, ev = v - a.v;
        const float alpha = (eu * dv2 - du2 * ev) / det, beta = (du1 * ev - eu * dv1) / det;
        GlVertex p = a;
        p.x = a.x + alpha * (b.x - a.x) + beta * (d.x - a.x);
        p.y = a.y + alpha * (b.y - a.y) + beta * (d.y - a.y);
        p.z = a.z + alpha * (b.z - a.z) + beta * (d.z - a.z);
        p.u = u;
        p.v = v;
        return p;
    };
    // c's position must lie on that plane within a tolerance that scales with the coordinates'
    // size and is never below 1e-3. Otherwise a skewed or bent quad is refused.
    const float eps = 1e-3f * std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), 1.0f});
    const GlVertex check = at(c.u, c.v);
    if (std::fabs(check.x - c.x) > eps || std::fabs(check.y - c.y) > eps || std::fabs(check.z - c.z) > eps)
        return false;
    // The cut in texels becomes a UV fraction per axis: a cut of 8 on a 64×32 texture gives cu
    // 0.125 and cv 0.25. The eight points go round the square, clockwise from the top edge, with
    // each corner clipped by those amounts.
    const float cu = static_cast<float>(t->EmptyCornerCut()) / static_cast<float>(t->m_width);
    const float cv = static_cast<float>(t->EmptyCornerCut()) / static_cast<float>(t->m_height);
    const float corners[8][2] = {{cu, 0.0f}, {1.0f - cu, 0.0f}, {1.0f, cv}, {1.0f, 1.0f - cv},
                                 {1.0f - cu, 1.0f}, {cu, 1.0f}, {0.0f, 1.0f - cv}, {0.0f, cv}};
    for (int i = 0; i < 8; ++i) octagon[i] = at(corners[i][0], corners[i][1]);
    return true;
}

void IDirect3DDevice8::SetPixelClip(const D3DRECT* clip) {
    State& s = *m_state;
    // When clipping stays off, or the same rectangle is set again, nothing changes and the batch
    // stays open.
    if (!clip && !s.clipped) return;
    if (clip && s.clipped && std::memcmp(clip, &s.clip, sizeof *clip) == 0) return;
    CloseBatch();
    s.clipped = clip != nullptr;
    if (clip) s.clip = *clip;
}

HRESULT IDirect3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) const {
    if (!mode) return D3DERR_INVALIDCALL;
    // Asking the display costs a round trip to the window system; the mode
    // is read once a scene (the renderer asks for it with every projection).
    State& s = *m_state;
    if (!s.displayModeKnown) {
        const HRESULT result = m_d3d->GetAdapterDisplayMode(m_adapter, &s.displayMode);
        // A failed query leaves the mode unknown, so the next call asks the display again.
        if (FAILED(result)) return result;
        s.displayModeKnown = true;
    }
    *mode = s.displayMode;
    return D3D_OK;
}

bool IDirect3DDevice8::ReadRenderTarget(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    // Pending draws are flushed before anything else, even on a device without GL, so the read
    // sees them.
    Flush();
    if (!m_gl || width <= 0 || height <= 0) return false;
    MakeCurrent(m_state->target);
    RefreshTargetSize();
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<std::uint8_t> rows(rgba.size());
    glReadBuffer(GL_BACK);
    // GL rows run bottom-up, so the y origin is flipped: on a target 480 high, y 10 with height
    // 100 reads from GL row 370. The rows are then reversed to come out top-down.
    glReadPixels(x, m_state->targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(&rgba[static_cast<std::size_t>(r) * rowBytes],
                    &rows[static_cast<std::size_t>(height - 1 - r) * rowBytes], rowBytes);
    // Any GL error pending after the read makes the call answer false.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace tesk
