// Fuzz target: a map folder's "Placeables.txt" (with its actions, collision
// data and mushroom data) and "MapInfo.txt". The first section is
// "maps/fuzz/Placeables.txt"; a "=== maps/fuzz/MapInfo.txt" section is the
// map info, and a "=== maps/fuzz/path.trk" section a track whose sections
// and named points the placeables may name. The placeables are read as a
// map reads them, then updated for a few frames (one long step runs many
// action steps at once) and queued for drawing. A syntax error is reported
// to the caller; everything else is logged and survived.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceablesFile.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/render/RenderQueue.h"

using namespace tesk;
using tesk::fuzz::Absorb;

namespace {

const char* const kFolder = "maps/fuzz/";

void ReadPlaceables(Track* track, const std::map<std::string, Vector2>& namedPoints) {
  PlaceablesFileReader reader(namedPoints, track);
  if (!reader.ReadPlaceablesFile(TeskPath("GameDataPath", std::string(kFolder) + "Placeables.txt"))) return;
  std::vector<std::unique_ptr<Placeable>> placeables = reader.TakePlaceables();
  RenderQueue queue;
  for (int frame = 0; frame < 8; ++frame) {
    for (const std::unique_ptr<Placeable>& placeable : placeables) {
      placeable->Update(frame == 3 ? 2.5 : 0.016);
      placeable->EnqueueDraw(queue);
    }
    queue.Clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath",
                 fuzz::SplitSections(fuzz::AsText(data, size), std::string(kFolder) + "Placeables.txt"));
  Absorb([&] {
    std::string name;
    (void)ReadMapInfo(TeskPath("GameDataPath", std::string(kFolder) + "MapInfo.txt"), name);
  });
  // The track as a map builds it, with its named points.
  std::unique_ptr<Track> track;
  std::map<std::string, Vector2> namedPoints;
  Absorb([&] {
    TrackFile file(TeskPath("GameDataPath", std::string(kFolder) + "path.trk"));
    if (!file.IsValid()) return;
    namedPoints = file.GetNamedPoints();
    track = std::make_unique<Track>(file, false, 0);
  });
  Absorb([&] { ReadPlaceables(track.get(), namedPoints); });
  return 0;
}
