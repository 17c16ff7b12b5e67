#include "compat/d3d8/D3D8.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "compat/d3d8/FrameChanges.h"
#include "compat/d3d8/RepeatedDrawMemo.h"
#include "compat/d3d8/WindowCopy.h"
#include "compat/win32/DisplayWatch.h"
#include "engine/image/DxtDecode.h"

namespace tesk {

// One vertex as the device hands it to GL.
struct GlVertex {
    float x, y, z;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
    float size;
};

namespace {

// The one vertex layout every draw is converted to.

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
GlShared g_gl;
bool g_keepRepeatedDraws = true;   // SetKeepingRepeatedDrawsForTesting

std::uint64_t NextTextureGeneration() {
    static std::uint64_t last = 0;
    return ++last;
}

void DeleteKeptPicture() {
    if (g_gl.keptFramebuffer) glDeleteFramebuffers(1, &g_gl.keptFramebuffer);
    if (g_gl.keptTexture) glDeleteTextures(1, &g_gl.keptTexture);
    g_gl.keptFramebuffer = g_gl.keptTexture = 0;
    g_gl.keptWidth = g_gl.keptHeight = 0;
}

// The kept picture let go: nothing is copied until a draw is kept again.
void ReleaseKeptPicture() {
    DeleteKeptPicture();
    g_gl.repeated.Forget();
}

// The kept picture made for a target of width x height; false where the
// driver cannot draw into it.
bool PrepareKeptPicture(int width, int height) {
    if (g_gl.keptTexture && g_gl.keptWidth == width && g_gl.keptHeight == height) return true;
    DeleteKeptPicture();
    glGenTextures(1, &g_gl.keptTexture);
    glBindTexture(GL_TEXTURE_2D, g_gl.keptTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &g_gl.keptFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g_gl.keptFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_gl.keptTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        DeleteKeptPicture();
        return false;
    }
    g_gl.keptWidth = width;
    g_gl.keptHeight = height;
    return true;
}

const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
layout(location = 4) in float aSize;
uniform mat4 uViewProj;
uniform vec2 uPixelShift;
INTERP out vec4 vDiffuse;
INTERP out vec4 vSpecular;
INTERP out vec2 vTexCoord;
void main() {
    vec4 p = uViewProj * vec4(aPosition, 1.0);
    p.xy += uPixelShift * p.w;   // pixel centres at integer coordinates
    p.z = p.z * 2.0 - p.w;       // depth 0..1 to -1..1
    gl_Position = p;
    gl_PointSize = max(aSize, 1.0);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vTexCoord = aTexCoord;
}
)";

// The fragment stage of the fixed-function states, specialised for each
// combination by the definitions put in front of it (ProgramKey): a draw
// pays only for what its states use (a texture fetch only when textured, the
// specular add only when stage 1 adds). The colour written is clamped by the
// 8-bit target itself.
const char* const kFragmentShader = R"(
INTERP in vec4 vDiffuse;
INTERP in vec4 vSpecular;
INTERP in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColour;
vec4 Combine(int op, vec4 t, vec4 d) {
    if (op == 2) return t;          // select texture
    if (op == 3) return d;          // select diffuse
    if (op == 7) return t + d;      // add
    return t * d;                   // modulate
}
void main() {
#if TEXTURED
    vec4 t = texture(uTexture, vTexCoord);
#else
    vec4 t = vec4(1.0);
#endif
    vec3 c = Combine(COLOR_OP, t, vDiffuse).rgb;
    float a = Combine(ALPHA_OP, t, vDiffuse).a;
#if SPECULAR
    c += vSpecular.rgb;
#endif
    fragColour = vec4(c, a);
}
)";

// What selects a program: textured, the stage-0 colour and alpha operations
// (select texture, select diffuse, add, else modulate), the specular add,
// and a flat projection (FlatProjection).
constexpr std::uint32_t kFlatProgram = 1u << 12;
std::uint32_t ProgramKey(bool textured, std::uint32_t colorOp, std::uint32_t alphaOp, bool specular, bool flat) {
    auto op = [](std::uint32_t o) -> std::uint32_t { return o == 2 || o == 3 || o == 7 ? o : 4; };
    return (textured ? 1u : 0u) | (specular ? 2u : 0u) | (op(colorOp) << 4) | (op(alphaOp) << 8) |
           (flat ? kFlatProgram : 0u);
}

// Whether `m` (view times projection) gives every vertex w 1: screen-space
// interpolation of the vertex values is then the same as the perspective-
// correct one, and the software rasterizer spares a division a pixel (and
// draws such batches on its faster paths) when told so.
bool FlatProjection(const D3DMATRIX& m) {
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f;
}

// The interpolation qualifier of the vertex values between the two stages.
std::string InterpolationOf(bool flat) { return flat ? "#define INTERP noperspective\n" : "#define INTERP smooth\n"; }

GLuint Compile(GLenum kind, const char* source, const std::string& definitions = "") {
    const GLuint s = glCreateShader(kind);
    const std::string head = "#version 330 core\n" + definitions;
    const char* parts[2] = {head.c_str(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL shader: %s\n", log);
    }
    return s;
}

bool CreateSharedGl(SDL_Window* window) {
    if (g_gl.context) return true;
    if (!window) return false;
    g_gl.context = SDL_GL_CreateContext(window);
    if (!g_gl.context) {
        std::fprintf(stderr, "Graphics device: no OpenGL 3.3 context (%s); drawing is disabled.\n", SDL_GetError());
        return false;
    }
    g_gl.current = window;
    g_gl.vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader, InterpolationOf(false));
    g_gl.flatVertexShader = Compile(GL_VERTEX_SHADER, kVertexShader, InterpolationOf(true));
    glGenVertexArrays(1, &g_gl.vao);
    glGenBuffers(1, &g_gl.vbo);
    glGenBuffers(1, &g_gl.ibo);
    glBindVertexArray(g_gl.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gl.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, x)));
    glEnableVertexAttribArray(1);   // colours are stored b, g, r, a in memory
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GlVertex, diffuse)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GlVertex, specular)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, u)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, size)));
    glGenSamplers(1, &g_gl.sampler);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

void DestroySharedGl() {
    if (!g_gl.context) return;
    ReleaseKeptPicture();
    glDeleteSamplers(1, &g_gl.sampler);
    glDeleteBuffers(1, &g_gl.vbo);
    glDeleteBuffers(1, &g_gl.ibo);
    glDeleteVertexArrays(1, &g_gl.vao);
    for (const auto& [key, program] : g_gl.programs) glDeleteProgram(program.name);
    glDeleteShader(g_gl.vertexShader);
    glDeleteShader(g_gl.flatVertexShader);
    SDL_GL_DeleteContext(g_gl.context);
    g_gl = GlShared{};
}

// The program for `key`, linked the first time it is asked for, made current.
const GlProgram& UseProgram(std::uint32_t key) {
    auto found = g_gl.programs.find(key);
    if (found == g_gl.programs.end()) {
        const bool flat = (key & kFlatProgram) != 0;
        const std::string definitions = "#define TEXTURED " + std::to_string(key & 1u) + "\n#define SPECULAR " +
                                        std::to_string((key >> 1) & 1u) + "\n#define COLOR_OP " +
                                        std::to_string((key >> 4) & 15u) + "\n#define ALPHA_OP " +
                                        std::to_string((key >> 8) & 15u) + "\n" + InterpolationOf(flat);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, definitions);
        GlProgram program;
        program.name = glCreateProgram();
        glAttachShader(program.name, flat ? g_gl.flatVertexShader : g_gl.vertexShader);
        glAttachShader(program.name, fs);
        glLinkProgram(program.name);
        glDetachShader(program.name, fs);
        glDeleteShader(fs);
        // Programs are few and made once each: the driver's compiler (its
        // built-in function library alone holds several MiB) is let go
        // until the next one is needed, and comes back by itself then.
        glReleaseShaderCompiler();
        program.uViewProj = glGetUniformLocation(program.name, "uViewProj");
        program.uPixelShift = glGetUniformLocation(program.name, "uPixelShift");
        glUseProgram(program.name);
        glUniform1i(glGetUniformLocation(program.name, "uTexture"), 0);
        found = g_gl.programs.emplace(key, program).first;
    }
    glUseProgram(found->second.name);
    return found->second;
}

// Appends a batch's bytes to a streaming buffer (bound to `target`) after
// those of the batches before it and answers where they start (a multiple
// of `align`). Only a full buffer gets fresh storage: a driver that makes a
// new buffer for each replaced storage (a software one allocates it in
// memory) then does so once in many frames instead of twice a batch. Draws
// already made keep reading what they were given: the driver orders the
// write after them.
std::size_t StreamInto(GLenum target, std::size_t& capacity, std::size_t& used, const void* data, std::size_t bytes,
                       std::size_t align) {
    constexpr std::size_t kInitialBytes = 256 * 1024;
    std::size_t offset = (used + align - 1) / align * align;
    if (capacity == 0 || offset + bytes > capacity) {
        if (capacity < bytes) capacity = std::max(bytes, capacity * 2);
        capacity = std::max(capacity, kInitialBytes);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    used = offset + bytes;
    return offset;
}

// A vertex's clip-space w under `m` (view times projection).
float ClipW(const D3DMATRIX& m, const GlVertex& p) {
    return p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
}

// Where a vertex with clip-space w `w` lands in the render target, in pixels
// from its top-left corner.
void ToScreen(const D3DMATRIX& m, const D3DVIEWPORT8& v, const GlVertex& p, float w, float (&out)[2]) {
    const float x = (p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0]) / w;
    const float y = (p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1]) / w;
    out[0] = static_cast<float>(v.X) + (x + 1.0f) * 0.5f * static_cast<float>(v.Width);
    out[1] = static_cast<float>(v.Y) + (1.0f - y) * 0.5f * static_cast<float>(v.Height);
}

// Whether the four screen positions `at` (of a batch drawn through a flat
// projection) may be kept when they repeat (RepeatedDrawMemo): one upright
// rectangle, on two columns and two rows. Drawn into the kept picture, such
// a rectangle gets exactly the pixels it gets on the screen; a turned one
// may get its filtered texels rounded the other way in places, the kept
// picture being laid out bottom row first.
bool IsUprightRectangle(const float (&at)[4][2]) {
    auto twoValues = [&](int axis) {
        float v[4] = {at[0][axis], at[1][axis], at[2][axis], at[3][axis]};
        std::sort(v, v + 4);
        return v[0] == v[1] && v[2] == v[3] && v[1] != v[2];
    };
    return twoValues(0) && twoValues(1);
}

