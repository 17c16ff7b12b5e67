#pragma once
// One graphics adapter (monitor) of the renderer: its device, created when
// the first render context on the adapter needs it, the contexts that draw
// through it and the one whose presentation the device was created or reset
// with. Keeps the default render states and follows device loss and reset.
#include <set>

#include "compat/d3d8/D3D8.h"
#include "engine/render/BlendAndAlignment.h"

namespace tesk {

class DX8RenderContext;

class DX8Device {
public:
    DX8Device(IDirect3D8* d3d, unsigned adapter);
    ~DX8Device();
    DX8Device(const DX8Device&) = delete;
    DX8Device& operator=(const DX8Device&) = delete;

    // The adapter's current display format; an 8-bit palette desktop is fatal.
    D3DFORMAT GetDisplayMode();
    void FillPresentParameters(D3DPRESENT_PARAMETERS& params, HWND window, bool fullscreen);
    bool CreateDevice(DX8RenderContext* context);
    void SetDefaultRenderStates();
    void SetBlendFactors(BlendFactor source, BlendFactor destination);
    void AddRenderContext(DX8RenderContext* context);
    bool RemoveRenderContext(DX8RenderContext* context);
    void SetCurrentRenderContext(DX8RenderContext* context);
    void ResetDevice();
    void CheckCooperativeLevel();

    IDirect3DDevice8* GetD3DDevice() const { return m_device; }
    unsigned GetAdapter() const { return m_adapter; }
    HMONITOR GetMonitor() const { return m_monitor; }
    bool IsLost() const { return m_lost; }
    void SetLost(bool lost) { m_lost = lost; }
    const std::set<DX8RenderContext*>& GetContexts() const { return m_contexts; }
    DX8RenderContext* GetCurrentRenderContext() const { return m_currentContext; }

    // The placeholder picture every texture without a picture shows, made
    // once for this device (with and without mip maps) and shared: each
    // texture using it holds a reference of its own. Set takes a reference.
    IDirect3DTexture8* GetPlaceholderTexture(bool mipMaps) const { return m_placeholders[mipMaps ? 1 : 0]; }
    void SetPlaceholderTexture(bool mipMaps, IDirect3DTexture8* texture);

private:
    IDirect3D8* m_d3d;
    unsigned m_adapter;
    IDirect3DDevice8* m_device = nullptr;
    HMONITOR m_monitor;
    bool m_lost = false;
    std::set<DX8RenderContext*> m_contexts;
    DX8RenderContext* m_currentContext = nullptr;
    IDirect3DTexture8* m_placeholders[2] = {nullptr, nullptr};
};

// Direct3D blend value of an engine blend factor; above 9 is fatal.
std::uint32_t GetD3DBlendFactor(BlendFactor factor);

}  // namespace tesk
