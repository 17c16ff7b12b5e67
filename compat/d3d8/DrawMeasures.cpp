// What the device measures of the draws it gathers: where their vertices
// land on the target, the pixels they cover (DeviceCounts, while counting is
// on), the most texels a pixel steps over (whether a two-level copy of the
// texture serves), whether they write alpha 1 everywhere, and the bounds of
// the pixels they may touch (BeginDrawnBounds).
#include "compat/d3d8/internal/GlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tesk {

using namespace gldevice;

namespace gldevice {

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

}  // namespace gldevice

namespace {

// The first of the indices a draw added (primitives of `perPrimitive`
// indices, its vertices from `firstVertex` on): they follow those of the
// draws before it.
std::size_t FirstIndexOfDraw(const std::vector<std::uint32_t>& indices, std::size_t firstVertex,
                             std::size_t perPrimitive) {
    std::size_t first = indices.size();
    while (first >= perPrimitive && indices[first - perPrimitive] >= firstVertex) first -= perPrimitive;
    return first;
}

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

void IDirect3DDevice8::SetCounting(bool on) {
    Flush();
    m_state->counting = on;
    m_state->counts = DeviceCounts{};
    m_state->lastBoundTexture = 0;
}

bool IDirect3DDevice8::IsCounting() const { return m_state->counting; }

const DeviceCounts& IDirect3DDevice8::GetCounts() const { return m_state->counts; }

}  // namespace tesk
