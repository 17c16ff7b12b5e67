#pragma once
// Track: the level's whole path. It takes over the vertices, sections,
// switches and reflectors a TrackFile read, reads the map's gameplay data,
// knows the depth-to-scale rule and the track's box, keeps the order in
// which trains start on the entry ("head") sections and which player each
// belongs to, puts an end-of-track blocker on every exit ("tail") section,
// and answers what movers need: which switches a move may pass and which
// sections it crossed. It also carries the track-wide speed state that
// scenes and events set.
//
//   TrackFile file(TeskPath("GameDataPath", "maps/vale/path.trk"));
//   if (!file.IsValid()) ... file.GetError() ...
//   Track track(file, false, 0);                // reads pathGamePlayData.txt
//   TrackPosition p(track.GetNextStartingSection());
//
// Events handled (unless display-only): "OnGameLostBegin", "OnGameWonBegin"
// (level over), "SetTrackReverse" ("Reverse"), "SetTrackSpeedModifier"
// ("SpeedModifier").

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/math/Vector3.h"
#include "engine/files/TeskPath.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/TrackReflector.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrackVertex.h"

namespace tesk {

class RenderQueue;
class PlatformRenderer;
class TrackFile;

class Track {
 public:
  // Takes the file's objects over and reads the gameplay data file beside
  // the track file (its name without extension + "GamePlayData.txt"). A
  // display-only track (the puzzle queue) gets no blockers and no handlers.
  // Gameplay-data errors throw (the objects are freed).
  Track(TrackFile& file, bool displayOnly, int twoPlayer);
  // The same with the gameplay data given as text (tools and tests); null
  // means there is none.
  Track(TrackFile& file, bool displayOnly, int twoPlayer, const std::string* gamePlayDataText);
  virtual ~Track();
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  TrackSection* FindSectionByName(const std::string& name) const;
  TrackSection* GetSectionByName(std::string name) const { return FindSectionByName(name); }
  TrackSection* FindHeadSectionByName(const std::string& name) const;
  void BuildStartingSectionOrder(const std::vector<std::string>& names);
  // The next section of the starting order, round robin; null (logged once)
  // when the order is empty.
  TrackSection* GetNextStartingSection();
  const std::vector<TrackSection*>& GetStartingSectionOrder() const { return m_startingOrder; }
  const std::vector<TrackSection*>& GetHeadSections() const { return m_headSections; }
  const std::vector<TrackSection*>& GetTailSections() const { return m_tailSections; }
  TrackSection* GetFirstTailSection() const;
  TrackSection* GetFirstSection() const;
  TrackSwitch* GetSwitchAt(const TrackPosition& position) const;
  float GetScaleAt(float z) const;

  // Lets a move from `from` to `to` pass the switches between them. kind 0:
  // a train's head (locks), 1: its tail (unlocks), 2: a look ahead (asks
  // only). When refused, `to` becomes the last place before the refusing
  // switch and the answer is false.
  bool PassSwitches(TrackSwitchLocker* locker, const TrackPosition& from, TrackPosition& to,
                    int kind);

  void SetSectionSpeedByName(const std::string& name, float speed);
  void OnTrainsMerged(TrackSwitchLocker* survivor, TrackSwitchLocker* merged);
  void UnregisterLocker(TrackSwitchLocker* locker);
  void UnregisterTrain(TrackSwitchLocker* locker) { UnregisterLocker(locker); }
  void ActivateEndOfTrackBlockers();
  void DeactivateEndOfTrackBlockers();
  void SetAllSwitchesActive(bool active);

  // Queues the switches' and then the reflectors' drawing.
  void EnqueueDraw(RenderQueue& queue) const;
  void DrawReflectors(RenderQueue& queue) const { EnqueueDraw(queue); }
  // Immediate debug view: every section in a colour of six, then the
  // reflectors.
  void DrawDebug(PlatformRenderer* renderer = nullptr) const;
  static const Rgba kDebugColours[6];

  const std::vector<TrackSection*>& GetSections() const { return m_sectionList; }
  const std::vector<TrackSwitch*>& GetSwitches() const { return m_switchList; }
  const std::vector<TrackReflector*>& GetReflectors() const { return m_reflectorList; }
  const std::vector<TrackVertex*>& GetVertices() const { return m_vertexList; }

