#pragma once
// The graphics device layer the renderer draws through: an interface object
// that knows the adapters (one per monitor), a device per adapter, swap chains
// presenting into windows, surfaces, and textures, with the fixed-function
// states the renderer uses. Implemented on OpenGL 3.3 core through SDL2; one
// GL context is shared by every window and device, and every call must come
// from the main thread.
//
// Conventions kept from the design: row-vector matrices (p x World x View x
// Projection), a top-left origin for viewports and rectangles, colours as
// a<<24 | r<<16 | g<<8 | b, depth from 0 (near) to 1 (far). The GL side
// converts once (viewport and scissor Y flip, depth range).
//
// Where no GL context can be had (no video, or a window without a drawable),
// a device still works as a null device: it keeps its states and transforms,
// accepts every draw and draws nothing.
//
// Draws are gathered and sent to GL in batches while no state that affects
// them changes; order and states are kept. Any read-back, present or state
// change flushes first.
//
// Presents are paced: when one returns sooner than the display's refresh
// period (the driver does not wait for the refresh: Xvfb, the offscreen
// driver, drivers that ignore the swap interval), the rest of the period is
// slept out, so that no more frames are drawn than the display shows (60 Hz
// when the display does not say). SetFreeRunning(true), or the environment
// variable ZEMTI_FREE_RUNNING=1, turns the pacing off for tests and
// benchmarks.
//
// A texture keeps no copy of its pixels once they are on the device; a lock
// reads them back.
#include <cstdint>
#include <optional>
#include <vector>

#include "compat/d3d8/D3D8Types.h"

namespace tesk {

class IDirect3DDevice8;
class IDirect3DSurface8;
class IDirect3DSwapChain8;
class IDirect3DTexture8;

// Reference counting as the design's interfaces do it: Release deletes the
// object when the last reference goes.
class D3DObject {
public:
    virtual ~D3DObject() = default;
    std::uint32_t AddRef() { return ++m_refs; }
    std::uint32_t Release();

private:
    std::uint32_t m_refs = 1;
};

class IDirect3D8 : public D3DObject {
public:
    std::uint32_t GetAdapterCount() const;
    HMONITOR GetAdapterMonitor(std::uint32_t adapter) const;
    HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) const;
    HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, std::uint32_t behaviourFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);
};

// Tests: 0 makes the device act as if the driver had no S3TC block
// textures (they are decoded on the CPU), 1 as if it had them, -1 asks the
// driver again.
void SetS3tcForTesting(int available);
// Tests: false makes every draw read a texture's whole chain of levels
// (IDirect3DTexture8::TwoLevelCopy answers 0).
void SetTwoLevelCopiesForTesting(bool on);
// Large opaque draws repeated unchanged from frame to frame are kept and
// copied (RepeatedDrawMemo); off, every draw is drawn as asked.
void SetKeepingRepeatedDrawsForTesting(bool on);
// Where the window system can take parts of a window's picture and the
// renderer draws in software, each frame of a device's own window is held
// back until it is presented, told apart from the last one, and only its
// changed parts are drawn again and handed over. Tests: 1 holds and tells
// frames apart on any driver (the parts are not handed over: tests read the
// back buffer), 0 draws and swaps every frame whole, -1 asks the driver.
void SetDrawingChangedPartsForTesting(int mode);

// Whether textures must be made in powers of two. OpenGL 3.3 takes any
// size, so only tests answer true here (1), to check how pictures are padded
// for a device that wants powers of two; -1 goes back to the driver's answer.
void SetPowerOfTwoTexturesForTesting(int wanted);
bool WantsPowerOfTwoTextures();

// Presents sleep out the rest of the display's refresh period unless free
// running is asked for (here, or by ZEMTI_FREE_RUNNING=1 in the environment).
void SetFreeRunning(bool freeRunning);
bool IsFreeRunning();

