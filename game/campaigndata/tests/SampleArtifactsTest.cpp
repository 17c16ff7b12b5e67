// The sample game's artifacts: "Artifacts.txt" of the data folder read as
// the preload reads it, and the pictures the generator paints for it: every
// picture it names exists, and the fragments' layers are the pieces of the
// whole picture, fitting together without gap or overlap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/ImageData.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleArtifactsTest : public ::testing::Test {
 protected:
  SampleArtifactsTest() {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    sourceData = fs::path(source ? source : "..") / "data";
    builtData = fs::path(binary ? binary : ".") / "bin" / "data";
    tree.SetFile("Artifacts.txt", ReadWhole(sourceData / "Artifacts.txt"));
    catalogue.Load("Artifacts.txt");
  }
  ~SampleArtifactsTest() override { catalogue.Clear(); }

  bool Built() const { return fs::is_directory(builtData / "gfx" / "artifacts"); }

  // The picture of a data-path name as the game finds it: the ".png" file of
  // that name, letter case ignored.
  ImageData Picture(const std::string& name) {
    const fs::path wanted = builtData / (name + ".png");
    ImageData image;
    if (!fs::is_directory(wanted.parent_path())) return image;
    for (const auto& entry : fs::directory_iterator(wanted.parent_path())) {
      if (CompareNoCase(entry.path().filename().string(), wanted.filename().string()) != 0) continue;
      const std::string bytes = ReadWhole(entry.path());
      ImageDataLoadSavePNG png;
      png.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), name, image);
    }
    return image;
  }

  fs::path sourceData, builtData;
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  testing::LogCapture log;
  ArtifactsManager catalogue;
};

TEST_F(SampleArtifactsTest, TheSixArtifactsOfTheAdventureAreReadWithoutAnError) {
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  std::map<std::string, std::size_t> fragments;
  bool prefixDiffersInCase = false;
  for (const Artifact* artifact : catalogue.GetArtifacts()) {
    fragments[artifact->GetName()] = artifact->GetFragments().size();
    EXPECT_FALSE(artifact->GetDisplayName().empty()) << artifact->GetName();
    prefixDiffersInCase |= artifact->GetFragmentPrefix() != artifact->GetName() &&
                           CompareNoCase(artifact->GetFragmentPrefix(), artifact->GetName()) == 0;
  }
  std::vector<std::string> names;
  for (const auto& [name, count] : fragments) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Chariot", "CowOfHathor", "HorusStatue", "Scarab", "Scryer", "Sphinx"}));
  // Two to four pieces each, but one artifact of ten or more (two-digit numbers).
  int large = 0;
  for (const auto& [name, count] : fragments) {
    if (count >= 10) {
      ++large;
    } else {
      EXPECT_TRUE(count >= 2 && count <= 4) << name << ": " << count;
    }
  }
  EXPECT_EQ(large, 1);
  EXPECT_TRUE(prefixDiffersInCase) << "no artifact's pictures are named in another letter case than the artifact";
}

TEST_F(SampleArtifactsTest, EveryPictureExistsAndTheLayersAreThePiecesOfTheWhole) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  ASSERT_FALSE(catalogue.GetArtifacts().empty());
  for (const Artifact* artifact : catalogue.GetArtifacts()) {
    SCOPED_TRACE(artifact->GetName());
    const ImageData whole = Picture(artifact->GetTextureNormalName());
    ASSERT_FALSE(whole.IsEmpty()) << artifact->GetTextureNormalName();
    for (const std::string& name : {artifact->GetTextureHighlightName(), artifact->GetTextureGlowName()}) {
      const ImageData picture = Picture(name);
      EXPECT_EQ(picture.GetWidth(), whole.GetWidth()) << name;
      EXPECT_EQ(picture.GetHeight(), whole.GetHeight()) << name;
    }
    const int w = whole.GetWidth(), h = whole.GetHeight();
    std::vector<int> owners(static_cast<std::size_t>(w) * h, 0);
    for (const ArtifactFragment* fragment : artifact->GetFragments()) {
      SCOPED_TRACE(fragment->GetName());
      EXPECT_FALSE(Picture(fragment->GetTextureName()).IsEmpty()) << fragment->GetTextureName();
      const ImageData layer = Picture(fragment->GetLayerTextureName());
      const ImageData locked = Picture(fragment->GetLockedTextureName());
      ASSERT_EQ(layer.GetWidth(), w);
      ASSERT_EQ(layer.GetHeight(), h);
      ASSERT_EQ(locked.GetWidth(), w);
      ASSERT_EQ(locked.GetHeight(), h);
      // A loose piece is the whole's texels faded toward grey and dimmed
      // (never brighter nor more colourful), with a dark rim along its edges
      // (2 texels); a locked one the same texels lit, never darker.
      auto inPiece = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && layer.GetPixelColor(x, y).a != 0; };
      int opaque = 0, lighter = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const Rgba piece = layer.GetPixelColor(x, y), fixed = locked.GetPixelColor(x, y);
          if (piece.a == 0) continue;
          ++opaque;
          ++owners[static_cast<std::size_t>(y) * w + x];
          const Rgba original = whole.GetPixelColor(x, y);
          EXPECT_EQ(piece.a, original.a) << x << "," << y;
          bool interior = true;
          for (int dy = -2; dy <= 2 && interior; ++dy)
            for (int dx = -2; dx <= 2 && interior; ++dx) interior = inPiece(x + dx, y + dy);
          if (interior) {
            auto spread = [](const Rgba& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
            EXPECT_LE(piece.r + piece.g + piece.b, original.r + original.g + original.b + 3) << x << "," << y;
            EXPECT_LE(spread(piece), spread(original) + 1) << x << "," << y;
          }
          EXPECT_EQ(fixed.a, piece.a) << x << "," << y;
          lighter += fixed.r + fixed.g + fixed.b >= original.r + original.g + original.b;
        }
      }
      EXPECT_GT(opaque, 0) << "an empty piece";
      EXPECT_GT(lighter, opaque / 2) << "the locked piece is darker than the artifact";
    }
    // Every visible pixel of the whole belongs to exactly one piece.
    int gaps = 0, overlaps = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int n = owners[static_cast<std::size_t>(y) * w + x];
        if (whole.GetPixelColor(x, y).a > 0 ? n == 0 : n != 0) ++gaps;
        if (n > 1) ++overlaps;
      }
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(overlaps, 0);
  }
}

}  // namespace
}  // namespace tesk
