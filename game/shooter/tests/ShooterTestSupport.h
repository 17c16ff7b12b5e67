/*
 * Gives each shooter test a fixture whose constructor lists numbered frame files in memory, loads
 * the animation definitions and ball sets, and points the playfield and shooter hooks and the
 * object renderer at test values. Its destructor resets those process-wide hooks and the ball-set
 * registry, so one test's set-up does not carry into the next. A test drives the shooter code,
 * then compares the renderer's recorded quads, the events an EventLog caught, or the shots a
 * ShotList took, against expected values.
 */
#pragma once
// Shared set-up of the shooter tests: an animation registry over files held
// in memory with fake 32x32 frames (balls of radius 16; a three-layer skin
// of 8 frames a second, 8 frames, so a frame time t shows frame floor(8t)),
// a ball-set registry, the playfield's texture hook answering fake
// textures, a field of (0, 0) to (910, 512) with the cursor hidden, an
// event recorder and a renderer that writes each textured quad as
// "<texture> @(x,y) size (w,h) rot r scale (sx,sy) (r,g,b,a)".

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterDescription.h"
#include "game/shooter/ShooterServices.h"

namespace tesk::shootertest {

// Each fileName stem matches a stem the fixture lists frames for: 16 frames for each ball and 8
// for each skin layer. The balls loop; the three skin layers do not, so a frame time picks one
// fixed frame of theirs.
inline const char* kAnimDefs = R"(
  Sequence { name "Ball_red" fileName anims/ball_red playbackRate 8 isLooping true }
  Sequence { name "Ball_blue" fileName anims/ball_blue playbackRate 8 isLooping true }
  Sequence { name "Ball_green" fileName anims/ball_green playbackRate 8 isLooping true }
  Sequence { name "Ball_wild" fileName anims/ball_wild playbackRate 8 isLooping true }
  Sequence { name "Ball_iron" fileName anims/ball_iron playbackRate 8 isLooping true }
  Sequence { name "Skin_Below" fileName anims/skin_below playbackRate 8 isLooping false }
  Sequence { name "Skin_Above" fileName anims/skin_above playbackRate 8 isLooping false }
  Sequence { name "Skin_Glow" fileName anims/skin_glow playbackRate 8 isLooping false }
)";

// Only the set "normal" is defined, and the fixture makes it current. The tests read these tints
// back: red's 200,30,30 tints the skin glow and the reticle, and blue's 30,30,200 tints the
// next-ball sprite.
inline const char* kFlavors = R"(
  AvailableFlavors { Red Blue Green Wild ForceBall Plain }
  Set "normal" {
    DisplayName "Normal" Description "The usual balls" Cost 0 PointsRequired 0
    Flavor red { Tint 200 30 30 BallRollAnim Ball_red }
    Flavor blue { Tint 30 30 200 BallRollAnim Ball_blue }
    Flavor green { Tint 30 200 30 BallRollAnim Ball_green }
    Flavor wild { Tint 255 255 255 BallRollAnim Ball_wild }
    Flavor forceball { Tint 60 60 60 BallRollAnim Ball_iron }
  }
)";

// The draw tests expect the primary ball 4 units above the shooter's centre (460.8 - 4 = 456.8).
// They expect the secondaries 30 to either side and 10 below it (455 - 30 = 425, 460.8 + 10 =
// 470.8).
inline ShooterDescription FullSkin() {
  ShooterDescription skin;
  skin.name = "Test";
  skin.belowSpheresAnim = "Skin_Below";
  skin.aboveSpheresAnim = "Skin_Above";
  skin.aboveEverythingTintedAnim = "Skin_Glow";
  skin.shadowTexture = "/gfx/skin_shadow";
  skin.primaryAmmoOffset = Vector2(0.0f, -4.0f);
  skin.secondaryAmmoOffset1 = Vector2(-30.0f, 10.0f);
  skin.secondaryAmmoOffset2 = Vector2(30.0f, 10.0f);
  return skin;
}

// Writes textured quads with their texture's name.
class NamingRenderer : public RecordingRenderer {
 public:
  using RecordingRenderer::DrawTexturedRect2d;
  // Turns the corner pair into a centre and a size. For example, min (439, 444.8) and max (471,
  // 476.8) give "@(455,460.8) size (32,32)". The two unnamed vectors are not recorded.
  void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2&, const Vector2&,
                          float rotation, const Vector2& scale, const Rgba& colour) override {
    // "%g" drops trailing zeros and prints up to six significant digits, so 455.0 prints as "455"
    // and 460.8 as "460.8".
    auto n = [](float v) {
      char b[32];
      std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
      return std::string(b);
    };
    const Vector2 c = (min + max) * 0.5f;
    const Vector2 s = max - min;
    Record(testing::FakeTextures::NameOf(texture) + " @(" + n(c.x) + "," + n(c.y) + ") size (" + n(s.x) + "," +
           n(s.y) + ") rot " + n(rotation) + " scale (" + n(scale.x) + "," + n(scale.y) + ") (" +
           std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) + "," +
           std::to_string(colour.a) + ")");
  }
};

