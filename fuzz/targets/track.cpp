// Fuzz target: a map's track file and its gameplay data. The first section
// is "maps/fuzz/path.trk" (or, when the input's first line is "obj", the
// line-format file "maps/fuzz/path.obj"); a later "=== maps/fuzz/pathGamePlayData.txt"
// (or "...path" + "GamePlayData.txt" for the other name) section is the
// gameplay data, and other sections are files either may include. The
// track is loaded as a map loads it, then walked, measured, switched and
// drawn into a render queue; a valid track must keep what the reader
// promises (at least one section, every section at least two vertices).

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "game/playfield/Track.h"
#include "game/playfield/render/RenderQueue.h"

using namespace tesk;
using tesk::fuzz::Absorb;

namespace {

struct Locker : TrackSwitchLocker {};

void Exercise(Track& track) {
  if (track.GetSections().empty()) fuzz::Fail("a track was built without sections");
  for (const TrackSection* section : track.GetSections()) {
    if (section->m_vertices.size() < 2) fuzz::Fail("section '%s' has fewer than two vertices", section->m_name.c_str());
  }
  Locker locker;
  TrackSection* start = track.GetNextStartingSection();
  if (!start) start = track.GetFirstSection();
  TrackPosition head(start);
  TrackPosition ahead = head;
  for (int step = 0; step < 64; ++step) {
    TrackPosition next = ahead;
    next.Advance(step % 7 == 6 ? -45.0f : 37.0f);
    track.PassSwitches(&locker, ahead, next, step % 3);
    RaiseSectionEnterExit("OnBallEnter", "OnBallExit", ahead, next);
    ahead = next;
  }
  (void)head.DistanceTo(ahead, false, true);
  (void)ahead.GetDistanceToEnd();
  (void)ahead.GetDistanceFromStart();
  track.ActivateEndOfTrackBlockers();
  track.DeactivateEndOfTrackBlockers();
  track.UnregisterLocker(&locker);
  for (TrackSwitch* sw : track.GetSwitches()) {
    sw->ScheduleToggle();
    sw->Update(0.016f);
  }
  for (TrackReflector* reflector : track.GetReflectors()) {
    reflector->SpawnReflectors();
    reflector->Hit();
    reflector->Update(0.016f);
  }
  RenderQueue queue;
  track.EnqueueDraw(queue);
  queue.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  const std::string_view text = fuzz::AsText(data, size);
  const bool obj = text.substr(0, 3) == "obj";
  const std::string name = obj ? "maps/fuzz/path.obj" : "maps/fuzz/path.trk";
  env.MountFiles("GameDataPath", fuzz::SplitSections(text, name));
  Absorb([&] {
    std::string error;
    std::unique_ptr<Track> track = LoadTrackForMap(TeskPath("GameDataPath", name), "fuzz", &error);
    if (!track && error.empty()) fuzz::Fail("a track failed without a message");
    if (track) Exercise(*track);
  });
  return 0;
}
