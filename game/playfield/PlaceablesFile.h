#pragma once
// The map folder's two small text files:
//
// "MapInfo.txt": the map's display name ("MapName <name>").
//
// "Placeables.txt": everything on the map besides the track — spawn points,
// placeable objects (decorations, animated and scripted objects, mushrooms,
// pyramid tips), the water colour and the reflections switch:
//
//   SpawnPoints { pos 200 150  pos "gate1" }
//   Placeable { name river  texture maps/vale/water  pos 455 300  size 910 120
//               drawLayer BackgroundBelowBalls  TextureParameters { tile on  scrollVelocity 0.05 0 } }
//   Water 40 90 120 128
//   Reflections 0
//
//   PlaceablesFileReader reader(namedPoints, &track);
//   if (reader.ReadPlaceablesFile(path)) placeables = reader.TakePlaceables();
//
// Unknown words and keys, unknown named points, draw layers, blend modes and
// parents are logged ("Error line N, ...") and reading goes on. A syntax
// error (missing brace, bad number, a block cut off by the end of the file)
// throws a TeskException naming the file and line; the objects built so far
// are destroyed with the reader.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/files/TeskPath.h"
#include "game/playfield/PlaceableDefinition.h"

namespace tesk {

class MapLineCounter;
class ParseBuffer;
class Placeable;
class Track;
struct MushroomData;

// Reads "MapInfo.txt" into `name`; false when the file does not exist.
bool ReadMapInfo(const TeskPath& path, std::string& name);
// The same over a text (tests and tools).
void ReadMapInfoText(const std::string& text, const std::string& fileName, std::string& name);

class PlaceablesFileReader {
 public:
  // Longest "Placeables.txt" accepted, bytes.
  static constexpr std::size_t kMaxFileSize = 4u << 20;

  PlaceablesFileReader(const std::map<std::string, Vector2>& namedPoints, Track* track);
  ~PlaceablesFileReader();
  PlaceablesFileReader(const PlaceablesFileReader&) = delete;
  PlaceablesFileReader& operator=(const PlaceablesFileReader&) = delete;

  // False when the file cannot be opened (nothing is read then).
  bool ReadPlaceablesFile(const TeskPath& path);
  // Reads a text as if it were the named file.
  void ReadPlaceablesText(const std::string& text, const std::string& fileName);

  // The first placeable built so far of that name (ignoring case).
  Placeable* FindPlaceableByName(const std::string& name) const;

  std::vector<std::unique_ptr<Placeable>> TakePlaceables() {
    m_byName.clear();
    return std::move(m_placeables);
  }
  const std::vector<std::unique_ptr<Placeable>>& GetPlaceables() const { return m_placeables; }
  const std::vector<Vector2>& GetSpawnPoints() const { return m_spawnPoints; }
  const Rgba& GetWaterColour() const { return m_waterColour; }
  bool GetReflections() const { return m_reflections; }

 private:
  void Read(ParseBuffer& buffer);
  void ReadPlaceablesToken(const std::string& word);
  void ReadSpawnPoints();
  void ReadPlaceableBlock();
  PlaceableTextureParameters ReadTextureParameters();
  void ReadMushroomData(MushroomData& data);
  Vector2 ReadNamedPointOrVector();
  unsigned Line();

  const std::map<std::string, Vector2>& m_namedPoints;
  Track* m_track;
  ParseBuffer* m_buffer = nullptr;
  MapLineCounter* m_lines = nullptr;
  std::vector<Vector2> m_spawnPoints;
  std::vector<std::unique_ptr<Placeable>> m_placeables;
  // The first placeable of each lower-cased name, for parent keys.
  std::unordered_map<std::string, Placeable*> m_byName;
  Rgba m_waterColour{0, 0, 0, 0};
  bool m_reflections = true;
  int m_unnamedCount = 0;
};

}  // namespace tesk
