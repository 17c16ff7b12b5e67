/*
 * Loads one map folder: its picture layers, its name, its track and its placeables. Draw then
 * queues the picture as render commands each frame. Load checks that the folder lies inside the
 * game data, loads the pictures (LoadPictures), reads "MapInfo.txt", builds the track (BuildTrack)
 * and then reads "Placeables.txt" against the track's named points. When the foreground mask
 * exists, the background and foreground are the same texture. Draw then links its two
 * SceneBkgRenderCommands through a shared PictureLayers, so the foreground layer can be limited to
 * the area drawn since the background layer.
 */
#include "game/playfield/Map.h"

#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/files/DataFileNames.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/GameObject.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceablesFile.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/SceneViewport.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

// One viewport for the whole program, made on first use. Every background command reads its origin
// and height.
SceneViewport& GetSceneViewport() {
  static SceneViewport viewport;
  return viewport;
}

namespace {

// What the picture's first layer tells the foreground layer drawn with the
// same picture: whether the renderer keeps the area drawn since.
struct PictureLayers {
  // Set by the BackgroundBalls command once it has started tracking the drawn area. The foreground
  // command reads it and clears it, so the tracking is ended at most once for each pair.
  bool areaKept = false;
};

// Draws one layer of the map's picture: the picture fills the viewport's
// height; in the BackgroundBalls pass it replaces what is below it. The
// layers over the balls are mostly see-through: of those only the parts of
// the picture that are not wholly transparent are drawn (what they leave
// out would blend to what is there already).
//
// A foreground layer of the same picture as the background, blended over a
// pixel that still holds the background, gives that pixel again: it is
// drawn only within the area that the draws between the two layers reached
// (not at all when nothing was drawn), as far as the renderer can tell.
class SceneBkgRenderCommand : public RenderQueue::RenderCommand {
 public:
  SceneBkgRenderCommand(Texture* texture, SceneRenderPass pass, const Rgba& colour, const Vector2& offset,
                        std::shared_ptr<PictureLayers> layers = nullptr)
      : m_texture(texture), m_pass(pass), m_colour(colour), m_offset(offset), m_layers(std::move(layers)) {}

  void Execute() override {
    PlatformRenderer* renderer = GetObjectRenderer();
    if (!renderer || !m_texture) return;
    const SceneViewport& viewport = GetSceneViewport();
    const float height = static_cast<float>(m_texture->GetHeight());
    // This also rejects a NaN height, so the scale below never divides by zero. Example: viewport
    // height 768 and picture 2048×1024 give scale 0.75 and an on-screen size of 1536×768.
    if (!(height > 0.0f)) return;
    const float scale = viewport.height / height;
    const Vector2 size = m_texture->GetSize() * scale;
    renderer->PushViewMatrix();
    const Vector2 shift = m_offset + viewport.origin;
    renderer->TranslateView(Vector3(shift.x, shift.y, 0.0f));
    if (m_pass == BackgroundBalls) {
      // ONE/ZERO copies the picture over what is below it, alpha included. Normal alpha blending
      // is set again right after.
      renderer->SetBlendFactors(BLEND_ONE, BLEND_ZERO);
      renderer->DrawTexturedRectFull2d(m_texture, Vector2(0.0f, 0.0f), size, 0.0f, Vector2(1.0f, 1.0f),
                                       Rgba(255, 255, 255, 255));
      renderer->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
      if (m_layers) {
        // Tracking starts only when a foreground layer of the same picture is linked to this one.
        renderer->BeginDrawnArea();
        m_layers->areaKept = true;
      }
    } else if (m_layers && m_layers->areaKept) {
      m_layers->areaKept = false;
      PlatformRenderer::PixelArea area;
      // kSome limits the draw to the reported pixel area. kUnknown draws everywhere, as an
      // unlinked layer would. kNothing skips the layer.
      switch (renderer->EndDrawnArea(&area)) {
        case PlatformRenderer::DrawnArea::kNothing:
          break;
        case PlatformRenderer::DrawnArea::kSome:
          renderer->SetPixelClip(&area);
          DrawVisibleParts(*renderer, scale);
          renderer->SetPixelClip(nullptr);
          break;
        case PlatformRenderer::DrawnArea::kUnknown:
          DrawVisibleParts(*renderer, scale);
          break;
      }
    } else {
      DrawVisibleParts(*renderer, scale);
    }
    renderer->PopViewMatrix();
  }
  SceneRenderPass GetPass() const override { return m_pass; }
  // The most negative depth a float allows.
  float GetDepth() const override { return -std::numeric_limits<float>::max(); }

