/*
 * Runs a reflector laid across the line between two points, driven by a small state machine. The
 * "SpawnReflectors" event moves it from Hidden to Appearing, and the end of the spawn animation
 * moves it to Idle. Hit() enters or re-enters the hit state, which falls back to Idle when its
 * animation ends. Update advances only the current playback by the given frame time, then lets the
 * machine's per-state callbacks check for the last frame. Draw queues a command that draws the
 * current frame at an anchor and scale fixed at construction.
 */
#include "game/playfield/TrackReflector.h"

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

struct TrackReflector::Connection {
  // The scoped connection disconnects when the reflector is destroyed, so the handler capturing
  // this is not called afterwards.
  boost::signals2::scoped_connection spawn;
};

namespace {

// Returns null when the sequence is missing; every use checks for that.
std::unique_ptr<TrackReflector::Anim> CreateAnim(const char* name) {
  const PlayfieldAnimSequence* sequence = GetPlayfieldServices().FindSequence(name);
  if (!sequence) return nullptr;
  auto anim = std::make_unique<TrackReflector::Anim>();
  anim->sequence = sequence;
  anim->playing = true;
  return anim;
}

void PlaySound(const char* name) {
  NamedParams params;
  params.Set("Name", std::string(name));
  EventSystem::Get().FireEvent("PlaySound", &params);
}

class ReflectorRenderCommand : public RenderQueue::RenderCommand {
 public:
  explicit ReflectorRenderCommand(const TrackReflector& reflector) : m_reflector(reflector) {}
  // Passing a null renderer makes DrawFrame fall back to GetRenderer.
  void Execute() override { m_reflector.DrawFrame(nullptr); }
  SceneRenderPass GetPass() const override { return AboveGameplay; }
  float GetDepth() const override { return 0.0f; }
  const char* GetGroup() const override { return "Reflectors"; }

 private:
  // A reference, so the reflector must outlive the queued command.
  const TrackReflector& m_reflector;
};

}  // namespace

TrackReflector::TrackReflector(std::string name, const Vector2& from, const Vector2& to)
    : m_spawn(CreateAnim("Reflector_Spawn")),
      m_idle(CreateAnim("Reflector_Idle")),
      m_hit(CreateAnim("Reflector_Hit")),
      m_name(std::move(name)),
      m_connection(std::make_unique<Connection>()) {
  m_machine.AddTransition(kHidden, kAppear, kAppearing, &TrackReflector::OnAppear);
  m_machine.AddTransition(kAppearing, kAppearDone, kIdle, &TrackReflector::OnAppearDone);
  m_machine.AddTransition(kIdle, kHitEvent, kHitState, &TrackReflector::OnHit);
  // A hit during a hit restarts the hit animation and sound.
  m_machine.AddTransition(kHitState, kHitEvent, kHitState, &TrackReflector::OnHit);
  m_machine.AddTransition(kHitState, kHitDone, kIdle, &TrackReflector::OnHitDone);
  m_machine.AddUpdateCallback(kAppearing, &TrackReflector::UpdateAppearing);
  m_machine.AddUpdateCallback(kHitState, &TrackReflector::UpdateHit);
  if (m_hit) m_hit->time = 9999999.0;
  // Their frames stay loaded for the level.
  for (Anim* anim : {m_spawn.get(), m_idle.get(), m_hit.get()}) {
    if (anim) const_cast<PlayfieldAnimSequence*>(anim->sequence)->TagFramesWithLoadingChannel();
  }

  // The start is the lower end on screen (greater y); "to" on a tie.
  m_start = to.y < from.y ? from : to;
  const Vector2& other = to.y < from.y ? to : from;
  m_vector = other - m_start;
  m_lean = m_vector.x <= 0.0f ? 1 : 0;
  const float length = m_vector.Length();
  // A length of 75 draws the frames at scale 1.
  const float s = length / 75.0f;
  m_scale = Vector2(s, s);
  m_anchor = m_start + m_vector * 0.5f;
  m_anchor.y -= 10.0f * s;
  // The picture is mirrored horizontally when the vector leans right (x > 0).
  if (m_lean == 0) m_scale.x = -m_scale.x;

  m_connection->spawn = EventSystem::Get().RegisterHandler(
      "SpawnReflectors", [this](const NamedParams&) { SpawnReflectors(); });
}

TrackReflector::~TrackReflector() = default;

void TrackReflector::Restart(Anim* anim) {
  if (!anim) return;
  anim->time = 0.0;
  anim->playing = true;
  m_current = anim;
}

void TrackReflector::OnAppear() {
  PlaySound("ReflectorSpawn");
  Restart(m_spawn.get());
}

void TrackReflector::OnAppearDone() { Restart(m_idle.get()); }

void TrackReflector::OnHit() {
  Restart(m_hit.get());
  PlaySound("ReflectorBounce");
}

void TrackReflector::OnHitDone() { Restart(m_idle.get()); }

void TrackReflector::UpdateAppearing() {
  // A missing spawn animation passes straight to Idle on the first update.
  if (!m_spawn || m_spawn->sequence->IsOnLastFrame(m_spawn->time)) m_machine.HandleEvent(kAppearDone, this);
}

void TrackReflector::UpdateHit() {
  if (!m_hit || m_hit->sequence->IsOnLastFrame(m_hit->time)) m_machine.HandleEvent(kHitDone, this);
}

void TrackReflector::Update(float frameTime) {
  m_targeted = false;
  // The reflector's own playbacks run on the frames it is updated with.
  for (Anim* anim : {m_spawn.get(), m_idle.get(), m_hit.get()}) {
    // Only the current playback advances; the others keep their time until Restart resets it.
    if (anim && anim->playing && anim == m_current) anim->time += frameTime;
  }
  // The machine runs after the time advance, so the last-frame checks see this frame's time.
  m_machine.Update(this);
}

void TrackReflector::Hit() { m_machine.HandleEvent(kHitEvent, this); }

void TrackReflector::SpawnReflectors() { m_machine.HandleEvent(kAppear, this); }

void TrackReflector::Draw(RenderQueue& queue) const { queue.Add(std::make_unique<ReflectorRenderCommand>(*this)); }

void TrackReflector::DrawFrame(PlatformRenderer* renderer) const {
  if (!m_current || !m_current->sequence) return;
  Texture* frame = m_current->sequence->GetFrameAtTime(m_current->time);
  if (!renderer) renderer = GetRenderer();
  if (!frame || !renderer) return;
  renderer->DrawTexturedRectCentered2d(frame, m_anchor, frame->GetSize(), 0.0f, m_scale, Rgba(255, 255, 255, 255));
}

void TrackReflector::DrawDebug(PlatformRenderer* renderer) const {
  if (!renderer) renderer = GetRenderer();
  if (!renderer) return;
  const Rgba magenta(255, 0, 255, 255), white(255, 255, 255, 255);
  // Marks the start in magenta and the other end in white, joined by a line that shades from
  // magenta to white.
  renderer->DrawGradientCircle2d(m_start, 3.0f, magenta, magenta, -1);
  renderer->DrawGradientCircle2d(m_start + m_vector, 3.0f, white, white, -1);
  renderer->DrawVector2d(m_start, m_start + m_vector, magenta, white, 1.0f);
}

}  // namespace tesk
