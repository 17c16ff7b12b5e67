/*
 * MapWorld's constructor builds each test's world in a fixed order: it fills the in-memory file
 * store with the map folder and pictures, registers cities, a region, paths and their sections
 * with the campaign data, starts the statistics manager, and resets the map links. Tests then call
 * StandIn and LoadedMap to make and calculate a CampaignMap. NamingRenderer turns each textured
 * draw into a text line keyed by the texture's registered name, so tests compare plain strings
 * built with the same Num and Vec formatting. EventSpy, Fire and FireText all go through the
 * global EventSystem.
 */
#pragma once
// The campaign map tests' world: a data folder held in memory with a small
// map ("maps/CampaignMaps/Main/Fixture": a 2048 x 512 picture, five cities
// and four paths of one or two sections), the campaign data of that map,
// a started statistics manager, a texture registry and a renderer that
// records every picture it is asked to draw by its registered name, and an
// event spy.
//
//   Zemti (100,200) --ZM1,ZM2-- Memphis (300,200) --MT1-- Tyre (500,250)
//   Tyre --TK1-- Kashgar (700,300) --KH1 (hidden)-- Hotan (900,300)

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/image/ImageCodec.h"
#include "engine/image/ImageData.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapLinks.h"
#include "game/campaignmap/Scryer.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk::maptests {

// A PNG of the size, one grey level.
inline std::string Png(int width, int height) {
  // The image is one grey byte per pixel, so the buffer is width * height bytes; Png(20, 20) is
  // 400 bytes of 128 before encoding.
  ImageData image;
  std::uint8_t* p = image.Allocate(static_cast<std::size_t>(width * height), IMAGE_DATA_GRAY,
                                   static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  std::fill(p, p + width * height, std::uint8_t{128});
  std::vector<std::uint8_t> bytes;
  // The encoded bytes come back as a std::string so the file store can hold them like text.
  Factory<ImageDataLoadSave>::Create("png")->Encode(image, "fixture", bytes);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string Num(float v) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits, so 5.0f prints "5" and the
  // Tyre_Kashgar angle prints "104.036", the forms the expectations compare.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}
// Vector2(300, 185) gives "(300,185)", with no spaces.
inline std::string Vec(const Vector2& v) { return "(" + Num(v.x) + "," + Num(v.y) + ")"; }

// Records pictures by their registered name with centre, rotation, scale
// and colour; view calls as the recording renderer writes them.
class NamingRenderer : public RecordingRenderer {
 public:
  using RecordingRenderer::DrawTexturedRect2d;
  void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2&,
                          const Vector2&, float rotationDegrees, const Vector2& scale, const Rgba& c) override {
    std::string name = "?";
    // The name stays "?" when no texture manager exists.
    if (TextureManager* textures = TextureManager::Get()) name = textures->GetTextureName(texture).GetRelativePath();
    // The centre is the rectangle's midpoint and the size is max - min; min (292,177) with max
    // (308,193) gives "at (300,185) size (16,16)".
    std::string line = "Picture " + name + " at " + Vec((min + max) * 0.5f) + " size " + Vec(max - min);
    // Rotation, scale and tint are added only when they differ from 0, (1,1) and white, so a plain
    // draw stays a short line.
    if (rotationDegrees != 0.0f) line += " turned " + Num(rotationDegrees);
    if (scale != Vector2(1.0f, 1.0f)) line += " scaled " + Vec(scale);
    if (c != Rgba::kWhite) {
      line += " tint " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
              std::to_string(c.a);
    }
    Record(line);
  }
};

// The events a test listens to, in order, with their text parameters.
class EventSpy {
 public:
  explicit EventSpy(std::vector<std::string> names) {
    for (const std::string& name : names) {
      // The handler captures `this`, so the spy's address must stay fixed while its connections
      // live; `name` is captured by value for each registration.
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string line = name;
        // Found keys are appended in this order, separated by spaces. A found but empty value
        // still adds a space, which gives "DisplayMapHelp ".
        for (const char* key : {"MapHelpId", "CityName", "DestinationCity", "PathSectionName", "JarName",
                                "ArtifactName", "SunDiscName"}) {
          std::string value;
          if (params.Get(key, &value) == NamedParams::kFound) line += " " + value;
        }
        heard.push_back(line);
      }));
    }
  }
  // Count matches whole lines, the event name together with its parameters.
  std::size_t Count(const std::string& line) const { return std::count(heard.begin(), heard.end(), line); }
  bool Heard(const std::string& line) const { return Count(line) > 0; }
  std::vector<std::string> heard;

 private:
  // These connections are declared after `heard`, so they are destroyed first and disconnect
  // before the record goes.
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// The params are taken by value, so the event gets the address of this call's own copy.
inline void Fire(const char* name, NamedParams params = {}) { EventSystem::Get().FireEvent(name, &params); }
inline void FireText(const char* name, const char* key, const std::string& value) {
  NamedParams params;
  params.Set(key, value);
  EventSystem::Get().FireEvent(name, &params);
}