// Counts events by name and keeps the last parameters of each.
class EventLog {
 public:
  // Registers one handler per name. Each event appends its name to `order` and replaces
  // `last[name]`. A "PlaySound" event also appends its "Name" parameter to `sounds`, so tests can
  // check sounds in order.
  explicit EventLog(std::vector<std::string> names) {
    for (const std::string& name : names) {
      m_connections.push_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        order.push_back(name);
        last[name] = params;
        if (name == "PlaySound") {
          std::string sound;
          params.Get("Name", &sound);
          sounds.push_back(sound);
        }
      }));
    }
  }
  // The handlers capture `this`, so they are disconnected here; otherwise an event fired after the
  // log is gone would reach a destroyed object.
  ~EventLog() {
    for (auto& connection : m_connections) connection.disconnect();
  }
  // Walks `order` and adds one for each entry equal to `name`; a name never fired gives 0.
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& e : order) n += e == name;
    return n;
  }
  std::vector<std::string> order;
  std::vector<std::string> sounds;
  std::map<std::string, NamedParams> last;

 private:
  // One connection per name given to the constructor, kept only so the destructor can disconnect
  // them.
  std::vector<EventConnection> m_connections;
};

class ShooterFixture : public ::testing::Test {
 protected:
  // `frameSize`: the width and height of every picture's frames.
  explicit ShooterFixture(std::uint32_t frameSize = 32) : m_useTextures(&textures) {
    textures.size = frameSize;
    // Frame names are 1-based and padded to four digits: i = 5 gives "0005" and i = 16 gives
    // "0016", the names the draw expectations use. The padding only holds for counts up to 99.
    auto frames = [this](const std::string& stem, int count) {
      for (int i = 1; i <= count; ++i) files.Add(stem + (i < 10 ? "000" : "00") + std::to_string(i) + ".png");
    };
    for (const char* stem : {"anims/ball_red", "anims/ball_blue", "anims/ball_green", "anims/ball_wild",
                             "anims/ball_iron"}) {
      frames(stem, 16);
    }
    for (const char* stem : {"anims/skin_below", "anims/skin_above", "anims/skin_glow"}) frames(stem, 8);
    files.Add("AnimDefs.txt", kAnimDefs);
    anims.LoadAnimDefs();
    GetPlayfieldServices().getTexture = [this](const std::string& name) {
      return textures.GetTexture(TeskPath("GameDataPath", name), TextureParams{}, false);
    };
    // Cleared before parsing, so sets left by an earlier fixture cannot stay in the registry.
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(kFlavors, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    // A field 910 wide puts the shooter's centre at x 455 in the draw expectations.
    GetShooterServices().playfieldRect = [] { return AABB2d(0.0f, 0.0f, 910.0f, 512.0f); };
    // Captures `this`, so a test changes what the shooter code sees by setting `cursorShown`.
    GetShooterServices().isCursorShown = [this] { return cursorShown; };
    SetObjectRenderer(&renderer);
  }
  // Undoes each global the constructor set. The services are reset to a default-constructed value
  // rather than having single hooks cleared.
  ~ShooterFixture() override {
    SetObjectRenderer(nullptr);
    GetShooterServices() = ShooterServices();
    GetPlayfieldServices().getTexture = nullptr;
    GetBallSetRegistry().Clear();
  }

  // Every flavour and ball made here belongs to PLAYER_1.
  static GamePieceFlavor Flavor(const std::string& name) { return GamePieceFlavor::FromName(name, PLAYER_1); }
  static std::unique_ptr<BallProjectile> Ball(const std::string& name) { return BallProjectile::Make(Flavor(name)); }

  testing::MemoryFileSystem files;
  testing::FakeTextures textures;
  // Declared after `textures`, so the texture source is built from a `textures` that already
  // exists. `anims` is declared after it and so is built once the source is in place.
  ScopedAnimTextureSource m_useTextures;
  AnimSystem anims;
  NamingRenderer renderer;
  bool cursorShown = false;
};

// A projectile list.
class ShotList : public ShotSink {
 public:
  // Takes ownership of each shot in the order the shooter adds them.
  void AddProjectile(std::unique_ptr<SceneShot> shot) override { shots.push_back(std::move(shot)); }
  std::vector<std::unique_ptr<SceneShot>> shots;
};

}  // namespace tesk::shootertest
