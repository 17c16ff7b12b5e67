#pragma once
// PlaceableActionReader: reads the Actions block of a Placeable block into a
// scripted placeable: "Main" lists (each loops on its own) and event lists
// named after the event that runs them.
//
//   Actions
//   {
//     Main { Wait minTime=2 maxTime=5
//            PlayAnim name=bird_flap }
//     OnTrainEnter { PlayEffect name=bird_scatter }
//   }
//
// One action per line: the action word, then its keys as key=value on the
// same line. Unknown words, keys, paths, sequences and list names are logged
// ("Error line N, ...") and left out; the rest of the block is still read.
// A missing brace or a bad number is a syntax error.

#include <map>
#include <memory>
#include <string>

#include "engine/core/math/Vector2.h"
#include "game/playfield/PlaceableActions.h"

namespace tesk {

class MapLineCounter;
class ParseBuffer;
class ScriptedPlaceable;
class Track;

class PlaceableActionReader {
 public:
  PlaceableActionReader(ParseBuffer& buffer, MapLineCounter& lines, Track* track,
                        const std::map<std::string, Vector2>& namedPoints, ScriptedPlaceable& placeable);

  // Reads "{" lists "}" into the placeable.
  void ReadActions();
  // Reads one "{" action lines "}".
  PlaceableActions ReadActionList();

 private:
  std::unique_ptr<PlaceableAction> ReadWait(int line);
  std::unique_ptr<PlaceableAction> ReadWalkPath(int line);
  std::unique_ptr<PlaceableAction> ReadRotate(int line);
  std::unique_ptr<PlaceableAction> ReadTranslate(int line);
  std::unique_ptr<PlaceableAction> ReadPlayAnim(int line);
  std::unique_ptr<PlaceableAction> ReadPlayEffect(int line);
  // True while the next token stands on `line`.
  bool MoreKeysOn(int line);
  Vector2 ReadNamedPointOrVector();
  unsigned Line();

  ParseBuffer& m_buffer;
  MapLineCounter& m_lines;
  Track* m_track;
  const std::map<std::string, Vector2>& m_namedPoints;
  ScriptedPlaceable& m_placeable;
};

// Reads an Actions block (the placeables reader calls it).
void ReadPlaceableActions(ParseBuffer& buffer, MapLineCounter& lines, Track* track,
                          const std::map<std::string, Vector2>& namedPoints, ScriptedPlaceable& placeable);

}  // namespace tesk
