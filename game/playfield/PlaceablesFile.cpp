/*
 * Reads the map folder's MapInfo and Placeables texts. The Placeables reader takes top-level words
 * and hands each one to a block reader for spawn points, placeables, water colour or reflections.
 * ReadPlaceablesText points m_buffer and m_lines at its own local parse state for the length of
 * one read, and every block reader dereferences them, so those readers must only run inside that
 * call. Each Placeable block fills a PlaceableDefinition and then builds a scripted object, a
 * mushroom, a pyramid or a plain placeable. The result is stored in m_placeables and indexed by
 * lower-cased name, so later blocks can name it as a parent.
 */
#include "game/playfield/PlaceablesFile.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/ParseFile.h"
#include "engine/files/DataFileNames.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/BlendAndAlignment.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/CollisionDisc.h"
#include "game/playfield/MapFileSyntax.h"
#include "game/playfield/Mushroom.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceableActionReader.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"

namespace tesk {

namespace {

// Case-insensitive equality: true only when CompareNoCase reports no difference.
bool Is(const std::string& a, const char* b) { return CompareNoCase(a, b) == 0; }

void LogError(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);
// Formats into a 2048-byte buffer, and vsnprintf cuts longer messages short. The result is passed
// to the log as a "%s" argument, so any percent signs it contains are not read as format
// directives a second time.
void LogError(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogSystem::Get().LogColored(Rgba::kRed, "%s", text);
}

// The 1-based line of a position of a text.
int LineOf(const std::string& text, std::size_t position) {
  // Counts the newlines before the position and stops at the end of the text. For example,
  // position 7 in "ab\ncd\nef" passes newlines at 2 and 5, so the line is 3.
  int line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// Reads the whole text with syntax errors turned into one TeskException
// naming the file and the line.
template <class Fn>
void ReadReporting(ParseBuffer& buffer, const std::string& fileName, Fn&& read) {
  try {
    read();
  } catch (const SyntaxErrorException& error) {
    // Uses where the buffer stood when the throw happened, so the reported line is where parsing
    // stopped.
    const int line = LineOf(buffer.GetText(), static_cast<std::size_t>(buffer.GetPosition()));
    // Only syntax errors are converted here; any other exception passes through unchanged.
    throw TeskException(MapFileErrorText(fileName, line, error.GetMessage()), "Map file error");
  }
}

// Releases a definition's playback unless an object took it.
struct AnimGuard {
  // Holds a reference, so the definition must outlive the guard; ReadPlaceableBlock declares the
  // guard after the definition so the guard is destroyed first.
  PlaceableDefinition& definition;
  // Runs on every exit, including exceptions, so a playback that no object took is not left
  // behind.
  ~AnimGuard() { Release(); }
  void Release() {
    // A null pointer means there is nothing to release, for example after a built object took the
    // playback and the pointer was cleared.
    if (!definition.anim) return;
    // Without an anim system the pointer is only dropped.
    if (AnimSystem* anims = GetAnimSystem()) anims->DestroyAnimInstance(definition.anim);
    definition.anim = nullptr;
  }
};

}  // namespace

// --- MapInfo.txt ---------------------------------------------------------------

void ReadMapInfoText(const std::string& text, const std::string& fileName, std::string& name) {
  ParseBuffer buffer(text, fileName, ParseBuffer::kThrowSyntaxErrors);
  ReadReporting(buffer, fileName, [&] {
    while (!buffer.IsAtEnd()) {
      const std::string word = buffer.ReadString();
      // A later MapName overwrites an earlier one; without any MapName, name keeps its incoming
      // value.
      if (Is(word, "MapName")) {
        name = buffer.ReadString();
      } else {
        LogSystem::Get().LogColored(Rgba::kRed, "Unknown map info parameter %s", word.c_str());
      }
    }
  });
}

bool ReadMapInfo(const TeskPath& path, std::string& name) {
  ParseFile file(path, ParseBuffer::kThrowSyntaxErrors, 1);
  // Returns false with name untouched when the file cannot be opened.
  if (!file.IsValid()) return false;
  ReadMapInfoText(file.GetText(), path.GetRelativePath(), name);
  return true;
}

// --- Placeables.txt ------------------------------------------------------------

PlaceablesFileReader::PlaceablesFileReader(const std::map<std::string, Vector2>& namedPoints, Track* track)
    : m_namedPoints(namedPoints), m_track(track) {}

PlaceablesFileReader::~PlaceablesFileReader() = default;

// Valid only while ReadPlaceablesText has m_lines set; every block reader calls it before reading
// a key, to get the line number its errors will report.
unsigned PlaceablesFileReader::Line() { return static_cast<unsigned>(m_lines->Next()); }

bool PlaceablesFileReader::ReadPlaceablesFile(const TeskPath& path) {
  ParseFile file(path, ParseBuffer::kThrowSyntaxErrors, 1);
  if (!file.IsValid()) return false;
  if (file.GetText().size() > kMaxFileSize) {
    throw TeskException(MapFileErrorText(path.GetRelativePath(), 1,
                                         "the file is larger than " + std::to_string(kMaxFileSize) + " bytes."),
                        "Map file error");
  }
  ReadPlaceablesText(file.GetText(), path.GetRelativePath());
  return true;
}

void PlaceablesFileReader::ReadPlaceablesText(const std::string& text, const std::string& fileName) {
  ParseBuffer buffer(text, fileName, ParseBuffer::kThrowSyntaxErrors);
  // The buffer and the counter are locals of this call. The member pointers are set to them and
  // must be cleared on both exits, or they would dangle after return.
  MapLineCounter lines(buffer);
  m_buffer = &buffer;
  m_lines = &lines;
  try {
    ReadReporting(buffer, fileName, [&] { Read(buffer); });
  } catch (...) {
    m_buffer = nullptr;
    m_lines = nullptr;
    throw;
  }
  m_buffer = nullptr;
  m_lines = nullptr;
}

void PlaceablesFileReader::Read(ParseBuffer& buffer) {
  while (!buffer.IsAtEnd()) ReadPlaceablesToken(buffer.ReadString());
}

void PlaceablesFileReader::ReadPlaceablesToken(const std::string& word) {
  ParseBuffer& buffer = *m_buffer;
  if (Is(word, "SpawnPoints")) {
    ReadSpawnPoints();
  } else if (Is(word, "Placeable")) {
    ReadPlaceableBlock();
  } else if (Is(word, "Water")) {
    // Accepts three or four colour components.
    m_waterColour = ReadRgbaThreeOrFour(buffer);
  } else if (Is(word, "Reflections")) {
    // Any nonzero integer turns reflections on; the default is on.
    m_reflections = buffer.ReadInt() != 0;
  } else {
    LogError("Error line %u: Unexpected token %s while parsing Placeables map file.", m_lines->Current(),
             word.c_str());
    // An unknown word followed by a brace block has the whole block skipped; otherwise only the
    // word itself is consumed.
    if (buffer.PeekChar() == '{') buffer.SkipBlock();
  }
}

Placeable* PlaceablesFileReader::FindPlaceableByName(const std::string& name) const {
  // Looked up lower-cased. Because the index is filled with emplace, the first placeable of a
  // given name wins.
  auto found = m_byName.find(ToLower(name));
  return found == m_byName.end() ? nullptr : found->second;
}

Vector2 PlaceablesFileReader::ReadNamedPointOrVector() {
  ParseBuffer& buffer = *m_buffer;
  // A value that is not quoted is read as two numbers. A quoted value is looked up as a named
  // point with an exact, case-sensitive key.
  if (buffer.PeekChar() != '"') return buffer.ReadVector2();
  const unsigned line = Line();
  const std::string name = buffer.ReadQuotedString(false);
  auto found = m_namedPoints.find(name);
  if (found == m_namedPoints.end()) {
    LogError("Error line %u, could not find named point '%s'.", line, name.c_str());
    // A missing named point is logged and yields (0, 0), so the object is still placed.
    return Vector2(0.0f, 0.0f);
  }
  return found->second;
}

void PlaceablesFileReader::ReadSpawnPoints() {
  ParseBuffer& buffer = *m_buffer;
  // The opening line is kept for ExpectBlockEnd, which checks the closing brace of this block.
  const int open = m_lines->Next();
  buffer.ExpectChar('{');
  while (!AtBlockEnd(buffer)) {
    const unsigned line = Line();
    const std::string key = buffer.ReadString();
    if (Is(key, "pos")) {
      m_spawnPoints.push_back(ReadNamedPointOrVector());
    } else {
      // Only the unknown key is consumed here; unlike the other blocks, the rest of its line is
      // not skipped.
      LogError("Error line %u, unexpected key %s found for parseable.", line, key.c_str());
    }
  }
  ExpectBlockEnd(buffer, open);
}

PlaceableTextureParameters PlaceablesFileReader::ReadTextureParameters() {
  ParseBuffer& buffer = *m_buffer;
  PlaceableTextureParameters params;
  const int open = m_lines->Next();
  buffer.ExpectChar('{');
  while (!AtBlockEnd(buffer)) {
    const unsigned line = Line();
    const std::string key = buffer.ReadString();
    if (Is(key, "tile")) {
      // Any value except "off" (in any case) turns tiling on, so both "on" and "yes" give true.
      params.tile = !Is(buffer.ReadString(), "off");
    } else if (Is(key, "scrollVelocity")) {
      params.scrollVelocity = buffer.ReadVector2();
    } else if (Is(key, "rotationDegrees")) {
      params.rotationDegrees = buffer.ReadFloat();
    } else if (Is(key, "scale")) {
      params.scale = buffer.ReadFloat();
    } else {
      LogError("Error line %u, unexpected key '%s' found in texture parameters block for parseable.", line,
               key.c_str());
      // Skips the rest of the line so the unknown key's values are not read as keys.
      buffer.ReadLine();
    }
  }
  ExpectBlockEnd(buffer, open);
  return params;
}

void PlaceablesFileReader::ReadMushroomData(MushroomData& data) {
  ParseBuffer& buffer = *m_buffer;
  const int open = m_lines->Next();
  buffer.ExpectChar('{');
  while (!AtBlockEnd(buffer)) {
    const unsigned line = Line();
    const std::string key = buffer.ReadString();
    if (Is(key, "fullMushroomTexture")) {
      data.fullMushroomTexture = buffer.ReadString();
    } else if (Is(key, "breakingAnimation")) {
      data.breakingAnimation = buffer.ReadString();
    } else if (Is(key, "brokenMushroomTexture")) {
      data.brokenMushroomTexture = buffer.ReadString();
    } else if (Is(key, "growingAnimation")) {
      data.growingAnimation = buffer.ReadString();
    } else if (Is(key, "row")) {
      data.row = buffer.ReadInt();
    } else {
      LogError("Error line %u, unexpected key '%s' found in mushroom parameters block for parseable.", line,
               key.c_str());
      // The line is skipped for the same reason as in the texture parameters block.
      buffer.ReadLine();
    }
  }
  ExpectBlockEnd(buffer, open);
}

void PlaceablesFileReader::ReadPlaceableBlock() {
  ParseBuffer& buffer = *m_buffer;
  const int open = m_lines->Next();
  buffer.ExpectChar('{');
  PlaceableDefinition definition;
  // Releases any playback still held by the definition when the block throws or ends without
  // giving it to an object.
  AnimGuard animGuard{definition};
  std::string effectName;
  std::vector<CollisionDisc> collision;
  MushroomData mushroomData;
  bool mushroomKind = false, pyramidKind = false;
  std::unique_ptr<Placeable> built;
  // Collects the sequence behind each playback created, so their frames are tagged once the block
  // has been read.
  std::vector<AnimSequence*> sequencesUsed;
  AnimSystem* anims = GetAnimSystem();

  // Gives the definition a new playback of the named sequence.
  auto setAnim = [&](const std::string& sequenceName) {
    // Releases the previous playback first, so a second anim or texture key replaces the first
    // rather than leaking it. Without an anim system, anim stays null.
    animGuard.Release();
    definition.anim = anims ? anims->CreateAnimInstance(sequenceName, nullptr) : nullptr;
    if (definition.anim && definition.anim->sequence) sequencesUsed.push_back(definition.anim->sequence);
  };

  // Keys after an Actions block are read into these and dropped.
  PlaceableDefinition discarded;
  // Once an Actions block has built the object, later keys still parse their values into these
  // throwaway copies so the buffer stays aligned.
  MushroomData discardedMushroom;
  while (!AtBlockEnd(buffer)) {
    const unsigned line = Line();
    const std::string key = buffer.ReadString();
    const bool discard = built != nullptr;
    if (discard) {
      LogError("The Actions block must come last, move all key/values from %s down above the Actions block.",
               key.c_str());
    }
    PlaceableDefinition& target = discard ? discarded : definition;
    if (Is(key, "name")) {
      target.name = buffer.ReadString();
      // The kind is taken case-insensitively from the name; a MushroomData block marks a mushroom
      // as well.
      if (!discard && Is(definition.name, "mushroom")) mushroomKind = true;
      if (!discard && Is(definition.name, "pyramid_tip")) pyramidKind = true;
    } else if (Is(key, "anim")) {
      const std::string sequenceName = buffer.ReadString();
      // The value is read before continue, so a discarded key still consumes its argument.
      if (discard) continue;
      if (definition.anim) {
        LogError("Warning line %u, anim '%s' specified when an anim was already defined for placeable '%s'.", line,
                 sequenceName.c_str(), definition.name.c_str());
      }
      setAnim(sequenceName);
    } else if (Is(key, "texture")) {
      const std::string raw = buffer.ReadString();
      if (discard) continue;
      if (definition.anim) {
        LogError("Warning line %u, texture '%s' specified when an anim was already defined for placeable '%s'.",
                 line, raw.c_str(), definition.name.c_str());
      }
      TeskPath path;
      // A texture path that cannot be joined under GameDataPath is logged and leaves the playback
      // unchanged.
      if (!JoinDataFileName(TeskPath("GameDataPath", ""), raw, path)) {
        LogError("Error line %u, texture '%s' of placeable '%s' lies outside the game data.", line, raw.c_str(),
                 definition.name.c_str());
      } else if (anims) {
        TextureParams wrap;
        // Clamping is turned off on both axes so the texture can wrap. The texture is loaded with
        // these parameters, a sequence is registered for the path, and a playback is made of it by
        // its relative path; all of this happens only when an anim system exists.
        wrap.m_clampU = wrap.m_clampV = false;
        if (TextureManager* textures = TextureManager::Get()) textures->GetTexture(path, &wrap);
        anims->RegisterSequence(path, false, wrap, true);
        setAnim(path.GetRelativePath());
      }
    } else if (Is(key, "effect")) {
      const std::string name = buffer.ReadString();
      if (!discard) effectName = name;
    } else if (Is(key, "pos")) {
      target.position = ReadNamedPointOrVector();
    } else if (Is(key, "offset")) {
      // Sets the same position as pos, but takes numbers only, never a named point.
      target.position = buffer.ReadVector2();
    } else if (Is(key, "originOffset")) {
      target.originOffset = buffer.ReadVector2();
    } else if (Is(key, "size")) {
      target.size = buffer.ReadVector2();
    } else if (Is(key, "rotationDegrees")) {
      target.rotationDegrees = buffer.ReadFloat();
    } else if (Is(key, "scale")) {
      target.scale = buffer.ReadFloat();
    } else if (Is(key, "tint")) {
      target.tint = ReadRgbaThreeOrFour(buffer);
    } else if (Is(key, "blendMode")) {
      const std::string mode = buffer.ReadString();
      // Only these three names are accepted; any other leaves the blend factors unchanged.
      if (Is(mode, "Normal") || Is(mode, "Add") || Is(mode, "Multiply")) {
        GetBlendFactorsByName(mode, target.sourceBlend, target.destinationBlend);
      } else if (!discard) {
        LogError("Error line %u, invalid blend mode '%s' for placeable '%s'.", line, mode.c_str(),
                 definition.name.c_str());
      }
    } else if (Is(key, "depth")) {
      target.depth = buffer.ReadFloat();
    } else if (Is(key, "drawLayer")) {
      const std::string layer = buffer.ReadString();
      const SceneRenderPass pass = GetSceneRenderPassByName(layer.c_str());
      if (pass != kInvalidSceneRenderPass) {
        target.drawLayer = pass;
      } else if (!discard) {
        LogError("Error line %u, invalid draw layer '%s' for placeable '%s'.", line, layer.c_str(),
                 definition.name.c_str());
      }
    } else if (Is(key, "parent")) {
      const std::string placement = buffer.ReadString();
      const std::string parentName = buffer.ReadString();
      if (discard) continue;
      // The parent must appear earlier in the file, because the lookup only sees placeables built
      // so far.
      definition.parent = FindPlaceableByName(parentName);
      if (!definition.parent) {
        LogError("Error line %u, could not find parent '%s' for parseable '%s'.", line, parentName.c_str(),
                 definition.name.c_str());
      } else {
        const float parentDepth = definition.parent->GetDefinition().depth;
        // "inFront" puts the object one unit below its parent's depth, and any other placement one
        // unit above. A parent at depth 10 gives 9 or 11. A depth key that comes after this one
        // overrides the result.
        definition.depth = Is(placement, "inFront") ? parentDepth - 1.0f : parentDepth + 1.0f;
      }
    } else if (Is(key, "trackSectionLink")) {
      const std::string link = buffer.ReadString();
      if (discard) continue;
      if (!definition.trackSectionLink.empty()) {
        LogError("Error line %u, there are two trackSectionLinks for placeable '%s', overriding with new one.", line,
                 definition.name.c_str());
      }
      // The newer link replaces the older one.
      definition.trackSectionLink = link;
    } else if (Is(key, "TextureParameters")) {
      target.textureParameters = ReadTextureParameters();
    } else if (Is(key, "MushroomData")) {
      ReadMushroomData(discard ? discardedMushroom : mushroomData);
      if (!discard) mushroomKind = true;
    } else if (Is(key, "Collision")) {
      // Always parsed so the buffer advances; a later Collision block replaces an earlier one.
      std::vector<CollisionDisc> discs = ReadCollisionData(buffer, m_lines);
      if (!discard) collision = std::move(discs);
    } else if (Is(key, "HighDetailOnly")) {
      // A flag key that takes no value.
      target.highDetailOnly = true;
    } else if (Is(key, "Actions")) {
      if (discard) {
        // A second Actions block is skipped whole.
        buffer.SkipBlock();
        continue;
      }
      auto scripted = std::make_unique<ScriptedPlaceable>(definition, collision, effectName);
      // The scripted object was built from the definition, including its playback pointer.
      // Clearing the pointer stops the guard from destroying that playback; every key after this
      // point is discarded.
      definition.anim = nullptr;  // the object owns the playback now
      built = std::move(scripted);
      ReadPlaceableActions(buffer, *m_lines, m_track, m_namedPoints, static_cast<ScriptedPlaceable&>(*built));
    } else {
      LogError("Error line %u, unexpected key '%s' found for parseable.", line, key.c_str());
      buffer.ReadLine();
    }
  }
  ExpectBlockEnd(buffer, open);

  // Tags only the sequences that yielded a playback, and only after the block has closed.
  for (AnimSequence* sequence : sequencesUsed) sequence->TagFramesWithLoadingChannel();

  if (definition.name.empty()) {
    // The counter is shared across the reader, so unnamed blocks get "Placeable0", then
    // "Placeable1", and so on.
    definition.name = "Placeable" + std::to_string(m_unnamedCount++);
    LogError("No name specified for placeable, assigning name '%s'.", definition.name.c_str());
  }
  // Precedence is Actions, then mushroom, then pyramid, then plain. A mushroom is built only when
  // its trackSectionLink names a section whose switch counts it as a leg.
  if (!built && mushroomKind) {
    TrackSection* section = m_track ? m_track->GetSectionByName(definition.trackSectionLink) : nullptr;
    TrackSwitch* trackSwitch = section ? section->GetSwitch() : nullptr;
    if (trackSwitch && trackSwitch->IsLeg(section)) {
      built = std::make_unique<Mushroom>(definition, collision, effectName, mushroomData, m_track);
    } else {
      LogError("Error line %u, mushroom '%s' names no switch leg in its trackSectionLink '%s'; it stays a plain "
               "placeable.",
               static_cast<unsigned>(open), definition.name.c_str(), definition.trackSectionLink.c_str());
    }
  }
  if (!built && pyramidKind) built = std::make_unique<Pyramid>(definition, collision, effectName);
  if (!built) built = std::make_unique<Placeable>(definition, collision, effectName);
  // The built object has taken the definition, so the guard must not release its playback.
  definition.anim = nullptr;
  // Keyed by the built object's name; emplace keeps an existing entry, so a duplicate name never
  // replaces the first parent target.
  m_byName.emplace(ToLower(built->GetName()), built.get());
  m_placeables.push_back(std::move(built));
}

}  // namespace tesk
