/*
 * Implements the per-adapter device and its contexts. The first render context added becomes the
 * current, default context, and its presentation parameters create the Direct3D device; later
 * contexts become non-default. Default render states are applied after creation and again after
 * every reset that is not reported lost. Loss is tracked in m_lost, which a lost reset or
 * TestCooperativeLevel sets and only a non-lost reset clears. A reset releases every context's
 * surfaces first and has each context reacquire them afterwards. Placeholder textures are
 * reference counted and released before the device.
 */
#include "platform/dx8/DX8Device.h"

#include <thread>

#include "engine/core/Assert.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "platform/dx8/DX8RenderContext.h"

namespace tesk {

namespace {
// Reports a failed Direct3D call as an all-builds assertion on the renderer channel; it is marked
// noreturn, so code after a call is treated as unreachable.
[[noreturn]] void Fatal(int line, const char* message) {
    AssertionFailure(line, "DX8Renderer", kAssertAllBuilds, "SUCCEEDED(hr)", "%s", message);
}
// Any failing HRESULT goes to Fatal with the caller's line and message; success codes pass through
// untouched.
void Check(HRESULT hr, int line, const char* message) {
    if (FAILED(hr)) Fatal(line, message);
}
}  // namespace

// Maps the engine blend factor by position into a ten-entry table, so the enum's order must match
// the table's: for example, index 4 yields D3DBLEND_SRCALPHA.
std::uint32_t GetD3DBlendFactor(BlendFactor factor) {
    static const std::uint32_t table[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_SRCCOLOR,
                                          D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,    D3DBLEND_INVSRCALPHA,
                                          D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR, D3DBLEND_DESTALPHA,
                                          D3DBLEND_INVDESTALPHA};
    // The unsigned cast turns a negative factor into a large number, so this one comparison
    // rejects values below 0 as well as above 9.
    if (static_cast<unsigned>(factor) > 9)
        AssertionFailure(__LINE__, "DX8Renderer", kAssertAllBuilds, "false",
                         "`anonymous-namespace'::GetD3DBlendFactor : Invalid blend factor %d", static_cast<int>(factor));
    return table[factor];
}

// The monitor handle is read once here; the renderer uses it to order adapters by monitor and to
// match windows to adapters.
DX8Device::DX8Device(IDirect3D8* d3d, unsigned adapter)
    : m_d3d(d3d), m_adapter(adapter), m_monitor(d3d->GetAdapterMonitor(adapter)) {}

DX8Device::~DX8Device() {
    // The shared textures go before the device they were made on.
    for (IDirect3DTexture8*& texture : m_placeholders) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    // The device goes last; m_d3d is not released here because the renderer releases it.
    if (m_device) m_device->Release();
}

// The reference on the new texture is taken before the old one is released, so setting the texture
// already in the slot never drops its count to zero. Slot 0 is the texture without mip maps, slot
// 1 the one with.
void DX8Device::SetPlaceholderTexture(bool mipMaps, IDirect3DTexture8* texture) {
    IDirect3DTexture8*& slot = m_placeholders[mipMaps ? 1 : 0];
    if (texture) texture->AddRef();
    if (slot) slot->Release();
    slot = texture;
}

// The format returned here also becomes the back-buffer format in FillPresentParameters.
D3DFORMAT DX8Device::GetDisplayMode() {
    D3DDISPLAYMODE mode;
    if (FAILED(m_d3d->GetAdapterDisplayMode(m_adapter, &mode)))
        AssertionFailure(__LINE__, "DX8Renderer", kAssertAllBuilds, "SUCCEEDED(hr)",
                         "Failed to get current display mode for adapter %u", m_adapter);
    if (mode.Format == D3DFMT_P8 || mode.Format == D3DFMT_A8P8)
        Fatal(__LINE__,
              "This game does not support 8 bit color quality. Please change your display settings to 16 bit or above.");
    return mode.Format;
}

// Only these fields are written; swap effect and depth stencil stay as the caller set them. The
// back buffer takes the client size, so an 800 by 600 client area gives an 800 by 600 buffer. Full
// screen leaves the refresh rate at 0 (adapter default) and presents once per vertical retrace;
// windowed presentation uses the default interval.
void DX8Device::FillPresentParameters(D3DPRESENT_PARAMETERS& params, HWND window, bool fullscreen) {
    RECT client;
    GetClientRect(window, &client);
    params.BackBufferWidth = static_cast<std::uint32_t>(client.right - client.left);
    params.BackBufferHeight = static_cast<std::uint32_t>(client.bottom - client.top);
    params.FullScreen_RefreshRateInHz = 0;
    params.Windowed = !fullscreen;
    params.FullScreen_PresentationInterval = fullscreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
    params.BackBufferFormat = GetDisplayMode();
    params.hDeviceWindow = window;
}

bool DX8Device::CreateDevice(DX8RenderContext* context) {
    if (!m_device) {
        // The focus window is the context's own window, unless the game render window exists; in
        // that case its handle is used instead.
        HWND focus = context->GetWindow();
        if (GetGameRenderWindowSubsystem().IsReady()) focus = GetRenderWindow()->GetWindowHandle();
        // Vertex processing is tried from hardware to mixed to software, and the first success
        // ends the loop. If all three fail, m_device stays null and creation is fatal.
        const std::uint32_t flags[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING};
        for (std::uint32_t f : flags)
            if (SUCCEEDED(m_d3d->CreateDevice(m_adapter, D3DDEVTYPE_HAL, focus, f, &context->GetPresentParameters(),
                                              &m_device)))
                break;
        if (!m_device) Fatal(__LINE__, "Failed to create d3dDevice");
    }
    // Runs even when the device already exists, so calling this again reapplies the defaults; a
    // failure never returns, hence the constant true.
    SetDefaultRenderStates();
    return true;
}

// Does nothing without a device. The Z state follows the same depth-buffer setting that decides
// whether contexts request an auto depth stencil. The final call makes source alpha over inverse
// source alpha the default blend.
void DX8Device::SetDefaultRenderStates() {
    if (!m_device) return;
    const bool depth = PlatformRenderer::CreateDepthBufferEnabled();
    Check(m_device->SetRenderState(D3DRS_LIGHTING, 0), __LINE__, "Failed to disable lighting");
    Check(m_device->SetRenderState(D3DRS_ZENABLE, depth ? 1 : 0), __LINE__,
          depth ? "Failed to enable Z" : "Failed to disable Z");
    Check(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), __LINE__, "Failed to enable alpha blending");
    Check(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), __LINE__,
          "Failed to set alpha modulation on texture stage 0");
    Check(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), __LINE__, "Failed to disable culling");
    Check(m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), __LINE__, "Failed to set minfilter");
    Check(m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), __LINE__, "Failed to set magfilter");
    Check(m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR), __LINE__, "Failed to set mipfilter");
    SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
}

