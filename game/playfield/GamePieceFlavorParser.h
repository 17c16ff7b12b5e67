#pragma once
// GamePieceFlavorParser: reads "GamePieceFlavors.txt", the list of flavour
// names and the ball sets that dress them, into the ball-set registry
// (GamePieceFlavor.h):
//
//   AvailableFlavors { Red Green Blue Wild }
//   Set "normal"
//   {
//     DisplayName "#BallSetNormal"  Description "#BallSetNormalText"
//     Cost 0  PointsRequired 0  SetSoundsPostfix ""
//     Flavor Red { Tint 230 40 30  BallRollAnim "Ball_normal_red" }
//     ...
//   }
//
// Names of flavours and sets are lower-cased. Every flavour of a set must be
// in an AvailableFlavors list read before it, and its roll animation must be
// a known animation sequence. Errors name the file and the line and are
// reported as the data-file parser reports them (GameDataParser.h).

#include <functional>
#include <string>

namespace tesk {

class BallSetRegistry;
class ParseBuffer;

class GamePieceFlavorParser {
 public:
  // Whether an animation sequence of that name exists; the default asks
  // the animation registry.
  using SequenceCheck = std::function<bool(const std::string& name)>;

  explicit GamePieceFlavorParser(BallSetRegistry& registry, SequenceCheck check = {});

  // Reads the file (relative to "GameDataPath", leading slashes dropped).
  void ParseFile(const std::string& fileName);
  // Reads a text already in memory; `name` is what errors call it.
  void ParseText(const std::string& text, const std::string& name);

 private:
  void Parse(ParseBuffer& buffer, bool fromFile);
  void ParseAvailableFlavors(ParseBuffer& buffer);
  void ParseBallSet(ParseBuffer& buffer);
  void ValidateBallRollAnim(const std::string& name) const;

  BallSetRegistry& m_registry;
  SequenceCheck m_check;
};

}  // namespace tesk
