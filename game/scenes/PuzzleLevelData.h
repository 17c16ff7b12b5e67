#pragma once
// PuzzleLevelData: a puzzle level, a fixed arrangement. The file places each
// train on a named track section with its list of ball colours ("Gap"
// leaves a free place) and gives the exact, ordered shots the player gets
// (ball flavours, powerup names such as "fireball", "ColorReplacer" or
// "ColorCloud" followed by a flavour). The trains never move.
//
//   Ammo { Red Wild ColorReplacerBlue }
//   Train { TrackSegment Ledge01 TrackSegmentOffset 40 FlavorList { Red Red Gap Blue } }
//   AllowableTreasureFlavors { Scarab Ankh }
//
//   auto level = LevelData::CreateForMode(base, "Puzzle", "Vale01.lvl", false, "");
//
// Reading is PuzzleLevelDataParser's (PuzzleLevelDataParser.h); whatever
// was read before a reported error is kept.

#include <string>
#include <vector>

#include "game/scenes/LevelData.h"

namespace tesk {

// One "Train" block.
struct PuzzleTrainData {
  std::string TrackSegment;
  float TrackSegmentOffset = 0.0f;
  std::vector<std::string> FlavorList;

  bool operator==(const PuzzleTrainData&) const = default;
};

class PuzzleLevelData : public LevelData {
 public:
  // Reads the file (when `parse`); the reader's answer is not kept.
  explicit PuzzleLevelData(const TeskPath& levelFile, bool parse = true);

  const char* GetModeName() const override { return "Puzzle"; }
  // Every Ammo entry and every train's flavour names, sorted, once each.
  std::vector<std::string> GetAllowableGamePieceFlavors() const override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override { return m_treasureFlavors; }
  Scene* CreateScene(GameCampaignBehavior& behaviour) override;
  // The head keys, then the shots, the trains and the treasures, so that a
  // level saved by the editor keeps its puzzle.
  void WriteFields(GameDataList& list) const override;

  std::size_t GetNumTrains() const { return m_trains.size(); }
  // The train block at `index` (below GetNumTrains()).
  const PuzzleTrainData& GetTrainData(std::size_t index) const { return m_trains.at(index); }

  std::vector<std::string>& Ammo() { return m_ammo; }
  const std::vector<std::string>& Ammo() const { return m_ammo; }
  std::vector<std::string>& TreasureFlavors() { return m_treasureFlavors; }
  std::vector<PuzzleTrainData>& Trains() { return m_trains; }
  const std::vector<PuzzleTrainData>& Trains() const { return m_trains; }

 private:
  std::vector<std::string> m_ammo;
  std::vector<std::string> m_treasureFlavors;
  std::vector<PuzzleTrainData> m_trains;
};

}  // namespace tesk
