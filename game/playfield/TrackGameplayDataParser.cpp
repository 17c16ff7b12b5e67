/*
 * Applies a track's gameplay data file to an already built Track: scale range keys, plus blocks
 * that flag sections, fix speeds at section ends, select switch legs and place switch pivots and
 * gates. Section names are looked up on the track, and point names in the map passed in at
 * construction. After parsing, FinishSpeeds fills default speeds at heads, ends and junctions,
 * spreads speeds linearly along runs, has each section compute its vertex speeds and finds the
 * greatest danger distance. Read and ReadText both run Parse before FinishSpeeds, since the spread
 * depends on which vertices the file gave explicit speeds.
 */
#include "game/playfield/TrackGameplayDataParser.h"

#include <sstream>
#include <unordered_map>

#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/VisitedSections.h"

namespace tesk {

namespace {
using ValidationError = GameDataParser::ValidationError;

// Formats with stream defaults, so 2.5f reads "2.5".
std::string FloatText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
}  // namespace

TrackGameplayDataParser::TrackGameplayDataParser(Track& track, const std::vector<TrackSection*>& endSections,
                                                 const std::map<std::string, Vector2>& namedPoints)
    : m_track(track), m_endSections(endSections), m_namedPoints(namedPoints) {}

// Returns false and changes nothing when no file system is present or the file does not exist;
// errors thrown while parsing are not caught here.
bool TrackGameplayDataParser::Read(const TeskPath& path) {
  PlatformFileSystem* fs = GetFileSystem();
  if (!fs || !fs->DoesFileExist(path)) return false;
  ParseFile file(path, ParseBuffer::kThrowSyntaxErrors, 1);
  Parse(file);
  FinishSpeeds();
  return true;
}

void TrackGameplayDataParser::ReadText(const std::string& text, const std::string& name) {
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();  // as the file reader does; line breaks stay
  Parse(buffer);
  FinishSpeeds();
}

void TrackGameplayDataParser::Parse(ParseBuffer& buffer) {
  // An empty file sets nothing (the parser refuses a buffer at its end).
  if (buffer.IsAtEnd()) return;
  // Starting from the track's current values means a key left out keeps the existing scale;
  // SetScaleRange is reached only after the whole file has parsed.
  float minScale = m_track.GetMinScale();
  float maxScale = m_track.GetMaxScale();
  GameDataParser parser(buffer);
  parser.AddOptionalKey<float>("MinScale", minScale);
  parser.AddOptionalKey<float>("MaxScale", maxScale);
  // Turns a TrackSection member function into a block handler that reads one section name and
  // calls that function on the section.
  auto flag = [this](void (TrackSection::*apply)()) {
    return [this, apply](ParseBuffer& b) { ApplyToSection(b, apply); };
  };
  parser.AddBlockHandler("Danger", flag(&TrackSection::FlagDangerFromHere));
  parser.AddBlockHandler("SpawnRestrictive", flag(&TrackSection::FlagSpawnRestrictiveBackFromHere));
  parser.AddBlockHandler("Underwater", flag(&TrackSection::SetUnderwater));
  parser.AddBlockHandler("Occluded", flag(&TrackSection::SetOccluded));
  parser.AddBlockHandler("Shadowed", flag(&TrackSection::SetShadowed));
  parser.AddBlockHandler("Unshootable", flag(&TrackSection::SetUnshootable));
  parser.AddBlockHandler("EndSpeed", [this](ParseBuffer& b) { ReadSpeed(b, true); });
  parser.AddBlockHandler("StartSpeed", [this](ParseBuffer& b) { ReadSpeed(b, false); });
  parser.AddBlockHandler("SwitchState", [this](ParseBuffer& b) { ReadSwitchState(b); });
  parser.AddBlockHandler("SwitchGate", [this](ParseBuffer& b) { ReadSwitchGateBlock(b); });
  parser.Parse();
  m_track.SetScaleRange(minScale, maxScale);
}

TrackSection* TrackGameplayDataParser::FindSection(ParseBuffer& buffer) {
  const std::string name = buffer.ReadString();
  TrackSection* section = m_track.FindSectionByName(name);
  // An unknown name throws a ValidationError through the parser instead of skipping the block.
  if (!section) throw ValidationError("Could not find section named '" + name + "'.");
  return section;
}

Vector2 TrackGameplayDataParser::ReadPoint(ParseBuffer& buffer) {
  // A quoted value is a named point from the track file, already in canvas coordinates; anything
  // else is read directly from the buffer as a vector.
  if (buffer.PeekChar() == '"') {
    const std::string name = buffer.ReadQuotedString(false);
    auto it = m_namedPoints.find(name);
    if (it == m_namedPoints.end()) throw ValidationError("Could not find named point '" + name + "'.");
    return it->second;
  }
  return buffer.ReadVector2();
}

void TrackGameplayDataParser::ApplyToSection(ParseBuffer& buffer, void (TrackSection::*apply)()) {
  TrackSection* section = FindSection(buffer);
  (section->*apply)();
}

void TrackGameplayDataParser::ReadSpeed(ParseBuffer& buffer, bool atEnd) {
  TrackSection* section = FindSection(buffer);
  const float speed = buffer.ReadFloat();
  if (section->m_vertices.empty()) return;
  // EndSpeed sets the section's last vertex and StartSpeed its first.
  TrackVertex* vertex = atEnd ? section->m_vertices.back() : section->m_vertices.front();
  // The first value marks the vertex explicit; repeating the same value is accepted and a
  // different one throws, so EndSpeed "a" 5 twice passes and a later EndSpeed "a" 6 fails.
  if (!vertex->speedSetExplicitly) {
    vertex->speed = speed;
    vertex->speedSetExplicitly = true;
  } else if (vertex->speed != speed) {
    throw ValidationError("Error when parsing speed for section '" + section->m_name +
                          "', speed was already set to value " + FloatText(vertex->speed) +
                          ", trying to set it to " + FloatText(speed) + ".");
  }
}

void TrackGameplayDataParser::ReadSwitchState(ParseBuffer& buffer) {
  TrackSection* section = FindSection(buffer);
  TrackSection* leg = FindSection(buffer);
  TrackSwitch* sw = section->GetSwitch();
  if (!sw || !sw->HasLegs()) throw ValidationError("Section named '" + section->m_name + "' is not a switch section.");
  // SelectLeg answers false when the second section is not one of this switch's legs.
  if (!sw->SelectLeg(leg)) {
    throw ValidationError("Section named '" + leg->m_name + "' is not a leg section for section '" +
                          section->m_name + "'.");
  }
}

void TrackGameplayDataParser::ReadSwitchGateBlock(ParseBuffer& buffer) {
  GameDataParser block(buffer);
  block.AddRequiredBlockHandler("Pivot", [this](ParseBuffer& b) { ReadPivot(b); });
  block.AddRequiredBlockHandler("Leg", [this](ParseBuffer& b) { ReadLeg(b); });
  block.AddBlockHandler("Hidden", [this](ParseBuffer& b) { ReadHidden(b); });
  block.ParseBlock();
}

void TrackGameplayDataParser::ReadPivot(ParseBuffer& buffer) {
  TrackSection* section = FindSection(buffer);
  const Vector2 point = ReadPoint(buffer);
  TrackSwitch* sw = section->GetSwitch();
  if (!sw || !sw->HasLegs()) throw ValidationError("Section named '" + section->m_name + "' is not a switch section.");
  sw->m_pivot = point;
}

void TrackGameplayDataParser::ReadLeg(ParseBuffer& buffer) {
  TrackSection* section = FindSection(buffer);
  const Vector2 point = ReadPoint(buffer);
  TrackSwitch* sw = section->GetSwitch();
  if (!sw || !sw->HasLegs()) throw ValidationError("Section named '" + section->m_name + "' is not a switch section.");
  const int leg = sw->GetLegIndex(section);
  if (leg < 0) throw ValidationError("Section named '" + section->m_name + "' is not a switch leg.");
  (leg == 0 ? sw->m_leg0Gate : sw->m_leg1Gate) = point;
}

void TrackGameplayDataParser::ReadHidden(ParseBuffer& buffer) {
  TrackSection* section = FindSection(buffer);
  // A section without a switch is accepted silently.
  if (TrackSwitch* sw = section->GetSwitch()) sw->SetActive(false);
}

void TrackGameplayDataParser::FinishSpeeds() {
  // Defaults come first so each run has speeds at both ends; ComputeVertexSpeeds then works from
  // the spread section-start speeds, and the danger distance comes last, over the flags set while
  // parsing.
  SetDefaultEndSpeeds();
  SetDefaultJunctionSpeeds();
  for (TrackSection* start : m_track.GetHeadSections()) SpreadSpeedsFrom(start);
  for (TrackSection* section : m_track.GetSections()) section->ComputeVertexSpeeds();
  for (TrackSection* start : m_track.GetHeadSections()) start->FlagSpawnRestrictiveBackFromHere();
  ComputeDangerDistance();
}

void TrackGameplayDataParser::SetDefaultEndSpeeds() {
  for (TrackSection* start : m_track.GetHeadSections()) {
    if (start->m_vertices.empty()) continue;
    TrackVertex* first = start->m_vertices.front();
    // Start speeds given by the file are left alone.
    if (!first->speedSetExplicitly) first->speed = DefaultTrackStartSpeed.value;
  }
  for (TrackSection* end : m_endSections) {
    if (end->m_vertices.empty()) continue;
    TrackVertex* last = end->m_vertices.back();
    if (!last->speedSetExplicitly) last->speed = DefaultTrackEndSpeed.value;
  }
}

void TrackGameplayDataParser::SetDefaultJunctionSpeeds() {
  for (TrackSwitch* sw : m_track.GetSwitches()) {
    TrackVertex* vertex = sw->HasLegs() ? sw->GetJunctionVertex() : nullptr;
    // Only a junction vertex that still has no speed gets the default.
    if (vertex && !vertex->HasSpeed()) vertex->speed = DefaultTrackSwitchJunctionSpeed.value;
  }
}

void TrackGameplayDataParser::SpreadSpeedsFrom(TrackSection* start) {
  // Each run start is taken once, so looping links end.
  VisitedSections visited;
  std::vector<TrackSection*> pending{start};
  while (!pending.empty()) {
    TrackSection* c = pending.back();
    pending.pop_back();
    // m_speedSpreadDone marks sections already given a speed by an earlier run or head, so they
    // are not redone.
    while (c && !c->m_speedSpreadDone && visited.Insert(c)) {
      TrackSection* r = FindSpeedRunEnd(c);
      if (r != c) SpreadSpeedOverRun(c, r);
      const TrackSwitch* sw = r->GetSwitch();
      // At a split whose junction is this run's end, both legs are queued; leg 0 is pushed last
      // and so handled first, and the walk along m_next stops here.
      if (sw && sw->HasLegs() && sw->IsSplit() && sw->GetJunction() == r) {
        pending.push_back(sw->GetLeg(1));
        pending.push_back(sw->GetLeg(0));
        break;
      }
      c = r->m_next;
    }
  }
}

TrackSection* TrackGameplayDataParser::FindSpeedRunEnd(TrackSection* start) const {
  VisitedSections visited;
  TrackSection* section = start;
  for (;;) {
    visited.Insert(section);
    // A run ends at the first section whose last vertex has a speed, at the track end, or before
    // looping back into a section already seen.
    if (!section->m_vertices.empty() && section->m_vertices.back()->HasSpeed()) return section;
    TrackSection* next = section->m_next;
    if (!next || visited.Contains(next)) return section;
    section = next;
  }
}

// Each section after the first, up to the last, gets its first-vertex speed by linear
// interpolation over distance from the run start. With first of length 10 at speed 2 and last of
// length 30 ending at speed 8, total is 40 and last's start gets 2·0.75 + 8·0.25 = 3.5.
void TrackGameplayDataParser::SpreadSpeedOverRun(TrackSection* first, TrackSection* last) {
  if (first->m_vertices.empty() || last->m_vertices.empty()) return;
  const float a = first->m_vertices.front()->speed;
  const float b = last->m_vertices.back()->speed;
  float total = 0.0f;
  {
    VisitedSections visited;
    for (TrackSection* s = first; s && visited.Insert(s); s = s->m_next) {
      total += s->m_length;
      if (s == last) break;
    }
  }
  float d = first->m_length;
  VisitedSections visited;
  visited.Insert(first);
  for (TrackSection* s = first->m_next; s && visited.Insert(s); s = s->m_next) {
    const float f = total > 0.0f ? d / total : 0.0f;
    if (!s->m_vertices.empty()) {
      s->m_vertices.front()->speed = a * (1.0f - f) + b * f;
      // Cleared so the spread value counts as derived, not as a value from the file.
      s->m_vertices.front()->speedSetExplicitly = false;
    }
    s->m_speedSpreadDone = true;
    if (s == last) break;
    d += s->m_length;
  }
}

void TrackGameplayDataParser::ComputeDangerDistance() {
  // The distance from each Danger section's start to the end of the track
  // (what a position at its start answers), worked out once per section
  // along the next links: -1 for sections whose links loop.
  std::unordered_map<const TrackSection*, float> toEnd;
  auto distanceToEnd = [&toEnd](const TrackSection* start) {
    std::vector<const TrackSection*> path;
    VisitedSections onPath;
    const TrackSection* s = start;
    // Walks forward until it reaches a section already worked out, the track end, or a section
    // already on this walk.
    while (s && !toEnd.count(s) && onPath.Insert(s)) {
      path.push_back(s);
      s = s->m_next;
    }
    // Null means the track end, giving 0; a cached section gives its value; otherwise the walk
    // came back onto itself, a loop, giving -1. D of length 5, then E of length 7, then nothing
    // caches E at 7 and D at 12.
    float rest = !s ? 0.0f : (toEnd.count(s) ? toEnd[s] : -1.0f);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      rest = rest < 0.0f ? -1.0f : rest + (*it)->m_length;
      toEnd[*it] = rest;
    }
    return toEnd[start];
  };
  bool any = false;
  float greatest = 0.0f;
  for (TrackSection* section : m_track.GetSections()) {
    if (!section->m_danger) continue;
    const float distance = distanceToEnd(section);
    // A looping track has no end: such a section adds nothing.
    if (distance < 0.0f) continue;
    if (!any || distance > greatest) greatest = distance;
    any = true;
  }
  // Without any finite Danger distance, m_dangerDistance keeps its earlier value.
  if (any) m_dangerDistance = greatest;
}

}  // namespace tesk
