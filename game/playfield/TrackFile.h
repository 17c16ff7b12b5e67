#pragma once
// TrackFile: reads a map's track file ("path.trk") and builds its objects:
// one TrackVertex per vertex, one TrackSection per section, the links
// between sections (by shared end points), a TrackSwitch wherever two
// sections meet one, the reflectors, and the named points. The Track then
// takes the objects over; the file object keeps only its lists.
//
// Block format:
//     Verts { Vert 0 300 0  Vert (100, 300, 0) }
//     Sections { "start" { 0 1 } }
//     Reflectors { "mirror1" { (400, 200) to (480, 260) } }
//     NamedPoints { gate1 (150, 320) }
// Files ending in ".obj" are read as "v x y z" vertex lines and "f"/"l"
// index lines (1-based), each index line an unnamed section.
// Every y read is negated into canvas coordinates.
//
//   TrackFile file(TeskPath("GameDataPath", "maps/vale/path.trk"));
//   if (!file.IsValid()) Log(file.GetError());     // names the file and line
//
// A file that cannot be read, has a syntax error or yields no section is
// invalid and keeps no objects. A section naming a vertex that does not
// exist, or with fewer than two vertices, or of no length, is logged with
// its line and skipped.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/files/TeskPath.h"
#include "game/playfield/TrackReflector.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrackVertex.h"

namespace tesk {

class ParseBuffer;

class TrackFile {
 public:
  // Reads the file through the file system.
  explicit TrackFile(const TeskPath& path);
  // Reads the given text as if it were the file at `path`.
  TrackFile(const TeskPath& path, const std::string& text);
  ~TrackFile();
  TrackFile(const TrackFile&) = delete;
  TrackFile& operator=(const TrackFile&) = delete;

  bool IsValid() const { return m_valid; }
  const std::string& GetError() const { return m_error; }
  const TeskPath& GetPath() const { return m_path; }
  TeskPath GetMapFolder() const { return m_path.GetDirectoryPath(); }

  const std::vector<Vector3>& GetVertexPoints() const { return m_vertexPoints; }
  const std::vector<std::string>& GetSectionNames() const { return m_sectionNames; }
  const std::vector<TrackVertex*>& GetVertices() const { return m_vertexList; }
  const std::vector<TrackSection*>& GetSections() const { return m_sectionList; }
  const std::vector<TrackSwitch*>& GetSwitches() const { return m_switchList; }
  const std::vector<TrackReflector*>& GetReflectors() const { return m_reflectorList; }
  const std::vector<TrackSection*>& GetStartSections() const { return m_startSections; }
  const std::vector<TrackSection*>& GetEndSections() const { return m_endSections; }
  const std::map<std::string, Vector2>& GetNamedPoints() const { return m_namedPoints; }

  // Hands the objects over (the Track's construction); the views stay.
  std::vector<std::unique_ptr<TrackVertex>> TakeVertices() { return std::move(m_vertices); }
  std::vector<std::unique_ptr<TrackSection>> TakeSections() { return std::move(m_sections); }
  std::vector<std::unique_ptr<TrackSwitch>> TakeSwitches() { return std::move(m_switches); }
  std::vector<std::unique_ptr<TrackReflector>> TakeReflectors() { return std::move(m_reflectors); }

  // Longest accepted file, in bytes.
  static constexpr std::size_t kMaxFileSize = 16u << 20;

 private:
  void Read(const std::string& text, bool loaded);
  void ParseBlocks(ParseBuffer& buffer);
  void ParseObjLines(ParseBuffer& buffer);
  void ReadVerts(ParseBuffer& buffer);
  void ReadSections(ParseBuffer& buffer);
  void ReadReflectors(ParseBuffer& buffer);
  void ReadNamedPoints(ParseBuffer& buffer);
  void ReadObjIndexList(ParseBuffer& buffer, bool reverse);
  void BuildSectionGraph();
  void CreateVertices();
  TrackSection* CreateSection(std::size_t index);
  void LinkSections();
  // The sections (at most three, in file order) ending at this section's
  // start (before) or starting at its end.
  std::vector<TrackSection*> FindLinkedSections(TrackSection* section, bool before) const;
  void IndexSectionEnds();
  void CheckSectionGraph(const std::vector<TrackSection*>& before,
                         const std::vector<TrackSection*>& after) const;
  void CreateSwitch(TrackSection* junction, const std::vector<TrackSection*>& legs);
  void Fail(std::string message);
  // The line of the read position / of the next token.
  int CountedLine(const ParseBuffer& buffer);
  int LineOfNextToken(ParseBuffer& buffer);
  std::string Where(int line) const;

  TeskPath m_path;
  bool m_valid = false;
  std::string m_error;

  std::vector<Vector3> m_vertexPoints;
  std::vector<std::string> m_sectionNames;
  std::vector<std::vector<int>> m_sectionVertexIndices;
  std::vector<int> m_sectionLines;
  std::vector<std::unique_ptr<TrackVertex>> m_vertices;
  std::vector<std::unique_ptr<TrackSection>> m_sections;
  std::vector<std::unique_ptr<TrackSwitch>> m_switches;
  std::vector<std::unique_ptr<TrackReflector>> m_reflectors;
  std::vector<TrackVertex*> m_vertexList;
  std::vector<TrackSection*> m_sectionList;
  std::vector<TrackSwitch*> m_switchList;
  std::vector<TrackReflector*> m_reflectorList;
  std::vector<TrackSection*> m_startSections;
  std::vector<TrackSection*> m_endSections;
  std::map<std::string, Vector2> m_namedPoints;
  int m_lastLine = 1;
  int m_countedTo = 0;
  int m_countedLine = 1;
  // Points compared exactly, all three components.
  struct PointKey {
    float x, y, z;
    bool operator<(const PointKey& o) const {
      if (x != o.x) return x < o.x;
      if (y != o.y) return y < o.y;
      return z < o.z;
    }
  };
  std::map<PointKey, std::vector<TrackSection*>> m_sectionsByStart;
  std::map<PointKey, std::vector<TrackSection*>> m_sectionsByEnd;
};

}  // namespace tesk
