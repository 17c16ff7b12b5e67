/*
 * Reads a track file's text into flat lists of vertex points and of per-section names, vertex
 * indices and line numbers, then builds vertices, sections, links and switches from those lists.
 * The text is parsed either as named blocks or as OBJ-style vertex and index lines, chosen by the
 * path's extension. Read drives the whole sequence: size check, comment stripping, parsing, then
 * BuildSectionGraph. A syntax error, or a graph with no section, goes through Fail, which records
 * the message with file and line and empties the object lists. Sections are linked by exactly
 * equal end points, looked up in two maps that are filled once before linking.
 */
#include "game/playfield/TrackFile.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/ParseFile.h"

namespace tesk {

namespace {

// 1-based line of a byte offset of the text.
int LineAt(const std::string& text, int offset) {
  const auto end = text.begin() + std::clamp(offset, 0, static_cast<int>(text.size()));
  return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// Extension after the last dot of the last path component.
std::string ExtensionOf(const std::string& relative) {
  // A dot before the last slash belongs to a folder name: "maps/v.1/path" yields no extension,
  // while "maps/vale/path.obj" yields "obj".
  const std::size_t slash = relative.find_last_of('/');
  const std::size_t dot = relative.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return relative.substr(dot + 1);
}

// Reads up to the closing brace of a list; at the end of the text the
// closing brace is demanded, which fails.
bool MoreBeforeBrace(ParseBuffer& buffer) {
  const char next = buffer.PeekChar();
  if (next == '}') return false;
  // ExpectChar is asked for the brace at the end-of-text character, so an unclosed list becomes a
  // syntax error instead of an endless loop.
  if (next == '\0') buffer.ExpectChar('}');
  return true;
}

}  // namespace

TrackFile::TrackFile(const TeskPath& path) : m_path(path) {
  std::string text;
  bool loaded = false;
  try {
    ParseFile file(path, ParseBuffer::kThrowSyntaxErrors, 1);
    // The text is kept even when the file reports itself invalid but still returned some text; an
    // exception from the read becomes a failure naming the file, and nothing is parsed.
    if (file.IsValid() || !file.GetText().empty()) {
      text = file.GetText();
      loaded = true;
    }
  } catch (const TeskException& error) {
    Fail(path.GetRelativePath() + ": " + error.GetMessage());
    return;
  }
  Read(text, loaded);
}

TrackFile::TrackFile(const TeskPath& path, const std::string& text) : m_path(path) { Read(text, true); }

TrackFile::~TrackFile() = default;

// Gives "relative/path(line)", the prefix of the failure messages built by Read.
std::string TrackFile::Where(int line) const {
  return m_path.GetRelativePath() + "(" + std::to_string(line) + ")";
}

void TrackFile::Fail(std::string message) {
  m_valid = false;
  m_error = std::move(message);
  // Nothing half-built survives a failed read: reflectors already made
  // unsubscribe with their destruction.
  m_startSections.clear();
  m_endSections.clear();
  m_vertexList.clear();
  m_sectionList.clear();
  m_switchList.clear();
  m_reflectorList.clear();
  m_switches.clear();
  m_sections.clear();
  m_vertices.clear();
  m_reflectors.clear();
  m_namedPoints.clear();
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", m_error.c_str());
}

// Each constructor calls this once; m_valid becomes true only after every step has passed and the
// graph yields at least one section.
void TrackFile::Read(const std::string& text, bool loaded) {
  if (!loaded) {
    Fail("Error reading in path file " + m_path.GetRelativePath() + " for map.");
    return;
  }
  // Checked before any parsing; kMaxFileSize is 16 << 20, so 16,777,216 bytes is the largest
  // accepted text.
  if (text.size() > kMaxFileSize) {
    Fail(Where(1) + ": the track file is larger than " + std::to_string(kMaxFileSize) + " bytes.");
    return;
  }
  ParseBuffer buffer(text, m_path.GetRelativePath(), ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();  // line breaks stay, so lines keep their numbers
  try {
    // The extension is compared without case, so "PATH.OBJ" is also read as OBJ lines.
    if (CompareNoCase(ExtensionOf(m_path.GetRelativePath()), "obj") == 0) {
      ParseObjLines(buffer);
    } else {
      ParseBlocks(buffer);
    }
  } catch (const SyntaxErrorException& error) {
    // The line reported is where the buffer stood when the error was thrown, counted on the
    // comment-stripped text, which keeps its line breaks.
    Fail(Where(LineAt(buffer.GetText(), buffer.GetPosition())) + ": " + error.GetMessage());
    return;
  }
  // Kept for the "no usable section" message, which has no better line to point to.
  m_lastLine = LineAt(buffer.GetText(), static_cast<int>(buffer.GetText().size()));
  BuildSectionGraph();
  // Refused sections are only logged, so a file whose every section is refused ends here as
  // invalid.
  if (m_sections.empty()) {
    Fail(Where(m_lastLine) + ": the track file holds no usable section.");
    return;
  }
  m_valid = true;
}

void TrackFile::ParseBlocks(ParseBuffer& buffer) {
  while (!buffer.IsAtEnd()) {
    const int before = buffer.GetPosition();
    const std::string block = buffer.ReadString();
    // ReadString not advancing means no word could be read; throwing here keeps the loop from
    // spinning at the same position.
    if (buffer.GetPosition() == before) buffer.ThrowSyntaxError("Couldn't find expected block name.");
    if (CompareNoCase(block, "Verts") == 0) {
      ReadVerts(buffer);
    } else if (CompareNoCase(block, "Sections") == 0) {
      ReadSections(buffer);
    } else if (CompareNoCase(block, "Reflectors") == 0) {
      ReadReflectors(buffer);
    } else if (CompareNoCase(block, "NamedPoints") == 0) {
      ReadNamedPoints(buffer);
    } else {
      // An unknown block is logged and skipped whole; it does not fail the file.
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Error while parsing Zemti3 track file, unrecognized block %s.\n",
                                  block.c_str());
      buffer.SkipBlock();
    }
  }
}

void TrackFile::ReadVerts(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  while (MoreBeforeBrace(buffer)) {
    buffer.ExpectWord("Vert");
    const Vector3 v = buffer.ReadVector3();
    // y is negated into canvas coordinates; x and z are kept.
    m_vertexPoints.emplace_back(v.x, -v.y, v.z);
  }
  buffer.ExpectChar('}');
}

void TrackFile::ReadSections(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  while (MoreBeforeBrace(buffer)) {
    // The line is taken before the name, so a later refusal in CreateSection points at the
    // section's own line.
    const int line = LineOfNextToken(buffer);
    if (buffer.PeekChar() != '"') buffer.ThrowSyntaxError("Couldn't find expected '\"' before a section name.");
    std::string name = buffer.ReadQuotedString(false);
    buffer.ExpectChar('{');
    std::vector<int> indices;
    while (MoreBeforeBrace(buffer)) indices.push_back(buffer.ReadInt());
    buffer.ExpectChar('}');
    // These three lists grow together, one entry per section, so CreateSection can index all of
    // them by the same position.
    m_sectionNames.push_back(std::move(name));
    m_sectionVertexIndices.push_back(std::move(indices));
    m_sectionLines.push_back(line);
  }
  buffer.ExpectChar('}');
}

void TrackFile::ReadReflectors(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  while (MoreBeforeBrace(buffer)) {
    if (buffer.PeekChar() != '"') buffer.ThrowSyntaxError("Couldn't find expected '\"' before a reflector name.");
    std::string name = buffer.ReadQuotedString(false);
    buffer.ExpectChar('{');
    const Vector2 a = buffer.ReadVector2();
    buffer.ExpectWord("to");
    const Vector2 b = buffer.ReadVector2();
    buffer.ExpectChar('}');
    // Both end points have their y negated, like the vertices.
    auto reflector = std::make_unique<TrackReflector>(std::move(name), Vector2(a.x, -a.y), Vector2(b.x, -b.y));
    m_reflectorList.push_back(reflector.get());
    m_reflectors.push_back(std::move(reflector));
  }
  buffer.ExpectChar('}');
}

void TrackFile::ReadNamedPoints(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  while (MoreBeforeBrace(buffer)) {
    const int before = buffer.GetPosition();
    const std::string name = buffer.ReadString();
    if (buffer.GetPosition() == before) buffer.ThrowSyntaxError("Couldn't find expected point name.");
    const Vector2 p = buffer.ReadVector2();
    // A repeated name overwrites the earlier point.
    m_namedPoints[name] = Vector2(p.x, -p.y);
  }
  buffer.ExpectChar('}');
}

void TrackFile::ParseObjLines(ParseBuffer& buffer) {
  while (!buffer.IsAtEnd()) {
    const std::string token = buffer.ReadToken();
    // The kind of a line is decided by the token's first character; an empty token matches none of
    // the kinds, and the rest of its line is skipped.
    const char kind = token.empty() ? '\0' : token[0];
    if (kind == 'v') {
      const Vector3 v = buffer.ReadVector3();
      m_vertexPoints.emplace_back(v.x, -v.y, v.z);
    } else if (kind == 'f') {
      // Face indices are reversed and line indices kept in order, so "f 1 2 3" becomes the section
      // {2, 1, 0}.
      ReadObjIndexList(buffer, true);
    } else if (kind == 'l') {
      ReadObjIndexList(buffer, false);
    } else {
      // Other keywords are read past to the end of their line, so their values are never taken for
      // tokens.
      buffer.ReadLine();
    }
  }
}

void TrackFile::ReadObjIndexList(ParseBuffer& buffer, bool reverse) {
  // The indices stand on the line of the keyword.
  const int line = CountedLine(buffer);
  std::vector<int> indices;
  // One-based in the file; anything below 1 (the lowest int included) is
  // kept as -1, which the section check refuses as out of range.
  while (!buffer.IsAtEnd() && LineOfNextToken(buffer) == line) {
    const int oneBased = buffer.ReadInt();
    indices.push_back(oneBased < 1 ? -1 : oneBased - 1);
  }
  if (reverse) std::reverse(indices.begin(), indices.end());
  // OBJ sections get an empty name but still a line, for CreateSection's messages.
  m_sectionNames.emplace_back();
  m_sectionVertexIndices.push_back(std::move(indices));
  m_sectionLines.push_back(line);
}

int TrackFile::CountedLine(const ParseBuffer& buffer) {
  // Counted on from the last answer, so that a file is counted through once.
  const std::string& text = buffer.GetText();
  const int position = std::min(buffer.GetPosition(), static_cast<int>(text.size()));
  if (position < m_countedTo) {
    m_countedTo = 0;
    m_countedLine = 1;
  }
  m_countedLine += static_cast<int>(std::count(text.begin() + m_countedTo, text.begin() + position, '\n'));
  m_countedTo = position;
  return m_countedLine;
}

int TrackFile::LineOfNextToken(ParseBuffer& buffer) {
  buffer.PeekChar();  // skips the blanks before it
  return CountedLine(buffer);
}

void TrackFile::BuildSectionGraph() {
  // With no section read, no vertex objects are made either.
  if (m_sectionNames.empty()) return;
  CreateVertices();
  for (std::size_t i = 0; i < m_sectionNames.size(); ++i) {
    // A refused section returns null and is left out of m_sectionList, which linking walks.
    if (TrackSection* section = CreateSection(i)) m_sectionList.push_back(section);
  }
  if (m_sections.empty()) return;
  LinkSections();
}

void TrackFile::CreateVertices() {
  m_vertices.reserve(m_vertexPoints.size());
  for (const Vector3& p : m_vertexPoints) {
    auto vertex = std::make_unique<TrackVertex>();
    vertex->point = p;
    m_vertexList.push_back(vertex.get());
    m_vertices.push_back(std::move(vertex));
  }
}

TrackSection* TrackFile::CreateSection(std::size_t index) {
  const std::string& name = m_sectionNames[index];
  const std::vector<int>& indices = m_sectionVertexIndices[index];
  const int line = m_sectionLines[index];
  auto refuse = [&](const std::string& why) -> TrackSection* {
    LogSystem::Get().LogColored(Rgba::kRed, "Error line %d of %s: section '%s' %s; the section is skipped.\n",
                                line, m_path.GetRelativePath().c_str(), name.c_str(), why.c_str());
    return nullptr;
  };
  // A section needs at least two vertex references to have two ends; "{ 3 }" is refused.
  if (indices.size() < 2) return refuse("has fewer than two vertices");
  std::vector<TrackVertex*> vertices;
  vertices.reserve(indices.size());
  for (int i : indices) {
    // Negative entries, including the -1 kept for OBJ indices below 1, and indices at or beyond
    // the vertex count are refused with the 0-based value.
    if (i < 0 || static_cast<std::size_t>(i) >= m_vertices.size()) {
      return refuse("names vertex " + std::to_string(i) + ", but the file has " +
                    std::to_string(m_vertices.size()) + " vertices (0-based)");
    }
    vertices.push_back(m_vertices[static_cast<std::size_t>(i)].get());
  }
  auto section = std::make_unique<TrackSection>(name, std::move(vertices));
  // Written as a negated comparison, so a NaN length is refused along with zero and negative ones.
  if (!(section->m_length > 0.0f)) return refuse("has no length");
  m_sections.push_back(std::move(section));
  return m_sections.back().get();
}

std::vector<TrackSection*> TrackFile::FindLinkedSections(TrackSection* section, bool before) const {
  Vector3 own;
  if (before) {
    section->GetStartPoint(own);
  } else {
    section->GetEndPoint(own);
  }
  // A section's predecessors are those whose end lies at its start, so "before" searches the end
  // index and "after" the start index.
  const auto& index = before ? m_sectionsByEnd : m_sectionsByStart;
  // Keys compare the floats exactly: 0.0 and -0.0 compare equal and share a key, but 1.0 and
  // 1.0000001 do not.
  auto it = index.find(PointKey{own.x, own.y, own.z});
  return it == index.end() ? std::vector<TrackSection*>() : it->second;
}

void TrackFile::IndexSectionEnds() {
  // Only the first three sections at a point matter (a third one is an
  // error, two make a switch, the first is linked), so each list stops
  // there and linking stays fast whatever the file holds.
  for (TrackSection* section : m_sectionList) {
    Vector3 start, end;
    section->GetStartPoint(start);
    section->GetEndPoint(end);
    auto& starting = m_sectionsByStart[PointKey{start.x, start.y, start.z}];
    if (starting.size() < 3) starting.push_back(section);
    auto& ending = m_sectionsByEnd[PointKey{end.x, end.y, end.z}];
    if (ending.size() < 3) ending.push_back(section);
  }
}

void TrackFile::CheckSectionGraph(const std::vector<TrackSection*>& before,
                                  const std::vector<TrackSection*>& after) const {
  // Only logs; linking still goes ahead with the first two entries.
  if (before.size() > 2) {
    LogSystem::Get().LogColored(Rgba::kRed, "More than two merging sections are not allowed for the level path.\n");
  }
  if (after.size() > 2) {
    LogSystem::Get().LogColored(Rgba::kRed, "More than two joining sections are not allowed for the level path.\n");
  }
}

void TrackFile::LinkSections() {
  IndexSectionEnds();
  for (TrackSection* section : m_sectionList) {
    const std::vector<TrackSection*> before = FindLinkedSections(section, true);
    const std::vector<TrackSection*> after = FindLinkedSections(section, false);
    CheckSectionGraph(before, after);
    // A section that nothing ends into is a start; one with nothing after it is an end.
    if (before.empty()) {
      m_startSections.push_back(section);
    } else {
      // Exactly two predecessors make a switch with this section as junction and the two as legs
      // in file order, and the first becomes m_previous; with three, no switch is made and only
      // the log marks it.
      if (before.size() == 2) CreateSwitch(section, before);
      section->m_previous = before[0];
    }
    if (after.empty()) {
      m_endSections.push_back(section);
    } else {
      if (after.size() == 2) CreateSwitch(section, after);
      section->m_next = after[0];
    }
  }
}

// m_switches owns the switch until TakeSwitches, while m_switchList keeps the raw pointer.
void TrackFile::CreateSwitch(TrackSection* junction, const std::vector<TrackSection*>& legs) {
  auto sw = std::make_unique<TrackSwitch>(junction, legs[0], legs[1]);
  m_switchList.push_back(sw.get());
  m_switches.push_back(std::move(sw));
}

}  // namespace tesk