// Whether a batch of `pixels` from a texture of `texels` is worth keeping
// on a target of `targetPixels`: it covers a quarter of the target or more,
// and its texture holds at least as many texels as it covers pixels. The
// copy is a plain texel fetch a pixel; a picture magnified from a smaller
// texture (a backdrop stretched over the screen) is drawn by the software
// rasterizer about as fast from the texture itself, which stays in its
// caches, so keeping it would only cost the kept picture's memory.
bool WorthKeeping(double pixels, double texels, double targetPixels) {
    return pixels >= 0.25 * targetPixels && texels >= pixels;
}

// The first of the indices a draw added (primitives of `perPrimitive`
// indices, its vertices from `firstVertex` on): they follow those of the
// draws before it.
std::size_t FirstIndexOfDraw(const std::vector<std::uint32_t>& indices, std::size_t firstVertex,
                             std::size_t perPrimitive) {
    std::size_t first = indices.size();
    while (first >= perPrimitive && indices[first - perPrimitive] >= firstVertex) first -= perPrimitive;
    return first;
}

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

const D3DMATRIX g_identity = Identity();

bool IsIdentity(const D3DMATRIX& m) { return std::memcmp(&m, &g_identity, sizeof m) == 0; }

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

GLenum GlBlend(std::uint32_t b) {
    switch (b) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

// Whether a blend reads the target: not when it is off, nor when it gives
// the source colour itself (source factor one, destination zero; or source
// alpha and its inverse where every source alpha is 1).
bool BlendReadsTarget(bool enabled, std::uint32_t source, std::uint32_t destination, bool opaqueSource) {
    if (!enabled) return false;
    if (source == D3DBLEND_ONE && destination == D3DBLEND_ZERO) return false;
    const bool sourceIsOne = source == D3DBLEND_ONE || (opaqueSource && source == D3DBLEND_SRCALPHA);
    const bool destinationIsZero = destination == D3DBLEND_ZERO || (opaqueSource && destination == D3DBLEND_INVSRCALPHA);
    return !(sourceIsOne && destinationIsZero);
}

GLenum GlCompare(std::uint32_t c) {
    switch (c) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLint GlAddress(std::uint32_t a) {
    switch (a) {
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

// Whether the driver takes S3TC block textures; SetS3tcForTesting overrides it.
int g_s3tcOverride = -1;
bool HasS3tc() {
    if (g_s3tcOverride >= 0) return g_s3tcOverride != 0;
    return epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}

// How each uncompressed layout is handed to GL (and read back): internal
// format, pixel format, component type.
struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};
UploadFormat UploadFormatOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        case D3DFMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case D3DFMT_X1R5G5B5: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        case D3DFMT_L8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case D3DFMT_A8L8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

using GreyLayout = IDirect3DTexture8::GreyLayout;

// Which of the compact grey layouts a level of 32-bit texels (b, g, r, a or
// x) can be kept in without changing a texel as drawn or read back: every
// texel grey (b == g == r), and for the one-channel layouts every fourth
// byte 255 (opaque, or the 255 the format's unused byte is filled with), or
// every texel white (a glyph sheet: only its alpha varies).
GreyLayout GreyLayoutOf(D3DFORMAT format, const std::vector<std::uint8_t>& bits) {
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return GreyLayout::None;
    bool opaque = true, white = true;
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (bits[i] != bits[i + 1] || bits[i] != bits[i + 2]) return GreyLayout::None;
        opaque = opaque && bits[i + 3] == 255;
        white = white && bits[i] == 255;
    }
    if (format == D3DFMT_X8R8G8B8) return opaque ? GreyLayout::Grey : GreyLayout::None;
    if (opaque) return GreyLayout::OpaqueGrey;
    return white ? GreyLayout::WhiteAlpha : GreyLayout::GreyAlpha;
}

// Bytes a texel takes in a grey layout.
std::size_t GreyBytes(GreyLayout layout) { return layout == GreyLayout::GreyAlpha ? 2 : 1; }

// The grey channel (and alpha) of each texel; the alpha alone when white.
std::vector<std::uint8_t> PackGrey(const std::vector<std::uint8_t>& bits, GreyLayout layout) {
    std::vector<std::uint8_t> grey(bits.size() / 4 * GreyBytes(layout));
    std::uint8_t* out = grey.data();
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (layout == GreyLayout::WhiteAlpha) {
            *out++ = bits[i + 3];
            continue;
        }
        *out++ = bits[i];
        if (layout == GreyLayout::GreyAlpha) *out++ = bits[i + 3];
    }
    return grey;
}

// Back to 32-bit texels (b, g, r, a); the fourth byte is 255 where the
// layout keeps no alpha.
void UnpackGrey(const std::vector<std::uint8_t>& grey, GreyLayout layout, std::vector<std::uint8_t>& bits) {
    const std::uint8_t* in = grey.data();
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (layout == GreyLayout::WhiteAlpha) {
            bits[i] = bits[i + 1] = bits[i + 2] = 255;
            bits[i + 3] = *in++;
            continue;
        }
        bits[i] = bits[i + 1] = bits[i + 2] = *in++;
        bits[i + 3] = layout == GreyLayout::GreyAlpha ? *in++ : 255;
    }
}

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

bool IsCompressed(D3DFORMAT f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

std::uint32_t BytesPerPixel(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_L8: case D3DFMT_P8: return 1;
        case D3DFMT_A8L8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_D16: case D3DFMT_A8P8: return 2;
        case D3DFMT_R8G8B8: return 3;
        default: return 4;
    }
}

std::uint32_t FullChain(std::uint32_t w, std::uint32_t h) {
    std::uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

D3DFORMAT FormatForBits(std::uint32_t bits) {
    switch (bits) {
        case 8: return D3DFMT_P8;
        case 15: return D3DFMT_X1R5G5B5;
        case 16: return D3DFMT_R5G6B5;
        case 24: return D3DFMT_R8G8B8;
        default: return D3DFMT_X8R8G8B8;
    }
}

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

// ---------------------------------------------------------------- pacing

int g_freeRunning = -1;   // -1: not decided yet (the environment decides)

// The refresh period of the display the window is on (60 Hz when it does not say).
std::chrono::nanoseconds RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int hz = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && SDL_GetWindowDisplayMode(window, &mode) == 0)
        hz = mode.refresh_rate;
    if (hz <= 0 && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    if (hz <= 0) hz = 60;
    return std::chrono::nanoseconds(1000000000LL / hz);
}

// Called after each present: when it came back before the refresh period
// since the last one was over (nothing waited for the display), sleeps out
// the rest. A present that did wait, or a frame slower than the period,
// sleeps nothing and starts the next period from now.
void PaceAfterPresent(SDL_Window* window) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point s_periodStart;
    static bool s_started = false;
    if (IsFreeRunning()) {
        s_started = false;
        return;
    }
    const Clock::time_point now = Clock::now();
    const auto period = RefreshPeriod(window);
    const Clock::time_point due = s_periodStart + period;
    // A present that waited returns about a period after the last; a small
    // early margin is the display's, not a present that skipped the wait.
    if (s_started && now + std::chrono::milliseconds(1) < due) {
        std::this_thread::sleep_until(due);
        s_periodStart = due;
    } else {
        s_periodStart = now;
    }
    s_started = true;
}

// With ZEMTI_FRAME_RATE_DUMP naming a file, the frames a second presented
// in the device's own window over each half second are appended to it, one
// number a line: the driver's own counter counts only swapped frames, and
// frames handed over in parts are not swapped.
void CountPresentedFrame() {
    using Clock = std::chrono::steady_clock;
    static const char* const s_file = std::getenv("ZEMTI_FRAME_RATE_DUMP");
    static Clock::time_point s_since = Clock::now();
    static std::uint64_t s_frames = 0;
    if (!s_file || !*s_file) return;
    ++s_frames;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - s_since).count();
    if (seconds < 0.5) return;
    if (std::FILE* out = std::fopen(s_file, "a")) {
        std::fprintf(out, "%.3f\n", static_cast<double>(s_frames) / seconds);
        std::fclose(out);
    }
    s_frames = 0;
    s_since = now;
}

// ---------------------------------------------------------------- counting

// The area of a triangle (screen pixels) inside a rectangle.
double ClippedTriangleArea(const float (&tri)[3][2], float x0, float y0, float x1, float y1) {
    float poly[16][2], next[16][2];
    int n = 3;
    for (int i = 0; i < 3; ++i) poly[i][0] = tri[i][0], poly[i][1] = tri[i][1];
    // Sutherland-Hodgman against the four edges: inside when side * (p[axis] - edge) >= 0.
    const struct { int axis; float edge; float side; } edges[4] = {{0, x0, 1}, {0, x1, -1}, {1, y0, 1}, {1, y1, -1}};
    for (const auto& e : edges) {
        int m = 0;
        for (int i = 0; i < n && m < 15; ++i) {
            const float* a = poly[i];
            const float* b = poly[(i + 1) % n];
            const float da = e.side * (a[e.axis] - e.edge), db = e.side * (b[e.axis] - e.edge);
            if (da >= 0) next[m][0] = a[0], next[m][1] = a[1], ++m;
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                next[m][0] = a[0] + t * (b[0] - a[0]);
                next[m][1] = a[1] + t * (b[1] - a[1]);
                ++m;
            }
        }
        n = m;
        if (n < 3) return 0.0;
        for (int i = 0; i < n; ++i) poly[i][0] = next[i][0], poly[i][1] = next[i][1];
    }
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const float* a = poly[i];
        const float* b = poly[(i + 1) % n];
        twice += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return std::abs(twice) * 0.5;
}

}  // namespace

// ---------------------------------------------------------------- held draws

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

