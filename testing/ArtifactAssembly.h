#pragma once
// How a player assembles an artifact on the minigame's table, worked out
// from the artifact's layer pictures the way a player reads the table: the
// pieces lie side by side in a row along the bottom of the 910 x 512 canvas
// (between 85% and 94% of its height, the row centred), each scaled so that
// its opaque part fills the row's height; the artifact's outline is a
// 1:1 picture centred on (455, 216). A piece is pressed on one of its
// opaque texels, held until it has grown to full size, and dropped where
// that texel lies in the whole artifact.
//
//   std::string why;
//   const auto drags = PlanArtifactAssembly(ArtifactLayerPictures("build/bin/data", "scryer", 2), &why);
//   for (const PieceDrag& d : drags) { press at d.press, move to d.drop, release; }
//
// Points are canvas units; CanvasToWindow turns them into client pixels of
// a window of the given size (the canvas is 512 units high, cropped at the
// sides in a window narrower than 16:9).
#include <filesystem>
#include <string>
#include <vector>

namespace tesk::testing {

struct CanvasPoint {
  float x = 0.0f, y = 0.0f;
};

struct PieceDrag {
  CanvasPoint press;  // an opaque texel of the loose piece
  CanvasPoint drop;   // the same texel in the assembled artifact
  // Another opaque texel, far from the pressed one, where it lies in the
  // assembled artifact, and its colour: seen there once the held piece has
  // grown to full size over its place.
  CanvasPoint check;
  int checkR = 0, checkG = 0, checkB = 0;
  // A second one, farthest from the first: a piece still small never
  // shows both colours at both places.
  CanvasPoint check2;
  int check2R = 0, check2G = 0, check2B = 0;
};

// One drag per layer picture (PNG files, in fragment order); empty, with
// the reason in `why`, when a picture cannot be read or has no opaque texel.
std::vector<PieceDrag> PlanArtifactAssembly(const std::vector<std::filesystem::path>& layerPictures,
                                            std::string* why = nullptr);
// The layer pictures of an artifact's fragments 01.. under `dataFolder`:
// gfx/artifacts/<prefix>_layer_NN.png.
std::vector<std::filesystem::path> ArtifactLayerPictures(const std::filesystem::path& dataFolder,
                                                         const std::string& prefix, int fragments);

struct WindowPoint {
  int x = 0, y = 0;
};
WindowPoint CanvasToWindow(const CanvasPoint& p, int windowWidth, int windowHeight);

}  // namespace tesk::testing