// The renderer the subsystem makes while the world exists.
class ScopedNamingRenderer {
 public:
  ScopedNamingRenderer() {
    // The factory is set before the implementation is deleted and recreated, so DoCreate builds a
    // NamingRenderer. The destructor deletes it before clearing the factory.
    SetRendererFactory([] { return new NamingRenderer; });
    GetRendererSubsystem().DeleteImplementation();
    GetRendererSubsystem().DoCreate();
  }
  ~ScopedNamingRenderer() {
    GetRendererSubsystem().DeleteImplementation();
    SetRendererFactory({});
  }
  // The cast relies on the subsystem still holding the renderer the constructor made.
  NamingRenderer& Get() const { return static_cast<NamingRenderer&>(*GetRendererSubsystem().Get()); }
};

class MapWorld : public ::testing::Test {
 protected:
  // This works only because `renderer` is declared before `textures` and `stats` before `peer`;
  // members are built in declaration order.
  MapWorld() : textures(&renderer.Get()), peer(stats) {
    AddMapFolder();
    AddPictures();
    AddCampaignData();
    stats.Startup();
    // The links are reset on both construction and destruction, so no link state passes from one
    // test to the next.
    GetCampaignMapLinks() = CampaignMapLinks();
  }
  ~MapWorld() override {
    // The map is released first, before the texture manager shuts down and before the members it
    // may use are destroyed.
    map.reset();
    GetCampaignMapLinks() = CampaignMapLinks();
    textures.Shutdown();
  }

  // Stores the point the way the map's files do (y up).
  static std::string Point(const char* name, float x, float y) {
    // The sign of y is flipped, so Point("ZemtiPoint", 100, 200) gives "ZemtiPoint (100, -200)\n".
    return std::string(name) + " (" + Num(x) + ", " + Num(-y) + ")\n";
  }

  void AddMapFolder() {
    const std::string folder = "maps/CampaignMaps/Main/Fixture";
    files.Add(folder + "/BACK_01.png", Png(2048, 512));
    files.Add(folder + "/MapInfo.txt", "MapName Fixture\n");
    // Vertices: ZM1 100,200 -> 200,200; ZM2 200,200 -> 300,200;
    // MT1 300,200 -> 400,200 -> 400,250 -> 500,250; TK1 500,250 -> 700,300;
    // KH1 700,300 -> 900,300.
    files.Add(folder + "/path.trk",
              "Verts { Vert 100 -200 0  Vert 200 -200 0  Vert 300 -200 0  Vert 400 -200 0  Vert 400 -250 0"
              "  Vert 500 -250 0  Vert 700 -300 0  Vert 900 -300 0 }\n"
              "Sections { \"tZM1\" { 0 1 }  \"tZM2\" { 1 2 }  \"tMT1\" { 2 3 4 5 }  \"tTK1\" { 5 6 }"
              "  \"tKH1\" { 6 7 } }\n"
              "NamedPoints {\n" +
                  Point("ZemtiPoint", 100, 200) + Point("MemphisPoint", 300, 200) + Point("TyrePoint", 500, 250) +
                  Point("KashgarPoint", 700, 300) + Point("HotanPoint", 900, 300) + "}\n");
  }

  void AddPictures() {
    // These are the four level pictures at 20 x 20; the footprint follows at 10 x 10.
    for (const char* name : {"Level_incomplete", "Level_inactive", "Level_complete", "Level_current"}) {
      files.Add(std::string("gfx/Campaign_Map/") + name + ".png", Png(20, 20));
    }
    files.Add("gfx/Campaign_Map/Level_footprint.png", Png(10, 10));
    files.Add("gfx/Campaign_Map/Question_Mark.png", Png(24, 24));
    files.Add("gfx/Campaign_Map/Scryer/Scryer_Default.png", Png(16, 16));
    files.Add("gfx/Campaign_Map/Scryer/Scryer_Eye.png", Png(16, 16));
    for (const char* city : {"Zemti", "Memphis", "Tyre", "Kashgar", "Hotan"}) {
      files.Add(std::string("gfx/cities/") + city + "_small.png", Png(30, 30));
      files.Add(std::string("gfx/cities/") + city + "_highlight.png", Png(30, 41));
    }
    files.Add("anims/avatar0001.png", Png(12, 12));
    // The sequence's fileName "anims/avatar" matches the avatar0001 frame added just above.
    // LoadAnimDefs runs after both files exist.
    files.Add("AnimDefs.txt", "Sequence { name \"Avatar\" fileName anims/avatar }\n");
    anims.LoadAnimDefs();
  }

