// Maps: loading the sample maps and fixture folders (missing masks, files
// and pictures, bad track and placeables files), the layers a map queues,
// and its named points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/TeskException.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/image/ImageCodec.h"
#include "engine/image/ImageData.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/Map.h"
#include "game/playfield/Mushroom.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/SceneViewport.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/Track.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/MapTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Uses the ZEMTI_BINARY_DIR environment variable as the build root, or the current directory when
// it is unset, and appends bin/data, where the built sample maps, effects and animation sets are
// found.
std::filesystem::path DataFolder() {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  return std::filesystem::path(dir ? dir : ".") / "bin" / "data";
}

std::string ReadDiskFile(const std::filesystem::path& path) {
  // Binary mode keeps PNG and other sample bytes unchanged, so they can be handed to the in-memory
  // file system as they are.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A PNG of the size, one grey level.
std::string Png(int width, int height, std::uint8_t level) {
  ImageData image;
  // One byte per pixel in grey, so a 64 x 32 picture allocates 2048 bytes; width and height are
  // narrowed to 16 bits for the image header.
  std::uint8_t* p = image.Allocate(static_cast<std::size_t>(width * height), IMAGE_DATA_GRAY,
                                   static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  std::fill(p, p + width * height, level);
  std::vector<std::uint8_t> bytes;
  // The encoder is looked up by its "png" key in the codec factory, and the encoded bytes become
  // the file text.
  Factory<ImageDataLoadSave>::Create("png")->Encode(image, "fixture", bytes);
  return std::string(bytes.begin(), bytes.end());
}

// What a map fixture folder holds.
struct Fixture {
  // Each flag left false keeps that file out of the folder AddFixture builds, which is how the
  // missing-mask, missing-picture and missing-info cases are made.
  bool picture = true, foregroundMask = true, midgroundMask = true, mapInfo = true, placeables = true;
  std::string track = tracktest::kLine;
  // One spawn point, one placeable and water colour 1 2 3 4, which FixtureFolders checks as one
  // spawn point, one object and Rgba(1, 2, 3, 4).
  std::string placeablesText = "SpawnPoints { pos 1 2 }\nPlaceable { name p pos 5 5 }\nWater 1 2 3 4\n";
};

class MapTest : public maptest::MapFixture {
 protected:
  // The registry is given the renderer's address; renderer is declared first, so it is already
  // built when the registry is constructed.
  MapTest() : registry(&renderer) {}
  // The registry deletes its textures only when it shuts down.
  ~MapTest() override {
    // The loaded placeables are dropped before the registry shuts down and deletes its textures.
    objects.clear();
    registry.Shutdown();
  }

  // Copies the files below a folder of the built sample data.
  void AddSampleFolder(const std::string& folder) {
    const std::filesystem::path root = DataFolder();
    // A failing ASSERT here only leaves this helper, so the calling test goes on and fails later
    // on the missing files.
    ASSERT_TRUE(std::filesystem::exists(root / folder)) << root / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      // Keys are relative to the data root with forward slashes, for example
      // "maps/vale/BACK_01.png", so they match the paths TeskPath resolves under "GameDataPath";
      // directories are skipped.
      files.Add(std::filesystem::relative(entry.path(), root).generic_string(), ReadDiskFile(entry.path()));
    }
  }
  void AddSampleData() {
    // The folders are copied before the effect files and the animation set are read, because both
    // are read back through the in-memory file system.
    for (const char* folder : {"maps/vale", "maps/ValeCentipede", "gfx/placeables", "effects"}) AddSampleFolder(folder);
    effects = std::make_unique<EffectSystem>();
    // The pattern matches any name ending in ".effect", in any case.
    effects->LoadEffectFiles(TeskPath("GameDataPath", "effects"), "(?i:.+\\.effect)");
    files.Add("anims/placeables.animset", ReadDiskFile(DataFolder() / "anims/placeables.animset"));
    anims.ParseSequenceFile(TeskPath("GameDataPath", "anims/placeables.animset"));
  }
  // A small map folder: a 64 x 32 picture, masks, a straight track.
  void AddFixture(const std::string& folder, const Fixture& f = Fixture()) {
    // The picture is grey level 200 and both masks are level 0, all 64 x 32; the track and
    // gameplay data files are always added.
    if (f.picture) files.Add(folder + "/BACK_01.png", Png(64, 32, 200));
    if (f.foregroundMask) files.Add(folder + "/BACK_01_fgmask.png", Png(64, 32, 0));
    if (f.midgroundMask) files.Add(folder + "/BACK_01_bgmask.png", Png(64, 32, 0));
    if (f.mapInfo) files.Add(folder + "/MapInfo.txt", "MapName Fixture\n");
    files.Add(folder + "/path.trk", f.track);
    files.Add(folder + "/pathGamePlayData.txt", "StartSpeed A 100\nEndSpeed C 50\n");
    if (f.placeables) files.Add(folder + "/Placeables.txt", f.placeablesText);
  }
  std::unique_ptr<Map> Load(const std::string& folder, const std::string& track = "path.trk") {
    // The map appends the placeables it reads to objects, so tests count objects after loading;
    // the map itself is owned by the caller.
    return std::make_unique<Map>(TeskPath("GameDataPath", folder), track, objects, 0);
  }
  // Returns the TeskException's message, or "(loaded)" when the map builds; a successfully loaded
  // map is destroyed at once, and other exception types propagate.
  std::string LoadError(const std::string& folder, const std::string& track = "path.trk") {
    try {
      Load(folder, track);
    } catch (const TeskException& e) {
      return e.GetMessage();
    }
    return "(loaded)";
  }

  RecordingRenderer renderer;
  TextureManager registry;
  std::unique_ptr<EffectSystem> effects;
  std::vector<std::unique_ptr<GameObjectCollideable>> objects;
};

TEST_F(MapTest, TheSampleClassicMapLoadsWithItsPlaceables) {
  AddSampleData();
  testing::LogCapture log;
  auto map = Load("maps/vale");
  EXPECT_EQ(map->GetName(), "Ember Vale");
  EXPECT_EQ(map->GetSpawnPoints().size(), 2u);
  EXPECT_EQ(map->GetWaterColour(), Rgba(40, 90, 120, 128));
  EXPECT_TRUE(map->HasReflections());
  ASSERT_NE(map->GetTrack(), nullptr);
  EXPECT_NE(map->GetTrack()->FindSectionByName("NearEnd"), nullptr);
  ASSERT_NE(map->GetForeground(), nullptr);
  ASSERT_NE(map->GetMidground(), nullptr);
  EXPECT_EQ(map->GetBackground()->GetHeight(), 512);
  EXPECT_EQ(map->GetBackground()->GetAlphaPath().GetRelativePath(), "maps/vale/BACK_01_fgmask");
  EXPECT_EQ(map->GetMidground()->GetAlphaPath().GetRelativePath(), "maps/vale/BACK_01_bgmask");
  // Objects follow the order of the map's placeables file: river, flame's parent, flame, the
  // scripted bird and the pyramid.
  ASSERT_EQ(objects.size(), 5u);
  auto* river = static_cast<Placeable*>(objects[0].get());
  EXPECT_EQ(river->GetName(), "river");
  EXPECT_TRUE(river->GetDefinition().textureParameters.tile);
  EXPECT_GT(river->GetDefinition().textureParameters.uvMax.x, 1.0f);
  auto* flame = static_cast<Placeable*>(objects[2].get());
  EXPECT_EQ(flame->GetDefinition().parent, objects[1].get());
  EXPECT_EQ(flame->GetDefinition().depth, 1.0f);
  auto* bird = dynamic_cast<ScriptedPlaceable*>(objects[3].get());
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->GetMainListCount(), 1u);
  EXPECT_EQ(bird->GetMainList(0)->GetActions().size(), 6u);
  ASSERT_NE(bird->GetEventActions("OnTrainEnter"), nullptr);
  EXPECT_EQ(bird->GetEventActions("OnTrainEnter")->size(), 6u);
  auto* pyramid = dynamic_cast<Pyramid*>(objects[4].get());
  ASSERT_NE(pyramid, nullptr);
  EXPECT_EQ(pyramid->GetDefinition().trackSectionLink, "NearEnd");
  // Every picture and animation the map names is there.
  for (const auto& object : objects) EXPECT_NE(static_cast<Placeable*>(object.get())->GetDefinition().anim, nullptr);
  // The message operand runs only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(MapTest, TheSampleCentipedeMapPutsJarsOnTheForksLegs) {
  AddSampleData();
  auto map = Load("maps/ValeCentipede");
  EXPECT_FALSE(map->HasReflections());
  ASSERT_EQ(objects.size(), 2u);
  for (const auto& object : objects) {
    auto* jar = dynamic_cast<Mushroom*>(object.get());
    ASSERT_NE(jar, nullptr);
    ASSERT_NE(jar->GetSwitch(), nullptr);
    // Before spawning, each jar's switch points at the jar's own section; spawning turns it to the
    // other leg.
    EXPECT_EQ(jar->GetSwitch()->GetSelectedLeg(), jar->GetSection());
    EXPECT_TRUE(jar->CanGrow());
    // Captured per jar, so an error is reported against the jar that spawned it.
    testing::LogCapture log;
    jar->Spawn();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(jar->GetSwitch()->GetSelectedLeg(), jar->GetOtherLeg());
  }
  EXPECT_EQ(static_cast<Mushroom*>(objects[1].get())->GetData().row, 2);
}