namespace {

// The pixels a held draw is kept within: its viewport, its clip, the target.
ScreenRect ScissorOf(const HeldDraw& h) {
    const auto& v = h.viewport;
    ScreenRect r{static_cast<int>(v.X), static_cast<int>(v.Y), static_cast<int>(v.X + v.Width),
                 static_cast<int>(v.Y + v.Height)};
    if (h.clipped) r = Intersection(r, ScreenRect{h.clip.x1, h.clip.y1, h.clip.x2, h.clip.y2});
    return Intersection(r, ScreenRect{0, 0, h.targetWidth, h.targetHeight});
}

// Every pixel a held draw may touch: its vertices on the screen with two
// pixels of margin (the half-pixel shift of the centres, a line's width, the
// rasterizer's rounding, half a point's size around its centre), within its
// scissor; all of the scissor where a vertex is behind the eye.
ScreenRect AreaOfVertices(const HeldDraw& h, const GlVertex* vertices, std::size_t count) {
    const ScreenRect scissor = ScissorOf(h);
    float lo[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float hi[2] = {-lo[0], -lo[1]};
    for (std::size_t i = 0; i < count; ++i) {
        const GlVertex& p = vertices[i];
        const float w = ClipW(h.viewProjection, p);
        if (!(w > 0.0f)) return scissor;
        float at[2];
        ToScreen(h.viewProjection, h.viewport, p, w, at);
        const float half = h.mode == GL_POINTS ? std::max(p.size, 1.0f) * 0.5f : 0.0f;
        lo[0] = std::min(lo[0], at[0] - half), hi[0] = std::max(hi[0], at[0] + half);
        lo[1] = std::min(lo[1], at[1] - half), hi[1] = std::max(hi[1], at[1] + half);
    }
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1])) return {};
    auto pixel = [&](float value) { return static_cast<int>(std::clamp(value, -1e6f, 1e6f)); };
    return Intersection(ScreenRect{pixel(std::floor(lo[0]) - 2.0f), pixel(std::floor(lo[1]) - 2.0f),
                                   pixel(std::ceil(hi[0]) + 2.0f), pixel(std::ceil(hi[1]) + 2.0f)},
                        scissor);
}

ScreenRect AreaOf(const HeldDraw& h, const GlVertex* vertices, const D3DRECT* rects) {
    if (!h.clear) return AreaOfVertices(h, vertices, h.count);
    ScreenRect all;
    for (std::uint32_t i = 0; i < h.count; ++i)
        all = Union(all, ScreenRect{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    return Intersection(all, ScreenRect{0, 0, h.targetWidth, h.targetHeight});
}

// The bytes that decide a held draw's pixels, for telling frames apart;
// answers how many of them describe its states (the rest: its vertices and
// indices).
std::size_t Describe(const HeldDraw& h, const GlVertex* vertices, const std::uint32_t* indices, const D3DRECT* rects,
                     std::vector<std::uint8_t>& d) {
    d.clear();
    auto add = [&d](const auto& value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        d.insert(d.end(), bytes, bytes + sizeof value);
    };
    auto addAll = [&d](const void* data, std::size_t bytes) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        d.insert(d.end(), b, b + bytes);
    };
    add(h.clear), add(h.targetWidth), add(h.targetHeight);
    add(h.viewport.X), add(h.viewport.Y), add(h.viewport.Width), add(h.viewport.Height);
    add(h.viewport.MinZ), add(h.viewport.MaxZ);
    if (h.clear) {
        add(h.clearMask), add(h.colour), add(h.z);
        addAll(rects, h.count * sizeof(D3DRECT));
        return d.size();
    }
    add(h.clipped);
    if (h.clipped) add(h.clip);
    add(h.mode), add(h.programKey), add(h.viewProjection), add(h.texture), add(h.generation);
    add(h.minFilter), add(h.magFilter), add(h.wrapS), add(h.wrapT), add(h.blended);
    add(h.sourceBlend), add(h.destinationBlend), add(h.depthTest), add(h.depthCompare), add(h.depthWrite);
    add(h.cull);
    const std::size_t states = d.size();
    addAll(vertices, h.count * sizeof(GlVertex));
    addAll(indices, h.indexCount * sizeof(std::uint32_t));
    return states;
}

// What to do with a held draw that may be kept (RepeatedDrawMemo), asked
// once a frame: a draw to keep gets a kept picture of the target's size.
RepeatedDrawMemo::Action DecideKeeping(const HeldDraw& h, const GlVertex* vertices, const std::uint32_t* indices) {
    if (!h.keepCandidate || g_gl.keptRefused) return RepeatedDrawMemo::Action::Draw;
    Describe(h, vertices, indices, nullptr, g_gl.description);
    const RepeatedDrawMemo::Action action = g_gl.repeated.Decide(g_gl.description, g_gl.presents);
    if (action == RepeatedDrawMemo::Action::Keep && !PrepareKeptPicture(h.targetWidth, h.targetHeight)) {
        g_gl.keptRefused = true;
        g_gl.repeated.Forget();
        return RepeatedDrawMemo::Action::Draw;
    }
    return action;
}

// The parts of a frame drawn again are merged into at most this many
// rectangles; beyond this share of the target changed, all of it is.
constexpr std::size_t kMostChangedParts = 8;
constexpr double kMostChangedShare = 0.6;

int g_changedParts = -1;   // SetDrawingChangedPartsForTesting

}  // namespace

struct IDirect3DDevice8::State {
    D3DMATRIX world = Identity(), view = Identity(), projection = Identity();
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
    BatchClass batch = kNone;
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
        batch = kNone;
        batchSpecular = false;
        batchPixels = 0;
    }
};

