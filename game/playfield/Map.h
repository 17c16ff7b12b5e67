#pragma once
// Map: a loaded map folder — the picture the level is played on, the track
// the trains roll on, and the map's points and placeables. A scene builds
// one for its level and draws it first every frame; the campaign map screen
// builds one for its own folder.
//
// A map folder holds "BACK_01" (the picture, any supported image kind) with
// "BACK_01_fgmask" and "BACK_01_bgmask" (its alpha pictures for the
// foreground and midground passes), "MapInfo.txt", the track file
// ("path.trk" by convention) with its gameplay data, and "Placeables.txt".
//
//   std::vector<std::unique_ptr<GameObjectCollideable>> objects;   // receives the placeables
//   Map map(TeskPath("GameDataPath", "maps/vale"), "path.trk", objects, 0);
//   every frame: map.Draw(queue);   // the picture three times, the switches and reflectors
//
// The picture is queued opaque in the BackgroundBalls pass, through the
// "_bgmask" alpha in the MidgroundBalls pass and through the "_fgmask" alpha
// in the ForegroundBalls pass, so that in the later passes only what the
// masks let through covers the balls (a bridge over the track). A missing
// mask is logged and its layer left out. A missing picture, a track file
// that cannot be read or a syntax error in "Placeables.txt" throws a
// TeskException with the reason; the load then fails.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/files/TeskPath.h"
#include "game/playfield/render/SceneRenderPass.h"

namespace tesk {

class GameObjectCollideable;
class RenderQueue;
class Texture;
class Track;

class Map {
 public:
  // A level's map: the folder and the track file named by the level; the
  // placeables are appended to `objects`; secondShooterFlag is the level's
  // second-shooter setting (1 in battle mode).
  Map(const TeskPath& folder, const std::string& trackFileName,
      std::vector<std::unique_ptr<GameObjectCollideable>>& objects, int secondShooterFlag);
  // The campaign map's folder: "MapInfo.txt" is required, the track file is
  // "path.TRK", no midground layer, and the placeables are not kept.
  explicit Map(const TeskPath& folder);
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Queues the picture's layers, then the switches and reflectors.
  void Draw(RenderQueue& queue) const;
  // Queues one layer (BackgroundBalls, MidgroundBalls or ForegroundBalls).
  void DrawBackground(RenderQueue& queue, SceneRenderPass pass) const;
  // The track's debug view and the spawn points.
  void DrawDebug() const;
  void DrawSpawnPointsDebug() const;
  // False (out untouched) when the name is not a named point of the track.
  bool GetNamedPoint(const std::string& name, Vector2& out) const;

  const std::string& GetName() const { return m_name; }
  const TeskPath& GetFolder() const { return m_folder; }
  Track* GetTrack() const { return m_track.get(); }
  bool HasReflections() const { return m_reflectionsEnabled; }
  bool GetReflectionsEnabled() const { return m_reflectionsEnabled; }
  const Rgba& GetWaterColour() const { return m_waterColour; }
  const std::vector<Vector2>& GetSpawnPoints() const { return m_spawnPoints; }
  const std::map<std::string, Vector2>& GetNamedPoints() const { return m_namedPoints; }
  const Vector2& GetOffset() const { return m_offset; }
  void SetOffset(const Vector2& offset) { m_offset = offset; }
  Texture* GetBackground() const { return m_background; }
  Texture* GetMidground() const { return m_midground; }
  // Null when the foreground mask is missing.
  Texture* GetForeground() const { return m_foreground; }

  // The picture file of a name without extension exists (any supported kind).
  static bool PictureExists(const TeskPath& name);

 private:
  void Load(const TeskPath& folder, const std::string& trackFileName,
            std::vector<std::unique_ptr<GameObjectCollideable>>* objects, int secondShooterFlag, bool campaign);
  void LoadPictures(bool campaign);

  std::string m_name;
  TeskPath m_folder;
  Texture* m_background = nullptr;
  Texture* m_midground = nullptr;
  Texture* m_foreground = nullptr;
  Rgba m_waterColour{0, 0, 0, 0};
  bool m_reflectionsEnabled = true;
  std::vector<Vector2> m_spawnPoints;
  std::map<std::string, Vector2> m_namedPoints;
  std::unique_ptr<Track> m_track;
  Vector2 m_offset{0.0f, 0.0f};
};

}  // namespace tesk