TEST_F(MapTest, ThePictureIsQueuedInThreePassesBeforeEverythingElse) {
  AddFixture("maps/fx");
  auto map = Load("maps/fx");
  RenderQueue queue;
  map->Draw(queue);
  ASSERT_GE(queue.GetCount(), 3u);
  const SceneRenderPass passes[] = {BackgroundBalls, MidgroundBalls, ForegroundBalls};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(queue.GetCommands()[i]->GetPass(), passes[i]);
    // Lowest float depth, so after sorting these three commands come before every other command.
    EXPECT_EQ(queue.GetCommands()[i]->GetDepth(), -std::numeric_limits<float>::max());
  }
  // Run: the 64 x 32 picture fills the viewport's height (512) three times,
  // replacing what is below only in the first pass.
  GetSceneViewport().origin = Vector2(10, 20);
  {
    // Routes object drawing to the recording renderer for this block only; earlier calls are
    // cleared so that only this run is counted.
    ScopedObjectRenderer use(&renderer);
    renderer.ClearCalls();
    RenderQueue run;
    map->Draw(run);
    run.Sort();
    run.Execute();
  }
  GetSceneViewport().origin = Vector2(0, 0);
  const std::vector<std::string> draws = renderer.CallsStartingWith("DrawTexturedRect2d");
  ASSERT_EQ(draws.size(), 3u);
  for (const std::string& draw : draws) EXPECT_NE(draw.find("(0,0)-(1024,512) uv (0,0)-(1,1)"), std::string::npos) << draw;
  // Three draws but only two blend settings: the first draw sets one, and the second setting
  // covers the later two passes.
  EXPECT_EQ(renderer.CallsStartingWith("SetBlendFactors"),
            (std::vector<std::string>{"SetBlendFactors 1 0", "SetBlendFactors 4 5"}));
  // One view translation per pass; the first carries the viewport origin (10, 20).
  EXPECT_EQ(renderer.CallsStartingWith("TranslateView").size(), 3u);
  EXPECT_EQ(renderer.CallsStartingWith("TranslateView")[0], "TranslateView (10,20,0)");
  try {
    // Only the three picture passes are accepted; Reflections and AboveGameplay throw.
    map->DrawBackground(queue, Reflections);
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage(), "Shouldn't DrawBackground() in reflection pass!");
  }
  EXPECT_THROW(map->DrawBackground(queue, AboveGameplay), TeskException);
  Vector2 point(7, 7);
  // An unknown name returns false and leaves the output point as it was.
  EXPECT_FALSE(map->GetNamedPoint("nowhere", point));
  EXPECT_EQ(point, Vector2(7, 7));
}