std::uint32_t D3DObject::Release() {
    const std::uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------- interface

IDirect3D8* Direct3DCreate8(unsigned sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new IDirect3D8;
}

std::uint32_t IDirect3D8::GetAdapterCount() const { return static_cast<std::uint32_t>(EnumerateAdapters().size()); }

HMONITOR IDirect3D8::GetAdapterMonitor(std::uint32_t adapter) const {
    const auto monitors = EnumerateAdapters();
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
    const bool gl = CreateSharedGl(static_cast<SDL_Window*>(GetSdlWindow(window)));
    *device = new IDirect3DDevice8(this, adapter, *params, gl);
    return D3D_OK;
}

// ---------------------------------------------------------------- surfaces

IDirect3DSurface8::IDirect3DSurface8(Kind kind, HWND window, IDirect3DTexture8* texture)
    : m_kind(kind), m_window(window), m_texture(texture) {
    if (m_texture) m_texture->AddRef();
}

IDirect3DSurface8::~IDirect3DSurface8() {
    if (m_texture) m_texture->Release();
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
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
    m_device->AddRef();
    m_device->m_state->swapChains.push_back(this);
}

IDirect3DSwapChain8::~IDirect3DSwapChain8() {
    auto& chains = m_device->m_state->swapChains;
    chains.erase(std::remove(chains.begin(), chains.end(), this), chains.end());
    m_device->Release();
}

HRESULT IDirect3DSwapChain8::GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::BackBuffer, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DSwapChain8::Present(const void*, const void*, HWND destWindowOverride, const void*) {
    return m_device->PresentWindow(destWindowOverride ? destWindowOverride : m_params.hDeviceWindow, m_params);
}

// ---------------------------------------------------------------- textures

IDirect3DTexture8::IDirect3DTexture8(IDirect3DDevice8* device, std::uint32_t w, std::uint32_t h,
                                     std::uint32_t levels, D3DFORMAT format)
    : m_device(device), m_width(w), m_height(h), m_levels(levels), m_format(format) {
    // The device does not stay alive for its textures: when it goes, the
    // textures it made lose their hardware copies.
    m_device->m_state->textures.push_back(this);
    std::size_t rows = h;
    if (IsCompressed(format)) {
        m_pitch = static_cast<std::int32_t>(std::max(1u, (w + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u));
        rows = std::max(1u, (h + 3) / 4);
    } else {
        m_pitch = static_cast<std::int32_t>(w * BytesPerPixel(format));
    }
    (void)rows;
    m_bits.assign(LevelBytes(), 0);
    if (m_device->m_gl) {
        glGenTextures(1, &m_glName);
        glBindTexture(GL_TEXTURE_2D, m_glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels) - 1);
        Upload();   // defines level 0 (zeroed) so the texture is complete
        if (!KeepsMemoryCopy()) std::vector<std::uint8_t>().swap(m_bits);
    }
}

IDirect3DTexture8::~IDirect3DTexture8() {
    if (!m_device) return;
    auto& textures = m_device->m_state->textures;
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
    if (m_glName) {
        m_device->FlushDrawsOf(m_glName, m_twoLevelName);
        glDeleteTextures(1, &m_glName);
        if (m_twoLevelName) glDeleteTextures(1, &m_twoLevelName);
    }
}

void IDirect3DTexture8::Orphan() {
    if (m_glName) glDeleteTextures(1, &m_glName);
    if (m_twoLevelName) glDeleteTextures(1, &m_twoLevelName);
    m_glName = 0;
    m_twoLevelName = 0;
    m_device = nullptr;
}

HRESULT IDirect3DTexture8::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const {
    if (!desc || level >= m_levels) return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Width = std::max(1u, m_width >> level);
    desc->Height = std::max(1u, m_height >> level);
    return D3D_OK;
}

std::size_t IDirect3DTexture8::LevelBytes() const {
    const std::size_t rows = IsCompressed(m_format) ? std::max(1u, (m_height + 3) / 4) : m_height;
    return static_cast<std::size_t>(m_pitch) * rows;
}

bool IDirect3DTexture8::KeepsMemoryCopy() const {
    // Without a device texture the memory copy is the only one; block
    // pictures may have been decoded on the way, so they cannot be read back.
    return !m_glName || !m_device || IsCompressed(m_format);
}

HRESULT IDirect3DTexture8::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const void*, std::uint32_t flags) {
    if (!locked || level != 0 || m_locked) return D3DERR_INVALIDCALL;
    if (m_bits.empty()) {
        m_bits.assign(LevelBytes(), 0);
        if (m_filled && m_glName && m_device) {
            m_device->CloseBatch();
            glBindTexture(GL_TEXTURE_2D, m_glName);
            if (m_grey != GreyLayout::None) {
                const bool alpha = m_grey == GreyLayout::GreyAlpha;
                std::vector<std::uint8_t> grey(m_bits.size() / 4 * GreyBytes(m_grey));
                glGetTexImage(GL_TEXTURE_2D, 0, alpha ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, grey.data());
                UnpackGrey(grey, m_grey, m_bits);
            } else {
                const UploadFormat u = UploadFormatOf(m_format);
                glGetTexImage(GL_TEXTURE_2D, 0, u.format, u.type, m_bits.data());
            }
        }
    }
    locked->pBits = m_bits.data();
    locked->Pitch = m_pitch;
    m_locked = true;
    m_readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT IDirect3DTexture8::UnlockRect(std::uint32_t level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    if (!m_locked) return D3D_OK;
    m_locked = false;
    if (!m_readOnlyLock && m_glName && m_device) {
        Upload();
        m_filled = true;
    }
    m_readOnlyLock = false;
    if (!KeepsMemoryCopy()) std::vector<std::uint8_t>().swap(m_bits);
    return D3D_OK;
}

void IDirect3DTexture8::Upload() {
    // Draws made before the change keep the old picture (a new texture has
    // none yet).
    if (m_generation) m_device->FlushDrawsOf(m_glName, m_twoLevelName);
    ForgetTwoLevelCopy();
    m_generation = NextTextureGeneration();
    CountingScope timing(m_device->m_state->counting ? &m_device->m_state->counts.driverSeconds : nullptr);
    glBindTexture(GL_TEXTURE_2D, m_glName);
    const auto w = static_cast<GLsizei>(m_width), h = static_cast<GLsizei>(m_height);
    switch (m_format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_L8:
        case D3DFMT_A8L8: {
            m_grey = GreyLayoutOf(m_format, m_bits);
            if (m_grey != GreyLayout::None) {
                // Grey texels: one channel (two with alpha, one again when
                // only the alpha varies) on the device instead of four;
                // they are drawn exactly as before.
                const std::vector<std::uint8_t> grey = PackGrey(m_bits, m_grey);
                const bool alpha = m_grey == GreyLayout::GreyAlpha;
                glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RG8 : GL_R8, w, h, 0, alpha ? GL_RG : GL_RED,
                             GL_UNSIGNED_BYTE, grey.data());
            } else {
                const UploadFormat u = UploadFormatOf(m_format);
                glTexImage2D(GL_TEXTURE_2D, 0, u.internal, w, h, 0, u.format, u.type, m_bits.data());
            }
            ApplySwizzle();
            if (m_format == D3DFMT_A8R8G8B8) {
                FindOpaqueRectangle(m_bits.data(), 4, 3);
                FindEmptyCorners(m_bits.data(), 4, 3);
            } else if (m_format == D3DFMT_A8L8) {
                FindOpaqueRectangle(m_bits.data(), 2, 1);
                FindEmptyCorners(m_bits.data(), 2, 1);
            } else {
                FindOpaqueRectangle(nullptr, 0, -1);   // no alpha: all opaque
                m_emptyCornerCut = 0;
            }
            break;
        }
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5: {
            if (!HasS3tc()) {
                // No block textures in this driver: decode on the CPU.
                const ImageDataType type = m_format == D3DFMT_DXT1   ? IMAGE_DATA_DXT1
                                         : m_format == D3DFMT_DXT3 ? IMAGE_DATA_DXT3
                                                                   : IMAGE_DATA_DXT5;
                const std::vector<std::uint8_t> rgba = DecodeDxt(m_bits.data(), m_bits.size(), type, m_width, m_height);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
                FindOpaqueRectangle(rgba.data(), 4, 3);
                FindEmptyCorners(rgba.data(), 4, 3);
                break;
            }
            m_opaqueWidth = m_opaqueHeight = 0;   // blocks on the device: not looked into
            m_emptyCornerCut = 0;
            const GLenum internal = m_format == D3DFMT_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                    : m_format == D3DFMT_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                              : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, static_cast<GLsizei>(m_bits.size()),
                                   m_bits.data());
            break;
        }
        default: return;
    }
    ApplySwizzle();
    if (m_levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

void IDirect3DTexture8::ApplySwizzle() {
    if (m_swizzled == m_grey) return;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (m_format == D3DFMT_L8 || m_grey == GreyLayout::Grey || m_grey == GreyLayout::OpaqueGrey) {
        GLint s[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        std::copy(s, s + 4, swizzle);
    } else if (m_format == D3DFMT_A8L8 || m_grey == GreyLayout::GreyAlpha) {
        GLint s[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        std::copy(s, s + 4, swizzle);
    } else if (m_grey == GreyLayout::WhiteAlpha) {
        GLint s[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        std::copy(s, s + 4, swizzle);
    } else if (m_format == D3DFMT_X8R8G8B8 || m_format == D3DFMT_R8G8B8 || m_format == D3DFMT_R5G6B5 ||
               m_format == D3DFMT_X1R5G5B5) {
        swizzle[3] = GL_ONE;
    }
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    m_swizzled = m_grey;
}

void IDirect3DTexture8::FindOpaqueRectangle(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte) {
    if (alphaByte < 0) {
        m_opaqueWidth = m_width;
        m_opaqueHeight = m_height;
        return;
    }
    const std::size_t pitch = static_cast<std::size_t>(m_width) * bytesPerTexel;
    auto run = [&](std::uint32_t y, std::uint32_t limit) {
        const std::uint8_t* alpha = pixels + y * pitch + alphaByte;
        std::uint32_t x = 0;
        while (x < limit && alpha[x * bytesPerTexel] == 255) ++x;
        return x;
    };
    // As wide as the first row's opaque run, as high as the rows that are
    // opaque across that width.
    m_opaqueWidth = run(0, m_width);
    m_opaqueHeight = 0;
    while (m_opaqueWidth > 0 && m_opaqueHeight < m_height && run(m_opaqueHeight, m_opaqueWidth) == m_opaqueWidth)
        ++m_opaqueHeight;
    if (m_opaqueHeight == 0) m_opaqueWidth = 0;
}

void IDirect3DTexture8::FindEmptyCorners(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte) {
    // The corner triangles x' + y' < c (x', y' counted from a corner's two
    // edges) all of alpha 0, for the largest c up to half the shorter side.
    // A bilinear lookup at distance s' = u' + v' (in texels) from a corner
    // reads texels with x' + y' <= s' + 1, a wrapped one included (it lies
    // at the edge of the neighbouring corner's triangle), so the octagon
    // keeps everything within c - 1 of the corners' diagonals.
    m_emptyCornerCut = 0;
    const std::uint32_t limit = std::min(m_width, m_height) / 2;
    if (limit < 3) return;
    auto alpha = [&](std::uint32_t x, std::uint32_t y) {
        return pixels[(static_cast<std::size_t>(y) * m_width + x) * bytesPerTexel + alphaByte];
    };
    std::uint32_t c = 0;
    // Grow c while the next diagonal (x' + y' == c) is empty in all four corners.
    while (c < limit) {
        bool empty = true;
        for (std::uint32_t x = 0; x <= c && empty; ++x) {
            const std::uint32_t y = c - x;
            empty = alpha(x, y) == 0 && alpha(m_width - 1 - x, y) == 0 && alpha(x, m_height - 1 - y) == 0 &&
                    alpha(m_width - 1 - x, m_height - 1 - y) == 0;
        }
        if (!empty) break;
        ++c;
    }
    m_emptyCornerCut = c >= 3 ? c - 1 : 0;
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface) {
    if (!surface || level != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::TextureLevel, nullptr, this);
    return D3D_OK;
}

HRESULT IDirect3DTexture8::GenerateMipLevels() {
    if (m_glName && m_device && m_levels > 1) {
        m_device->FlushDrawsOf(m_glName, m_twoLevelName);
        ForgetTwoLevelCopy();
        m_generation = NextTextureGeneration();
        glBindTexture(GL_TEXTURE_2D, m_glName);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return D3D_OK;
}

bool g_twoLevelCopies = true;   // SetTwoLevelCopiesForTesting

void IDirect3DTexture8::ForgetTwoLevelCopy() {
    // A picture that changes after it has been drawn is not copied again:
    // each copy reads the texture back, which costs more than it saves
    // when it happens often.
    if (m_twoLevelName) {
        glDeleteTextures(1, &m_twoLevelName);
        m_twoLevelName = 0;
        m_twoLevelRefused = true;
    }
}

std::uint32_t IDirect3DTexture8::TwoLevelCopy() {
    if (!g_twoLevelCopies || m_twoLevelRefused || !m_glName || !m_device || m_levels < 3) return 0;
    if (m_format == D3DFMT_DXT1 || m_format == D3DFMT_DXT3 || m_format == D3DFMT_DXT5) {
        if (HasS3tc()) return 0;   // blocks on the device: not copied
    }
    if (m_twoLevelName) return m_twoLevelName;
    // The first two levels read back as they are on the device and given
    // to a texture of their own, in the same format and with the same
    // channel mapping.
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, m_glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    GLint swizzle[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    std::vector<std::uint8_t> levels[2];
    for (GLint level = 0; level < 2; ++level) {
        const std::size_t w = std::max(1u, m_width >> level), h = std::max(1u, m_height >> level);
        levels[level].resize(w * h * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
    }
    glGenTextures(1, &m_twoLevelName);
    glBindTexture(GL_TEXTURE_2D, m_twoLevelName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    for (GLint level = 0; level < 2; ++level) {
        const auto w = static_cast<GLsizei>(std::max(1u, m_width >> level));
        const auto h = static_cast<GLsizei>(std::max(1u, m_height >> level));
        glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
    }
    return m_twoLevelName;
}

// ---------------------------------------------------------------- device

IDirect3DDevice8::IDirect3DDevice8(IDirect3D8* d3d, std::uint32_t adapter, const D3DPRESENT_PARAMETERS& params,
                                   bool gl)
    : m_d3d(d3d), m_adapter(adapter), m_params(params), m_gl(gl), m_state(new State) {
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
    RefreshTargetSize();
    s.viewport.Width = static_cast<std::uint32_t>(s.targetWidth);
    s.viewport.Height = static_cast<std::uint32_t>(s.targetHeight);
    if (m_gl) {
        MakeCurrent(s.target);
        SDL_GL_SetSwapInterval(0);
        g_gl.swapInterval = 0;
    }
}

IDirect3DDevice8::~IDirect3DDevice8() {
    m_state->vertices.clear();
    m_state->indices.clear();
    if (m_state->texture) m_state->texture->Release();
    m_state->texture = nullptr;
    for (IDirect3DTexture8* t : std::vector<IDirect3DTexture8*>(m_state->textures)) t->Orphan();
    delete m_state;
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

HRESULT IDirect3DDevice8::PresentWindow(HWND window, const D3DPRESENT_PARAMETERS& params) {
    CloseBatch();
    State& s = *m_state;
    if (s.loss != LossForTesting::None) {
        DropHeld();
        ForgetFrames();
        return D3DERR_DEVICELOST;
    }
    ++s.presents;
    if (!m_gl) return D3D_OK;
    auto* sdl = static_cast<SDL_Window*>(GetSdlWindow(window));
    // A window destroyed from outside the program shows nothing more; the
    // game is closing it. What was drawn for it is still handed to the
    // driver, which would otherwise pile up every frame's commands until the
    // close comes round.
    if (!sdl || IsWindowGone(window)) {
        ++g_gl.presents;
        DropHeld();
        ForgetFrames();
        if (!sdl) return D3DERR_INVALIDCALL;
        glFlush();
        return D3D_OK;
    }
    MakeCurrent(window);
    // Frames of the device's own window may be handed over part by part.
    const bool own = window == m_params.hDeviceWindow && s.target == window;
    if (own && s.changedParts < 0)
        s.changedParts = g_changedParts >= 0 ? g_changedParts : (CanCopyWindowParts() ? 1 : 0);
    // Presents wait for the display's refresh in a window as in full screen
    // (adaptive where the driver offers it), so that the menus do not spin a
    // core; with no refresh to wait for (Xvfb, offscreen) the loop runs free.
    // Where the driver does not wait, the pacing after the swap holds the
    // frames to the display's rate.
    (void)params;
    {
        CountingScope timing(s.counting ? &s.counts.driverSeconds : nullptr);
        if (own && s.describing) {
            PresentChangedParts(window);
        } else {
            if (s.holding) SendHeld(nullptr);
            DropHeld();
            ForgetFrames();
            if (g_gl.swapInterval != 1) {
                if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
                g_gl.swapInterval = 1;
            }
            // The frame's drawing is handed to the driver here: a swap of an
            // offscreen surface does not, and the driver would keep every
            // frame's commands and buffers, unbounded.
            glFlush();
            SDL_GL_SwapWindow(sdl);
            s.redrawnParts.assign(1, D3DRECT{0, 0, s.targetWidth, s.targetHeight});
            if (s.counting) s.counts.pixelsRedrawn += static_cast<double>(s.targetWidth) * s.targetHeight;
        }
        if (s.counting) ++s.counts.frames;
    }
    if (own) CountPresentedFrame();
    ++g_gl.presents;
    if (g_gl.repeated.Idle(g_gl.presents)) ReleaseKeptPicture();
    // The next frame is held back when its parts can be handed over alone.
    s.describing = s.holding = own && s.changedParts == 1;
    s.clearedFirst = s.depthCleared = s.depthUnsure = s.drewInFrame = false;
    PaceAfterPresent(sdl);
    return D3D_OK;
}

void IDirect3DDevice8::PresentChangedParts(HWND window) {
    State& s = *m_state;
    const int width = s.targetWidth, height = s.targetHeight;
    // Only a frame that starts from a cleared target leaves the pixels its
    // changed draws do not touch as the last frame left them.
    bool all = !s.lastFrameKnown || s.lastWidth != width || s.lastHeight != height || !s.clearedFirst ||
               s.depthUnsure;
    std::vector<ScreenRect> parts;
    if (!all) {
        parts = ChangedAreas(s.lastFrame, s.frame, kMostChangedParts);
        std::int64_t area = 0;
        for (const ScreenRect& r : parts) area += r.Area();
        all = static_cast<double>(area) > kMostChangedShare * width * height;
    }
    if (all) parts.assign(1, ScreenRect{0, 0, width, height});
    if (s.holding && !all) {
        // A draw that may be kept is decided once for the frame; one kept
        // now is drawn whole into the kept picture with the first part.
        for (std::size_t i = 0; i < s.held.size(); ++i) {
            HeldDraw& h = s.held[i];
            if (!h.keepCandidate) continue;
            const bool touched = std::any_of(parts.begin(), parts.end(),
                                             [&](const ScreenRect& r) { return s.frame.AreaOf(i).Overlaps(r); });
            h.kept = touched ? DecideKeeping(h, s.heldVertices.data() + h.first, s.heldIndices.data() + h.firstIndex)
                             : RepeatedDrawMemo::Action::Draw;
        }
    }
    if (s.holding)
        for (const ScreenRect& part : parts) SendHeld(all ? nullptr : &part);
    DropHeld();
    // A window the window system showed again (uncovered, restored) gets
    // all of its picture.
    if (TakeWindowExposed(window)) parts.assign(1, ScreenRect{0, 0, width, height});
    if (g_changedParts < 0)
        CopyWindowParts(parts, height);
    else
        glFlush();   // tests read the back buffer
    s.redrawnParts.clear();
    for (const ScreenRect& r : parts) {
        s.redrawnParts.push_back(D3DRECT{r.x0, r.y0, r.x1, r.y1});
        if (s.counting) s.counts.pixelsRedrawn += static_cast<double>(r.Area());
    }
    std::swap(s.lastFrame, s.frame);
    s.frame.Clear();
    s.lastFrameKnown = true;
    s.lastWidth = width;
    s.lastHeight = height;
}

void IDirect3DDevice8::ForgetFrames() {
    State& s = *m_state;
    s.frame.Clear();
    s.lastFrame.Clear();
    s.lastFrameKnown = false;
    s.describing = false;
    // The rest of the frame is sent as it comes (what was held has been
    // sent or dropped by now).
    if (s.held.empty()) s.holding = false;
}

const std::vector<D3DRECT>& IDirect3DDevice8::GetRedrawnParts() const { return m_state->redrawnParts; }

HRESULT IDirect3DDevice8::Present(const void*, const void*, HWND destWindowOverride, const void*) {
    return PresentWindow(destWindowOverride ? destWindowOverride : m_params.hDeviceWindow, m_params);
}

HRESULT IDirect3DDevice8::GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::BackBuffer, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (!m_params.EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::DepthStencil, m_params.hDeviceWindow, nullptr);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) {
    if (!params || !swapChain) return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    if (!params->hDeviceWindow) return D3DERR_INVALIDCALL;
    *swapChain = new IDirect3DSwapChain8(this, *params);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
    if (!renderTarget || renderTarget->GetKind() != IDirect3DSurface8::Kind::BackBuffer) return D3DERR_INVALIDCALL;
    if (depthStencil && depthStencil->GetKind() != IDirect3DSurface8::Kind::DepthStencil) return D3DERR_INVALIDCALL;
    if (renderTarget->GetWindow() != m_state->target) {
        // Drawing goes to another window: this frame is not told apart from
        // the last one.
        Flush();
        ForgetFrames();
    } else {
        CloseBatch();
    }
    m_state->target = renderTarget->GetWindow();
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
    CloseBatch();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour,
                                float z, std::uint32_t) {
    if ((flags & D3DCLEAR_ZBUFFER) && !(m_state->targetHasDepth && m_params.EnableAutoDepthStencil))
        return D3DERR_INVALIDCALL;
    CloseBatch();
    if (m_state->keepingBounds) {
        // A clear may reach anywhere in the viewport.
        m_state->boundsEmpty = false;
        m_state->boundsMin[0] = m_state->boundsMin[1] = -std::numeric_limits<float>::infinity();
        m_state->boundsMax[0] = m_state->boundsMax[1] = std::numeric_limits<float>::infinity();
    }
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
    if (!h.clearMask) return D3D_OK;
    // The rectangles within the viewport (all of it when none are given).
    const auto& v = s.viewport;
    const D3DRECT whole{static_cast<std::int32_t>(v.X), static_cast<std::int32_t>(v.Y),
                        static_cast<std::int32_t>(v.X + v.Width), static_cast<std::int32_t>(v.Y + v.Height)};
    std::vector<D3DRECT> inside;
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
    if (stage != 0) return D3D_OK;
    if (m_state->texture == texture) return D3D_OK;
    CloseBatch();
    if (texture) texture->AddRef();
    if (m_state->texture) m_state->texture->Release();
    m_state->texture = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(std::uint32_t fvf) {
    if (!(fvf & D3DFVF_XYZ)) return D3DERR_INVALIDCALL;
    m_state->fvf = fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                          std::uint32_t stride) {
    State& s = *m_state;
    if (!vertices || !s.fvf) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3D_OK;
    std::uint32_t count = 0;
    BatchClass cls = kNone;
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
    if (stride < offset) return D3DERR_INVALIDCALL;
    if (!m_gl) return D3D_OK;
    CountingScope timing(s.counting ? &s.counts.gatherSeconds : nullptr);
    if (s.batch != cls) {
        CloseBatch();
        s.batch = cls;
    }
    const bool addSpecular = s.stageStates[1][D3DTSS_COLOROP] == D3DTOP_ADD;
    if (addSpecular && specularAt) s.batchSpecular = true;
    const bool transform = !IsIdentity(s.world);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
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
    s.batchCallVertices.push_back(base);
    s.batchCallIndices.push_back(static_cast<std::uint32_t>(idx.size()));
    if (base == 0) {
        s.batchOpaque = true;
        s.batchTexelsPerPixel = 0;
    }
    GlVertex octagon[8];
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
            for (std::uint32_t i = 0; i + 2 < count; ++i) {
                const bool odd = i & 1;
                idx.insert(idx.end(), {base + i + (odd ? 1 : 0), base + i + (odd ? 0 : 1), base + i + 2});
            }
            break;
        case D3DPT_LINESTRIP:
            for (std::uint32_t i = 1; i < count; ++i) idx.insert(idx.end(), {base + i - 1, base + i});
            break;
        default:
            for (std::uint32_t i = 0; i < count; ++i) idx.push_back(base + i);
            break;
    }
    s.batchOpaque = s.batchOpaque && cls == kTriangles && WritesOpaque(base);
    if (s.keepingBounds) AddDrawnBounds(base);
    if (cls == kTriangles && s.texture && s.texture->GetLevelCount() > 2)
        s.batchTexelsPerPixel = std::max(s.batchTexelsPerPixel, TexelsPerPixel(base));
    if (s.counting) CountPrimitive(base);
    return D3D_OK;
}

float IDirect3DDevice8::TexelsPerPixel(std::size_t firstVertex) const {
    const State& s = *m_state;
    const D3DMATRIX m = Multiply(s.view, s.projection);
    // Only an affine mapping has one rate over a triangle.
    if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] == 0.0f)
        return std::numeric_limits<float>::infinity();
    const float sx = 0.5f * static_cast<float>(s.viewport.Width) / m.m[3][3];
    const float sy = 0.5f * static_cast<float>(s.viewport.Height) / m.m[3][3];
    const float tw = static_cast<float>(s.texture->m_width), th = static_cast<float>(s.texture->m_height);
    float most = 0;
    for (std::size_t i = FirstIndexOfDraw(s.indices, firstVertex, 3); i + 2 < s.indices.size(); i += 3) {
        double x[3], y[3], u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            const GlVertex& p = s.vertices[s.indices[i + k]];
            x[k] = (p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0]) * sx;
            y[k] = (p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1]) * sy;
            u[k] = static_cast<double>(p.u) * tw;
            v[k] = static_cast<double>(p.v) * th;
        }
        const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(det) < 1e-6) continue;   // covers no pixel
        const double dudx = ((u[1] - u[0]) * (y[2] - y[0]) - (u[2] - u[0]) * (y[1] - y[0])) / det;
        const double dvdx = ((v[1] - v[0]) * (y[2] - y[0]) - (v[2] - v[0]) * (y[1] - y[0])) / det;
        const double dudy = ((u[2] - u[0]) * (x[1] - x[0]) - (u[1] - u[0]) * (x[2] - x[0])) / det;
        const double dvdy = ((v[2] - v[0]) * (x[1] - x[0]) - (v[1] - v[0]) * (x[2] - x[0])) / det;
        // The sum of the steps bounds every measure of the rate a sampler uses.
        const double rate = std::max(std::fabs(dudx) + std::fabs(dvdx), std::fabs(dudy) + std::fabs(dvdy));
        most = std::max(most, static_cast<float>(rate));
    }
    return most;
}

bool IDirect3DDevice8::TrimEmptyCorners(const GlVertex& a, const GlVertex& b, const GlVertex& c, const GlVertex& d,
                                        GlVertex* octagon) const {
    const State& s = *m_state;
    const IDirect3DTexture8* t = s.texture && s.texture->GetGlName() ? s.texture : nullptr;
    if (!t || t->EmptyCornerCut() == 0) return false;
    const std::uint32_t* st = s.stageStates[0];
    const std::uint32_t* rs = s.renderStates;
    // Alpha 0 must leave the target as it was, and the texture's alpha must
    // make the drawn alpha 0.
    if (!rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        (rs[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA && rs[D3DRS_DESTBLEND] != D3DBLEND_ONE))
        return false;
    const std::uint32_t op = st[D3DTSS_ALPHAOP];
    const bool arg1 = (st[D3DTSS_ALPHAARG1] & 0xF) == D3DTA_TEXTURE, arg2 = (st[D3DTSS_ALPHAARG2] & 0xF) == D3DTA_TEXTURE;
    const bool modulates = op == D3DTOP_MODULATE;
    if (!((modulates && (arg1 || arg2)) || (op == D3DTOP_SELECTARG1 && arg1) || (op == D3DTOP_SELECTARG2 && arg2)))
        return false;
    if ((st[D3DTSS_ALPHAARG1] | st[D3DTSS_ALPHAARG2]) & ~0xFu) return false;   // complemented or replicated
    if (t->GetLevelCount() > 1 && st[D3DTSS_MIPFILTER] != D3DTEXF_NONE) return false;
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
    if (det == 0.0f || c.u != b.u + d.u - a.u || c.v != b.v + d.v - a.v) return false;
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
    const float eps = 1e-3f * std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), 1.0f});
    const GlVertex check = at(c.u, c.v);
    if (std::fabs(check.x - c.x) > eps || std::fabs(check.y - c.y) > eps || std::fabs(check.z - c.z) > eps)
        return false;
    const float cu = static_cast<float>(t->EmptyCornerCut()) / static_cast<float>(t->m_width);
    const float cv = static_cast<float>(t->EmptyCornerCut()) / static_cast<float>(t->m_height);
    const float corners[8][2] = {{cu, 0.0f}, {1.0f - cu, 0.0f}, {1.0f, cv}, {1.0f, 1.0f - cv},
                                 {1.0f - cu, 1.0f}, {cu, 1.0f}, {0.0f, 1.0f - cv}, {0.0f, cv}};
    for (int i = 0; i < 8; ++i) octagon[i] = at(corners[i][0], corners[i][1]);
    return true;
}

