/*
 * Each context keeps its own presentation parameters and surfaces. The default context draws into
 * the device's implicit back buffer; the others create an additional swap chain from their
 * parameters. Surfaces are reacquired on construction and whenever the context's role or device
 * changes. Mode changes and moves between adapters end in a device reset, which rebuilds every
 * context's surfaces.
 */
#include "platform/dx8/DX8RenderContext.h"

#include "engine/core/Assert.h"
#include "engine/core/TeskException.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {

DX8RenderContext::DX8RenderContext(DX8Renderer* renderer, DX8Device* device, HWND window, bool fullscreen)
    : m_renderer(renderer), m_device(device) {
    // Depth stencil is requested only when depth buffers are enabled, in 16-bit format, matching
    // the Z state the device sets from the same setting.
    m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (PlatformRenderer::CreateDepthBufferEnabled()) {
        m_params.EnableAutoDepthStencil = true;
        m_params.AutoDepthStencilFormat = D3DFMT_D16;
    }
    m_device->FillPresentParameters(m_params, window, fullscreen);
    // Adding may create the device and make this context default, so surfaces can only be acquired
    // afterwards.
    m_device->AddRenderContext(this);
    AcquireSurfaces();
}

DX8RenderContext::~DX8RenderContext() { ReleaseSurfaces(); }

void DX8RenderContext::Recreate(bool fullscreen) {
    m_params.Windowed = !fullscreen;
    m_device->FillPresentParameters(m_params, m_params.hDeviceWindow, fullscreen);
    AcquireSurfaces();
}

void DX8RenderContext::MakeCurrent() {
    if (m_backBuffer) {
        IDirect3DDevice8* d = m_device->GetD3DDevice();
        // First tries the target with the depth surface; if that fails, retries without depth
        // before asserting.
        if (FAILED(d->SetRenderTarget(m_backBuffer, m_depthSurface)) && FAILED(d->SetRenderTarget(m_backBuffer, nullptr)))
            AssertionFailure(__LINE__, "DX8Renderer", kAssertAllBuilds, "SUCCEEDED(hr)",
                             "Failed to set a render target on the d3d device.");
    }
    // Also switches the renderer's current adapter, which clears its bound texture when the
    // adapter changes.
    m_renderer->SetCurrentDevice(m_device);
}

bool DX8RenderContext::BeginFrame() {
    if (IDirect3DDevice8* d = m_device->GetD3DDevice()) d->BeginScene();
    return true;
}

// Returns false only when Present reports device loss; other failures count as presented. A swap
// chain presents itself; the default context presents through the device to its window.
bool DX8RenderContext::EndFrame() {
    IDirect3DDevice8* d = m_device->GetD3DDevice();
    if (!d) return true;
    d->EndScene();
    const HRESULT hr = m_swapChain ? m_swapChain->Present(nullptr, nullptr, nullptr, nullptr)
                                   : d->Present(nullptr, nullptr, m_params.hDeviceWindow, nullptr);
    return hr != D3DERR_DEVICELOST;
}

void DX8RenderContext::ReleaseSurfaces() {
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = nullptr;
    if (m_depthSurface) m_depthSurface->Release();
    m_depthSurface = nullptr;
    if (m_swapChain) m_swapChain->Release();
    m_swapChain = nullptr;
}

// Always releases first, so reacquiring never holds two sets. The default context throws without a
// back buffer. A non-default one whose swap chain fails is left without surfaces, so HasSurfaces
// is false.
void DX8RenderContext::AcquireSurfaces() {
    ReleaseSurfaces();
    IDirect3DDevice8* d = m_device->GetD3DDevice();
    if (!d) return;
    if (m_isDefault) {
        if (FAILED(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_backBuffer)))
            throw TeskException(
                "Failed to get a back buffer from the DirectX8 device for the default render context.", "Exception");
        d->GetDepthStencilSurface(&m_depthSurface);
        return;
    }
    if (FAILED(d->CreateAdditionalSwapChain(&m_params, &m_swapChain))) {
        m_swapChain = nullptr;
        return;
    }
    if (FAILED(m_swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_backBuffer)))
        throw TeskException("Failed to get a back buffer from the DirectX8 swap chain.", "Exception");
    d->GetDepthStencilSurface(&m_depthSurface);
}

// Activate and Deactivate switch the default role, then rebuild the surfaces to match it.
void DX8RenderContext::Activate() {
    m_isDefault = true;
    AcquireSurfaces();
}

void DX8RenderContext::Deactivate() {
    m_isDefault = false;
    AcquireSurfaces();
}

// The parameters are refilled from the window, then given the requested size. In full screen, this
// context becomes current, so its parameters drive the reset.
void DX8RenderContext::ChangeMode(int width, int height, bool fullscreen) {
    m_device->FillPresentParameters(m_params, m_params.hDeviceWindow, fullscreen);
    m_params.BackBufferWidth = static_cast<std::uint32_t>(width);
    m_params.BackBufferHeight = static_cast<std::uint32_t>(height);
    ReleaseSurfaces();
    if (fullscreen) m_device->SetCurrentRenderContext(this);
    // ReleaseSurfaces just nulled the back buffer, so Recreate always runs here.
    if (!m_backBuffer) Recreate(fullscreen);
    m_device->ResetDevice();
}

// Leaves the old device and joins the new one. If it is the first context there, it becomes
// default and the device is created. Both devices are then reset, so each rebuilds its remaining
// contexts' surfaces.
void DX8RenderContext::MoveToDevice(DX8Device* device) {
    if (device == m_device) return;
    ReleaseSurfaces();
    DX8Device* old = m_device;
    old->RemoveRenderContext(this);
    const bool fullscreen = !m_params.Windowed;
    m_device = device;
    m_isDefault = false;
    device->FillPresentParameters(m_params, m_params.hDeviceWindow, fullscreen);
    device->AddRenderContext(this);
    if (m_renderer->GetCurrentRenderContext() == this) MakeCurrent();
    old->ResetDevice();
    device->ResetDevice();
}

// Called by the device after a reset; refills the parameters at the current windowed state and
// reacquires the surfaces.
void DX8RenderContext::RestoreAfterReset() {
    m_device->FillPresentParameters(m_params, m_params.hDeviceWindow, !m_params.Windowed);
    AcquireSurfaces();
}

}  // namespace tesk