TEST_F(MapTest, FixtureFolders) {
  AddFixture("maps/full");
  auto full = Load("maps/full");
  EXPECT_EQ(full->GetName(), "Fixture");
  EXPECT_EQ(full->GetSpawnPoints().size(), 1u);
  EXPECT_EQ(full->GetWaterColour(), Rgba(1, 2, 3, 4));
  // The background height is the picture's own height, 32, not the 512 of the sample map.
  EXPECT_EQ(full->GetBackground()->GetHeight(), 32);
  EXPECT_EQ(objects.size(), 1u);

  // Missing masks: logged, their layers left out.
  Fixture noMasks;
  noMasks.foregroundMask = noMasks.midgroundMask = false;
  AddFixture("maps/nomasks", noMasks);
  {
    testing::LogCapture log;
    auto map = Load("maps/nomasks");
    EXPECT_EQ(map->GetForeground(), nullptr);
    EXPECT_EQ(map->GetMidground(), nullptr);
    ASSERT_NE(map->GetBackground(), nullptr);
    RenderQueue queue;
    map->Draw(queue);
    ASSERT_GE(queue.GetCount(), 1u);
    EXPECT_EQ(queue.GetCommands()[0]->GetPass(), BackgroundBalls);
    // Without masks only the first command is a picture pass at the lowest depth; no midground or
    // foreground pass is queued.
    for (std::size_t i = 1; i < queue.GetCount(); ++i) EXPECT_NE(queue.GetCommands()[i]->GetDepth(), -std::numeric_limits<float>::max());
    // Missing masks are logged without the file extension, and loading goes on.
    EXPECT_TRUE(log.Contains("Map 'maps/nomasks' has no picture 'maps/nomasks/BACK_01_fgmask'"));
    EXPECT_TRUE(log.Contains("Map 'maps/nomasks' has no picture 'maps/nomasks/BACK_01_bgmask'"));
  }

  // No MapInfo.txt and no Placeables.txt: named after the folder, nothing placed.
  Fixture bare;
  bare.mapInfo = bare.placeables = false;
  AddFixture("maps/bare", bare);
  // Earlier loads appended their placeables here; clearing makes the count reflect this folder
  // alone.
  objects.clear();
  auto map = Load("maps/bare");
  // Without MapInfo the name falls back to the folder path, reflections stay on and the water
  // colour is all zeros.
  EXPECT_EQ(map->GetName(), "maps/bare");
  EXPECT_TRUE(objects.empty());
  EXPECT_TRUE(map->HasReflections());
  EXPECT_EQ(map->GetWaterColour(), Rgba(0, 0, 0, 0));

  // Loads that fail, with their reasons.
  Fixture noPicture;
  noPicture.picture = false;
  AddFixture("maps/nopicture", noPicture);
  EXPECT_EQ(LoadError("maps/nopicture"), "Could not find background image for map 'maps/nopicture'.");
  Fixture badTrack;
  badTrack.track = "Verts { Vert 0 0 0 }\nSections { \"A\" { 0 ";
  AddFixture("maps/badtrack", badTrack);
  const std::string trackError = LoadError("maps/badtrack");
  // rfind at position 0 is a prefix test; after the prefix come the track reader's own
  // file-and-line message.
  EXPECT_EQ(trackError.rfind("Could not read track file 'maps/badtrack/path.trk' for map 'Fixture': maps/badtrack/path.trk(", 0), 0u)
      << trackError;
  AddFixture("maps/fx");
  EXPECT_EQ(LoadError("maps/fx", "missing.trk").rfind("Could not read track file 'maps/fx/missing.trk'", 0), 0u);
  // A track name escaping the map folder, or a map folder escaping the game data, is rejected
  // before anything is read.
  EXPECT_EQ(LoadError("maps/fx", "../other/path.trk"),
            "The track file '../other/path.trk' of map 'maps/fx' lies outside the map folder.");
  EXPECT_EQ(LoadError("maps/../secret"), "The map folder 'maps/../secret' lies outside the game data.");
  Fixture badPlaceables;
  badPlaceables.placeablesText = "Placeable {\n name p\n Collision {\n";
  AddFixture("maps/badplaceables", badPlaceables);
  EXPECT_EQ(LoadError("maps/badplaceables"),
            "maps/badplaceables/Placeables.txt(4): missing } of the block opened on line 3.");
}

