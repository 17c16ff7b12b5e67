/*
 * Implements the puzzle level. Construction can parse the file, the allowed flavours merge the
 * ammo and train lists, writing emits the fields in the order the parser reads them, and the
 * level's scene is a ScenePuzzle.
 */
#include "game/scenes/PuzzleLevelData.h"

#include <algorithm>

#include "game/scenes/PuzzleLevelDataParser.h"
#include "game/scenes/ScenePuzzle.h"

namespace tesk {

PuzzleLevelData::PuzzleLevelData(const TeskPath& levelFile, bool parse) : LevelData(levelFile) {
  if (parse) {
    PuzzleLevelDataParser parser(*this);
    parser.Parse(levelFile);
  }
}

// Names are sorted case-sensitively and duplicates dropped, with train entries such as "Gap"
// included. For example, Ammo { Red Wild } plus a train { Red Gap Blue } gives Blue, Gap, Red,
// Wild.
std::vector<std::string> PuzzleLevelData::GetAllowableGamePieceFlavors() const {
  std::vector<std::string> names = m_ammo;
  for (const PuzzleTrainData& train : m_trains) {
    names.insert(names.end(), train.FlavorList.begin(), train.FlavorList.end());
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void PuzzleLevelData::WriteFields(GameDataList& list) const {
  LevelData::WriteFields(list);
  list.AddStringList("Ammo", m_ammo);
  for (const PuzzleTrainData& train : m_trains) {
    GameDataList& block = list.AddBlock("Train");
    block.AddString("TrackSegment", train.TrackSegment);
    block.AddNumber("TrackSegmentOffset", train.TrackSegmentOffset);
    block.AddStringList("FlavorList", train.FlavorList);
  }
  list.AddStringList("AllowableTreasureFlavors", m_treasureFlavors);
}

// The scene is allocated with new and handed to the caller, and it keeps pointers to this level
// and to the behaviour.
Scene* PuzzleLevelData::CreateScene(GameCampaignBehavior& behaviour) { return new ScenePuzzle(this, &behaviour); }

}  // namespace tesk
