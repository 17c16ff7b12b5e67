#pragma once
// Shared set-up of the playfield object tests: an animation registry over
// files held in memory with fake 32x32 frames (radius 16), ball and pusher
// sequences, a ball-set registry read from a small flavour file, and the
// playfield's texture hook answering fake textures.
//
//   class MyTest : public objtest::ObjectFixture {};
//   TEST_F(MyTest, ...) { TrainBall ball(Flavor("red")); ... }

#include <string>

#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/playfield/PlayfieldServices.h"

namespace tesk::objtest {

// Balls: 16 frames at 8 a second, looping (a period of 2 time units).
// Pushers: a looping walk of 8 frames, Back1 and Back3 of 4 frames once,
// Back2 looping, Death of 4 frames once; all at 8 a second.
inline const char* kObjectAnimDefs = R"(
  Sequence { name "Ball_red" fileName anims/ball_red playbackRate 8 isLooping true }
  Sequence { name "Ball_blue" fileName anims/ball_blue playbackRate 8 isLooping true }
  Sequence { name "Ball_wild" fileName anims/ball_wild playbackRate 8 isLooping true }
  Sequence { name "Ball_iron" fileName anims/ball_iron playbackRate 8 isLooping true }
  Sequence { name "Ball_glass_red" fileName anims/glass_red playbackRate 8 isLooping true }
)";

inline const char* kPusherKinds[] = {"Normal", "Red", "Green", "Final"};

inline const char* kObjectFlavors = R"(
  AvailableFlavors { Red Blue Wild ForceBall }
  Set "normal" {
    DisplayName "Normal" Description "The usual balls" Cost 0 PointsRequired 0
    Flavor red { Tint 200 30 30 BallRollAnim Ball_red }
    Flavor blue { Tint 30 30 200 BallRollAnim Ball_blue }
    Flavor wild { Tint 255 255 255 BallRollAnim Ball_wild }
    Flavor forceball { Tint 60 60 60 BallRollAnim Ball_iron }
  }
  Set "glass" {
    DisplayName "Glass" Description "See-through balls" Cost 50 PointsRequired 1000
    SetSoundsPostfix "_glass"
    Flavor red { Tint 255 120 120 BallRollAnim Ball_glass_red }
    Flavor blue { Tint 120 120 255 BallRollAnim Ball_blue }
  }
)";

class ObjectFixture {
 protected:
  ObjectFixture() : m_useTextures(&textures) {
    auto frames = [this](const std::string& stem, int count) {
      for (int i = 1; i <= count; ++i) files.Add(stem + (i < 10 ? "000" : "00") + std::to_string(i) + ".png");
    };
    for (const char* stem : {"anims/ball_red", "anims/ball_blue", "anims/ball_wild", "anims/ball_iron",
                             "anims/glass_red"}) {
      frames(stem, 16);
    }
    std::string defs = kObjectAnimDefs;
    for (const char* kind : kPusherKinds) {
      const std::string k = kind;
      frames("anims/" + k + "walk", 8);
      for (const char* back : {"back1", "back2", "back3", "death"}) frames("anims/" + k + back, 4);
      defs += "Sequence { name \"" + k + "PusherWalk\" fileName anims/" + k + "walk playbackRate 8 isLooping true }\n";
      defs += "Sequence { name \"" + k + "PusherBack1\" fileName anims/" + k + "back1 playbackRate 8 }\n";
      defs += "Sequence { name \"" + k + "PusherBack2\" fileName anims/" + k + "back2 playbackRate 8 isLooping true }\n";
      defs += "Sequence { name \"" + k + "PusherBack3\" fileName anims/" + k + "back3 playbackRate 8 }\n";
      defs += "Sequence { name \"" + k + "PusherDeath\" fileName anims/" + k + "death playbackRate 8 }\n";
    }
    files.Add("AnimDefs.txt", defs);
    anims.LoadAnimDefs();
    GetPlayfieldServices().getTexture = [this](const std::string& name) {
      return textures.GetTexture(TeskPath("GameDataPath", name), TextureParams{}, false);
    };
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(kObjectFlavors, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");  // the second player gets "glass"
  }
  ~ObjectFixture() {
    GetPlayfieldServices().getTexture = nullptr;
    GetBallSetRegistry().Clear();
  }

  static GamePieceFlavor Flavor(const std::string& name, Players player = PLAYER_1) {
    return GamePieceFlavor::FromName(name, player);
  }

  testing::MemoryFileSystem files;
  testing::FakeTextures textures;
  ScopedAnimTextureSource m_useTextures;
  AnimSystem anims;
};

}  // namespace tesk::objtest