// What a device was asked to draw, counted while counting is on
// (IDirect3DDevice8::SetCounting). Pixels are the areas of the primitives
// inside the viewport, before any test: "blended" ones were drawn with a
// blend that reads the target. Times are the main thread's: gathering is our
// own work on the draws and states, the driver's is spent in GL (draws,
// clears, uploads, presents), the pacing sleep left out.
struct DeviceCounts {
    std::uint64_t frames = 0;         // presents
    std::uint64_t drawCalls = 0;      // GL draws (batches)
    std::uint64_t primitives = 0;     // draws asked of the device (DrawPrimitiveUP)
    std::uint64_t textureBinds = 0;   // GL texture changes between draws
    double pixelsDrawn = 0;
    double pixelsBlended = 0;
    double gatherSeconds = 0;
    std::uint64_t twoLevelBatches = 0;   // batches drawn from a texture's two-level copy
    std::uint64_t keptDrawCopies = 0;    // batches copied from the kept picture of a repeated draw
    double pixelsRedrawn = 0;            // of the parts drawn again and handed to the window (GetRedrawnParts)
    double driverSeconds = 0;
};

// Null when the SDK version is not the one the engine was built for.
IDirect3D8* Direct3DCreate8(unsigned sdkVersion);

class IDirect3DSurface8 : public D3DObject {
public:
    enum class Kind { BackBuffer, DepthStencil, TextureLevel };
    Kind GetKind() const { return m_kind; }
    HWND GetWindow() const { return m_window; }
    IDirect3DTexture8* GetTexture() const { return m_texture; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    ~IDirect3DSurface8() override;

private:
    friend class IDirect3DDevice8;
    friend class IDirect3DSwapChain8;
    friend class IDirect3DTexture8;
    IDirect3DSurface8(Kind kind, HWND window, IDirect3DTexture8* texture);
    Kind m_kind;
    HWND m_window;
    IDirect3DTexture8* m_texture;   // referenced for texture levels
};

class IDirect3DSwapChain8 : public D3DObject {
public:
    HRESULT GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
    HRESULT Present(const void* sourceRect, const void* destRect, HWND destWindowOverride, const void* dirtyRegion);
    ~IDirect3DSwapChain8() override;

private:
    friend class IDirect3DDevice8;
    IDirect3DSwapChain8(IDirect3DDevice8* device, const D3DPRESENT_PARAMETERS& params);
    IDirect3DDevice8* m_device;
    D3DPRESENT_PARAMETERS m_params;
};

class IDirect3DTexture8 : public D3DObject {
public:
    std::uint32_t GetLevelCount() const { return m_levels; }
    HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const;
    // Level 0 in memory while locked: the device's picture read back (zeros
    // for a texture never filled). D3DLOCK_READONLY: the unlock sends
    // nothing back.
    HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const void* rect, std::uint32_t flags);
    HRESULT UnlockRect(std::uint32_t level);   // uploads level 0, then frees the memory copy
    HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface);
    std::int32_t Pitch() const { return m_pitch; }
    // Bytes of level 0 kept in memory (0 while the device holds the only copy).
    std::size_t GetMemoryCopyBytes() const { return m_bits.capacity(); }
    ~IDirect3DTexture8() override;

    // Builds the lower levels from level 0.
    HRESULT GenerateMipLevels();
    std::uint32_t GetGlName() const { return m_glName; }
    // The rectangle of level 0, from its top-left texel, in which every texel
    // is opaque (alpha 255; every texel of a format without alpha): a draw
    // that samples only inside it needs no blending. Width and height are
    // the texture's when all of it is opaque, 0 when its first texel is not.
    std::uint32_t OpaqueWidth() const { return m_opaqueWidth; }
    std::uint32_t OpaqueHeight() const { return m_opaqueHeight; }
    // How far, in texels along both edges, each corner of level 0 may be cut
    // off without dropping a texel that a filtered lookup inside the rest
    // reads with alpha above 0 (even across a wrapped edge): 0 when a corner
    // texel shows. A blended whole-texture quad is drawn as the octagon left.
    std::uint32_t EmptyCornerCut() const { return m_emptyCornerCut; }
    // A texture of its own holding only the first two levels of a texture
    // with three or more (made when first asked for): a draw that samples no
    // deeper level reads the same texels from it. 0 where there is none to
    // make, and for a texture whose picture changed after a copy was made.
    std::uint32_t TwoLevelCopy();
    // A number no other picture ever had, taken anew each time the device's
    // copy of this one changes: a draw remembered with it is known to show
    // the same texels while it stays the same.
    std::uint64_t GetGeneration() const { return m_generation; }

    // How a 32-bit level is held on the device: as it is, or, when every
    // texel is grey, in one channel (Grey: X8R8G8B8 with its fourth bytes
    // 255; OpaqueGrey: A8R8G8B8 all opaque) or two (GreyAlpha), a quarter
    // or half the memory. Drawing and read-back are the same either way.
    enum class GreyLayout { None, Grey, OpaqueGrey, GreyAlpha, WhiteAlpha };
    GreyLayout GetGreyLayout() const { return m_grey; }

