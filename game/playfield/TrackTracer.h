#pragma once
// TrackTracer: a light running along the whole track carrying a named
// effect, forward from every starting section (a new head takes the other
// leg at every split it passes) or backward from every end section. The
// scene keeps it in its objects, polls it every frame and forgets it once
// PollFinished answers true.
//
//   auto tracer = std::make_unique<TrackTracer>(&track, false, "tracer");
//   ... tracer->Update(dt); if (tracer->PollFinished()) ...
//
// A head ends when it runs off the track or comes back into a section it
// has already passed (looping links), so the heads never multiply without
// bound.

#include <memory>
#include <string>
#include <vector>

#include "game/playfield/GameObject.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/VisitedSections.h"

namespace tesk {

class EffectEmitter;
class Track;

struct TrackTracerHead {
  TrackTracerHead();
  ~TrackTracerHead();
  TrackPosition position;
  std::unique_ptr<EffectEmitter> emitter;
  bool backward = false;
  VisitedSections visited;
};

class TrackTracer : public GameObject {
 public:
  TrackTracer(Track* track, bool backward, const std::string& effectName);
  ~TrackTracer() override;

  void Update(double step) override;
  void EnqueueDraw(RenderQueue& queue) override;
  bool IsFinished() const override { return m_finished; }
  bool IsIdle() const override { return true; }
  // Answers whether every head has ended; once it has, the tracer is finished.
  bool PollFinished();
  void Draw();

  const std::vector<std::unique_ptr<TrackTracerHead>>& GetHeads() const { return m_heads; }
  bool IsDone() const { return m_done; }

 private:
  std::unique_ptr<TrackTracerHead> MakeHead(TrackSection* section, bool backward);
  static void EndHead(TrackTracerHead& head);

  std::vector<std::unique_ptr<TrackTracerHead>> m_heads;
  Track* m_track;
  bool m_done = false;
  bool m_finished = false;
  std::string m_effectName;
};

}  // namespace tesk
