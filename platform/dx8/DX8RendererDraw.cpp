/*
 * Implements the renderer's drawing primitives on a Direct3D 8 device. Each primitive fills a
 * small vertex array on the stack or in a std::vector, binds its texture (or none) through
 * SetCurrentTexture, selects the matching vertex format with SetFVF and hands the array to Draw.
 * Draw uses DrawPrimitiveUP, which reads straight from that memory, so the array only needs to
 * live until Draw returns. A failing device call ends in an assertion failure naming the method,
 * in all builds. Round shapes share SegmentCount, and texture coordinates pass through ScaleUV so
 * they address the picture inside a possibly larger hardware texture.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "compat/d3d8/D3DX8.h"
#include "engine/core/Assert.h"
#include "engine/render/Texture.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8Renderer.h"
#include "platform/dx8/DX8TextureSource.h"

namespace tesk {

namespace {

// Vertex layouts. Field order must match Direct3D's FVF order (position, point size, diffuse,
// specular, texture coordinates), since the device reads each vertex by its format code alone.
struct VertexColour {
    float x, y, z;
    D3DCOLOR diffuse;
};
struct VertexPoint {
    float x, y, z, size;
    D3DCOLOR diffuse;
};
struct VertexTextured {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
struct VertexTexturedSpecular {
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v;
};
// No padding is allowed: each stride passed to Draw is the struct's size and must equal the size
// the FVF code implies, e.g. 12 bytes of position plus 4 of colour gives 16.
static_assert(sizeof(VertexColour) == 16 && sizeof(VertexPoint) == 20 && sizeof(VertexTextured) == 24 &&
              sizeof(VertexTexturedSpecular) == 28);

// Each code describes the struct above with the same fields; a SetFVF code and a Draw stride must
// always be used as a matching pair.
constexpr std::uint32_t kFvfColour = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr std::uint32_t kFvfPoint = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE;
constexpr std::uint32_t kFvfTextured = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t kFvfTexturedSpecular = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// Direct3D packs a colour as one 32-bit value with alpha in the top byte, then red, green and
// blue.
D3DCOLOR ToD3D(const Rgba& c) { return D3DCOLOR_ARGB(c.a, c.r, c.g, c.b); }

// Reports a failed device call through the assertion handler, active in every build, with the
// method's name in the message.
[[noreturn]] void DrawFailed(int line, const char* name) {
    AssertionFailure(line, "DX8Renderer", kAssertAllBuilds, "SUCCEEDED(hr)", "DX8Renderer::%s failed", name);
}

}  // namespace

// Example: radius 50 gives 8 + 10 = 18; radius 10 gives 10, raised to 12; radius 200 gives 48, or
// 32 when capped. Any explicit value other than -1, including 0 or a negative one, is returned as
// is, and the callers return early on those.
int DX8Renderer::SegmentCount(float radius, int segments, bool capped) {
    if (segments != -1) return segments;
    int n = std::max(8 + static_cast<int>(radius * 0.2f), 12);
    if (capped) n = std::min(n, 32);
    return n;
}

void DX8Renderer::SetFVF(std::uint32_t fvf) {
    // With no current device the format is not set, and Draw then draws nothing either.
    IDirect3DDevice8* d = GetD3DDevice();
    if (d && FAILED(d->SetVertexShader(fvf))) DrawFailed(__LINE__, "SetFVF");
}

void DX8Renderer::Draw(D3DPRIMITIVETYPE type, std::uint32_t count, const void* vertices, std::uint32_t stride,
                       const char* name) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (d && FAILED(d->DrawPrimitiveUP(type, count, vertices, stride))) DrawFailed(__LINE__, name);
}

Vector2 DX8Renderer::ScaleUV(Texture* texture, const Vector2& uv) const {
    // Only a DX8TextureSource knows its hardware size. Any other texture, null, or a zero hardware
    // size leaves uv unchanged.
    auto* source = dynamic_cast<DX8TextureSource*>(texture);
    if (!source || source->GetHardwareWidth() == 0 || source->GetHardwareHeight() == 0) return uv;
    // The hardware texture can be larger than the picture, so picture-relative coordinates are
    // shrunk: a picture 100 wide in a 128-wide texture maps u = 1 to 100 / 128 = 0.78125.
    return Vector2(uv.x * static_cast<float>(texture->GetWidth()) / static_cast<float>(source->GetHardwareWidth()),
                   uv.y * static_cast<float>(texture->GetHeight()) / static_cast<float>(source->GetHardwareHeight()));
}

void DX8Renderer::SetCurrentTexture(Texture* texture, int) {
    // Rebinding the same pointer is skipped. This relies on ForgetBoundTexture clearing the cache
    // when a texture's device textures go; otherwise its new device texture would never be bound.
    if (texture == m_boundTexture) return;
    m_boundTexture = texture;
    if (texture && RenderStatsEnabled()) RecordTextureUse(texture);
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    auto* source = dynamic_cast<DX8TextureSource*>(texture);
    // The current device's index picks the device texture made for that adapter. A non-DX8
    // texture, null, or a null device texture unbinds stage 0.
    IDirect3DTexture8* hardware = source ? source->GetD3DTexture(GetCurrentDeviceIndex()) : nullptr;
    if (FAILED(d->SetTexture(0, hardware))) DrawFailed(__LINE__, "SetCurrentTexture");
    // Clamp or wrap addressing belongs to each texture, so it is set again on every bind that
    // reaches the device.
    if (source) source->ApplyAddressModes(d, 0);
}

void DX8Renderer::SetBlendFactors(BlendFactor source, BlendFactor destination) {
    if (DX8Device* d = GetCurrentDevice()) d->SetBlendFactors(source, destination);
}

void DX8Renderer::Clear(const Rgba& colour) {
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    // The depth buffer is cleared as well only when one is created.
    const std::uint32_t flags = D3DCLEAR_TARGET | (CreateDepthBufferEnabled() ? D3DCLEAR_ZBUFFER : 0u);
    // If that clear fails, the colour target alone is cleared as a fallback.
    if (FAILED(d->Clear(0, nullptr, flags, ToD3D(colour), 1.0f, 0)))
        d->Clear(0, nullptr, D3DCLEAR_TARGET, ToD3D(colour), 0.0f, 0);
}

void DX8Renderer::DrawVector2d(const Vector2& start, const Vector2& end, const Rgba& startColour,
                               const Rgba& endColour, float) {
    const VertexColour v[2] = {{start.x, start.y, 0, ToD3D(startColour)}, {end.x, end.y, 0, ToD3D(endColour)}};
    // Lines are untextured: the two vertex colours alone give the gradient from start to end.
    SetCurrentTexture(nullptr);
    SetFVF(kFvfColour);
    Draw(D3DPT_LINELIST, 1, v, sizeof(VertexColour), "DrawVector2d");
    CountMiscPrimitives(1);
}

void DX8Renderer::DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& c0, const Rgba& c1,
                             const Rgba& c2, const Rgba& c3, bool filled) {
    // TL gets c0, BR c1, BL c2, TR c3.
    const VertexColour v[5] = {{min.x, min.y, 0, ToD3D(c0)},
                               {max.x, min.y, 0, ToD3D(c3)},
                               {max.x, max.y, 0, ToD3D(c1)},
                               {min.x, max.y, 0, ToD3D(c2)},
                               {min.x, min.y, 0, ToD3D(c0)}};
    SetCurrentTexture(nullptr);
    SetFVF(kFvfColour);
    // Filled: the first four vertices form a fan of two triangles, (0,1,2) and (0,2,3). Outline:
    // all five vertices make a strip of four lines, the fifth repeating the first to close the
    // box.
    if (filled) {
        Draw(D3DPT_TRIANGLEFAN, 2, v, sizeof(VertexColour), "DrawAABB2d");
        CountTriangles(2);
    } else {
        Draw(D3DPT_LINESTRIP, 4, v, sizeof(VertexColour), "DrawAABB2d");
        CountMiscPrimitives(4);
    }
}

void DX8Renderer::DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& colour, bool filled) {
    DrawAABB2d(min, max, colour, colour, colour, colour, filled);
}

void DX8Renderer::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                                     const Vector2& uvMax, float rotationDegrees, const Vector2& scale,
                                     const Rgba& c0, const Rgba& c1, const Rgba& c2, const Rgba& c3) {
    SetCurrentTexture(texture);
    IDirect3DDevice8* d = GetD3DDevice();
    if (!d) return;
    // Rotation and scale are about the rectangle's centre. For example, min (0, 0) and max (10,
    // 20) give centre (5, 10); the corners are moved so that point is at the origin, scaled and
    // rotated, then moved back.
    const Vector2 c = (min + max) * 0.5f;
    D3DXMATRIX toOrigin, s, r, back, local, world, combined;
    D3DXMatrixTranslation(&toOrigin, -c.x, -c.y, 0.0f);
    D3DXMatrixScaling(&s, scale.x, scale.y, 1.0f);
    D3DXMatrixRotationZ(&r, rotationDegrees * kDegreesToRadians);
    D3DXMatrixTranslation(&back, c.x, c.y, 0.0f);
    D3DXMatrixMultiply(&local, &toOrigin, &s);
    D3DXMatrixMultiply(&local, &local, &r);
    D3DXMatrixMultiply(&local, &local, &back);
    d->GetTransform(D3DTS_WORLD, &world);
    // The local transform is combined with the current world matrix for this draw only. World was
    // read just above and is restored after Draw, so later draws are not affected.
    D3DXMatrixMultiply(&combined, &world, &local);
    d->SetTransform(D3DTS_WORLD, &combined);
    // Corner coordinates follow the corner positions: uvMin at min, uvMax at max, and the mixed
    // pairs at the other two corners.
    const Vector2 tl = ScaleUV(texture, uvMin), tr = ScaleUV(texture, Vector2(uvMax.x, uvMin.y)),
                  br = ScaleUV(texture, uvMax), bl = ScaleUV(texture, Vector2(uvMin.x, uvMax.y));
    const VertexTextured v[4] = {{min.x, min.y, 0, ToD3D(c0), tl.x, tl.y},
                                 {max.x, min.y, 0, ToD3D(c3), tr.x, tr.y},
                                 {max.x, max.y, 0, ToD3D(c1), br.x, br.y},
                                 {min.x, max.y, 0, ToD3D(c2), bl.x, bl.y}};
    SetFVF(kFvfTextured);
    Draw(D3DPT_TRIANGLEFAN, 2, v, sizeof(VertexTextured), "DrawTexturedRect2d");
    d->SetTransform(D3DTS_WORLD, &world);
    CountTriangles(2);
}

void DX8Renderer::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                                     const Vector2& uvMax, float rotationDegrees, const Vector2& scale,
                                     const Rgba& colour) {
    DrawTexturedRect2d(texture, min, max, uvMin, uvMax, rotationDegrees, scale, colour, colour, colour, colour);
}

void DX8Renderer::DrawTexturedTriangle2d(Texture* texture, const Vector2& p0, const Vector2& uv0, const Vector2& p1,
                                         const Vector2& uv1, const Vector2& p2, const Vector2& uv2,
                                         const Rgba& colour, const Rgba& addColour) {
    SetCurrentTexture(texture);
    IDirect3DDevice8* d = GetD3DDevice();
    const D3DCOLOR c = ToD3D(colour), a = ToD3D(addColour);
    const Vector2 t0 = ScaleUV(texture, uv0), t1 = ScaleUV(texture, uv1), t2 = ScaleUV(texture, uv2);
    const VertexTexturedSpecular v[3] = {
        {p0.x, p0.y, 0, c, a, t0.x, t0.y}, {p1.x, p1.y, 0, c, a, t1.x, t1.y}, {p2.x, p2.y, 0, c, a, t2.x, t2.y}};
    // Stage 1 adds the specular colour, carried in each vertex as addColour, to stage 0's textured
    // result.
    if (d) {
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_SPECULAR);
    }
    SetFVF(kFvfTexturedSpecular);
    Draw(D3DPT_TRIANGLELIST, 1, v, sizeof(VertexTexturedSpecular), "DrawTexturedTriangle2d");
    // Stage 1 goes back to disabled so that later draws, which set up only stage 0, are not
    // brightened.
    if (d) d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    CountTriangles(1);
}

void DX8Renderer::DrawTexturedTriangle3d(Texture* texture, const Vector3& p0, const Vector2& uv0, const Vector3& p1,
                                         const Vector2& uv1, const Vector3& p2, const Vector2& uv2,
                                         const Rgba& colour) {
    // Unlike the 2-D draws, z is kept and the world transform is left as it is.
    SetCurrentTexture(texture);
    const D3DCOLOR c = ToD3D(colour);
    const Vector2 t0 = ScaleUV(texture, uv0), t1 = ScaleUV(texture, uv1), t2 = ScaleUV(texture, uv2);
    const VertexTextured v[3] = {
        {p0.x, p0.y, p0.z, c, t0.x, t0.y}, {p1.x, p1.y, p1.z, c, t1.x, t1.y}, {p2.x, p2.y, p2.z, c, t2.x, t2.y}};
    SetFVF(kFvfTextured);
    Draw(D3DPT_TRIANGLELIST, 1, v, sizeof(VertexTextured), "DrawTexturedTriangle3d");
    CountTriangles(1);
}

void DX8Renderer::DrawCircle2d(const Vector2& centre, float radius, const Rgba& colour, int segments) {
    const int n = SegmentCount(radius, segments, false);
    if (n <= 0) return;
    const D3DCOLOR c = ToD3D(colour);
    // One vertex more than segments: the last repeats the first so the line strip closes.
    std::vector<VertexColour> v(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // i % n makes vertex n exactly angle 0 rather than a float near two pi, so the ring closes
        // without a gap. With n = 12 there are 13 vertices and 12 lines.
        const float angle = static_cast<float>(i % n) / static_cast<float>(n) * kTwoPi;
        v[static_cast<std::size_t>(i)] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0, c};
    }
    SetCurrentTexture(nullptr);
    SetFVF(kFvfColour);
    Draw(D3DPT_LINESTRIP, static_cast<std::uint32_t>(n), v.data(), sizeof(VertexColour), "DrawCircle2d");
    CountMiscPrimitives(static_cast<std::uint32_t>(n));
}

void DX8Renderer::DrawGradientCircle2d(const Vector2& centre, float radius, const Rgba& centreColour,
                                       const Rgba& rimColour, int segments) {
    const int n = SegmentCount(radius, segments, true);
    if (n <= 0) return;
    const D3DCOLOR rim = ToD3D(rimColour);
    // The centre comes first, then n + 1 rim points with the first repeated at the end: n = 12
    // gives 14 vertices and a fan of 12 triangles.
    std::vector<VertexColour> v(static_cast<std::size_t>(n) + 2);
    v[0] = {centre.x, centre.y, 0, ToD3D(centreColour)};
    for (int i = 0; i <= n; ++i) {
        const float angle = static_cast<float>(i % n) / static_cast<float>(n) * kTwoPi;
        v[static_cast<std::size_t>(i) + 1] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0,
                                              rim};
    }
    SetCurrentTexture(nullptr);
    SetFVF(kFvfColour);
    Draw(D3DPT_TRIANGLEFAN, static_cast<std::uint32_t>(n), v.data(), sizeof(VertexColour), "DrawGradientCircle2d");
    CountTriangles(static_cast<std::uint32_t>(n));
}

void DX8Renderer::DrawTexturedArc2d(Texture* texture, const Vector2& centre, float radius, float startDegrees,
                                    float sweepDegrees, const Rgba& colour, int segments) {
    if (sweepDegrees == 0.0f) return;
    const float sweep = sweepDegrees * kDegreesToRadians;
    const int n = SegmentCount(radius, segments, true);
    // A zero radius would divide by zero in the texture coordinates below.
    if (n <= 0 || radius == 0.0f) return;
    // The step takes the sweep's sign, so sweep / step is positive and the fan runs in the sweep's
    // direction.
    const float step = (kTwoPi / static_cast<float>(n)) * (sweep < 0 ? -1.0f : 1.0f);
    // Example: radius 40 gives 16 segments and a 22.5 degree step. A 100 degree sweep then needs
    // ceil(4.44) = 5 slices, the last one 10 degrees wide.
    const int count = static_cast<int>(std::ceil(sweep / step));
    if (count <= 0) return;
    SetCurrentTexture(texture);
    const D3DCOLOR c = ToD3D(colour);
    // The centre plus count + 1 rim points, giving count triangles in the fan.
    std::vector<VertexTextured> v(static_cast<std::size_t>(count) + 2);
    const Vector2 mid = ScaleUV(texture, Vector2(0.5f, 0.5f));
    v[0] = {centre.x, centre.y, 0, c, mid.x, mid.y};
    const float start = startDegrees * kDegreesToRadians;
    float angle = start;
    for (int k = 1; k <= count + 1; ++k) {
        // The last rim point closes the slice at the sweep's end (also when
        // the sweep is a whole number of steps, where the remainder is 0).
        if (k == count + 1)
            angle = start + sweep;
        else
            angle = start + static_cast<float>(k - 1) * step;
        const float x = centre.x + radius * std::cos(angle), y = centre.y + radius * std::sin(angle);
        // The disc is mapped onto the whole picture: a rim point at angle 0 lands at u = 1, v =
        // 0.5, and one at 90 degrees lands at u = 0.5, v = 1.
        const Vector2 uv = ScaleUV(texture, Vector2((x - centre.x) / (2 * radius) + 0.5f, (y - centre.y) / (2 * radius) + 0.5f));
        v[static_cast<std::size_t>(k)] = {x, y, 0, c, uv.x, uv.y};
    }
    SetFVF(kFvfTextured);
    Draw(D3DPT_TRIANGLEFAN, static_cast<std::uint32_t>(count), v.data(), sizeof(VertexTextured), "DrawTexturedArc2d");
    CountTriangles(static_cast<std::uint32_t>(count));
}

void DX8Renderer::DrawPoint(const Vector2& position, float size, const Rgba& colour) {
    // Point size travels in the vertex (the PSIZE field), so each point can have its own size.
    const VertexPoint v = {position.x, position.y, 0, size, ToD3D(colour)};
    SetCurrentTexture(nullptr);
    SetFVF(kFvfPoint);
    Draw(D3DPT_POINTLIST, 1, &v, sizeof(VertexPoint), "DrawPoint");
    CountMiscPrimitives(1);
}

void DX8Renderer::DrawPoints(const Vector2* positions, int count, float size, const Rgba& colour) {
    // Null positions or a count that is not positive draw nothing.
    if (!positions || count <= 0) return;
    std::vector<VertexPoint> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = {positions[i].x, positions[i].y, 0, size, ToD3D(colour)};
    SetCurrentTexture(nullptr);
    SetFVF(kFvfPoint);
    Draw(D3DPT_POINTLIST, static_cast<std::uint32_t>(count), v.data(), sizeof(VertexPoint), "DrawPoints");
    CountMiscPrimitives(static_cast<std::uint32_t>(count));
}

void DX8Renderer::DrawLines(const Vector2* positions, int numPositions, int width, const Rgba& colour) {
    // Positions are taken in pairs, each pair drawn as a separate line. With an odd count, the
    // loop condition stops before the unpaired last point.
    TESK_ASSERT(numPositions % 2 == 0, "DX8Renderer", "DX8Renderer::DrawLines : numPositions must be an even number");
    for (int k = 0; k + 1 < numPositions; k += 2)
        DrawVector2d(positions[k], positions[k + 1], colour, colour, static_cast<float>(width));
}

void DX8Renderer::DrawGradientLines(const Vector2* positions, int numPositions, int thickness,
                                    const Rgba& endColour, const Rgba& startColour) {
    TESK_ASSERT(numPositions % 2 == 0, "DX8Renderer",
                "DX8Renderer::DrawGradientLines : numPositions must be an even number");
    // Thickness is drawn as stacked one-unit lines: thickness 3 draws each line at y, y - 1 and y
    // - 2. Values below 1 still give one pass.
    thickness = std::max(thickness, 1);
    for (int t = 0; t < thickness; ++t)
        for (int k = 0; k + 1 < numPositions; k += 2)
            DrawVector2d(Vector2(positions[k].x, positions[k].y - static_cast<float>(t)),
                         Vector2(positions[k + 1].x, positions[k + 1].y - static_cast<float>(t)), startColour,
                         endColour, static_cast<float>(thickness));
}

}  // namespace tesk
