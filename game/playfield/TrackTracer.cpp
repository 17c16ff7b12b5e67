/*
 * Runs one light per start section along the track and ends each light when it leaves the track or
 * loops back. The constructor creates one head per head section, or per tail section when
 * backward, and each head has its own emitter playing the named effect. Update moves every head by
 * step times TrackTracerSpeed, forward or backward. When a forward head leaves a split, Update
 * starts a branch head on the other leg. A head that ends stops its effects and fires "TakeEffect"
 * naming its emitter before it is destroyed. The tracer is done once no heads remain, and
 * PollFinished turns that into IsFinished.
 */
#include "game/playfield/TrackTracer.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

TrackTracerHead::TrackTracerHead() = default;
TrackTracerHead::~TrackTracerHead() = default;

TrackTracer::TrackTracer(Track* track, bool backward, const std::string& effectName)
    : m_track(track), m_effectName(effectName) {
  // Without a track there are no heads, so the first Update marks the tracer done.
  if (!track) return;
  const std::vector<TrackSection*>& starts = backward ? track->GetTailSections() : track->GetHeadSections();
  for (TrackSection* section : starts) m_heads.push_back(MakeHead(section, backward));
}

TrackTracer::~TrackTracer() = default;

std::unique_ptr<TrackTracerHead> TrackTracer::MakeHead(TrackSection* section, bool backward) {
  auto head = std::make_unique<TrackTracerHead>();
  head->position.SetSection(section);
  head->backward = backward;
  head->visited.Insert(section);
  head->emitter = std::make_unique<EffectEmitter>(head->position.GetPoint2D(), 0.0);
  head->emitter->PlayEffect(m_effectName);
  return head;
}

void TrackTracer::EndHead(TrackTracerHead& head) {
  head.emitter->StopEffects();
  NamedParams params;
  params.Set("EffectEmitter", head.emitter.get());
  EventSystem::Get().FireEvent("TakeEffect", &params);
}

void TrackTracer::Update(double step) {
  std::vector<std::unique_ptr<TrackTracerHead>> born;
  for (auto& head : m_heads) {
    head->emitter->Update(step);
    TrackSection* left = head->position.GetSection();
    // Backward heads advance by a negative distance; for example, a step of 0.02 at speed 400
    // moves a forward head 8 units toward the end.
    head->position.Advance(static_cast<float>(step) * TrackTracerSpeed.Get() * (head->backward ? -1.0f : 1.0f));
    head->emitter->SetPosition(head->position.GetPoint2D());
    TrackSection* now = head->position.GetSection();
    bool ended = false;
    if (now != left && now) {
      // Back in a section it has passed: the links loop.
      if (!head->visited.Insert(now)) ended = true;
    }
    if (!head->backward) {
      if (!ended && now != left && left && now) {
        TrackSwitch* sw = left->GetSwitch();
        // Picks the other leg: leg 1 when the new section is leg 0, otherwise leg 0.
        if (sw && sw->IsSplit() && now->GetSwitch()) {
          TrackSection* other = sw->GetLeg(0) == now ? sw->GetLeg(1) : sw->GetLeg(0);
          if (other && other != now && !head->visited.Contains(other)) {
            auto branch = MakeHead(other, false);
            // The branch inherits the parent's visited set, so neither head re-enters sections
            // passed before the split and looping links cannot spawn heads without end.
            branch->visited = head->visited;
            branch->visited.Insert(other);
            born.push_back(std::move(branch));
          }
        }
      }
      // Forward heads end past the track end, and backward heads end before distance 0.
      if (!now || head->position.IsPastEnd()) ended = true;
    } else if (!now || head->position.GetDistance() < 0.0f) {
      ended = true;
    }
    if (ended) {
      EndHead(*head);
      // Resetting leaves a null slot instead of erasing, so the range-for stays valid; the erase
      // below drops these slots.
      head.reset();
    }
  }
  std::erase(m_heads, nullptr);
  // Branches join after the loop because pushing into m_heads while iterating it could invalidate
  // the iterators, so a branch first moves on the next Update.
  for (auto& head : born) m_heads.push_back(std::move(head));
  m_done = m_heads.empty();
}

bool TrackTracer::PollFinished() {
  // m_finished latches: once a poll sees every head ended, IsFinished stays true.
  if (m_done) m_finished = true;
  return m_done;
}

void TrackTracer::EnqueueDraw(RenderQueue& queue) {
  queue.AddCall(this, &TrackTracer::Draw, AboveEverything, 1000.0f, "Placeables");
}

void TrackTracer::Draw() {
  for (auto& head : m_heads) head->emitter->Draw();
}

}  // namespace tesk
