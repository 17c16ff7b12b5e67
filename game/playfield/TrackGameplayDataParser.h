#pragma once
// TrackGameplayDataParser: reads a map's gameplay data file (beside the
// track file: "pathGamePlayData.txt" for "path.trk") into the Track being
// built: the depth scale range, vertex speeds, section flags, switch states
// and gate geometry; then completes the speeds of every vertex, marks every
// track start SpawnRestrictive and computes the danger distance.
//
//     MinScale 0.6
//     StartSpeed Entry 900
//     EndSpeed Exit 40
//     Danger NearEnd
//     SwitchState Fork LeftBranch
//     SwitchGate { Pivot Fork "forkPivot"  Leg LeftBranch (300, -200) }
//
// Sections are named by a bare word or a quoted string (ignoring case);
// points by a quoted named point of the track file or a literal (x, y) in
// canvas coordinates. Bad values raise GameDataParser::ValidationError with
// the file, line and key; the map load fails with it.

#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class ParseBuffer;
class Track;
class TrackSection;

class TrackGameplayDataParser {
 public:
  TrackGameplayDataParser(Track& track, const std::vector<TrackSection*>& endSections,
                          const std::map<std::string, Vector2>& namedPoints);

  // False when the file does not exist (nothing else happens); otherwise
  // parses it, finishes the speeds and answers true.
  bool Read(const TeskPath& path);
  // The same over a text named `name` in messages.
  void ReadText(const std::string& text, const std::string& name);

  float GetDangerDistance() const { return m_dangerDistance; }

  // The completion steps after the whole file is read.
  void FinishSpeeds();

 private:
  void Parse(ParseBuffer& buffer);
  void ApplyToSection(ParseBuffer& buffer, void (TrackSection::*apply)());
  void ReadSpeed(ParseBuffer& buffer, bool atEnd);
  void ReadSwitchState(ParseBuffer& buffer);
  void ReadSwitchGateBlock(ParseBuffer& buffer);
  void ReadPivot(ParseBuffer& buffer);
  void ReadLeg(ParseBuffer& buffer);
  void ReadHidden(ParseBuffer& buffer);
  TrackSection* FindSection(ParseBuffer& buffer);
  Vector2 ReadPoint(ParseBuffer& buffer);

  void SetDefaultEndSpeeds();
  void SetDefaultJunctionSpeeds();
  void SpreadSpeedsFrom(TrackSection* start);
  TrackSection* FindSpeedRunEnd(TrackSection* start) const;
  void SpreadSpeedOverRun(TrackSection* first, TrackSection* last);
  void ComputeDangerDistance();

  Track& m_track;
  const std::vector<TrackSection*>& m_endSections;
  const std::map<std::string, Vector2>& m_namedPoints;
  float m_dangerDistance = 0.0f;
};

}  // namespace tesk