  void AddCity(const char* name, const char* region = nullptr) {
    CityInfo city;
    city.Name = name;
    city.DisplayName = name;
    // "<city>Point" matches the NamedPoints written into path.trk.
    city.MapLocation = std::string(name) + "Point";
    city.TextureSmall = std::string("/gfx/cities/") + name + "_small";
    city.TextureHighlight = std::string("gfx/cities/") + name + "_highlight";
    city.TextureLarge = std::string("gfx/cities/") + name + "_large";
    // Hotan is the only city made invisible.
    city.Visible = std::string(name) != "Hotan";
    data.AddCity(city);
  }

  void AddPath(const char* name, const char* a, const char* b, std::vector<std::string> sections, bool visible) {
    CampaignDataManager::PathInfo path;
    path.Name = name;
    path.CityA = a;
    path.CityB = b;
    path.Visible = visible;
    path.PathSections = sections;
    data.AddPath(path);
    for (const std::string& section : sections) {
      CampaignDataManager::PathSectionInfo info;
      info.Name = section;
      // The "t" prefix matches the section names in path.trk, such as "tZM1".
      info.MapPathSection = "t" + section;
      data.AddPathSection(info);
    }
  }

  void AddHelp(const char* id, MapHelpType type, float duration, const char* sound = "", const char* text = "#T") {
    // The reference means the fields are written into the entry that the campaign data keeps.
    MapHelpInfo& help = data.GetMapHelpEntry(id);
    help.Text = text;
    help.Type = type;
    help.Duration = duration;
    help.SoundName = sound;
  }

  void AddCampaignData() {
    for (const char* city : {"Zemti", "Memphis", "Tyre", "Kashgar", "Hotan"}) AddCity(city);
    CampaignDataManager::RegionInfo region;
    region.Name = "Delta";
    region.DisplayName = "Delta";
    // The region holds only Zemti and Tyre.
    region.Cities = {"Zemti", "Tyre"};
    data.AddRegion(region);
    AddPath("Zemti_Memphis", "Zemti", "Memphis", {"ZM1", "ZM2"}, true);
    AddPath("Memphis_Tyre", "Memphis", "Tyre", {"MT1"}, true);
    AddPath("Tyre_Kashgar", "Tyre", "Kashgar", {"TK1"}, true);
    // Kashgar_Hotan is the only path registered as not visible.
    AddPath("Kashgar_Hotan", "Kashgar", "Hotan", {"KH1"}, false);
  }

  // The player stands in the city, having visited it.
  void StandIn(const std::string& city) {
    peer.currentCity() = city;
    // The city is added only if not yet visited, so repeated StandIn calls never duplicate it.
    if (!stats.IsCityVisited(city)) peer.visitedCities().push_back(city);
  }

  // A map loaded and calculated with the player in Zemti.
  CampaignMap& LoadedMap(const std::string& city = "Zemti") {
    StandIn(city);
    // Any earlier map is replaced, so a test may call LoadedMap more than once, as the
    // travel-button loop does.
    map = std::make_unique<CampaignMap>("Fixture");
    EXPECT_TRUE(map->LoadMap());
    map->CalculateMap();
    // The lambda returns `pointer` at each call, so later changes to the member reach the pointer.
    map->GetScryer()->SetInputSource([this] { return pointer; });
    return *map;
  }

  const CityInfo& City(const std::string& name) {
    for (const CityInfo& city : data.GetCities()) {
      if (city.Name == name) return city;
    }
    // An unknown name throws instead of returning a reference to nothing.
    throw std::runtime_error("no city " + name);
  }

  testing::MemoryFileSystem files;
  ScopedNamingRenderer renderer;
  TextureManager textures;
  AnimSystem anims;
  CampaignDataManager data;
  StatsManager stats;
  StatsManagerTestPeer peer;
  Scryer::PointerInput pointer;
  // The map is declared last, so it would be destroyed first anyway; the destructor still resets
  // it explicitly.
  std::unique_ptr<CampaignMap> map;
};

}  // namespace tesk::maptests
