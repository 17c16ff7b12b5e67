#pragma once
// What the files of the graphics device share behind its interface
// (D3D8.h): the one vertex layout every draw is converted to, the GL objects
// every device shares (one context for every window, the programs, the
// streaming buffers, the kept picture of a repeated draw), a draw held back
// until the present, and the device's own state. Only the device's sources
// include it:
//
//   GL side:      GlPrograms.cpp (programs, the shared context), DeviceBatches.cpp
//                 (batches sent through the streaming buffers, or held back)
//   pictures:     TextureFormats.cpp (how texels go to GL), DeviceTextures.cpp
//   frames:       Presenting.cpp (presents, pacing, changed parts)
//   measures:     DrawMeasures.cpp (counting, opacity, texel rate, bounds)
//   the rest:     D3D8.cpp (interface, surfaces, swap chains, states, draws)
//
// Everything here runs on the main thread.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/FrameChanges.h"
#include "compat/d3d8/RepeatedDrawMemo.h"

namespace tesk {

// One vertex as the device hands it to GL.
struct GlVertex {
    float x, y, z;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
    float size;
};

namespace gldevice {

// Below this many texels per pixel a sampler picks a level no deeper than
// the second: log2 of it is under 1 with room for the rasterizer's rough
// logarithm.
constexpr float kTwoLevelTexelsPerPixel = 1.75f;

enum BatchClass { kNone = 0, kTriangles, kLines, kPoints };

// GL objects shared by every device: one context for every window.
// One linked program for each combination of the fixed-function states a
// batch draws with (ProgramKey).
struct GlProgram {
    GLuint name = 0;
    GLint uViewProj = -1, uPixelShift = -1;
};

struct GlShared {
    SDL_GLContext context = nullptr;
    SDL_Window* current = nullptr;
    GLuint vertexShader = 0, flatVertexShader = 0, vao = 0, vbo = 0, sampler = 0;
    std::map<std::uint32_t, GlProgram> programs;
    GLuint ibo = 0;
    std::size_t vboBytes = 0, iboBytes = 0;   // capacity of the streaming buffers
    std::size_t vboUsed = 0, iboUsed = 0;     // bytes written since their storage was last replaced
    int devices = 0;
    int swapInterval = -1;
    std::uint64_t presents = 0;   // of every device: the frame number of the repeated draws
    // The kept picture of a repeated draw (RepeatedDrawMemo): a texture of
    // the target's size with a framebuffer to draw into it.
    RepeatedDrawMemo repeated;
    std::vector<std::uint8_t> description;   // of the batch being sent, reused
    GLuint keptTexture = 0, keptFramebuffer = 0;
    int keptWidth = 0, keptHeight = 0;
    bool keptRefused = false;   // the driver could not draw into it: not tried again
};
extern GlShared g_gl;

// Programs and the shared context (GlPrograms.cpp).
// What selects a program: textured, the stage-0 colour and alpha operations
// (select texture, select diffuse, add, else modulate), the specular add,
// and a flat projection (FlatProjection).
constexpr std::uint32_t kFlatProgram = 1u << 12;
std::uint32_t ProgramKey(bool textured, std::uint32_t colorOp, std::uint32_t alphaOp, bool specular, bool flat);
bool FlatProjection(const D3DMATRIX& m);
bool CreateSharedGl(SDL_Window* window);
void DestroySharedGl();
const GlProgram& UseProgram(std::uint32_t key);

// The kept picture of a repeated draw let go (DeviceBatches.cpp).
void ReleaseKeptPicture();

// Matrices and the current window (D3D8.cpp).
D3DMATRIX Identity();
bool IsIdentity(const D3DMATRIX& m);
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
void MakeCurrent(HWND window);

// Where vertices land (DrawMeasures.cpp).
float ClipW(const D3DMATRIX& m, const GlVertex& p);
void ToScreen(const D3DMATRIX& m, const D3DVIEWPORT8& v, const GlVertex& p, float w, float (&out)[2]);

// How pictures go to GL and come back (TextureFormats.cpp).
bool HasS3tc();
// How each uncompressed layout is handed to GL (and read back): internal
// format, pixel format, component type.
struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};
UploadFormat UploadFormatOf(D3DFORMAT f);
using GreyLayout = IDirect3DTexture8::GreyLayout;
GreyLayout GreyLayoutOf(D3DFORMAT format, const std::vector<std::uint8_t>& bits);
std::size_t GreyBytes(GreyLayout layout);
std::vector<std::uint8_t> PackGrey(const std::vector<std::uint8_t>& bits, GreyLayout layout);
void UnpackGrey(const std::vector<std::uint8_t>& grey, GreyLayout layout, std::vector<std::uint8_t>& bits);
bool IsCompressed(D3DFORMAT f);
std::uint32_t BytesPerPixel(D3DFORMAT f);
std::uint32_t FullChain(std::uint32_t w, std::uint32_t h);

// Adds the main thread's time in a scope to a counter (none: not counting).
class CountingScope {
public:
    explicit CountingScope(double* seconds) : m_seconds(seconds) {
        if (m_seconds) m_start = std::chrono::steady_clock::now();
    }
    ~CountingScope() {
        if (m_seconds) *m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;

private:
    double* m_seconds;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace gldevice

// One clear or batch as the device sends it to GL, with all it needs: it can
// be sent at once, or held back until the frame is presented and then sent
// again within only the parts of the target that changed.
struct HeldDraw {
    bool clear = false;
    D3DVIEWPORT8 viewport{};
    int targetWidth = 0, targetHeight = 0;
    bool clipped = false;   // draws only: clears keep to the viewport
    D3DRECT clip{};
    // A clear: of what, to what, in which rectangles (clipped to the
    // viewport; `first` and `count` into the frame's rectangles).
    GLbitfield clearMask = 0;
    D3DCOLOR colour = 0;
    float z = 0;
    // A batch.
    GLenum mode = GL_TRIANGLES;
    std::uint32_t programKey = 0;
    D3DMATRIX viewProjection{};
    GLuint texture = 0;
    std::uint64_t generation = 0;   // of the texture's picture
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    bool blended = false;
    std::uint32_t sourceBlend = 0, destinationBlend = 0;
    bool depthTest = false;
    std::uint32_t depthCompare = 0;
    bool depthWrite = false;
    std::uint32_t cull = 0;
    bool keepCandidate = false;   // an upright opaque rectangle worth keeping when it repeats (RepeatedDrawMemo)
    RepeatedDrawMemo::Action kept = RepeatedDrawMemo::Action::Draw;   // decided for a frame sent in parts
    float at[4][2] = {};          // its corners on the screen
    std::uint32_t first = 0, count = 0;             // vertices (a clear's rectangles)
    std::uint32_t firstIndex = 0, indexCount = 0;   // indices, from the batch's first vertex
};

namespace gldevice {

// What to do with a held draw that may be kept, asked once a frame
// (DeviceBatches.cpp).
RepeatedDrawMemo::Action DecideKeeping(const HeldDraw& h, const GlVertex* vertices, const std::uint32_t* indices);

}  // namespace gldevice

struct IDirect3DDevice8::State {
    D3DMATRIX world = gldevice::Identity(), view = gldevice::Identity(), projection = gldevice::Identity();
    D3DVIEWPORT8 viewport;
    bool viewportSet = false;
    std::uint32_t renderStates[256] = {};
    std::uint32_t stageStates[2][32] = {};
    IDirect3DTexture8* texture = nullptr;
    std::uint32_t fvf = 0;
    HWND target = nullptr;
    bool targetHasDepth = false;
    int targetWidth = 0, targetHeight = 0;
    bool inScene = false;
    std::vector<GlVertex> vertices;
    std::vector<std::uint32_t> indices;   // the gathered primitives, as lists
    gldevice::BatchClass batch = gldevice::kNone;
    bool batchSpecular = false;   // a draw of the batch adds its specular colour
    bool batchOpaque = false;     // every draw of the batch writes alpha 1 (WritesOpaque)
    double batchPixels = 0;       // counted pixels of the batch's draws
    float batchTexelsPerPixel = 0;   // the most texels a pixel of the batch steps over (infinity: unknown)
    // Where each draw gathered into the batch starts: its first vertex and
    // first index (the pieces of the batch when frames are told apart).
    std::vector<std::uint32_t> batchCallVertices, batchCallIndices;
    std::vector<IDirect3DSwapChain8*> swapChains;
    std::vector<IDirect3DTexture8*> textures;   // live textures made by the device
    LossForTesting loss = LossForTesting::None;
    std::uint64_t scenes = 0, presents = 0;
    bool counting = false;
    DeviceCounts counts;
    std::uint32_t lastBoundTexture = 0;   // the GL texture of the last draw, counted as it changes
    D3DDISPLAYMODE displayMode{};         // the adapter's mode as read in this scene
    bool displayModeKnown = false;
    bool clipped = false;                 // SetPixelClip
    D3DRECT clip{};
    bool keepingBounds = false;           // BeginDrawnBounds
    bool boundsEmpty = true;
    float boundsMin[2] = {}, boundsMax[2] = {};

    // Frames drawn again only where they changed (FrameChanges): decided at
    // the first present in the device's window (-1 until then).
    int changedParts = -1;
    bool describing = false;   // this frame's draws are described for the next frame
    bool holding = false;      // and held back until the present
    std::vector<HeldDraw> held;
    std::vector<GlVertex> heldVertices;
    std::vector<std::uint32_t> heldIndices;
    std::vector<D3DRECT> heldRects;      // of the held clears
    std::vector<std::uint8_t> described;   // one draw's description, reused
    std::vector<FrameDraws::Piece> pieces;   // of one draw, reused
    std::vector<std::uint32_t> pieceIndices;
    FrameDraws frame, lastFrame;
    bool lastFrameKnown = false;   // the window shows lastFrame, and the back buffer holds it
    int lastWidth = 0, lastHeight = 0;
    bool clearedFirst = false;   // the frame began by clearing the whole target's colour
    bool depthCleared = false;   // the depth of the whole target was cleared in the frame
    bool depthUnsure = false;    // a draw tested depth before it was
    bool drewInFrame = false;
    std::vector<D3DRECT> redrawnParts;   // GetRedrawnParts

    // Nothing gathered: the next draw starts a batch.
    void ClearBatch() {
        vertices.clear();
        indices.clear();
        batchCallVertices.clear();
        batchCallIndices.clear();
        batch = gldevice::kNone;
        batchSpecular = false;
        batchPixels = 0;
    }
};

}  // namespace tesk