private:
    friend class IDirect3DDevice8;
    void Orphan();   // the device is gone
    void ApplySwizzle();   // the channel order of the format and grey layout, when it changed
    std::size_t LevelBytes() const;
    bool KeepsMemoryCopy() const;   // block pictures the driver cannot read back
    void Upload();
    IDirect3DTexture8(IDirect3DDevice8* device, std::uint32_t w, std::uint32_t h, std::uint32_t levels,
                      D3DFORMAT format);
    IDirect3DDevice8* m_device;
    std::uint32_t m_width, m_height, m_levels;
    D3DFORMAT m_format;
    std::int32_t m_pitch = 0;
    std::vector<std::uint8_t> m_bits;   // level 0 while locked (always for KeepsMemoryCopy)
    std::uint32_t m_glName = 0;
    bool m_locked = false;
    bool m_readOnlyLock = false;
    bool m_filled = false;   // the device holds more than the zeros it was made with
    GreyLayout m_grey = GreyLayout::None;
    std::optional<GreyLayout> m_swizzled;   // the layout the device's channel order was set for
    std::uint32_t m_opaqueWidth = 0, m_opaqueHeight = 0;
    std::uint32_t m_emptyCornerCut = 0;
    std::uint32_t m_twoLevelName = 0;   // TwoLevelCopy
    bool m_twoLevelRefused = false;     // the picture changed after it was copied
    std::uint64_t m_generation = 0;     // GetGeneration
    void ForgetTwoLevelCopy();
    void FindOpaqueRectangle(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte);
    void FindEmptyCorners(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte);
};

struct GlVertex;
struct HeldDraw;
struct ScreenRect;

