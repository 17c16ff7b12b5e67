#pragma once
// A render context of the back end: presents into one window, through its
// device's own swap chain (the device's current context) or an additional
// one.
#include "compat/d3d8/D3D8.h"
#include "engine/render/RenderContext.h"

namespace tesk {

class DX8Device;
class DX8Renderer;

class DX8RenderContext : public RenderContext {
public:
    DX8RenderContext(DX8Renderer* renderer, DX8Device* device, HWND window, bool fullscreen);
    ~DX8RenderContext() override;

    bool HasSurfaces() const override { return m_backBuffer != nullptr; }
    void Recreate(bool fullscreen) override;
    void MakeCurrent() override;
    bool BeginFrame() override;
    bool EndFrame() override;
    void ReleaseSurfaces() override;

    void AcquireSurfaces();
    void Activate();
    void Deactivate();
    void ChangeMode(int width, int height, bool fullscreen);
    void MoveToDevice(DX8Device* device);
    void RestoreAfterReset();

    D3DPRESENT_PARAMETERS& GetPresentParameters() { return m_params; }
    DX8Device* GetDevice() const { return m_device; }
    HWND GetWindow() const { return m_params.hDeviceWindow; }
    bool IsDefault() const { return m_isDefault; }
    void SetDefault(bool value) { m_isDefault = value; }

private:
    DX8Renderer* m_renderer;
    D3DPRESENT_PARAMETERS m_params;
    DX8Device* m_device;
    IDirect3DSwapChain8* m_swapChain = nullptr;
    IDirect3DSurface8* m_backBuffer = nullptr;
    IDirect3DSurface8* m_depthSurface = nullptr;
    bool m_isDefault = false;
};

}  // namespace tesk
