#pragma once
// PlaceableDefinition: what one Placeable block of a map's "Placeables.txt"
// says about an object placed on the map (its picture or animation, where
// and how it is drawn, its parent and its track section), and the texture
// window of tiled and scrolling pictures. The placeables reader fills one
// per block and builds the object from it; scenes fill one to place bonus
// objects.
//
//   PlaceableDefinition d;
//   d.position = Vector2(120, 430);
//   d.drawLayer = ForegroundAboveBalls;
//   Placeable decoration(d, {}, "");
//
// The definition's anim playback is handed to the object built from it,
// which destroys it; a definition that builds nothing must release it.

#include <string>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/BlendAndAlignment.h"
#include "game/playfield/render/SceneRenderPass.h"

namespace tesk {

class AnimPlayback;
class Placeable;

struct PlaceableTextureParameters {
  Vector2 uvMin{0.0f, 0.0f};
  Vector2 uvMax{1.0f, 1.0f};
  // Repeats the picture over the object's size (the object sets uvMax).
  bool tile = false;
  // Applied to both corners of the window when drawing.
  float scale = 1.0f;
  // Kept as read; drawing does not turn the window.
  float rotationDegrees = 0.0f;
  // Texture-coordinate units per second by which the window moves.
  Vector2 scrollVelocity{0.0f, 0.0f};
};

struct PlaceableDefinition {
  // An earlier placeable of the same map: position, scale, rotation and
  // layer are relative to it. Not owned.
  Placeable* parent = nullptr;
  std::string name;
  AnimPlayback* anim = nullptr;
  // The centre, canvas units (relative to the parent when there is one).
  Vector2 position{0.0f, 0.0f};
  // The pivot of the rotation, relative to the position.
  Vector2 originOffset{0.0f, 0.0f};
  // Drawn size; (0, 0) takes the size of the animation's current frame.
  Vector2 size{0.0f, 0.0f};
  Rgba tint{255, 255, 255, 255};
  BlendFactor sourceBlend = BLEND_SRC_ALPHA;
  BlendFactor destinationBlend = BLEND_INV_SRC_ALPHA;
  float scale = 1.0f;
  float rotationDegrees = 0.0f;
  int drawLayer = AboveGameplay;
  // Lower depths draw first, under higher ones.
  float depth = 0.0f;
  bool highDetailOnly = false;
  std::string trackSectionLink;
  PlaceableTextureParameters textureParameters;
};

}  // namespace tesk