 private:
  void DrawVisibleParts(PlatformRenderer& renderer, float scale) {
    const Rgba white(255, 255, 255, 255);
    const AlphaCoverage coverage = m_texture->GetAlphaCoverage();
    const Vector2 pictureSize = m_texture->GetSize();
    // When the coverage is unknown, or the picture has no width, the whole picture is drawn at
    // once.
    if (!coverage.IsKnown() || !(pictureSize.x > 0.0f)) {
      renderer.DrawTexturedRectFull2d(m_texture, Vector2(0.0f, 0.0f), pictureSize * scale, 0.0f,
                                      Vector2(1.0f, 1.0f), white);
      return;
    }
    // Spans are in picture pixels. Each one is scaled to the screen and divided by the picture
    // size to get texture coordinates. Example: at scale 0.75 on a 2048-wide picture, x 512..1024
    // is drawn at 384..768 with u 0.25..0.5.
    for (const AlphaCoverage::Span& span : coverage.VisibleSpans()) {
      const Vector2 from(static_cast<float>(span.x0), static_cast<float>(span.y0));
      const Vector2 to(static_cast<float>(span.x1), static_cast<float>(span.y1));
      renderer.DrawTexturedRect2d(m_texture, from * scale, to * scale,
                                  Vector2(from.x / pictureSize.x, from.y / pictureSize.y),
                                  Vector2(to.x / pictureSize.x, to.y / pictureSize.y), 0.0f, Vector2(1.0f, 1.0f),
                                  white);
    }
  }

  Texture* m_texture;
  SceneRenderPass m_pass;
  Rgba m_colour;
  Vector2 m_offset;
  std::shared_ptr<PictureLayers> m_layers;   // shared with the other layer of the same picture
};

// Reads the track file and builds the track; throws with the reason.
std::unique_ptr<Track> BuildTrack(const TeskPath& trackPath, const std::string& mapName, int secondShooterFlag,
                                  std::map<std::string, Vector2>& namedPoints) {
  std::string reason;
  try {
    TrackFile file(trackPath);
    if (file.IsValid()) {
      // The named points are copied out before the track is built, and they are kept even if
      // building the track then throws.
      namedPoints = file.GetNamedPoints();
      return std::make_unique<Track>(file, false, secondShooterFlag);
    }
    reason = file.GetError();
  } catch (const TeskException& failure) {
    reason = failure.GetMessage();
  }
  const std::string message =
      "Could not read track file '" + trackPath.GetRelativePath() + "' for map '" + mapName + "': " + reason;
  LogSystem::Get().LogColored(Rgba::kRed, "%s", message.c_str());
  // The message names the track path, the map and the reason. It is logged in red and then thrown.
  throw TeskException(message, "Map error");
}

}  // namespace

bool Map::PictureExists(const TeskPath& name) {
  PlatformFileSystem* fs = GetFileSystem();
  if (!fs) return false;
  // The extensions are tried in this order, and the first one found is enough. With no file
  // system, nothing exists.
  for (const char* extension : {"dds", "jpg", "png", "tga"}) {
    // A copy of the path, so only its relative part changes and its root stays the same.
    TeskPath file = name;
    file.SetRelativePath(name.GetRelativePath() + "." + extension);
    if (fs->DoesFileExist(file)) return true;
  }
  return false;
}

Map::Map(const TeskPath& folder, const std::string& trackFileName,
         std::vector<std::unique_ptr<GameObjectCollideable>>& objects, int secondShooterFlag) {
  Load(folder, trackFileName, &objects, secondShooterFlag, false);
}

Map::Map(const TeskPath& folder) { Load(folder, "path.TRK", nullptr, s_isTwoPlayerGame, true); }

Map::~Map() {
  m_track.reset();
  m_namedPoints.clear();
  m_spawnPoints.clear();
}

void Map::LoadPictures(bool campaign) {
  const TeskPath picture = m_folder.Join("BACK_01");
  const TeskPath foregroundMask = m_folder.Join("BACK_01_fgmask");
  const TeskPath midgroundMask = m_folder.Join("BACK_01_bgmask");
  TextureManager* textures = TextureManager::Get();
  if (!textures || !PictureExists(picture)) {
    throw TeskException("Could not find background image for map '" + m_folder.GetRelativePath() + "'.",
                        "Map error");
  }
  if (PictureExists(foregroundMask)) {
    // The foreground mask supplies the alpha of the same picture, and one texture serves both
    // layers. Draw relies on this equality to link the two commands.
    m_background = textures->GetTextureWithAlpha(picture, foregroundMask);
    m_foreground = m_background;
  } else {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Map '%s' has no picture '%s': nothing of the map is drawn over the balls.",
                                m_folder.GetRelativePath().c_str(), foregroundMask.GetRelativePath().c_str());
    // Without the mask the foreground stays null, and Draw queues no foreground layer.
    m_background = textures->GetTexture(picture);
  }
  if (!m_background) {
    throw TeskException("Could not find background image for map '" + m_folder.GetRelativePath() + "'.",
                        "Map error");
  }
  m_background->LoadImageData();
  // Campaign maps stop here, so they never get a midground layer.
  if (campaign) return;
  if (PictureExists(midgroundMask)) {
    m_midground = textures->GetTextureWithAlpha(picture, midgroundMask);
    if (m_midground) m_midground->LoadImageData();
  } else {
    LogSystem::Get().LogColored(Rgba::kYellow, "Map '%s' has no picture '%s': its midground layer is left out.",
                                m_folder.GetRelativePath().c_str(), midgroundMask.GetRelativePath().c_str());
  }
}