class IDirect3DDevice8 : public D3DObject {
public:
    ~IDirect3DDevice8() override;

    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const void* sourceRect, const void* destRect, HWND destWindowOverride, const void* dirtyRegion);
    HRESULT GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface);
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain);
    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                  std::uint32_t stencil);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport);
    HRESULT GetViewport(D3DVIEWPORT8* viewport) const;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) const;
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value);
    HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) const;
    HRESULT SetTexture(std::uint32_t stage, IDirect3DTexture8* texture);
    HRESULT SetVertexShader(std::uint32_t fvf);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride);
    // The adapter's display mode, read once a scene (and after a Reset).
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) const;
    HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

    // Beyond the design's interface: read a rectangle (top-left origin) of
    // the current render target back as RGBA bytes, rows top to bottom.
    // False on a null device.
    bool ReadRenderTarget(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba);
    // True when the device draws through GL (false: null device).
    bool HasGl() const { return m_gl; }
    std::uint32_t GetAdapter() const { return m_adapter; }
    // Number of GL draw calls issued since creation (batches).
    std::uint64_t GetBatchCount() const { return m_batches; }
    // Counting of what is drawn (DeviceCounts); off by default. Turning it
    // on starts from zero.
    void SetCounting(bool on);
    bool IsCounting() const;
    const DeviceCounts& GetCounts() const;
    // Sends pending draws to GL (those held back for the present too).
    void Flush();
    // The parts of the target (top-left origin, x2 and y2 exclusive) the
    // last present handed to the window: all of it, or where frames are told
    // apart (software rasterizers), only what changed from the frame before
    // and was drawn again (none when nothing did), unless the window system
    // asked for all of the window's picture.
    const std::vector<D3DRECT>& GetRedrawnParts() const;
    // Beyond the design's interface: the render target's pixels that draws
    // may touch (top-left origin, x2 and y2 exclusive), within the viewport;
    // null: the whole viewport again.
    void SetPixelClip(const D3DRECT* clip);
    // Beyond the design's interface: from BeginDrawnBounds on, the device
    // keeps a rectangle of the render target's pixels that holds every pixel
    // the draws since may have touched (a margin included); EndDrawnBounds
    // answers it (false when nothing was drawn) and stops keeping it.
    void BeginDrawnBounds();
    bool EndDrawnBounds(D3DRECT* bounds);

    // Test hook for the lost-device path: Lost makes Present, Reset and
    // TestCooperativeLevel answer D3DERR_DEVICELOST; Resettable makes
    // TestCooperativeLevel answer D3DERR_DEVICENOTRESET (Present still fails)
    // until a Reset brings the device back.
    enum class LossForTesting { None, Lost, Resettable };
    void SetLossForTesting(LossForTesting loss);
    // Scenes begun and frames presented since creation.
    std::uint64_t GetSceneCount() const;
    std::uint64_t GetPresentCount() const;

    struct State;

private:
    friend class IDirect3D8;
    friend class IDirect3DSwapChain8;
    friend class IDirect3DTexture8;
    IDirect3DDevice8(IDirect3D8* d3d, std::uint32_t adapter, const D3DPRESENT_PARAMETERS& params, bool gl);

    HRESULT PresentWindow(HWND window, const D3DPRESENT_PARAMETERS& params);
    void RefreshTargetSize();
    // Ends the batch being gathered: sends it to GL, or holds it back until
    // the present (Record).
    void CloseBatch();
    void Record(HeldDraw& draw, const GlVertex* vertices, const std::uint32_t* indices, const D3DRECT* rects);
    void Send(const HeldDraw& draw, const GlVertex* vertices, const std::uint32_t* indices, const D3DRECT* rects,
              const ScreenRect* part);
    // Sends the held draws (only those that touch `part`, within it).
    void SendHeld(const ScreenRect* part);
    void DropHeld();
    // Sends the held draws first when one of them reads texture `texture`
    // or its copy `copy`, about to change.
    void FlushDrawsOf(std::uint32_t texture, std::uint32_t copy);
    void PresentChangedParts(HWND window);
    void ForgetFrames();   // the next frame is drawn and handed over whole
    void CountPrimitive(std::size_t firstVertex);   // the draw just gathered
    // The pixels the batch's draws from `firstVertex` on cover inside the
    // viewport and clip (DeviceCounts).
    double PixelsOf(std::size_t firstVertex) const;
    void AddDrawnBounds(std::size_t firstVertex);   // the draw just gathered
    // Whether the draw just gathered writes alpha 1 everywhere it draws.
    bool WritesOpaque(std::size_t firstVertex) const;
    // The most texels, along either screen axis, that a pixel of the
    // triangles gathered from `firstVertex` on steps over in the bound
    // texture (infinity where the projection is not affine).
    float TexelsPerPixel(std::size_t firstVertex) const;
    // A fan a, b, c, d over the whole texture, blended so that alpha 0 leaves
    // the target as it was: the eight corners of the octagon without the
    // texture's empty corners (false, nothing written, when it does not apply).
    bool TrimEmptyCorners(const GlVertex& a, const GlVertex& b, const GlVertex& c, const GlVertex& d,
                          GlVertex* octagon) const;

    IDirect3D8* m_d3d;
    std::uint32_t m_adapter;
    D3DPRESENT_PARAMETERS m_params;
    bool m_gl;
    State* m_state;
    std::uint64_t m_batches = 0;
};

}  // namespace tesk