bool IDirect3DDevice8::WritesOpaque(std::size_t firstVertex) const {
    const State& s = *m_state;
    bool diffuseOpaque = true;
    float uMin = 1e30f, uMax = -1e30f, vMin = 1e30f, vMax = -1e30f;
    for (std::size_t i = firstVertex; i < s.vertices.size(); ++i) {
        const GlVertex& v = s.vertices[i];
        diffuseOpaque = diffuseOpaque && (v.diffuse >> 24) == 255u;
        uMin = std::min(uMin, v.u), uMax = std::max(uMax, v.u);
        vMin = std::min(vMin, v.v), vMax = std::max(vMax, v.v);
    }
    const IDirect3DTexture8* t = s.texture && s.texture->GetGlName() ? s.texture : nullptr;
    bool textureOpaque = true;
    if (t) {
        const std::uint32_t* st = s.stageStates[0];
        const bool mips = t->GetLevelCount() > 1 && st[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
        // The texels a filtered lookup anywhere between the vertices' texture
        // coordinates may read (a point lookup reads a subset): all inside the
        // opaque rectangle, after the address mode has brought them back.
        auto inside = [](float lo, float hi, std::uint32_t size, std::uint32_t opaque, std::uint32_t address) {
            if (opaque == size) return true;
            const float n = static_cast<float>(size);
            const double first = std::floor(static_cast<double>(lo) * n - 0.5);
            const double last = std::floor(static_cast<double>(hi) * n - 0.5) + 1.0;
            if (address != D3DTADDRESS_CLAMP && (first < 0.0 || last >= n)) return false;
            return std::min(last, n - 1.0) < static_cast<double>(opaque);
        };
        textureOpaque = mips ? t->OpaqueWidth() == t->m_width && t->OpaqueHeight() == t->m_height
                             : inside(uMin, uMax, t->m_width, t->OpaqueWidth(), st[D3DTSS_ADDRESSU]) &&
                                   inside(vMin, vMax, t->m_height, t->OpaqueHeight(), st[D3DTSS_ADDRESSV]);
    }
    switch (s.stageStates[0][D3DTSS_ALPHAOP]) {
        case D3DTOP_SELECTARG1: return textureOpaque;
        case D3DTOP_SELECTARG2: return diffuseOpaque;
        case D3DTOP_ADD: return textureOpaque || diffuseOpaque;
        default: return textureOpaque && diffuseOpaque;
    }
}

void IDirect3DDevice8::CountPrimitive(std::size_t firstVertex) {
    State& s = *m_state;
    ++s.counts.primitives;
    const double pixels = PixelsOf(firstVertex);
    s.counts.pixelsDrawn += pixels;
    s.batchPixels += pixels;   // blended or not: decided as the batch is sent
}

double IDirect3DDevice8::PixelsOf(std::size_t firstVertex) const {
    const State& s = *m_state;
    const D3DMATRIX m = Multiply(s.view, s.projection);
    const auto& v = s.viewport;
    auto toScreen = [&](const GlVertex& p, float (&out)[2]) {
        const float w = ClipW(m, p);
        ToScreen(m, v, p, w == 0.0f ? 1.0f : w, out);
    };
    float x0 = static_cast<float>(v.X), y0 = static_cast<float>(v.Y);
    float x1 = x0 + static_cast<float>(v.Width), y1 = y0 + static_cast<float>(v.Height);
    if (s.clipped) {
        x0 = std::max(x0, static_cast<float>(s.clip.x1)), y0 = std::max(y0, static_cast<float>(s.clip.y1));
        x1 = std::max(x0, std::min(x1, static_cast<float>(s.clip.x2)));
        y1 = std::max(y0, std::min(y1, static_cast<float>(s.clip.y2)));
    }
    double pixels = 0;
    if (s.batch == kTriangles) {
        for (std::size_t i = FirstIndexOfDraw(s.indices, firstVertex, 3); i + 2 < s.indices.size(); i += 3) {
            float tri[3][2];
            for (int k = 0; k < 3; ++k) toScreen(s.vertices[s.indices[i + k]], tri[k]);
            pixels += ClippedTriangleArea(tri, x0, y0, x1, y1);
        }
    } else if (s.batch == kPoints) {
        for (std::size_t i = firstVertex; i < s.vertices.size(); ++i)
            pixels += static_cast<double>(std::max(s.vertices[i].size, 1.0f)) * std::max(s.vertices[i].size, 1.0f);
    } else {
        for (std::size_t i = FirstIndexOfDraw(s.indices, firstVertex, 2); i + 1 < s.indices.size(); i += 2) {
            float a[2], b[2];
            toScreen(s.vertices[s.indices[i]], a);
            toScreen(s.vertices[s.indices[i + 1]], b);
            pixels += std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
        }
    }
    return pixels;
}

void IDirect3DDevice8::AddDrawnBounds(std::size_t firstVertex) {
    State& s = *m_state;
    const D3DMATRIX m = Multiply(s.view, s.projection);
    const auto& v = s.viewport;
    float lo[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float hi[2] = {-lo[0], -lo[1]};
    for (std::size_t i = firstVertex; i < s.vertices.size(); ++i) {
        const GlVertex& p = s.vertices[i];
        const float w = ClipW(m, p);
        if (!(w > 0.0f)) {
            // Behind the eye or degenerate: the draw may reach anywhere.
            lo[0] = lo[1] = -std::numeric_limits<float>::infinity();
            hi[0] = hi[1] = std::numeric_limits<float>::infinity();
            break;
        }
        float at[2];
        ToScreen(m, v, p, w, at);
        // A point reaches half its size around its centre.
        const float half = s.batch == kPoints ? std::max(p.size, 1.0f) * 0.5f : 0.0f;
        lo[0] = std::min(lo[0], at[0] - half), hi[0] = std::max(hi[0], at[0] + half);
        lo[1] = std::min(lo[1], at[1] - half), hi[1] = std::max(hi[1], at[1] + half);
    }
    if (s.boundsEmpty) {
        std::copy(lo, lo + 2, s.boundsMin);
        std::copy(hi, hi + 2, s.boundsMax);
        s.boundsEmpty = false;
    } else {
        for (int k = 0; k < 2; ++k) {
            s.boundsMin[k] = std::min(s.boundsMin[k], lo[k]);
            s.boundsMax[k] = std::max(s.boundsMax[k], hi[k]);
        }
    }
}

void IDirect3DDevice8::BeginDrawnBounds() {
    m_state->keepingBounds = true;
    m_state->boundsEmpty = true;
}

bool IDirect3DDevice8::EndDrawnBounds(D3DRECT* bounds) {
    State& s = *m_state;
    const bool drawn = s.keepingBounds && !s.boundsEmpty;
    s.keepingBounds = false;
    if (!drawn || !bounds) return drawn;
    // Two pixels of margin round the vertices: the half-pixel shift of the
    // pixel centres, a line's width, the rasterizer's rounding.
    const auto& v = s.viewport;
    auto bound = [](float value, float low, float high) {
        return static_cast<std::int32_t>(std::clamp(value, low, high));
    };
    const float x0 = static_cast<float>(v.X), y0 = static_cast<float>(v.Y);
    const float x1 = x0 + static_cast<float>(v.Width), y1 = y0 + static_cast<float>(v.Height);
    bounds->x1 = bound(std::floor(s.boundsMin[0]) - 2.0f, x0, x1);
    bounds->y1 = bound(std::floor(s.boundsMin[1]) - 2.0f, y0, y1);
    bounds->x2 = bound(std::ceil(s.boundsMax[0]) + 2.0f, x0, x1);
    bounds->y2 = bound(std::ceil(s.boundsMax[1]) + 2.0f, y0, y1);
    return true;
}

void IDirect3DDevice8::SetPixelClip(const D3DRECT* clip) {
    State& s = *m_state;
    if (!clip && !s.clipped) return;
    if (clip && s.clipped && std::memcmp(clip, &s.clip, sizeof *clip) == 0) return;
    CloseBatch();
    s.clipped = clip != nullptr;
    if (clip) s.clip = *clip;
}

void IDirect3DDevice8::CloseBatch() {
    State& s = *m_state;
    // A window destroyed from outside is not drawn into: its frames until
    // the close comes round are dropped.
    if (s.vertices.empty() || !m_gl || IsWindowGone(s.target)) {
        s.ClearBatch();
        return;
    }
    CountingScope timing(s.counting ? &s.counts.driverSeconds : nullptr);
    MakeCurrent(s.target);
    const std::uint32_t* st = s.stageStates[0];
    const std::uint32_t* rs = s.renderStates;
    const bool textured = s.texture && s.texture->GetGlName();
    HeldDraw h;
    h.viewport = s.viewport;
    h.targetWidth = s.targetWidth;
    h.targetHeight = s.targetHeight;
    h.clipped = s.clipped;
    if (s.clipped) h.clip = s.clip;
    h.viewProjection = Multiply(s.view, s.projection);
    const bool flat = FlatProjection(h.viewProjection);
    h.programKey = ProgramKey(textured, st[D3DTSS_COLOROP], st[D3DTSS_ALPHAOP], s.batchSpecular, flat);
    h.blended =
        BlendReadsTarget(rs[D3DRS_ALPHABLENDENABLE] != 0, rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], s.batchOpaque);
    h.sourceBlend = h.blended ? rs[D3DRS_SRCBLEND] : 0;
    h.destinationBlend = h.blended ? rs[D3DRS_DESTBLEND] : 0;
    h.depthTest = rs[D3DRS_ZENABLE] && s.targetHasDepth && m_params.EnableAutoDepthStencil;
    h.depthCompare = h.depthTest ? rs[D3DRS_ZFUNC] : 0;
    h.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    h.cull = rs[D3DRS_CULLMODE];

    const bool mips = textured && s.texture->GetLevelCount() > 1 && st[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
    // A batch that reads no level below the second reads the same texels
    // from a copy of the first two levels; the software rasterizer draws
    // from a texture with a deeper chain only after finishing the work
    // handed to it so far, at every bind.
    h.texture = textured ? s.texture->GetGlName() : 0;
    h.generation = textured ? s.texture->GetGeneration() : 0;
    if (textured && s.batch == kTriangles && s.texture->GetLevelCount() > 2 &&
        (!mips || s.batchTexelsPerPixel < kTwoLevelTexelsPerPixel)) {
        if (const GLuint copy = s.texture->TwoLevelCopy()) {
            h.texture = copy;
            if (s.counting) ++s.counts.twoLevelBatches;
        }
    }
    const bool linearMin = st[D3DTSS_MINFILTER] == D3DTEXF_LINEAR;
    h.minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mips)
        h.minFilter = st[D3DTSS_MIPFILTER] == D3DTEXF_LINEAR
                          ? (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                          : (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    h.magFilter = st[D3DTSS_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    h.wrapS = GlAddress(st[D3DTSS_ADDRESSU]);
    h.wrapT = GlAddress(st[D3DTSS_ADDRESSV]);
    h.mode = s.batch == kTriangles ? GL_TRIANGLES : s.batch == kLines ? GL_LINES : GL_POINTS;
    h.count = static_cast<std::uint32_t>(s.vertices.size());
    h.indexCount = static_cast<std::uint32_t>(s.indices.size());

    // An opaque textured quad through a flat projection may be kept: where
    // it lands on the screen tells whether it is worth it.
    if (g_keepRepeatedDraws && textured && h.mode == GL_TRIANGLES && !h.blended && !h.depthTest &&
        !g_gl.keptRefused && flat && s.vertices.size() == 4 && s.targetWidth > 0 && s.targetHeight > 0) {
        for (int i = 0; i < 4; ++i) ToScreen(h.viewProjection, s.viewport, s.vertices[i], 1.0f, h.at[i]);
        h.keepCandidate =
            IsUprightRectangle(h.at) &&
            WorthKeeping(PixelsOf(0), static_cast<double>(s.texture->m_width) * s.texture->m_height,
                         static_cast<double>(s.targetWidth) * s.targetHeight);
    }
    if (h.blended && s.counting) s.counts.pixelsBlended += s.batchPixels;
    ++m_batches;
    if (s.counting) {
        ++s.counts.drawCalls;
        const std::uint32_t bound = textured ? s.texture->GetGlName() : 0;
        if (bound != s.lastBoundTexture) {
            if (bound) ++s.counts.textureBinds;
            s.lastBoundTexture = bound;
        }
    }
    Record(h, s.vertices.data(), s.indices.data(), nullptr);
    s.ClearBatch();
}

void IDirect3DDevice8::Record(HeldDraw& h, const GlVertex* vertices, const std::uint32_t* indices,
                              const D3DRECT* rects) {
    State& s = *m_state;
    if (s.describing) {
        const std::size_t states = Describe(h, vertices, indices, rects, s.described);
        // A batch of several draws tells each apart: its vertices and its
        // indices from its own first vertex on. Its area is theirs together.
        s.pieces.clear();
        const std::size_t calls = h.clear ? 0 : s.batchCallVertices.size();
        for (std::size_t c = 0; calls > 1 && c < calls; ++c) {
            const std::uint32_t v0 = s.batchCallVertices[c], v1 = c + 1 < calls ? s.batchCallVertices[c + 1] : h.count;
            const std::uint32_t i0 = s.batchCallIndices[c], i1 = c + 1 < calls ? s.batchCallIndices[c + 1] : h.indexCount;
            s.pieceIndices.assign(indices + i0, indices + i1);
            for (std::uint32_t& i : s.pieceIndices) i -= v0;
            const std::uint64_t hash = FrameDraws::Hash(reinterpret_cast<const std::uint8_t*>(vertices + v0),
                                                        (v1 - v0) * sizeof(GlVertex));
            s.pieces.push_back(FrameDraws::Piece{
                FrameDraws::Hash(reinterpret_cast<const std::uint8_t*>(s.pieceIndices.data()),
                                 s.pieceIndices.size() * sizeof(std::uint32_t), hash),
                AreaOfVertices(h, vertices + v0, v1 - v0)});
        }
        ScreenRect area;
        if (s.pieces.empty())
            area = AreaOf(h, vertices, rects);
        else
            for (const FrameDraws::Piece& piece : s.pieces) area = Union(area, piece.area);
        s.frame.Add(s.described.data(), s.described.size(), area, states, s.pieces);
        // Whether the pixels the frame leaves alone are the last frame's:
        // only where the frame starts from a cleared target.
        const bool whole = area == ScreenRect{0, 0, h.targetWidth, h.targetHeight};
        if (h.clear && whole && (h.clearMask & GL_COLOR_BUFFER_BIT) && !s.drewInFrame) s.clearedFirst = true;
        if (h.clear && whole && (h.clearMask & GL_DEPTH_BUFFER_BIT)) s.depthCleared = true;
        if (!h.clear && h.depthTest && !s.depthCleared) s.depthUnsure = true;
        if (!h.clear) s.drewInFrame = true;
    }
    if (!s.holding) {
        Send(h, vertices, indices, rects, nullptr);
        return;
    }
    if (h.clear) {
        h.first = static_cast<std::uint32_t>(s.heldRects.size());
        s.heldRects.insert(s.heldRects.end(), rects, rects + h.count);
    } else {
        h.first = static_cast<std::uint32_t>(s.heldVertices.size());
        h.firstIndex = static_cast<std::uint32_t>(s.heldIndices.size());
        s.heldVertices.insert(s.heldVertices.end(), vertices, vertices + h.count);
        s.heldIndices.insert(s.heldIndices.end(), indices, indices + h.indexCount);
    }
    s.held.push_back(h);
}

void IDirect3DDevice8::SendHeld(const ScreenRect* part) {
    State& s = *m_state;
    for (std::size_t i = 0; i < s.held.size(); ++i) {
        HeldDraw& h = s.held[i];
        if (part && !s.frame.AreaOf(i).Overlaps(*part)) continue;
        if (h.clear) {
            Send(h, nullptr, nullptr, s.heldRects.data() + h.first, part);
            continue;
        }
        Send(h, s.heldVertices.data() + h.first, s.heldIndices.data() + h.firstIndex, nullptr, part);
        // Kept whole with the first part: copied in the others.
        if (part && h.kept == RepeatedDrawMemo::Action::Keep) h.kept = RepeatedDrawMemo::Action::Copy;
    }
}

void IDirect3DDevice8::DropHeld() {
    State& s = *m_state;
    s.held.clear();
    s.heldVertices.clear();
    s.heldIndices.clear();
    s.heldRects.clear();
    s.holding = false;
}

void IDirect3DDevice8::Flush() {
    CloseBatch();
    State& s = *m_state;
    if (!s.holding || s.held.empty()) return;
    CountingScope timing(s.counting ? &s.counts.driverSeconds : nullptr);
    MakeCurrent(s.target);
    SendHeld(nullptr);
    DropHeld();   // the rest of the frame is sent as it comes
}

void IDirect3DDevice8::FlushDrawsOf(std::uint32_t texture, std::uint32_t copy) {
    CloseBatch();
    for (const HeldDraw& h : m_state->held)
        if (!h.clear && h.texture && (h.texture == texture || h.texture == copy)) {
            Flush();
            return;
        }
}

void IDirect3DDevice8::Send(const HeldDraw& h, const GlVertex* vertices, const std::uint32_t* indices,
                            const D3DRECT* rects, const ScreenRect* part) {
    State& s = *m_state;
    const auto& v = h.viewport;
    if (h.clear) {
        if (h.clearMask & GL_COLOR_BUFFER_BIT) {
            const D3DCOLOR c = h.colour;
            glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                         ((c >> 24) & 0xFF) / 255.0f);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        if (h.clearMask & GL_DEPTH_BUFFER_BIT) {
            glClearDepth(h.z);
            glDepthMask(GL_TRUE);
        }
        for (std::uint32_t i = 0; i < h.count; ++i) {
            ScreenRect r{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
            if (part) r = Intersection(r, *part);
            if (r.Empty()) continue;
            glScissor(r.x0, h.targetHeight - r.y1, r.x1 - r.x0, r.y1 - r.y0);
            glClear(h.clearMask);
        }
        return;
    }
    glViewport(static_cast<GLint>(v.X), h.targetHeight - static_cast<GLint>(v.Y) - static_cast<GLint>(v.Height),
               static_cast<GLsizei>(v.Width), static_cast<GLsizei>(v.Height));
    ScreenRect scissor = ScissorOf(h);
    if (part) scissor = Intersection(scissor, *part);
    glScissor(scissor.x0, h.targetHeight - scissor.y1, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
    glDepthRange(v.MinZ, v.MaxZ);
    if (h.blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GlBlend(h.sourceBlend), GlBlend(h.destinationBlend));
    } else {
        // The blend would give the source colour itself: the driver writes
        // it without reading the target, and may drop what it covers.
        glDisable(GL_BLEND);
    }
    if (h.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompare(h.depthCompare));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(h.depthWrite ? GL_TRUE : GL_FALSE);
    if (h.cull == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // The Y flip between the two conventions turns the winding round.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(h.cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g_gl.vao);

    // The batch's triangles with `drawn` vertices, drawn with the program
    // of `key` from texture `texture`.
    auto issue = [&](std::uint32_t key, const GlVertex* drawn, GLuint texture, GLint min, GLint mag, GLint ws,
                     GLint wt) {
        const GlProgram& program = UseProgram(key);
        glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
        const std::size_t vertexOffset = StreamInto(GL_ARRAY_BUFFER, g_gl.vboBytes, g_gl.vboUsed, drawn,
                                                    h.count * sizeof(GlVertex), sizeof(GlVertex));
        const std::size_t indexOffset = StreamInto(GL_ELEMENT_ARRAY_BUFFER, g_gl.iboBytes, g_gl.iboUsed, indices,
                                                   h.indexCount * sizeof(std::uint32_t), sizeof(std::uint32_t));
        glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, &h.viewProjection.m[0][0]);
        const float vw = v.Width ? static_cast<float>(v.Width) : 1.0f;
        const float vh = v.Height ? static_cast<float>(v.Height) : 1.0f;
        glUniform2f(program.uPixelShift, 1.0f / vw, -1.0f / vh);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, g_gl.sampler);
        glSamplerParameteri(g_gl.sampler, GL_TEXTURE_MIN_FILTER, min);
        glSamplerParameteri(g_gl.sampler, GL_TEXTURE_MAG_FILTER, mag);
        glSamplerParameteri(g_gl.sampler, GL_TEXTURE_WRAP_S, ws);
        glSamplerParameteri(g_gl.sampler, GL_TEXTURE_WRAP_T, wt);
        glDrawElementsBaseVertex(h.mode, static_cast<GLsizei>(h.indexCount), GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(indexOffset),
                                 static_cast<GLint>(vertexOffset / sizeof(GlVertex)));
    };

    // A draw sent in parts was decided for the whole frame before them.
    RepeatedDrawMemo::Action action = RepeatedDrawMemo::Action::Draw;
    if (h.keepCandidate && !g_gl.keptRefused) action = part ? h.kept : DecideKeeping(h, vertices, indices);
    if (action == RepeatedDrawMemo::Action::Keep) {
        // Drawn as asked, whole, into the kept picture, which has the
        // target's size and the same viewport and clip.
        const ScreenRect whole = ScissorOf(h);
        if (part) glScissor(whole.x0, h.targetHeight - whole.y1, whole.x1 - whole.x0, whole.y1 - whole.y0);
        glBindFramebuffer(GL_FRAMEBUFFER, g_gl.keptFramebuffer);
        issue(h.programKey, vertices, h.texture, h.minFilter, h.magFilter, h.wrapS, h.wrapT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (part) glScissor(scissor.x0, h.targetHeight - scissor.y1, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
    }
    if (action == RepeatedDrawMemo::Action::Draw) {
        issue(h.programKey, vertices, h.texture, h.minFilter, h.magFilter, h.wrapS, h.wrapT);
    } else {
        // The same triangles cover the same pixels; each reads the texel of
        // the kept picture under its own centre, nearest, without filtering.
        GlVertex copy[4];
        std::copy(vertices, vertices + 4, copy);
        for (int i = 0; i < 4; ++i) {
            copy[i].u = (h.at[i][0] + 0.5f) / static_cast<float>(h.targetWidth);
            copy[i].v = 1.0f - (h.at[i][1] + 0.5f) / static_cast<float>(h.targetHeight);
        }
        issue(ProgramKey(true, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, false, true), copy, g_gl.keptTexture, GL_NEAREST,
              GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        if (s.counting) ++s.counts.keptDrawCopies;
    }
}

HRESULT IDirect3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) const {
    if (!mode) return D3DERR_INVALIDCALL;
    // Asking the display costs a round trip to the window system; the mode
    // is read once a scene (the renderer asks for it with every projection).
    State& s = *m_state;
    if (!s.displayModeKnown) {
        const HRESULT result = m_d3d->GetAdapterDisplayMode(m_adapter, &s.displayMode);
        if (FAILED(result)) return result;
        s.displayModeKnown = true;
    }
    *mode = s.displayMode;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                        std::uint32_t, D3DFORMAT format, D3DPOOL, IDirect3DTexture8** texture) {
    if (!texture || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R8G8B8: case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_DXT1: case D3DFMT_DXT3:
        case D3DFMT_DXT5: break;
        default: return D3DERR_INVALIDCALL;
    }
    const std::uint32_t chain = FullChain(width, height);
    if (levels == 0 || levels > chain) levels = chain;
    if (m_gl) MakeCurrent(m_state->target);
    *texture = new IDirect3DTexture8(this, width, height, levels, format);
    return D3D_OK;
}

bool IDirect3DDevice8::ReadRenderTarget(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    Flush();
    if (!m_gl || width <= 0 || height <= 0) return false;
    MakeCurrent(m_state->target);
    RefreshTargetSize();
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<std::uint8_t> rows(rgba.size());
    glReadBuffer(GL_BACK);
    glReadPixels(x, m_state->targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(&rgba[static_cast<std::size_t>(r) * rowBytes],
                    &rows[static_cast<std::size_t>(height - 1 - r) * rowBytes], rowBytes);
    return glGetError() == GL_NO_ERROR;
}

void SetS3tcForTesting(int available) { g_s3tcOverride = available; }

void SetTwoLevelCopiesForTesting(bool on) { g_twoLevelCopies = on; }

void SetKeepingRepeatedDrawsForTesting(bool on) { g_keepRepeatedDraws = on; }

void SetDrawingChangedPartsForTesting(int mode) { g_changedParts = mode; }

namespace {
int g_powerOfTwoOverride = -1;
}  // namespace

void SetPowerOfTwoTexturesForTesting(int wanted) { g_powerOfTwoOverride = wanted; }
bool WantsPowerOfTwoTextures() { return g_powerOfTwoOverride > 0; }

void SetFreeRunning(bool freeRunning) { g_freeRunning = freeRunning ? 1 : 0; }

bool IsFreeRunning() {
    if (g_freeRunning < 0) {
        const char* value = std::getenv("ZEMTI_FREE_RUNNING");
        g_freeRunning = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
    }
    return g_freeRunning == 1;
}

void IDirect3DDevice8::SetCounting(bool on) {
    Flush();
    m_state->counting = on;
    m_state->counts = DeviceCounts{};
    m_state->lastBoundTexture = 0;
}

bool IDirect3DDevice8::IsCounting() const { return m_state->counting; }

const DeviceCounts& IDirect3DDevice8::GetCounts() const { return m_state->counts; }

}  // namespace tesk
