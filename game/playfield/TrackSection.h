#pragma once
// TrackSection: one named polyline of the level's track, in canvas units,
// linked to the section before it and the one after it. Sections form the
// track's graph: where two sections meet one a TrackSwitch decides which way
// the links point. The track-file reader creates and links them, the
// gameplay data gives them speeds and flags, the Track owns them.
//
// A place on a section is (segment s, distance d): d measured from vertex s
// along segment s. The walking operations accept places outside a segment
// and bring them back, crossing into linked sections:
//
//   int s = 0; float d = 130.0f;
//   TrackSection* on = section->WalkDistance(s, d);   // may be a later section
//
// The walk never clamps at the ends of the track: past the end a place stays
// on the last segment with d above its length, before the start on segment 0
// with a negative d (pieces waiting to enter, or running off).

#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "game/playfield/Players.h"
#include "game/playfield/TrackVertex.h"

namespace tesk {

class Track;
class TrackSwitch;
class EndOfTrackBlockerSwitch;
class TrackPosition;
class PlatformRenderer;

class TrackSection {
 public:
  // Copies the name and vertex list, clears flags and links, computes the
  // segment lengths.
  TrackSection(std::string name, std::vector<TrackVertex*> vertices);
  TrackSection(const TrackSection&) = delete;
  TrackSection& operator=(const TrackSection&) = delete;

  // Rebuilds the segment lengths (planar, z ignored) and the total length.
  void ComputeSegmentLengths();

  // First vertex, last vertex, and the middle of the two; untouched when the
  // section has no vertex.
  void GetStartPoint(Vector3& out) const;
  void GetEndPoint(Vector3& out) const;
  void GetMidPoint(Vector3& out) const;
  // The section's vertices in order (shared with the track).
  const std::vector<TrackVertex*>& GetVertices() const { return m_vertices; }

  int GetNumSegments() const { return static_cast<int>(m_segmentLengths.size()); }
  int GetLastSegmentIndex() const { return GetNumSegments() - 1; }
  float GetSegmentLength(int segment) const { return m_segmentLengths[static_cast<std::size_t>(segment)]; }

  // Normalises a place, possibly into a linked section; answers the section
  // the place ends on.
  TrackSection* WalkDistance(int& segment, float& distance);
  // Walks like WalkDistance and gives the point there and, when this section
  // has its track, the draw scale (otherwise `scale` is left alone). Past the
  // ends of the track the point continues along the end segment.
  TrackSection* ResolvePosition(int& segment, float& distance, Vector3& point, float& scale);
  // Places `out` at a distance (below the length) from the first vertex.
  void PositionAtDistance(float distanceFromStart, TrackPosition& out);
  // The lengths of the segments strictly between a and b.
  float SumSegmentLengthsBetween(int a, int b) const;
  // The distance from the first vertex to a place on this section.
  float GetDistanceFromSectionStart(int segment, float distance) const;
  // The speed at a place (never negative), or the track's fixed speed.
  float GetValueAt(int segment, float distance);
  // Direction of a segment in degrees, [0, 360); and as a unit vector.
  float GetSegmentAngle(int segment) const;
  Vector2 GetSegmentDirection(int segment) const;

  // Spreads the first and last vertex speeds over the inner vertices; a
  // missing end speed is logged and nothing changes.
  void ComputeVertexSpeeds();

  // Sets Danger here and on everything after (through switches too).
  void FlagDangerFromHere();
  // Sets SpawnRestrictive here and on everything before.
  void FlagSpawnRestrictiveBackFromHere();
  void SetOccluded() { m_occluded = true; }
  void SetUnshootable() { m_unshootable = true; }
  void SetUnderwater() { m_underwater = true; }
  void SetShadowed() { m_shadowed = true; }

  // The switch this section is junction or leg of; null when none.
  TrackSwitch* GetSwitch() const { return m_junctionSwitch; }
  void SetSwitch(TrackSwitch* trackSwitch) { m_junctionSwitch = trackSwitch; }
  // The end-of-track blocker on this section (a tail section and the one
  // before it); kept apart from the junction switch so neither hides the
  // other.
  EndOfTrackBlockerSwitch* GetEndOfTrackBlocker() const { return m_endOfTrackBlocker; }
  void SetEndOfTrackBlocker(EndOfTrackBlockerSwitch* blocker) { m_endOfTrackBlocker = blocker; }
  // Switches the blocking of this section's own end-of-track blocker.
  void SetEndOfTrackBlockerActive(bool on);

  // The debug label: the name with " (SR,D)", " (SR)" or " (D)".
  std::string GetDebugLabel() const;
  // Immediate debug drawing through the renderer (points, segments and
  // speeds while the path-sections flag is on; the label always).
  void DrawDebug(const Rgba& colour, PlatformRenderer* renderer = nullptr) const;
  void DrawDebugLabel(const Rgba& colour, PlatformRenderer* renderer = nullptr) const;

  // The path-sections flag ("TogglePathSections").
  static bool s_drawPathSections;

  Track* m_track = nullptr;
  std::string m_name;
  std::vector<TrackVertex*> m_vertices;
  std::vector<float> m_segmentLengths;
  TrackSwitch* m_junctionSwitch = nullptr;
  EndOfTrackBlockerSwitch* m_endOfTrackBlocker = nullptr;
  TrackSection* m_previous = nullptr;
  TrackSection* m_next = nullptr;
  bool m_danger = false;
  bool m_spawnRestrictive = false;
  bool m_occluded = false;
  bool m_unshootable = false;
  bool m_underwater = false;
  bool m_speedSpreadDone = false;
  bool m_shadowed = false;
  float m_length = 0.0f;
  int m_trackData = 0;
  // Marks of the distance walks (TrackPosition): the number of the last walk
  // that passed this section, so that each walk knows its visited sections
  // without a set of its own. Main thread only.
  mutable unsigned m_walkMark = 0;
  // The player of the track start this section belongs to (head and tail
  // sections; set by the Track).
  Players m_player = PLAYER_NONE;
};

}  // namespace tesk