  // Track-wide state.
  bool IsReversed() const { return m_reverse; }
  void SetReversed(bool reverse) { m_reverse = reverse; }
  bool IsLevelOver() const { return m_levelOver; }
  float GetSpeedModifier() const { return m_speedModifier; }
  void SetSpeedModifier(float modifier) { m_speedModifier = modifier; }
  float GetSceneSpeedFactor() const { return m_sceneSpeedFactor; }
  void SetSceneSpeedFactor(float factor) { m_sceneSpeedFactor = factor; }
  float GetFixedSpeed() const { return m_fixedSpeed; }
  bool HasFixedSpeed() const { return m_fixedSpeedFlag; }
  void SetFixedSpeed(float speed, bool on) { m_fixedSpeed = speed; m_fixedSpeedFlag = on; }
  float GetDangerDistance() const { return m_dangerDistance; }
  const Vector3& GetBoundsMin() const { return m_boundsMin; }
  const Vector3& GetBoundsMax() const { return m_boundsMax; }
  float GetMinScale() const { return m_minScale; }
  float GetMaxScale() const { return m_maxScale; }
  void SetScaleRange(float minScale, float maxScale) { m_minScale = minScale; m_maxScale = maxScale; }
  const TeskPath& GetTrackPath() const { return m_trackPath; }
  // The gameplay data file of a track file: its path without extension
  // followed by "GamePlayData.txt".
  static TeskPath GamePlayDataPathFor(const TeskPath& trackPath);

 private:
  void Build(TrackFile& file, bool displayOnly, int twoPlayer, bool fromText,
             const std::string* gamePlayDataText);
  void ReadGamePlayData(bool fromText, const std::string* text, TrackFile& file);
  void ComputeBounds();
  void AssignTailPlayers();
  void CreateEndOfTrackBlockers();
  void RegisterHandlers();

  std::vector<std::unique_ptr<TrackVertex>> m_vertices;
  std::vector<std::unique_ptr<TrackSection>> m_sections;
  std::vector<std::unique_ptr<TrackSwitch>> m_switches;
  std::vector<std::unique_ptr<TrackReflector>> m_reflectors;
  // Plain views of the owned lists, in the same order.
  std::vector<TrackVertex*> m_vertexList;
  std::vector<TrackSection*> m_sectionList;
  std::vector<TrackSwitch*> m_switchList;
  std::vector<TrackReflector*> m_reflectorList;
  // The first section of each name (names ignore case).
  std::map<NoCaseString, TrackSection*> m_sectionsByName;
  std::vector<TrackSection*> m_headSections;
  std::vector<TrackSection*> m_startingOrder;
  std::size_t m_nextStartingIndex = 0;
  std::vector<TrackSection*> m_tailSections;
  float m_minScale = 1.0f;
  float m_maxScale = 1.0f;
  float m_fixedSpeed = 0.0f;
  bool m_fixedSpeedFlag = false;
  float m_dangerDistance = 0.0f;
  bool m_reverse = false;
  bool m_levelOver = false;
  float m_speedModifier = 1.0f;
  float m_sceneSpeedFactor = 1.0f;
  Vector3 m_boundsMin;
  Vector3 m_boundsMax;
  bool m_warnedEmptyOrder = false;
  TeskPath m_trackPath;

  struct Connections;
  std::unique_ptr<Connections> m_connections;
};

// Reads a map's track file and its gameplay data and builds the Track. On
// failure answers null, logs "Could not read track file '<file>' for map
// '<map>'" with the reason, and puts that text in *error when given.
std::unique_ptr<Track> LoadTrackForMap(const TeskPath& trackPath, const std::string& mapName,
                                       std::string* error = nullptr);

// Fires the section-crossing events of a move from `from` to `to` (either
// name may be null). Moving backwards uses the "...Reverse" names. Each
// event carries "TrackSectionName".
void RaiseSectionEnterExit(const char* enterEvent, const char* exitEvent, const TrackPosition& from,
                           const TrackPosition& to);

}  // namespace tesk
