// Batches: the draws gathered while no state that affects them changes,
// closed into one GL draw with their states (a HeldDraw) and sent through
// the streaming vertex and index buffers, or, while frames are told apart,
// held back until the present and then sent within only the parts that
// changed. A large opaque draw repeated unchanged from frame to frame is
// kept in a picture of the target's size and copied back
// (RepeatedDrawMemo).
#include "compat/d3d8/internal/GlDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compat/win32/DisplayWatch.h"

namespace tesk {

using namespace gldevice;

namespace {

bool g_keepRepeatedDraws = true;   // SetKeepingRepeatedDrawsForTesting

void DeleteKeptPicture() {
    if (g_gl.keptFramebuffer) glDeleteFramebuffers(1, &g_gl.keptFramebuffer);
    if (g_gl.keptTexture) glDeleteTextures(1, &g_gl.keptTexture);
    g_gl.keptFramebuffer = g_gl.keptTexture = 0;
    g_gl.keptWidth = g_gl.keptHeight = 0;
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

}  // namespace

namespace gldevice {

// The kept picture let go: nothing is copied until a draw is kept again.
void ReleaseKeptPicture() {
    DeleteKeptPicture();
    g_gl.repeated.Forget();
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

}  // namespace gldevice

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

void SetKeepingRepeatedDrawsForTesting(bool on) { g_keepRepeatedDraws = on; }

}  // namespace tesk
