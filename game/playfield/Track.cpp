/*
 * Builds a Track from a TrackFile and answers the questions of moving trains. Build copies the
 * file's plain lists, takes ownership of its objects, and indexes sections by name. It then reads
 * the gameplay data, computes the bounding box and sets the default starting order. Unless
 * display-only, it adds end-of-track blockers and event handlers. PassSwitches walks section by
 * section from a move's start toward its target, asking, locking or unlocking switches on the way.
 * RaiseSectionEnterExit makes a similar walk to fire crossing events. The static s_isTwoPlayerGame
 * and s_isLevelOver are shared by every track.
 */
#include "game/playfield/Track.h"

#include <algorithm>
#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/TeskException.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrackGameplayDataParser.h"
#include "game/playfield/VisitedSections.h"

namespace tesk {

// The handlers capture this; destroying these scoped connections disconnects them.
struct Track::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

// DrawDebug cycles through these six colours by section index.
const Rgba Track::kDebugColours[6] = {Rgba(255, 0, 0, 255),   Rgba(0, 0, 255, 255),   Rgba(255, 255, 0, 255),
                                      Rgba(0, 255, 0, 255),   Rgba(255, 0, 255, 255), Rgba(255, 180, 0, 255)};

// Passes fromText false, so the gameplay file beside the track file is read.
Track::Track(TrackFile& file, bool displayOnly, int twoPlayer) { Build(file, displayOnly, twoPlayer, false, nullptr); }

Track::Track(TrackFile& file, bool displayOnly, int twoPlayer, const std::string* gamePlayDataText) {
  Build(file, displayOnly, twoPlayer, true, gamePlayDataText);
}

Track::~Track() = default;

// Example: "maps/vale/path.trk" gives "maps/vale/pathGamePlayData.txt" under the same root alias.
// A name without a dot just gets the suffix appended.
TeskPath Track::GamePlayDataPathFor(const TeskPath& trackPath) {
  std::string relative = trackPath.GetRelativePath();
  const std::size_t dot = relative.find_last_of('.');
  if (dot != std::string::npos) relative.erase(dot);
  return TeskPath(trackPath.GetRootAlias(), relative + "GamePlayData.txt");
}

void Track::Build(TrackFile& file, bool displayOnly, int twoPlayer, bool fromText,
                  const std::string* gamePlayDataText) {
  m_trackPath = file.GetPath();
  m_vertexList = file.GetVertices();
  m_sectionList = file.GetSections();
  m_switchList = file.GetSwitches();
  m_reflectorList = file.GetReflectors();
  m_headSections = file.GetStartSections();
  m_tailSections = file.GetEndSections();
  // The plain views were copied above, before the owning lists are taken, so both refer to the
  // same objects.
  m_vertices = file.TakeVertices();
  m_sections = file.TakeSections();
  m_switches = file.TakeSwitches();
  m_reflectors = file.TakeReflectors();
  m_connections = std::make_unique<Connections>();
  // Map emplace does not overwrite, so for duplicate names the first section in list order wins.
  for (TrackSection* section : m_sectionList) m_sectionsByName.emplace(NoCaseString(section->m_name), section);

  // Written before BuildStartingSectionOrder, which reads it to assign players.
  s_isTwoPlayerGame = twoPlayer;
  ReadGamePlayData(fromText, gamePlayDataText, file);
  ComputeBounds();
  // An empty name list makes the order every head section in file order.
  BuildStartingSectionOrder({});
  if (!displayOnly) {
    CreateEndOfTrackBlockers();
    RegisterHandlers();
  }
}

void Track::ReadGamePlayData(bool fromText, const std::string* text, TrackFile& file) {
  // Sections are linked back to this track before the parser runs.
  for (TrackSection* section : m_sectionList) section->m_track = this;
  TrackGameplayDataParser parser(*this, file.GetEndSections(), file.GetNamedPoints());
  const TeskPath path = GamePlayDataPathFor(m_trackPath);
  if (fromText) {
    // A null text or a failed Read returns early, which leaves m_dangerDistance at 0.
    if (!text) return;
    parser.ReadText(*text, path.GetRelativePath());
  } else if (!parser.Read(path)) {
    return;
  }
  m_dangerDistance = parser.GetDangerDistance();
}

void Track::ComputeBounds() {
  // A track without vertices gets a zero box. GetScaleAt then takes neither branch and answers 1
  // clamped to the scale range.
  if (m_sectionList.empty() || m_sectionList.front()->m_vertices.empty()) {
    m_boundsMin = m_boundsMax = Vector3();
    return;
  }
  // Starting from a real vertex rather than the origin gives the true box for a track lying wholly
  // on one side of zero.
  m_boundsMin = m_boundsMax = m_sectionList.front()->m_vertices.front()->point;
  for (const TrackSection* section : m_sectionList) {
    for (const TrackVertex* v : section->m_vertices) {
      m_boundsMin = Vector3(std::min(m_boundsMin.x, v->point.x), std::min(m_boundsMin.y, v->point.y),
                            std::min(m_boundsMin.z, v->point.z));
      m_boundsMax = Vector3(std::max(m_boundsMax.x, v->point.x), std::max(m_boundsMax.y, v->point.y),
                            std::max(m_boundsMax.z, v->point.z));
    }
  }
}

TrackSection* Track::FindSectionByName(const std::string& name) const {
  auto it = m_sectionsByName.find(NoCaseString(name));
  return it == m_sectionsByName.end() ? nullptr : it->second;
}

TrackSection* Track::FindHeadSectionByName(const std::string& name) const {
  for (TrackSection* section : m_headSections) {
    if (CompareNoCase(section->m_name, name) == 0) return section;
  }
  return nullptr;
}

void Track::BuildStartingSectionOrder(const std::vector<std::string>& names) {
  m_startingOrder.clear();
  for (const std::string& name : names) {
    if (TrackSection* section = FindHeadSectionByName(name)) {
      m_startingOrder.push_back(section);
    } else {
      LogSystem::Get().Log("Error when creating starting track section order, could not find section named %s.\n",
                           name.c_str());
    }
  }
  // When no name matched, the starting order falls back to every head section.
  if (m_startingOrder.empty()) m_startingOrder = m_headSections;
  for (std::size_t i = 0; i < m_startingOrder.size(); ++i) {
    // In a single-player game every start is PLAYER_1. In a two-player game starts alternate from
    // PLAYER_1. Example: three starts give players 1, 2, 1.
    m_startingOrder[i]->m_player = (s_isTwoPlayerGame == 0 || i % 2 == 0) ? PLAYER_1 : PLAYER_2;
  }
  // Keeps the round robin inside a shorter new order. Example: index 3 with a new size of 2
  // becomes 1.
  if (!m_startingOrder.empty()) m_nextStartingIndex %= m_startingOrder.size();
  // The exits follow their starts' players.
  AssignTailPlayers();
}

TrackSection* Track::GetNextStartingSection() {
  if (m_startingOrder.empty()) {
    if (!m_warnedEmptyOrder) {
      LogSystem::Get().LogColored(Rgba::kRed, "Track %s has no starting section.\n",
                                  m_trackPath.GetRelativePath().c_str());
      m_warnedEmptyOrder = true;
    }
    return nullptr;
  }
  TrackSection* section = m_startingOrder[m_nextStartingIndex % m_startingOrder.size()];
  // Example: with three starts, calls return orders 0, 1, 2, 0.
  m_nextStartingIndex = (m_nextStartingIndex + 1) % m_startingOrder.size();
  return section;
}

TrackSection* Track::GetFirstTailSection() const { return m_tailSections.empty() ? nullptr : m_tailSections.front(); }

TrackSection* Track::GetFirstSection() const { return m_sectionList.empty() ? nullptr : m_sectionList.front(); }

void Track::AssignTailPlayers() {
  for (TrackSection* tail : m_tailSections) {
    VisitedSections visited;
    TrackSection* head = tail;
    while (head->m_previous && visited.Insert(head)) head = head->m_previous;
    tail->m_player = head->m_player;
  }
}

void Track::CreateEndOfTrackBlockers() {
  for (TrackSection* tail : m_tailSections) {
    // Each tail gets its own blocker, attached to the section before it. The blocker goes into
    // both switch lists, so activation, locker cleanup, merging and drawing reach it as well.
    auto blocker = std::make_unique<EndOfTrackBlockerSwitch>(tail);
    if (tail->m_previous) tail->m_previous->SetEndOfTrackBlocker(blocker.get());
    m_switchList.push_back(blocker.get());
    m_switches.push_back(std::move(blocker));
  }
}

void Track::RegisterHandlers() {
  EventSystem& events = EventSystem::Get();
  // Losing and winning both set this track's flag and the shared static.
  auto levelOver = [this](const NamedParams&) {
    m_levelOver = true;
    s_isLevelOver = 1;
  };
  m_connections->list.emplace_back(events.RegisterHandler("OnGameLostBegin", levelOver));
  m_connections->list.emplace_back(events.RegisterHandler("OnGameWonBegin", levelOver));
  m_connections->list.emplace_back(events.RegisterHandler("SetTrackReverse", [this](const NamedParams& params) {
    params.Get("Reverse", &m_reverse);
  }));
  m_connections->list.emplace_back(
      events.RegisterHandler("SetTrackSpeedModifier", [this](const NamedParams& params) {
        params.Get("SpeedModifier", &m_speedModifier);
      }));
}

TrackSwitch* Track::GetSwitchAt(const TrackPosition& position) const {
  return position.GetSection() ? position.GetSection()->GetSwitch() : nullptr;
}

float Track::GetScaleAt(float z) const {
  float s = 1.0f;
  // The scale changes linearly from 1 at z 0 to m_minScale at boundsMin.z and to m_maxScale at
  // boundsMax.z. Example: min scale 0.5, boundsMin.z -10 and z -5 give 1 + (-0.5)(0.5) = 0.75.
  if (z < 0.0f && m_boundsMin.z < 0.0f) {
    s = 1.0f + (m_minScale - 1.0f) * (z / m_boundsMin.z);
  } else if (z > 0.0f && m_boundsMax.z > 0.0f) {
    s = 1.0f + (m_maxScale - 1.0f) * (z / m_boundsMax.z);
  }
  // The clamp uses the lesser and greater of the two scales. z beyond the box is therefore capped,
  // and z 0 yields 1 only if 1 lies between them.
  const float low = std::min(m_minScale, m_maxScale), high = std::max(m_minScale, m_maxScale);
  return std::clamp(s, low, high);
}

namespace {
// Asks one switch about entering `into`; kind 0 locks, 2 only asks.
bool AskSwitch(TrackSwitch* sw, TrackSwitchLocker* locker, TrackSection* into, int kind) {
  // Kind 1 never refuses here; the caller does its unlocking.
  if (kind == 0) return sw->Lock(locker, into);
  if (kind == 2) return sw->CanPass(into);
  return true;
}
}  // namespace

bool Track::PassSwitches(TrackSwitchLocker* locker, const TrackPosition& from, TrackPosition& to, int kind) {
  // A move within one section passes no switch.
  if (from.GetSection() == to.GetSection()) return true;
  const TrackPosition target = to;
  const float d = from.DistanceTo(to, false, false);
  to = from;
  // Positions that do not connect answer true, with to left at from.
  if (d == TrackPosition::kNotConnected) return true;
  const bool forward = d > 0.0f;
  TrackSection* section = to.GetSection();
  to.AdvanceWithinSection(forward ? -2.0f * section->m_length : 2.0f * section->m_length);
  VisitedSections visited;
  while (to.GetSection() != target.GetSection()) {
    TrackSection* left = to.GetSection();
    // A section met twice ends the walk, and the move then stands at its target.
    if (!visited.Insert(left)) break;
    TrackSwitch* oldSwitch = left->GetSwitch();
    TrackSwitch* oldBlocker = left->GetEndOfTrackBlocker();
    if (forward) {
      to.MoveToNextSection();
    } else {
      to.MoveToPreviousSectionEnd();
    }
    TrackSection* entered = to.GetSection();
    // No link on: the walk stops; the move stands.
    if (!entered) break;
    // Each side of the boundary has a switch and a blocker. One that is the same object on both
    // sides is not asked again.
    TrackSwitch* checks[2][2] = {{oldSwitch, entered->GetSwitch()},
                                 {oldBlocker, entered->GetEndOfTrackBlocker()}};
    for (auto& [oldOne, newOne] : checks) {
      if (newOne == oldOne) continue;
      // On refusal, to steps back one section so it lies before the refusing switch. Locks already
      // taken earlier in the walk are kept.
      if (newOne && !AskSwitch(newOne, locker, entered, kind)) {
        if (forward) {
          to.MoveToPreviousSectionEnd();
        } else {
          to.MoveToNextSection();
        }
        return false;
      }
      // A tail unlocks the switch of the section it left only after the new one has been checked.
      if (oldOne && kind == 1) oldOne->Unlock(locker, left);
    }
  }
  to = target;
  return true;
}

void Track::SetSectionSpeedByName(const std::string& name, float speed) {
  TrackSection* section = FindSectionByName(name);
  if (!section || section->m_vertices.empty()) return;
  // Only the first and last vertex get the speed, marked as not explicit, before the section
  // recomputes its vertex speeds.
  for (TrackVertex* v : {section->m_vertices.front(), section->m_vertices.back()}) {
    v->speed = speed;
    v->speedSetExplicitly = false;
  }
  section->ComputeVertexSpeeds();
}

void Track::OnTrainsMerged(TrackSwitchLocker* survivor, TrackSwitchLocker* merged) {
  // Also reaches the end-of-track blockers, since they were appended to m_switchList.
  for (TrackSwitch* sw : m_switchList) sw->TransferLock(survivor, merged);
}

void Track::UnregisterLocker(TrackSwitchLocker* locker) {
  for (TrackSwitch* sw : m_switchList) sw->RemoveLocker(locker);
}

void Track::ActivateEndOfTrackBlockers() {
  for (TrackSection* section : m_sectionList) section->SetEndOfTrackBlockerActive(true);
}

void Track::DeactivateEndOfTrackBlockers() {
  for (TrackSection* section : m_sectionList) section->SetEndOfTrackBlockerActive(false);
}

void Track::SetAllSwitchesActive(bool active) {
  for (TrackSwitch* sw : m_switchList) sw->SetActive(active);
}

void Track::EnqueueDraw(RenderQueue& queue) const {
  for (const TrackSwitch* sw : m_switchList) sw->Draw(queue);
  for (const TrackReflector* reflector : m_reflectorList) reflector->Draw(queue);
}

void Track::DrawDebug(PlatformRenderer* renderer) const {
  for (std::size_t i = 0; i < m_sectionList.size(); ++i) m_sectionList[i]->DrawDebug(kDebugColours[i % 6], renderer);
  for (const TrackReflector* reflector : m_reflectorList) reflector->DrawDebug(renderer);
}

std::unique_ptr<Track> LoadTrackForMap(const TeskPath& trackPath, const std::string& mapName, std::string* error) {
  std::string reason;
  try {
    TrackFile file(trackPath);
    // A TeskException thrown while reading the file or building the track is caught below. An
    // invalid file gives its own error text.
    if (file.IsValid()) return std::make_unique<Track>(file, false, 0);
    reason = file.GetError();
  } catch (const TeskException& failure) {
    reason = failure.GetMessage();
  }
  const std::string message = "Could not read track file '" + trackPath.GetRelativePath() + "' for map '" +
                              mapName + "': " + reason;
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", message.c_str());
  if (error) *error = message;
  return nullptr;
}

void RaiseSectionEnterExit(const char* enterEvent, const char* exitEvent, const TrackPosition& from,
                           const TrackPosition& to) {
  EventSystem& events = EventSystem::Get();
  auto fire = [&events](const std::string& name, const TrackSection* section) {
    NamedParams params;
    params.Set("TrackSectionName", section->m_name);
    events.FireEvent(name, &params);
  };
  // With no starting section, only the enter event for the destination fires, without the
  // "Reverse" suffix.
  if (!from.GetSection()) {
    if (enterEvent && to.GetSection()) fire(enterEvent, to.GetSection());
    return;
  }
  if (from.GetSection() == to.GetSection()) return;
  // A zero distance counts as forward.
  const bool forward = from.DistanceTo(to, false, false) >= 0.0f;
  const std::string suffix = forward ? "" : "Reverse";
  const std::string enter = enterEvent ? enterEvent + suffix : std::string();
  const std::string exit = exitEvent ? exitEvent + suffix : std::string();
  VisitedSections visited;
  const TrackSection* section = from.GetSection();
  // Fires exit for every section left and enter for every section reached except the start.
  // Example: A to C through B forward fires exit A, enter B, exit B, enter C.
  while (section && section != to.GetSection()) {
    // A loop stops the walk with no further events.
    if (!visited.Insert(section)) return;
    if (enterEvent && section != from.GetSection()) fire(enter, section);
    if (exitEvent) fire(exit, section);
    section = forward ? section->m_next : section->m_previous;
  }
  // A missing link ends the walk with section null, so the destination gets no enter event.
  if (section && enterEvent) fire(enter, section);
}

}  // namespace tesk
