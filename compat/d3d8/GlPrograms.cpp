// The GL objects every device shares: one context for every window, made
// with the first device's window, the vertex layout's arrays and streaming
// buffers, the sampler, and one linked program for each combination of the
// fixed-function states a batch draws with (ProgramKey), its fragment stage
// specialised for them.
#include "compat/d3d8/internal/GlDevice.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace tesk {

using namespace gldevice;

namespace gldevice {

GlShared g_gl;

namespace {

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

}  // namespace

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

}  // namespace gldevice

}  // namespace tesk