// Source and destination are converted and set one after the other; each conversion asserts on a
// factor above 9.
void DX8Device::SetBlendFactors(BlendFactor source, BlendFactor destination) {
    if (!m_device) return;
    m_device->SetRenderState(D3DRS_SRCBLEND, GetD3DBlendFactor(source));
    m_device->SetRenderState(D3DRS_DESTBLEND, GetD3DBlendFactor(destination));
}

// The first context added becomes default and current, and its parameters create the device; later
// ones stay non-default. The set is only filled after the emptiness check.
void DX8Device::AddRenderContext(DX8RenderContext* context) {
    if (m_contexts.empty()) {
        m_currentContext = context;
        context->SetDefault(true);
        CreateDevice(context);
    } else {
        context->SetDefault(false);
    }
    m_contexts.insert(context);
}

// Returns false when this device does not hold the context, so the renderer can ask every device.
// If the current context leaves, the first remaining one in pointer order becomes current and is
// activated.
bool DX8Device::RemoveRenderContext(DX8RenderContext* context) {
    if (!m_contexts.erase(context)) return false;
    if (m_currentContext == context) {
        m_currentContext = nullptr;
        if (!m_contexts.empty()) {
            m_currentContext = *m_contexts.begin();
            m_currentContext->Activate();
        }
    }
    return true;
}

// The old context is deactivated before the new one is activated, so only one is marked default at
// a time. Passing null clears the current context.
void DX8Device::SetCurrentRenderContext(DX8RenderContext* context) {
    if (context == m_currentContext) return;
    if (m_currentContext) m_currentContext->Deactivate();
    m_currentContext = context;
    if (m_currentContext) m_currentContext->Activate();
}

// Every context's surfaces are released before Reset, as Direct3D requires. The parameters come
// from the current context, else from the first in the set.
void DX8Device::ResetDevice() {
    if (m_contexts.empty() || !m_device) return;
    for (DX8RenderContext* c : m_contexts) c->ReleaseSurfaces();
    D3DPRESENT_PARAMETERS params =
        m_currentContext ? m_currentContext->GetPresentParameters() : (*m_contexts.begin())->GetPresentParameters();
    const HRESULT hr = m_device->Reset(&params);
    // While still lost, states and surfaces are left for a later reset. D3DERR_INVALIDCALL is not
    // fatal and goes on to restore states and surfaces.
    m_lost = hr == D3DERR_DEVICELOST;
    if (m_lost) return;
    if (FAILED(hr) && hr != D3DERR_INVALIDCALL) Fatal(__LINE__, "Failed to reset D3D device");
    SetDefaultRenderStates();
    for (DX8RenderContext* c : m_contexts) c->RestoreAfterReset();
}

// Lost means wait 10 ms and try later; not-reset means reset now; any other code is fatal. D3D_OK
// leaves m_lost as it was.
void DX8Device::CheckCooperativeLevel() {
    if (m_contexts.empty() || !m_device) return;
    const HRESULT hr = m_device->TestCooperativeLevel();
    if (hr == D3D_OK) return;
    if (hr == D3DERR_DEVICELOST) {
        m_lost = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (hr == D3DERR_DEVICENOTRESET) {
        ResetDevice();
    } else {
        Fatal(__LINE__, "Unhandled error returned from TestCooperativeLevel!");
    }
}

}  // namespace tesk
