#pragma once
// Shared set-up of the map tests: a file system held in memory (mounted as
// "GameDataPath"), fake textures of 32 x 32 pixels for the animation
// registry, a running animation registry with a few sequences, and readers
// of placeables text over an optional track.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceablesFile.h"
#include "game/playfield/tests/TrackTestSupport.h"

namespace tesk::maptest {

class MapFixture : public ::testing::Test {
 protected:
  MapFixture() : m_use(&textures) {
    // "blink": 4 frames at 8 per second, once; "glow": looping; "wave": 2
    // frames at 4 per second.
    for (int i = 1; i <= 4; ++i) files.Add("anims/blink000" + std::to_string(i) + ".png");
    for (int i = 1; i <= 2; ++i) files.Add("anims/glow000" + std::to_string(i) + ".png");
    for (int i = 1; i <= 2; ++i) files.Add("anims/wave000" + std::to_string(i) + ".png");
    files.Add("gfx/reed.png");
    files.Add("gfx/water.png");
    files.Add("AnimDefs.txt",
              "Sequence { name \"blink\" fileName anims/blink playbackRate 8 }\n"
              "Sequence { name \"glow\" fileName anims/glow isLooping true }\n"
              "Sequence { name \"wave\" fileName anims/wave playbackRate 4 }\n");
    anims.LoadAnimDefs();
  }

  // Reads a placeables text; the reader keeps the objects.
  std::unique_ptr<PlaceablesFileReader> Read(const std::string& text, Track* track = nullptr) {
    auto reader = std::make_unique<PlaceablesFileReader>(namedPoints, track);
    reader->ReadPlaceablesText(text, "maps/test/Placeables.txt");
    return reader;
  }

  testing::MemoryFileSystem files;
  testing::FakeTextures textures;
  ScopedAnimTextureSource m_use;
  AnimSystem anims;
  std::map<std::string, Vector2> namedPoints{{"gate", Vector2(150.0f, 320.0f)}};
};

}  // namespace tesk::maptest
