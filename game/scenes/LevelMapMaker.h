#pragma once
// InstallLevelMapMaker: makes the scenes build each level's real Map (the
// level's "MapPath" folder and "TrackFile") through the scene links. The
// game installs it once at start-up; tests of scenes without map folders
// leave it out.
//
//   InstallLevelMapMaker();
//   scene->Load(*level);       // loads the map folder, adds its placeables

namespace tesk {

void InstallLevelMapMaker();

}  // namespace tesk