TEST_F(MapTest, TheCampaignMapKeepsOnlyItsPointsAndNeedsItsMapInfo) {
  Fixture campaign;
  // The named points ride in the track text, after the straight line's definition.
  campaign.track = std::string(tracktest::kLine) + "NamedPoints { city1 (10, 20) }\n";
  AddFixture("maps/CampaignMaps/Main", campaign);
  // The track file is "path.TRK": names are found ignoring case.
  Map map(TeskPath("GameDataPath", "maps/CampaignMaps/Main"));
  EXPECT_EQ(map.GetName(), "Fixture");
  // A campaign map has no midground layer, even though its fixture has a midground mask file, and
  // it queues no midground pass.
  EXPECT_EQ(map.GetMidground(), nullptr);
  EXPECT_EQ(map.GetSpawnPoints().size(), 1u);
  Vector2 city;
  ASSERT_TRUE(map.GetNamedPoint("city1", city));
  // The stored y is negated: (10, 20) in the file reads back as (10, -20).
  EXPECT_EQ(city, Vector2(10, -20));
  RenderQueue queue;
  map.Draw(queue);
  for (const auto& command : queue.GetCommands()) EXPECT_NE(command->GetPass(), MidgroundBalls);

  Fixture noInfo;
  noInfo.mapInfo = false;
  AddFixture("maps/CampaignMaps/Bare", noInfo);
  try {
    // Unlike ordinary maps, a campaign map without MapInfo.txt fails to load, and the message
    // names the folder.
    Map bare(TeskPath("GameDataPath", "maps/CampaignMaps/Bare"));
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage(), "Could not find map path info file 'maps/CampaignMaps/Bare'.");
  }
}

}  // namespace
}  // namespace tesk