void Map::Load(const TeskPath& folder, const std::string& trackFileName,
               std::vector<std::unique_ptr<GameObjectCollideable>>* objects, int secondShooterFlag, bool campaign) {
  // The check on the folder comes before anything else is loaded.
  if (!IsContainedDataFileName(folder.GetRelativePath())) {
    throw TeskException("The map folder '" + folder.GetRelativePath() + "' lies outside the game data.",
                        "Map error");
  }
  m_folder = folder;
  m_offset = Vector2(0.0f, 0.0f);
  // Only level maps set the static two-player flag. The campaign constructor passes its current
  // value instead.
  if (!campaign) s_isTwoPlayerGame = secondShooterFlag;
  LoadPictures(campaign);

  // A level map without "MapInfo.txt" is named by its folder path. A campaign map needs the file.
  if (!ReadMapInfo(m_folder.Join("MapInfo.txt"), m_name)) {
    if (campaign) {
      throw TeskException("Could not find map path info file '" + m_folder.GetRelativePath() + "'.", "Map error");
    }
    m_name = m_folder.GetRelativePath();
  }

  TeskPath trackPath;
  // The track file name must resolve inside the map folder, so "../x.trk" is refused.
  if (!JoinDataFileName(m_folder, trackFileName, trackPath)) {
    throw TeskException("The track file '" + trackFileName + "' of map '" + m_folder.GetRelativePath() +
                            "' lies outside the map folder.",
                        "Map error");
  }
  // The track comes before the placeables, because the reader needs both the named points and the
  // track.
  m_track = BuildTrack(trackPath, m_name, secondShooterFlag, m_namedPoints);

  PlaceablesFileReader reader(m_namedPoints, m_track.get());
  reader.ReadPlaceablesFile(m_folder.Join("Placeables.txt"));
  m_spawnPoints = reader.GetSpawnPoints();
  m_waterColour = reader.GetWaterColour();
  m_reflectionsEnabled = reader.GetReflections();
  std::vector<std::unique_ptr<Placeable>> placeables = reader.TakePlaceables();
  // Without a list, as for the campaign map, the placeables are destroyed when Load returns.
  if (objects) {
    for (auto& placeable : placeables) objects->push_back(std::move(placeable));
  }
}

void Map::Draw(RenderQueue& queue) const {
  // Each frame gets a new PictureLayers, so one frame's drawn area never carries into the next.
  if (m_foreground && m_foreground == m_background) {
    // The two layers of the one picture, linked (SceneBkgRenderCommand).
    auto layers = std::make_shared<PictureLayers>();
    queue.Add(std::make_unique<SceneBkgRenderCommand>(m_background, BackgroundBalls, m_waterColour, m_offset, layers));
    if (m_midground) DrawBackground(queue, MidgroundBalls);
    queue.Add(std::make_unique<SceneBkgRenderCommand>(m_foreground, ForegroundBalls, m_waterColour, m_offset, layers));
  } else {
    DrawBackground(queue, BackgroundBalls);
    if (m_midground) DrawBackground(queue, MidgroundBalls);
    if (m_foreground) DrawBackground(queue, ForegroundBalls);
  }
  // The switches and reflectors queue their own commands; the map's offset
  // is (0, 0) in every level.
  if (m_track) m_track->DrawReflectors(queue);
}

void Map::DrawBackground(RenderQueue& queue, SceneRenderPass pass) const {
  Texture* texture = nullptr;
  switch (pass) {
    case BackgroundBalls:
      texture = m_background;
      break;
    case ForegroundBalls:
      texture = m_foreground;
      break;
    case MidgroundBalls:
      texture = m_midground;
      break;
    case Reflections:
      // Reflections and any other pass throw rather than queueing a layer.
      throw TeskException("Shouldn't DrawBackground() in reflection pass!", "Map error");
    default:
      throw TeskException("Map::DrawBackground : Couldn't determine which background to draw", "Map error");
  }
  queue.Add(std::make_unique<SceneBkgRenderCommand>(texture, pass, m_waterColour, m_offset));
}

bool Map::GetNamedPoint(const std::string& name, Vector2& out) const {
  // The lookup is exact, so a name differing only in case is not found.
  auto found = m_namedPoints.find(name);
  if (found == m_namedPoints.end()) return false;
  out = found->second;
  return true;
}

void Map::DrawDebug() const {
  if (m_track) m_track->DrawDebug();
  DrawSpawnPointsDebug();
}

void Map::DrawSpawnPointsDebug() const {
  // Shared by all maps. It steps by 10 modulo 256 (…, 250, 4, 14, …), which pulses the blue
  // channel of the points.
  static int s_counter = 0;
  // The counter advances only when there are spawn points, even when no renderer is available.
  if (m_spawnPoints.empty()) return;
  s_counter = (s_counter + 10) % 256;
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  renderer->PushViewMatrix();
  renderer->TranslateView(Vector3(m_offset.x, m_offset.y, 0.0f));
  renderer->DrawPoints(m_spawnPoints.data(), static_cast<int>(m_spawnPoints.size()), 10.0f,
                       Rgba(255, 255, static_cast<std::uint8_t>(s_counter), 255));
  renderer->PopViewMatrix();
}

}  // namespace tesk
