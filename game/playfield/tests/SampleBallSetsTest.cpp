// The shipped "GamePieceFlavors.txt": both ball sets read cleanly, with every
// flavour and a roll animation that the shipped sequence files define.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/fx/anim/tests/FxTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// Streams the whole file as raw bytes. A file that cannot be opened gives an empty string rather
// than an error, so callers must check what comes back.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SampleBallSets, BothSetsReadWithEveryFlavour) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  // Without the source root in the environment the test is skipped, not failed.
  if (!source) GTEST_SKIP() << "run through CTest";
  const fs::path data = fs::path(source) / "data";
  // The sequence names of the shipped sequence files.
  std::set<std::string> sequences;
  // Captures the quoted text after the word name and any whitespace, so name "X" adds X. Every
  // file under anims is scanned, whatever its extension.
  const std::regex name("name\\s+\"([^\"]+)\"");
  for (const auto& entry : fs::recursive_directory_iterator(data / "anims")) {
    const std::string text = ReadAll(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) sequences.insert((*it)[1]);
  }
  BallSetRegistry registry;
  testing::LogCapture log;
  // The parser's sequence lookup is a membership test over the collected names, and the captured
  // log must then hold no error.
  GamePieceFlavorParser(registry, [&](const std::string& s) { return sequences.count(s) > 0; })
      .ParseText(ReadAll(data / "GamePieceFlavors.txt"), "GamePieceFlavors.txt");
  EXPECT_TRUE(log.Errors().empty()) << log.All();

  const std::vector<std::string> flavours = {"red", "green", "blue", "yellow", "purple", "wild", "forceball"};
  // Compared as a vector, so the flavours must come back in exactly this order.
  EXPECT_EQ(registry.GetAvailableFlavors(), flavours);
  ASSERT_EQ(registry.GetSets().size(), 2u);
  const BallSet& normal = registry.GetSets().at("normal");
  const BallSet& glass = registry.GetSets().at("glass");
  EXPECT_EQ(normal.cost, 0);
  EXPECT_EQ(normal.pointsRequired, 0);
  EXPECT_EQ(normal.soundPostfix, "");
  EXPECT_GT(glass.cost, 0);
  EXPECT_GT(glass.pointsRequired, 0);
  EXPECT_EQ(glass.soundPostfix, "_glass");
  for (const BallSet* set : {&normal, &glass}) {
    ASSERT_EQ(set->flavors.size(), flavours.size()) << set->name;
    for (const std::string& f : flavours) {
      const GamePieceFlavorDef& def = set->flavors.at(f);
      // rfind from position 0 is a prefix test. The first roll animation of every flavour must
      // begin with "Ball_", the set name and an underscore, e.g. "Ball_glass_" in the glass set.
      EXPECT_EQ(def.rollAnims.at(0).rfind("Ball_" + set->name + "_", 0), 0u) << def.rollAnims.at(0);
      EXPECT_EQ(def.wild, f == "wild");
      EXPECT_EQ(def.forceBall, f == "forceball");
    }
  }
  // Distinct colours within a set.
  std::set<std::uint32_t> tints;
  // Packs red, green and blue into one key, e.g. 255, 0, 0 gives 0xFF0000. As many keys as
  // flavours means no two flavours of the normal set share a tint.
  for (const auto& [f, def] : normal.flavors) tints.insert((def.tint.r << 16) | (def.tint.g << 8) | def.tint.b);
  EXPECT_EQ(tints.size(), flavours.size());
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// Every cut of the shipped file reads to an end: an error, or the sets
// read so far, whether the person at the machine goes on after each error
// or not.
TEST(SampleBallSets, AFileCutShortAnywhereEndsCleanly) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "run through CTest";
  const std::string text = ReadAll(fs::path(source) / "data" / "GamePieceFlavors.txt");
  // ReadAll gives empty text for a missing file, so this stops the loop from running over nothing.
  ASSERT_GT(text.size(), 100u);
  for (MessageBoxResult answer : {MessageBoxResult::No, MessageBoxResult::Yes}) {
    // While boxes lives, every message box gets this answer: No in the first pass, Yes in the
    // second.
    testing::MessageBoxAnswer boxes(answer);
    // Cuts at 0, 5, 10 and so on below the size. Each cut reads into a fresh registry, so no cut
    // sees another's sets.
    for (std::size_t cut = 0; cut < text.size(); cut += 5) {
      BallSetRegistry registry;
      // A TeskException counts as an ending. Any other exception escapes and fails the test.
      try {
        GamePieceFlavorParser(registry, [](const std::string&) { return true; })
            .ParseText(text.substr(0, cut), "GamePieceFlavors.txt");
      } catch (const TeskException&) {
      }
      // What remains after the cut must be consistent: no flavour name is empty, and each flavour
      // a set holds is one the registry lists as available.
      for (const std::string& name : registry.GetAvailableFlavors()) ASSERT_FALSE(name.empty()) << cut;
      for (const auto& [name, set] : registry.GetSets()) {
        for (const auto& [flavor, def] : set.flavors) ASSERT_TRUE(registry.IsAvailableFlavor(flavor)) << cut;
      }
    }
  }
}

}  // namespace
}  // namespace tesk
