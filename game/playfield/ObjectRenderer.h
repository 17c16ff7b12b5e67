#pragma once
// The renderer the playfield objects (movers, pieces, floating texts) draw
// with when their queued commands run: the running renderer, unless one was
// set (a recording renderer in tests, an offscreen one in pixel tests).
//
//   ScopedObjectRenderer use(&recorder);   // until the end of the scope

namespace tesk {

class PlatformRenderer;

PlatformRenderer* GetObjectRenderer();
// Null goes back to the running renderer.
void SetObjectRenderer(PlatformRenderer* renderer);

class ScopedObjectRenderer {
 public:
  explicit ScopedObjectRenderer(PlatformRenderer* renderer) { SetObjectRenderer(renderer); }
  ~ScopedObjectRenderer() { SetObjectRenderer(nullptr); }
  ScopedObjectRenderer(const ScopedObjectRenderer&) = delete;
  ScopedObjectRenderer& operator=(const ScopedObjectRenderer&) = delete;
};

}  // namespace tesk
