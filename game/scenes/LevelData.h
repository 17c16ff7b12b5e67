#pragma once
// LevelData: the description of one level of one game mode, read from the
// level's text file (".lvl"). The base holds what every mode shares (the
// level's name, the name shown, the map folder, the track file, the music
// list); each mode's subclass adds its own values and makes its scene. The
// mode factory picks the subclass by mode name:
//
//   std::unique_ptr<LevelData> level = LevelData::CreateForMode(
//       TeskPath("GameDataPath", "levels"), "classic", "Vale01.lvl", false, "");
//   if (!level || level->GetName().empty()) ...      // unknown mode / unreadable file
//   std::string track = level->PickMusicTrack();
//   level->Save(stream);                             // the level editor's writer
//
// Level data is built on a loader thread and only read afterwards.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"
#include "game/scenes/GameDataWriter.h"

namespace tesk {

class GameCampaignBehavior;
class ParseBuffer;
class Scene;

class LevelData {
 public:
  // Names, folder and defaults from the level file's path.
  explicit LevelData(const TeskPath& levelFile);
  virtual ~LevelData() = default;
  LevelData(const LevelData&) = delete;
  LevelData& operator=(const LevelData&) = delete;

  // The level data of the mode ("Classic", "Battle", "Puzzle", "Centipede",
  // "CrossingTheNile", "TreasureHunter", "Survival", ignoring case) read from
  // base/mode/fileName; null for a mode without level data or a file whose
  // contents could not be read (reported, file and line; `why`, when given,
  // then says which of the two it was, in words).
  // A missing file gives level data whose name is empty.
  static std::unique_ptr<LevelData> CreateForMode(const TeskPath& base, const std::string& mode,
                                                  const std::string& fileName, bool thiefBattle,
                                                  const std::string& thiefName, std::string* why = nullptr);

  virtual const char* GetModeName() const = 0;
  // Ball flavours the level may use, at any difficulty.
  virtual std::vector<std::string> GetAllowableGamePieceFlavors() const = 0;
  virtual std::vector<std::string> GetAllowableTreasureFlavors() const = 0;
  // A new scene of the mode, owned by the caller; null while the mode has no
  // scene.
  virtual Scene* CreateScene(GameCampaignBehavior& behaviour) = 0;
  // Fires "UIDisplayLevelName" and "UIDisplayModeName".
  virtual void ShowInUI() const;
  // Appends every key the level's file holds (modes extend it).
  virtual void WriteFields(GameDataList& list) const;

  // Writes the level file's text.
  void Save(std::ostream& out) const;

  // One music track at random (the game's 15-bit generator); empty when the
  // level has none.
  std::string PickMusicTrack() const;

  // Readers of the head keys, called by the level-file readers with the
  // buffer just after the key.
  // "MapPath": one text; leading slashes dropped; under "GameDataPath".
  void ReadMapPath(ParseBuffer& buffer);
  // "LevelMusic": one text, or texts in braces; replaces the list.
  void ReadLevelMusic(ParseBuffer& buffer);

  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& GetDisplayName() const { return m_displayName; }
  const std::string& GetAlternateName() const { return m_alternateName; }
  const std::string& GetFolder() const { return m_folder; }
  const TeskPath& GetMapPath() const { return m_mapPath; }
  const std::string& GetTrackFile() const { return m_trackFile; }
  const std::vector<std::string>& GetMusic() const { return m_music; }
  // The fields the level-file readers fill.
  std::string& DisplayNameField() { return m_displayName; }
  std::string& TrackFileField() { return m_trackFile; }
  // The level editor's map choice.
  void SetMapPath(const TeskPath& mapPath) { m_mapPath = mapPath; }

 protected:
  std::string m_name;
  std::string m_displayName;
  std::string m_alternateName;
  std::string m_folder;
  TeskPath m_mapPath;
  std::string m_trackFile = "path.trk";
  std::vector<std::string> m_music;
};

// Texts between braces: "{", texts, "}". A text that ends before the
// closing brace is a syntax error (naming the missing "}"), so a cut-off
// file never reads on without end. A list longer than kMaxDataListLength
// is a syntax error too (in a buffer that reports its errors, raised once
// the list has been read past).
std::vector<std::string> ReadBracedTexts(ParseBuffer& buffer);

// The relative name without its extension ("levels/Classic/a.lvl" ->
// "levels/Classic/a").
std::string WithoutExtension(const std::string& relativePath);

}  // namespace tesk
