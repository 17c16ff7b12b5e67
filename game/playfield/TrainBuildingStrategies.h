#pragma once
// The game modes' train building strategies. A scene makes one on the
// stack with the data of the train to spawn and hands it to the Train
// constructor:
//
//   ClassicTrainBuildingStrategy strategy(data.numSpheres, data.streakOdds, data.allowableFlavors);
//   if (lastTrain) strategy.SetFinal(true);
//   auto train = std::make_unique<Train>(&track, &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
//
// Colours are drawn in streaks: before each ball a draw above the odds
// starts a new colour, so the odds are the chance a ball keeps the colour of
// the one before. Only flavour names the ball set knows (never the force
// ball) take part; with none left a strategy logs once and builds nothing.
// A named section that the track lacks is logged and nothing is built.

#include <map>
#include <string>
#include <vector>

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/TrainBuildingStrategy.h"

namespace tesk {

class TrackSection;

// Pusher, then `count` balls in colour streaks; the train rolls in from
// before the next starting section. Announced with "OnTrainCreated",
// "OnTrainEnter" and the sound "TrainSpawn".
class ClassicTrainBuildingStrategy : public TrainBuildingStrategy {
 public:
  ClassicTrainBuildingStrategy(int count, float streakOdds, std::vector<std::string> flavors);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;
  // The chance that a ball keeps its predecessor's colour.
  float GetStreakOdds() const { return m_odds; }
  const std::vector<std::string>& GetFlavorNames() const { return m_flavors; }

 protected:
  // The shared steps of the streaked kinds: `pusherPlayer` owns the pusher;
  // `reverseStart` starts a classic train backwards on a reversed track.
  std::vector<TrainPiece*> BuildStreaked(Track* track, TrackSection* start, Players player, Players pusherPlayer,
                                         bool reverseStart, bool announce);

  int m_count;
  float m_odds;
  std::vector<std::string> m_flavors;
};

// Classic with the colours unlocked by the trains so far and odds that fall
// with the time played.
class SurvivalTrainBuildingStrategy : public ClassicTrainBuildingStrategy {
 public:
  // upgrades: train number -> the flavour names it adds.
  SurvivalTrainBuildingStrategy(int count, float streakOdds,
                                const std::map<int, std::vector<std::string>>& upgrades, int trainsSpawned,
                                double playSeconds);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;
};

// Balls of one player (count from the scene), the pusher at the tail for
// either facing; the lead stands at the start.
class BattleTrainBuildingStrategy : public ClassicTrainBuildingStrategy {
 public:
  BattleTrainBuildingStrategy(float streakOdds, std::vector<std::string> flavors, int facing);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;
};

// Classic on a named section, odds growing with the time played; silent.
class NileTrainBuildingStrategy : public ClassicTrainBuildingStrategy {
 public:
  NileTrainBuildingStrategy(std::string section, int count, float streakOdds, std::vector<std::string> flavors,
                            double playSeconds);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;

 private:
  std::string m_section;
};

// A pusher and the listed flavours standing on a named section from its
// start; unknown names are skipped.
class SpecificTrainBuildingStrategy : public TrainBuildingStrategy {
 public:
  SpecificTrainBuildingStrategy(std::vector<std::string> flavors, std::string section);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;

 private:
  std::vector<std::string> m_flavors;
  std::string m_section;
};

// A puzzle's train: pusher and the listed flavours, "Gap" leaving a free
// place one ball wide; every piece hidden until it appears.
class PuzzleTrainBuildingStrategy : public TrainBuildingStrategy {
 public:
  PuzzleTrainBuildingStrategy(std::string section, int offset, std::vector<std::string> flavors);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;
  void LayOutPieces(std::vector<TrainPiece*>& list, int first, int last, TrackPosition& start) override;

 private:
  std::string m_section;
  int m_offset;
  std::vector<std::string> m_flavors;
};

// A hovering pusher and exactly two balls of one colour on the section the
// scene chose; announced with "OnTrainEnter" only.
class TreasureHunterTrainBuildingStrategy : public TrainBuildingStrategy {
 public:
  TreasureHunterTrainBuildingStrategy(std::vector<std::string> flavors, TrackSection* section);
  std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) override;

 private:
  std::vector<std::string> m_flavors;
  TrackSection* m_section;
};

// The known, non-force-ball names of a list (in the given player's set).
std::vector<std::string> KnownBallFlavorNames(const std::vector<std::string>& names, Players player);

}  // namespace tesk
