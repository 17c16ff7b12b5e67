#pragma once
// TrackPosition: a place on the track — a section, a segment of it and a
// distance into that segment — with the values derived from them: the point,
// the draw scale for its depth, the segment's direction in degrees and the
// track speed there. Every mover stands on one and copies it freely to look
// ahead or behind.
//
//   TrackPosition p(track.GetFirstSection());
//   p.Advance(speed * dt);                      // crosses linked sections
//   float gap = p.DistanceTo(other);            // + ahead, - behind
//
// Past the end of the track a position keeps the last segment with a
// distance above its length (IsPastEnd); before the start it keeps segment
// 0 with a negative distance. Distance queries follow the links with a
// visited set, so looping links answer -1 (or "not connected") instead of
// running forever.

#include <limits>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace tesk {

class TrackSection;

class TrackPosition {
 public:
  // What DistanceTo answers for positions that are not connected.
  static constexpr float kNotConnected = std::numeric_limits<float>::max();

  TrackPosition() = default;
  explicit TrackPosition(TrackSection* section) { SetSection(section); }

  // Start of the section (segment 0, distance 0), resolved.
  void SetSection(TrackSection* section);
  // The given place, resolved.
  void Set(TrackSection* section, int segment, float distance);
  // Moves by a signed distance along the track, across linked sections.
  void Advance(float delta);
  // Moves by delta clamped so as not to leave the current section.
  void AdvanceWithinSection(float delta);
  // Start of the next linked section / end of the previous one; null when
  // there is no such link.
  void MoveToNextSection();
  void MoveToPreviousSectionEnd();

  Vector2 GetDirection() const;
  Vector2 GetPoint2D() const { return Vector2(m_point.x, m_point.y); }
  bool IsPastEnd() const;
  // Off the track: no section, or beyond its segment's length.
  bool IsOffTrack() const { return IsPastEnd(); }
  // The distance from this position's section start.
  float GetDistanceFromSectionStart() const;
  // From the start of the track / to its end; -1 when the links loop.
  float GetDistanceFromStart() const;
  float GetDistanceToEnd() const;
  // The distance searched forward through next links; negative when other
  // is not ahead (or a switch refuses, unless ignoreSwitches).
  float ForwardDistanceTo(const TrackPosition& other, bool ignoreSwitches) const;
  // Signed track distance to other (+ when other lies ahead), or
  // kNotConnected.
  float DistanceTo(const TrackPosition& other, bool searchBackFirst = false,
                   bool respectSwitches = false) const;

  TrackSection* GetSection() const { return m_section; }
  int GetSegment() const { return m_segment; }
  float GetDistance() const { return m_distance; }
  const Vector3& GetPoint() const { return m_point; }
  float GetScale() const { return m_scale; }
  float GetAngle() const { return m_angle; }
  float GetValue() const { return m_value; }

 private:
  // Resolves (segment, distance) from the current section; recomputes the
  // value always and the angle when asked.
  void Resolve(bool recomputeAngle);

  int m_segment = 0;
  TrackSection* m_section = nullptr;
  float m_distance = 0.0f;
  Vector3 m_point;
  float m_scale = 1.0f;
  float m_angle = 0.0f;
  float m_value = 0.0f;
};

}  // namespace tesk
