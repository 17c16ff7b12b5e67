/*
 * Places and moves positions along linked sections. Setting and advancing delegate to
 * TrackSection::ResolvePosition, which may hand back another section and adjust the segment and
 * distance; the value and angle are derived afterwards. Distance queries walk the previous or next
 * links and sum section lengths. WalkMarks stamps a per-walk number on each section it passes, so
 * a looped link returns -1 instead of spinning. DistanceTo combines two forward walks, one from
 * each end, checking switches with SwitchRefuses when asked.
 */
#include "game/playfield/TrackPosition.h"

#include <algorithm>

#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"

namespace tesk {

namespace {
// One distance walk's visited sections: a fresh walk number, stamped on each
// section the walk passes.
class WalkMarks {
 public:
  // Each walk takes a new number, so stamps left by earlier walks never match it.
  WalkMarks() : m_mark(++s_lastMark) {
    if (m_mark == 0) m_mark = ++s_lastMark;  // after wrapping round, 0 stays "never"
  }
  // False when the walk passed the section already.
  bool Insert(const TrackSection* section) {
    // The stamp lives on the section itself, so no set is allocated per walk.
    if (section->m_walkMark == m_mark) return false;
    section->m_walkMark = m_mark;
    return true;
  }

 private:
  static unsigned s_lastMark;
  unsigned m_mark;
};
unsigned WalkMarks::s_lastMark = 0;

// Whether a move from `from` into `into` is refused by a switch standing at
// the joint (the junction switch or an end-of-track blocker that `from`
// does not share).
bool SwitchRefuses(const TrackSection* from, const TrackSection* into) {
  const TrackSwitch* sw = into->GetSwitch();
  // A switch shared by both sections never refuses the move; only one met at the joint into a new
  // switch is asked.
  if (sw && sw != from->GetSwitch() && !sw->CanPass(into)) return true;
  const TrackSwitch* blocker = into->GetEndOfTrackBlocker();
  if (blocker && blocker != from->GetEndOfTrackBlocker() && !blocker->CanPass(into)) return true;
  return false;
}
}  // namespace

void TrackPosition::SetSection(TrackSection* section) {
  m_section = section;
  m_segment = 0;
  m_distance = 0.0f;
  if (!m_section) {
    m_angle = 0.0f;
    m_value = 0.0f;
    return;
  }
  Resolve(true);
}

void TrackPosition::Set(TrackSection* section, int segment, float distance) {
  m_section = section;
  m_segment = segment;
  m_distance = distance;
  if (!m_section) {
    m_segment = 0;
    m_angle = 0.0f;
    m_value = 0.0f;
    return;
  }
  Resolve(true);
}

void TrackPosition::Resolve(bool recomputeAngle) {
  TrackSection* started = m_section;
  // ResolvePosition may carry the place into a linked section, rewriting the segment and distance
  // in place.
  m_section = started->ResolvePosition(m_segment, m_distance, m_point, m_scale);
  m_value = m_section->GetValueAt(m_segment, m_distance);
  if (recomputeAngle) m_angle = m_section->GetSegmentAngle(m_segment);
}

void TrackPosition::Advance(float delta) {
  m_distance += delta;
  // Without a section, the distance still accumulates but nothing is resolved.
  if (!m_section) return;
  const TrackSection* oldSection = m_section;
  const int oldSegment = m_segment;
  TrackSection* started = m_section;
  m_section = started->ResolvePosition(m_segment, m_distance, m_point, m_scale);
  m_value = m_section->GetValueAt(m_segment, m_distance);
  // The angle is recomputed only on a segment or section change; within one segment it stays.
  if (m_section != oldSection || m_segment != oldSegment) m_angle = m_section->GetSegmentAngle(m_segment);
}

void TrackPosition::AdvanceWithinSection(float delta) {
  if (!m_section || m_section->GetNumSegments() == 0) return;
  const float fromStart = GetDistanceFromSectionStart();
  const float ahead = m_section->m_length - fromStart;
  const float behind = fromStart;
  // Example: length 100, 90 from the start and delta 25 clamp to 10, giving a target of 100.
  delta = std::clamp(delta, -behind, ahead);
  // Placed from the section's own start so that rounding cannot carry the
  // position over the section's ends.
  const float target = std::clamp(fromStart + delta, 0.0f, m_section->m_length);
  int segment = 0;
  float distance = target;
  const int last = m_section->GetLastSegmentIndex();
  // Example: segments of 40 and 60 with target 50 give segment 1 at 10. A target of exactly 40
  // stays in segment 0 at 40, because the test is >.
  while (segment < last && distance > m_section->GetSegmentLength(segment)) {
    distance -= m_section->GetSegmentLength(segment);
    ++segment;
  }
  distance = std::min(distance, m_section->GetSegmentLength(segment));
  const int oldSegment = m_segment;
  m_segment = segment;
  m_distance = distance;
  Resolve(segment != oldSegment);
}

void TrackPosition::MoveToNextSection() {
  if (!m_section) return;
  m_section = m_section->m_next;
  m_segment = 0;
  m_distance = 0.0f;
  if (m_section) Resolve(true);
}

void TrackPosition::MoveToPreviousSectionEnd() {
  if (!m_section) return;
  m_section = m_section->m_previous;
  // A missing or empty previous section leaves segment 0 at distance 0.
  if (!m_section || m_section->GetNumSegments() == 0) {
    m_segment = 0;
    m_distance = 0.0f;
    if (m_section) Resolve(true);
    return;
  }
  m_segment = m_section->GetLastSegmentIndex();
  m_distance = m_section->GetSegmentLength(m_segment);
  Resolve(true);
}

Vector2 TrackPosition::GetDirection() const {
  return m_section ? m_section->GetSegmentDirection(m_segment) : Vector2();
}

bool TrackPosition::IsPastEnd() const {
  if (!m_section || m_section->GetNumSegments() == 0) return true;
  // A negative distance before the start does not count as past the end.
  return m_distance > m_section->GetSegmentLength(m_segment);
}

float TrackPosition::GetDistanceFromSectionStart() const {
  return m_section ? m_section->GetDistanceFromSectionStart(m_segment, m_distance) : m_distance;
}

float TrackPosition::GetDistanceFromStart() const {
  if (!m_section) return -1.0f;
  float d = GetDistanceFromSectionStart();
  WalkMarks visited;
  visited.Insert(m_section);
  for (const TrackSection* s = m_section->m_previous; s; s = s->m_previous) {
    if (!visited.Insert(s)) return -1.0f;
    d += s->m_length;
  }
  return d;
}

float TrackPosition::GetDistanceToEnd() const {
  if (!m_section) return -1.0f;
  // Starting negative makes the full length of this section count only its remainder. Example: 30
  // into a 100-long section followed by a 50-long one gives 120.
  float r = -GetDistanceFromSectionStart();
  WalkMarks visited;
  for (const TrackSection* s = m_section; s; s = s->m_next) {
    if (!visited.Insert(s)) return -1.0f;
    r += s->m_length;
  }
  return r;
}

float TrackPosition::ForwardDistanceTo(const TrackPosition& other, bool ignoreSwitches) const {
  if (!m_section || !other.m_section) return -1.0f;
  // On the same section this returns other's offset minus this one, which is negative when other
  // is behind. DistanceTo then tries the reverse walk.
  float sum = -GetDistanceFromSectionStart();
  const TrackSection* current = m_section;
  WalkMarks visited;
  while (current != other.m_section) {
    if (!visited.Insert(current)) return -1.0f;
    sum += current->m_length;
    const TrackSection* next = current->m_next;
    if (!next) return -1.0f;
    if (!ignoreSwitches && SwitchRefuses(current, next)) return -1.0f;
    current = next;
  }
  return sum + other.GetDistanceFromSectionStart();
}

float TrackPosition::DistanceTo(const TrackPosition& other, bool searchBackFirst, bool respectSwitches) const {
  // Answers kNotConnected, not -1, so a negative result always means behind.
  if (!m_section || !other.m_section) return kNotConnected;
  const bool ignoreSwitches = !respectSwitches;
  // The order only matters where both walks can reach the other position, as on looped links.
  if (!searchBackFirst) {
    const float f = ForwardDistanceTo(other, ignoreSwitches);
    if (f >= 0.0f) return f;
    const float b = other.ForwardDistanceTo(*this, ignoreSwitches);
    if (b >= 0.0f) return -b;
  } else {
    const float b = other.ForwardDistanceTo(*this, ignoreSwitches);
    if (b >= 0.0f) return -b;
    const float f = ForwardDistanceTo(other, ignoreSwitches);
    if (f >= 0.0f) return f;
  }
  return kNotConnected;
}

}  // namespace tesk
