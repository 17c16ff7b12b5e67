/*
 * Implements the part of a level's description that every mode shares. Its names and folder come
 * from the file path, and a factory maps a mode name to its level-data subclass, whose constructor
 * reads the file. The factory catches the reading's exceptions, logs them and returns null, with
 * the reason in an optional out-string. The head keys are written back through WriteFields, and
 * ReadMapPath and ReadLevelMusic serve the mode parsers. ReadBracedTexts is also used by the
 * flavour-list reader.
 */
#include "game/scenes/LevelData.h"

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/TeskException.h"
#include "engine/data/GameDataParser.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/TreasureHunterLevelData.h"
#include "game/scenes/PuzzleLevelData.h"
#include "game/scenes/SurvivalLevelData.h"

namespace tesk {
namespace {

std::string WithoutLeadingSlashes(const std::string& text) {
  // Both separator kinds are dropped, so no leading separator reaches Join. A text made only of
  // slashes becomes empty.
  const auto first = text.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool Is(const std::string& mode, std::string_view name) {
  // Sizes are compared first, so only a whole-name match counts, with case ignored: "classic"
  // matches "Classic", but "Class" does not.
  return mode.size() == name.size() && CompareNoCase(mode, name) == 0;
}

}  // namespace

std::string WithoutExtension(const std::string& relativePath) {
  const auto slash = relativePath.find_last_of('/');
  const auto dot = relativePath.find_last_of('.');
  // A dot before the last '/' belongs to a folder name, so "levels/v1.2/a" comes back whole while
  // "levels/a.lvl" loses ".lvl". Only '/' counts as a separator here.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return relativePath;
  return relativePath.substr(0, dot);
}

std::vector<std::string> ReadBracedTexts(ParseBuffer& buffer) {
  std::vector<std::string> texts;
  // The line number is taken after the peek, so it is the line the reader stands on at its next
  // character, the '{'.
  buffer.PeekChar();
  const int opened = buffer.GetLineNumber();
  buffer.ExpectChar('{');
  bool tooLong = false;
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    if (next == '\0') {
      // At the end the reader has no line to name: name where the list began.
      throw SyntaxErrorException("Couldn't find expected '}' character of the list opened on line " +
                                 std::to_string(opened) + ".");
    }
    std::string text = buffer.ReadString();
    // Every text is read even past the limit, so the buffer stays in step up to the '}'.
    // KeepDataListEntry decides from the count so far whether to keep it, and tooLong is acted on
    // only after the closing brace.
    if (KeepDataListEntry(buffer, texts.size(), tooLong)) texts.push_back(std::move(text));
  }
  buffer.ExpectChar('}');
  ThrowIfDataListTooLong(tooLong);
  return texts;
}

LevelData::LevelData(const TeskPath& levelFile)
    : m_name(WithoutExtension(levelFile.GetRelativePath())),
      m_displayName(m_name),
      m_alternateName(m_name),
      m_folder(levelFile.GetDirectoryPath().GetRelativePath()) {}

std::unique_ptr<LevelData> LevelData::CreateForMode(const TeskPath& base, const std::string& mode,
                                                    const std::string& fileName, bool thiefBattle,
                                                    const std::string& thiefName, std::string* why) {
  // Example: base "levels", mode "classic" and file "Vale01.lvl" give levels/classic/Vale01.lvl.
  // The mode text goes into the path as given, case and all.
  const TeskPath path = base.Join(WithoutLeadingSlashes(mode)).Join(WithoutLeadingSlashes(fileName));
  try {
    // Each test matches a whole name, so their order does not matter. A name that matches none
    // falls through to the message after the try block.
    if (Is(mode, "Classic")) return std::make_unique<ClassicLevelData>(path, true);
    if (Is(mode, "Battle")) {
      return std::make_unique<BattleLevelData>(path, true, thiefBattle, thiefName);
    }
    if (Is(mode, "Puzzle")) return std::make_unique<PuzzleLevelData>(path);
    if (Is(mode, "Centipede")) return std::make_unique<CentipedeLevelData>(path);
    if (Is(mode, "CrossingTheNile")) return std::make_unique<CrossingTheNileLevelData>(path);
    if (Is(mode, "TreasureHunter")) return std::make_unique<TreasureHunterLevelData>(path);
    if (Is(mode, "Survival")) return std::make_unique<SurvivalLevelData>(path);
  } catch (const TeskException& error) {
    // Already reported where it was found; the level is not played.
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s could not be read: %s",
                                path.ToString().c_str(), error.GetMessage().c_str());
    if (why) *why = error.GetMessage();
    return nullptr;
  }
  // Reached only when no mode name matched, because every matching branch either returns or throws
  // into the handler above.
  if (why) {
    *why = "\"" + mode +
           "\" is no game mode (classic, battle, centipede, crossingthenile, puzzle, survival or treasurehunter)";
  }
  return nullptr;
}

void LevelData::ShowInUI() const {
  NamedParams params;
  params.Set("Text", m_displayName);
  EventSystem::Get().FireEvent("UIDisplayLevelName", &params);
  params.Set("Text", GetModeName());
  EventSystem::Get().FireEvent("UIDisplayModeName", &params);
}

void LevelData::WriteFields(GameDataList& list) const {
  list.AddString("MapPath", m_mapPath.GetRelativePath());
  list.AddString("TrackFile", m_trackFile);
  list.AddString("LevelDisplayName", m_displayName);
  list.AddStringList("LevelMusic", m_music);
}

void LevelData::Save(std::ostream& out) const {
  GameDataList list;
  WriteFields(list);
  list.Write(out);
}

std::string LevelData::PickMusicTrack() const {
  // These size checks spare a draw of the generator when there is no choice to make.
  if (m_music.empty()) return {};
  if (m_music.size() == 1) return m_music.front();
  // Random() is cast to size_t before the modulo, so the index always lies in range. With 3
  // tracks, a draw of 7 picks index 1.
  return m_music[static_cast<std::size_t>(Random()) % m_music.size()];
}

void LevelData::ReadMapPath(ParseBuffer& buffer) {
  // Example: "\\maps/Vale" is stripped to "maps/Vale" before NormalizePath and is placed under the
  // "GameDataPath" root.
  m_mapPath = TeskPath("GameDataPath", NormalizePath(WithoutLeadingSlashes(buffer.ReadString())));
}

void LevelData::ReadLevelMusic(ParseBuffer& buffer) {
  // A brace after the key selects the list form; anything else is read as one track, so a
  // single-track level needs no braces. Either way the previous list is replaced, not extended.
  if (buffer.PeekChar() == '{') {
    m_music = ReadBracedTexts(buffer);
  } else {
    m_music = {buffer.ReadString()};
  }
}

}  // namespace tesk
