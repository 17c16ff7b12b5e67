#pragma once
// Shared set-up of the train tests: a long straight track of one speed, a
// ball set of five colours (the second player's set has the sound postfix
// "_glass"), a building strategy that lays out a pusher and the named balls
// (tail to lead) with the lead at a given place, and the consistency check
// run after every frame of the simulations.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainBuildingStrategy.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/TrainSegment.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk::traintest {

inline const char* kTrainFlavors = R"(
  AvailableFlavors { Red Blue Green Yellow Purple Wild ForceBall }
  Set "normal" {
    DisplayName "Normal" Description "d" Cost 0 PointsRequired 0
    Flavor red { Tint 200 30 30 BallRollAnim Ball_red }
    Flavor blue { Tint 30 30 200 BallRollAnim Ball_blue }
    Flavor green { Tint 30 200 30 BallRollAnim Ball_red }
    Flavor yellow { Tint 200 200 30 BallRollAnim Ball_red }
    Flavor purple { Tint 200 30 200 BallRollAnim Ball_red }
    Flavor wild { Tint 255 255 255 BallRollAnim Ball_wild }
    Flavor forceball { Tint 60 60 60 BallRollAnim Ball_iron }
  }
  Set "glass" {
    DisplayName "Glass" Description "d" Cost 0 PointsRequired 0
    SetSoundsPostfix "_glass"
    Flavor red { Tint 255 120 120 BallRollAnim Ball_glass_red }
    Flavor blue { Tint 120 120 255 BallRollAnim Ball_blue }
    Flavor green { Tint 120 255 120 BallRollAnim Ball_red }
    Flavor yellow { Tint 255 255 120 BallRollAnim Ball_red }
    Flavor purple { Tint 255 120 255 BallRollAnim Ball_red }
    Flavor wild { Tint 255 255 255 BallRollAnim Ball_wild }
    Flavor forceball { Tint 60 60 60 BallRollAnim Ball_iron }
  }
)";

// Three sections of 1000 units along y = 300, speed 100 everywhere.
inline const char* kLongLine =
    "Verts { Vert 0 300 0  Vert 1000 300 0  Vert 2000 300 0  Vert 3000 300 0 }\n"
    "Sections { \"A\" { 0 1 }  \"B\" { 1 2 }  \"C\" { 2 3 } }\n";
inline const char* kLongLineData = "StartSpeed A 100\nEndSpeed C 100\n";

// Builds a pusher and the named balls ("red", "blue", ..., tail to lead);
// "P" in the list is a pusher, "G1"/"R2" battle force pieces. The lead is
// placed at `leadDistance` from the start of `section`.
class ListStrategy : public TrainBuildingStrategy {
 public:
  ListStrategy(std::vector<std::string> names, TrackSection* section, float leadDistance, int facing = 1)
      : TrainBuildingStrategy(facing), m_names(std::move(names)), m_section(section), m_lead(leadDistance) {}

  std::vector<TrainPiece*> BuildTrain(Track*, Train*, Players player, int) override {
    std::vector<TrainPiece*> list;
    for (const std::string& name : m_names) {
      if (name == "P") {
        list.push_back(new TrainPusher(m_final, player, PUSHER_NORMAL));
      } else {
        list.push_back(new TrainBall(GamePieceFlavor::FromName(name, PLAYER_1)));
      }
    }
    if (m_facing < 0) std::reverse(list.begin(), list.end());
    if (list.empty()) return list;
    TrackPosition start;
    start.Set(m_section, 0, m_lead);
    const int leadIndex = m_facing > 0 ? static_cast<int>(list.size()) - 1 : 0;
    const int tailIndex = m_facing > 0 ? 0 : static_cast<int>(list.size()) - 1;
    LayOutPieces(list, leadIndex, tailIndex, start);
    SetPieceListVelocities(list, 0.0f);
    for (TrainPiece* piece : list) piece->SetPlayer(player);
    return list;
  }

 private:
  std::vector<std::string> m_names;
  TrackSection* m_section;
  float m_lead;
};

class TrainFixture : public objtest::ObjectFixture {
 protected:
  TrainFixture() {
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(kTrainFlavors, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    std::string data = kLongLineData;
    track = tracktest::MakeTrack(kLongLine, &data);
  }

  std::unique_ptr<Train> Make(const std::vector<std::string>& names, float leadDistance, int facing = 1,
                              Players player = PLAYER_1) {
    ListStrategy strategy(names, track->FindSectionByName(facing > 0 ? "A" : "A"), leadDistance, facing);
    return std::make_unique<Train>(track.get(), &strategy, player, static_cast<TrainFacing>(facing), 25);
  }

  // The flavour names of the train, tail to lead ("P" for a pusher).
  static std::string Names(const Train& train) {
    std::string out;
    const int n = train.GetNumPieces();
    for (int k = 0; k < n; ++k) {
      const int i = train.GetFacing() > 0 ? k : n - 1 - k;
      const TrainPiece* piece = train.GetPieces()[static_cast<std::size_t>(i)];
      if (!out.empty()) out += ' ';
      out += piece->IsPusher() ? std::string("P") : piece->GetFlavor().GetName();
    }
    return out;
  }

  std::unique_ptr<Track> track;
};

// Consistency of a train between frames: no empty entry, ascending track
// distance, joined neighbours touching,
// segments made only of joined neighbours, a pusher at the tail.
// Joined pieces stand at contact spacing (within half a unit: each radius is
// taken where the piece was placed, and the depth scale varies), and may
// overlap by up to `overlap` (one frame's step: a contact
// found after a move is laid out on the next) but never stand apart.
inline std::string CheckConsistency(Train& train, float overlap = 20.0f) {
  std::ostringstream problems;
  const auto& pieces = train.GetPieces();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i]) {
      problems << "empty entry " << i << "; ";
      continue;
    }
    if (i > 0 && pieces[i - 1]) {
      const float d = pieces[i - 1]->GetTrackPosition().DistanceTo(pieces[i]->GetTrackPosition());
      if (d < -0.01f) problems << "order broken at " << i << " (" << d << "); ";
      const int front = train.GetFacing() > 0 ? static_cast<int>(i) : static_cast<int>(i) - 1;
      const TrainPiece* joinedPiece = pieces[static_cast<std::size_t>(front)];
      const float contact = Train::RadiusOf(*pieces[i - 1]) + Train::RadiusOf(*pieces[i]);
      if (joinedPiece->IsJoined() && (std::fabs(d) > contact + 0.5f || std::fabs(d) < contact - overlap)) {
        problems << "joined pieces " << i - 1 << "," << i << " at " << d << " not " << contact << "; ";
      }
    }
    TrainSegment segment(train, static_cast<int>(i));
    const int lo = std::min(segment.GetFirst(), segment.GetLast());
    const int hi = std::max(segment.GetFirst(), segment.GetLast());
    if (static_cast<int>(i) < lo || static_cast<int>(i) > hi) problems << "piece " << i << " outside its segment; ";
    for (int k = lo; k <= hi; ++k) {
      if (k != segment.GetFirst() && !train.At(k)->IsJoined()) problems << "segment of " << i << " holds a gap; ";
    }
  }
  if (train.GetTailPiece() == nullptr && !pieces.empty()) problems << "no pusher at the tail; ";
  return problems.str();
}

}  // namespace tesk::traintest
