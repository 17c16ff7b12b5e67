/*
 * Measures each section as a chain of planar segments and answers questions about places on it:
 * where a place lies, which section it ends on, and the speed and direction there. WalkDistance is
 * the core. ResolvePosition and GetValueAt call it first, so any place, even one far outside a
 * segment, is moved onto linked sections before it is looked up. The segment lengths computed here
 * feed the walk, the speed spreading and the distance sums, so they must be rebuilt whenever the
 * vertices move. The two flag walks spread Danger forward and SpawnRestrictive backward across
 * switches. The debug drawing reads those flags and the vertex speeds.
 */
#include "game/playfield/TrackSection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/VisitedSections.h"

namespace tesk {

// Off by default. While it is off, DrawDebug draws only the label.
bool TrackSection::s_drawPathSections = false;

TrackSection::TrackSection(std::string name, std::vector<TrackVertex*> vertices)
    : m_name(std::move(name)), m_vertices(std::move(vertices)) {
  // Lengths are computed at once, so a new section can be walked and measured straight away.
  ComputeSegmentLengths();
}

// For example, vertices (0,0), (3,4) and (3,10) give segment lengths 5 and 6 and a total of 11.
void TrackSection::ComputeSegmentLengths() {
  m_segmentLengths.clear();
  m_length = 0.0f;
  // With fewer than two vertices there are no segments and the length is 0. The walks treat such a
  // section as having nowhere to go.
  if (m_vertices.size() < 2) return;
  m_segmentLengths.reserve(m_vertices.size() - 1);
  for (std::size_t i = 1; i < m_vertices.size(); ++i) {
    const Vector3& a = m_vertices[i - 1]->point;
    const Vector3& b = m_vertices[i]->point;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    m_segmentLengths.push_back(length);
    m_length += length;
  }
}

void TrackSection::GetStartPoint(Vector3& out) const {
  if (!m_vertices.empty()) out = m_vertices.front()->point;
}

void TrackSection::GetEndPoint(Vector3& out) const {
  if (!m_vertices.empty()) out = m_vertices.back()->point;
}

void TrackSection::GetMidPoint(Vector3& out) const {
  if (m_vertices.empty()) return;
  const Vector3& a = m_vertices.front()->point;
  const Vector3& b = m_vertices.back()->point;
  // This is the midpoint of the straight line from the first to the last vertex, z included, not a
  // point halfway along the path.
  out = a + (b - a) * 0.5f;
}

TrackSection* TrackSection::WalkDistance(int& segment, float& distance) {
  TrackSection* current = this;
  if (current->m_segmentLengths.empty()) {
    segment = 0;
    return current;
  }
  // An out-of-range starting segment is clamped first, so the indexing below stays inside the
  // vector.
  segment = std::clamp(segment, 0, current->GetLastSegmentIndex());
  for (;;) {
    const float length = current->m_segmentLengths[static_cast<std::size_t>(segment)];
    // A distance exactly equal to the length stays on this segment, at its end vertex.
    if (distance > length) {
      const float rest = distance - length;
      // A distance too large for the float to move by a segment stays put
      // rather than walking for ever.
      if (length > 0.0f && rest == distance) return current;
      distance = rest;
      ++segment;
      if (segment < current->GetNumSegments()) continue;
      // A next section with no segments counts as the end of the track.
      if (current->m_next && !current->m_next->m_segmentLengths.empty()) {
        current = current->m_next;
        segment = 0;
        continue;
      }
      segment = current->GetLastSegmentIndex();
      // The overshoot is put back on top of the last segment's length. With segments 50 and 60 and
      // no next section, s=0, d=130 becomes s=1, d=80, which is above 60. With a next section
      // whose first segment is 40, it ends there at s=0, d=20.
      distance += length;
      return current;
    }
    if (distance >= 0.0f) return current;
    // Negative: back into the previous segment or section.
    --segment;
    if (segment >= 0) {
      const float back = current->m_segmentLengths[static_cast<std::size_t>(segment)];
      // As on the forward side, a length too small to change the float stops the walk on the
      // segment it came from.
      if (back > 0.0f && distance + back == distance) {
        ++segment;
        return current;
      }
      distance += back;
      continue;
    }
    if (current->m_previous && !current->m_previous->m_segmentLengths.empty()) {
      TrackSection* previous = current->m_previous;
      const int last = previous->GetLastSegmentIndex();
      const float back = previous->m_segmentLengths[static_cast<std::size_t>(last)];
      if (back > 0.0f && distance + back == distance) {
        // The place stays at segment 0 of this section with its distance unchanged, rather than
        // moving into the previous section.
        segment = 0;
        return current;
      }
      current = previous;
      segment = last;
      distance += back;
      continue;
    }
    // Before the start of the track the place keeps its negative distance on segment 0.
    segment = 0;
    return current;
  }
}

TrackSection* TrackSection::ResolvePosition(int& segment, float& distance, Vector3& point, float& scale) {
  TrackSection* on = WalkDistance(segment, distance);
  // An empty or one-vertex section leaves scale untouched, and leaves point untouched too when the
  // section is empty.
  if (on->m_vertices.size() < 2) {
    if (!on->m_vertices.empty()) point = on->m_vertices.front()->point;
    return on;
  }
  const float length = on->m_segmentLengths[static_cast<std::size_t>(segment)];
  // A segment of no length stands at its first vertex.
  const float t = length > 0.0f ? distance / length : 0.0f;
  const Vector3& a = on->m_vertices[static_cast<std::size_t>(segment)]->point;
  const Vector3& b = on->m_vertices[static_cast<std::size_t>(segment) + 1]->point;
  // t is not limited to [0, 1], so places past either end extrapolate along the end segment. For
  // example, d=80 on a 60-long last segment gives t=1.33, a third of a segment beyond its end
  // vertex.
  point = a * (1.0f - t) + b * t;
  if (m_track) scale = m_track->GetScaleAt(point.z);
  return on;
}

// Unlike WalkDistance, this stays on this section and moves on when the distance equals a
// segment's length. With segments 50 and 60, a distance of 50 gives (1, 0), and 200 stays on the
// last segment as (1, 150). With no segments it gives (0, distance).
void TrackSection::PositionAtDistance(float distanceFromStart, TrackPosition& out) {
  int i = 0;
  const int count = GetNumSegments();
  while (i < count - 1 && m_segmentLengths[static_cast<std::size_t>(i)] <= distanceFromStart) {
    distanceFromStart -= m_segmentLengths[static_cast<std::size_t>(i)];
    ++i;
  }
  out.Set(this, i, distanceFromStart);
}

float TrackSection::SumSegmentLengthsBetween(int a, int b) const {
  const int low = std::min(a, b), high = std::max(a, b);
  float sum = 0.0f;
  // Only indexes low+1 to high-1 inside the segment range are summed. For example, a=-1 and b=2
  // add segments 0 and 1.
  for (int i = std::max(low + 1, 0); i < high && i < GetNumSegments(); ++i) {
    sum += m_segmentLengths[static_cast<std::size_t>(i)];
  }
  return sum;
}

float TrackSection::GetDistanceFromSectionStart(int segment, float distance) const {
  // A lower bound of -1 sums every segment before the given one. With segments 50 and 60, segment
  // 1 at distance 20 gives 70.
  return distance + SumSegmentLengthsBetween(-1, segment);
}

float TrackSection::GetValueAt(int segment, float distance) {
  // A fixed track speed wins before any walking. segment and distance are copies here, so the
  // caller's place is not normalised.
  if (m_track && m_track->HasFixedSpeed()) return m_track->GetFixedSpeed();
  TrackSection* on = WalkDistance(segment, distance);
  if (on->m_vertices.size() < 2) return 0.0f;
  const float length = on->m_segmentLengths[static_cast<std::size_t>(segment)];
  float t = length > 0.0f ? distance / length : 0.0f;
  // The test is written negated so that a NaN t also becomes 0. Above 1, t is left as is, so past
  // the end of the track the speed continues the last segment's trend, floored at 0 below.
  if (!(t > 0.0f)) t = 0.0f;
  const float a = on->m_vertices[static_cast<std::size_t>(segment)]->speed;
  const float b = on->m_vertices[static_cast<std::size_t>(segment) + 1]->speed;
  const float value = a * (1.0f - t) + b * t;
  return value > 0.0f ? value : 0.0f;
}

float TrackSection::GetSegmentAngle(int segment) const {
  if (segment < 0 || segment + 1 >= static_cast<int>(m_vertices.size())) return 0.0f;
  const Vector3& a = m_vertices[static_cast<std::size_t>(segment)]->point;
  const Vector3& b = m_vertices[static_cast<std::size_t>(segment) + 1]->point;
  // 57.29578 converts radians to degrees. For example, a segment from (0,0) to (0,-5) gives -90,
  // which is shifted to 270.
  float angle = std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
  if (angle < 0.0f) angle += 360.0f;
  if (angle >= 360.0f) angle -= 360.0f;
  return angle;
}

Vector2 TrackSection::GetSegmentDirection(int segment) const {
  // Segments out of range give the default vector.
  if (segment < 0 || segment + 1 >= static_cast<int>(m_vertices.size())) return Vector2();
  const Vector3& a = m_vertices[static_cast<std::size_t>(segment)]->point;
  const Vector3& b = m_vertices[static_cast<std::size_t>(segment) + 1]->point;
  Vector2 d(b.x - a.x, b.y - a.y);
  d.Normalize();
  return d;
}

// Needs the segment lengths and total length to be current. Inner vertices get speeds in
// proportion to the distance along the path, not to their index.
void TrackSection::ComputeVertexSpeeds() {
  if (m_vertices.size() < 2) return;
  TrackVertex* first = m_vertices.front();
  TrackVertex* last = m_vertices.back();
  if (!first->HasSpeed()) {
    LogSystem::Get().LogColored(Rgba::kRed, "Section %s speed not set at start.\n", m_name.c_str());
    return;
  }
  if (!last->HasSpeed()) {
    LogSystem::Get().LogColored(Rgba::kRed, "Section %s speed not set at end.\n", m_name.c_str());
    return;
  }
  const float a = first->speed, b = last->speed;
  float c = 0.0f;
  for (std::size_t i = 1; i + 1 < m_vertices.size(); ++i) {
    c += m_segmentLengths[i - 1];
    const float f = m_length > 0.0f ? c / m_length : 0.0f;
    // For example, segments 50 and 50 with end speeds 2 and 4 give the middle vertex 3. A total
    // length of 0 gives every inner vertex the start speed.
    m_vertices[i]->speed = a * (1.0f - f) + b * f;
    // Inner speeds are overwritten even if they were set explicitly, and they are marked as
    // derived.
    m_vertices[i]->speedSetExplicitly = false;
  }
}

// Uses an explicit stack, and follows m_next chains until VisitedSections::Insert returns false,
// so cycles and shared branches are flagged once and the walk ends.
void TrackSection::FlagDangerFromHere() {
  VisitedSections visited;
  std::vector<TrackSection*> pending{this};
  while (!pending.empty()) {
    TrackSection* section = pending.back();
    pending.pop_back();
    for (; section && visited.Insert(section); section = section->m_next) {
      section->m_danger = true;
      const TrackSwitch* sw = section->m_junctionSwitch;
      if (!sw || !sw->HasLegs()) continue;
      // m_next only reaches the currently selected leg. So at a merge a leg continues into the
      // junction, and at a split the junction pushes both legs, so Danger covers every branch
      // whatever the switch state. Leg 0 is pushed last, so it is walked first.
      if (!sw->IsSplit() && sw->IsLeg(section)) {
        pending.push_back(sw->GetJunction());
      } else if (sw->IsSplit() && sw->GetJunction() == section) {
        pending.push_back(sw->GetLeg(1));
        pending.push_back(sw->GetLeg(0));
      }
    }
  }
}

void TrackSection::FlagSpawnRestrictiveBackFromHere() {
  VisitedSections visited;
  std::vector<TrackSection*> pending{this};
  while (!pending.empty()) {
    TrackSection* section = pending.back();
    pending.pop_back();
    // This is the mirror of the Danger walk along m_previous. Only merge junctions fork backward,
    // so they push both legs, because the junction's m_previous names just one of them.
    for (; section && visited.Insert(section); section = section->m_previous) {
      section->m_spawnRestrictive = true;
      const TrackSwitch* sw = section->m_junctionSwitch;
      if (sw && sw->HasLegs() && !sw->IsSplit() && sw->GetJunction() == section) {
        pending.push_back(sw->GetLeg(1));
        pending.push_back(sw->GetLeg(0));
      }
    }
  }
}

void TrackSection::SetEndOfTrackBlockerActive(bool on) {
  // The blocker stands on its tail section; the section before it only
  // points at it, so each blocker is switched once.
  if (m_endOfTrackBlocker && m_endOfTrackBlocker->GetSection() == this) {
    m_endOfTrackBlocker->SetBlocking(on);
  }
}

std::string TrackSection::GetDebugLabel() const {
  if (m_spawnRestrictive && m_danger) return m_name + " (SR,D)";
  if (m_spawnRestrictive) return m_name + " (SR)";
  if (m_danger) return m_name + " (D)";
  return m_name;
}

namespace {
// The vertex speed is scaled by the track's speed modifier and scene factor, and shown raw when
// the section has no track.
float ShownSpeed(const TrackSection& section, const TrackVertex& vertex) {
  float speed = vertex.speed;
  if (section.m_track) speed *= section.m_track->GetSpeedModifier() * section.m_track->GetSceneSpeedFactor();
  return speed;
}

// Debug texts use the current font at height 16, unrotated.
void DrawDebugText(PlatformRenderer* renderer, const Vector2& at, const std::string& text, const Rgba& colour) {
  if (renderer) renderer->DrawText(at, WidenString(text), nullptr, colour, 16.0f, 0.0f);
}
}  // namespace

void TrackSection::DrawDebug(const Rgba& colour, PlatformRenderer* renderer) const {
  if (m_vertices.empty()) return;
  // Falls back to the shared renderer. Text calls below are skipped if there is still none.
  if (!renderer) renderer = GetRenderer();
  std::vector<Vector2> points;
  points.reserve(m_vertices.size());
  for (const TrackVertex* v : m_vertices) points.emplace_back(v->point.x, v->point.y);
  if (s_drawPathSections) {
    std::vector<Vector2> lines;
    // DrawLines takes pairs of end points, so each segment adds its two vertices.
    lines.reserve(points.size() * 2);
    for (std::size_t i = 1; i < points.size(); ++i) {
      lines.push_back(points[i - 1]);
      lines.push_back(points[i]);
    }
    if (renderer) {
      renderer->DrawPoints(points.data(), static_cast<int>(points.size()), 10.0f, Rgba(0, 255, 0, 255));
      if (!lines.empty()) renderer->DrawLines(lines.data(), static_cast<int>(lines.size()), 5, colour);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", ShownSpeed(*this, *m_vertices.front()));
    DrawDebugText(renderer, points.front() + Vector2(0.0f, -10.0f), text, Rgba(255, 255, 255, 255));
    // The end speed is written only on a section with no next section.
    if (!m_next) {
      std::snprintf(text, sizeof text, "%.2f", ShownSpeed(*this, *m_vertices.back()));
      DrawDebugText(renderer, points.back() + Vector2(0.0f, -10.0f), text, Rgba(255, 255, 255, 255));
    }
  }
  DrawDebugLabel(colour, renderer);
}

void TrackSection::DrawDebugLabel(const Rgba& colour, PlatformRenderer* renderer) const {
  if (m_vertices.empty()) return;
  if (!renderer) renderer = GetRenderer();
  const Vector3& first = m_vertices.front()->point;
  // The label sits 25 units above the first vertex, clear of the speed text 10 units above it.
  DrawDebugText(renderer, Vector2(first.x, first.y) + Vector2(0.0f, -25.0f), GetDebugLabel(), colour);
}

}  // namespace tesk
