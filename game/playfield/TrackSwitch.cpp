/*
 * Joins a junction section to two legs and decides which leg the junction links to. In a split
 * (leg 0 starts where the junction ends) it sets the junction's m_next, and in a merge it sets
 * m_previous. Lockers hold the switch while they use it. While any locker holds it, only the
 * current leg can be entered, and a toggle asked for meanwhile is kept as a pending leg and
 * applied when the last locker lets go. Update keeps the gate emitter's effect and angle in step
 * with the hold state. Draw queues commands that call back into the switch.
 * EndOfTrackBlockerSwitch reuses the locker list as a gate that refuses everyone while blocking.
 */
#include "game/playfield/TrackSwitch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackVertex.h"

namespace tesk {

TrackSwitchLocker::~TrackSwitchLocker() = default;

// Each switch takes the next number in the order of construction.
int TrackSwitch::s_nextId = 0;

namespace {

// Keeps a reference to the switch, so the switch must outlive the queued command. Executing it
// calls the given draw member.
class SwitchRenderCommand : public RenderQueue::RenderCommand {
 public:
  using Operation = void (TrackSwitch::*)() const;
  SwitchRenderCommand(const TrackSwitch& sw, Operation operation, SceneRenderPass pass)
      : m_switch(sw), m_operation(operation), m_pass(pass) {}
  void Execute() override { (m_switch.*m_operation)(); }
  SceneRenderPass GetPass() const override { return m_pass; }
  float GetDepth() const override { return 0.0f; }
  const char* GetGroup() const override { return "Switches"; }

 private:
  const TrackSwitch& m_switch;
  Operation m_operation;
  SceneRenderPass m_pass;
};

// Exact float equality on all three coordinates. A split is recognised only when the vertices
// coincide exactly.
bool SamePoint(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Vector2 Planar(const Vector3& p) { return Vector2(p.x, p.y); }

}  // namespace

// A switch with no junction or legs and no textures. EndOfTrackBlockerSwitch builds on it.
TrackSwitch::TrackSwitch() : m_gateEmitter(GetPlayfieldServices().MakeEmitter()) {
  m_toggleOnRelease = false;
  m_id = s_nextId++;
}

// Legs are stored before IsSplit and ComputeGatePositions read them, and the gate positions exist
// before the emitter is placed on the pivot.
TrackSwitch::TrackSwitch(TrackSection* junction, TrackSection* leg0, TrackSection* leg1)
    : m_junction(junction), m_gateEmitter(GetPlayfieldServices().MakeEmitter()) {
  m_legs[0] = leg0;
  m_legs[1] = leg1;
  LoadBaseTexture();
  m_id = s_nextId++;
  if (junction) junction->SetSwitch(this);
  if (leg0) leg0->SetSwitch(this);
  if (leg1) leg1->SetSwitch(this);
  ComputeGatePositions();
  m_gateEmitter->SetPosition(m_pivot, 0.0f);
  m_gateEmitter->PlayEffect("SwitchGate_Normal");
  LoadDebugTextures();
}

TrackSwitch::~TrackSwitch() = default;

void TrackSwitch::LoadBaseTexture() { m_baseTexture = GetPlayfieldServices().GetTexture("gfx/switcher/switcher_base"); }

void TrackSwitch::LoadDebugTextures() {
  const PlayfieldServices& services = GetPlayfieldServices();
  m_occupiedTexture = services.GetTexture("gfx/debug/occupied");
  m_unoccupiedTexture = services.GetTexture("gfx/debug/unoccupied");
  m_openTexture = services.GetTexture("gfx/debug/open");
  m_blockedTexture = services.GetTexture("gfx/debug/blocked");
}

// Only leg 0 is compared. Anything that is not a split, including missing vertices, counts as a
// merge.
bool TrackSwitch::IsSplit() const {
  if (!HasLegs() || m_legs[0]->m_vertices.empty() || m_junction->m_vertices.empty()) return false;
  return SamePoint(m_legs[0]->m_vertices.front()->point, m_junction->m_vertices.back()->point);
}

TrackVertex* TrackSwitch::GetJunctionVertex() const {
  if (!m_junction || m_junction->m_vertices.empty()) return nullptr;
  // The shared vertex is the junction's end in a split and its start in a merge.
  return IsSplit() ? m_junction->m_vertices.back() : m_junction->m_vertices.front();
}

// The junction itself and unrelated sections give -1.
int TrackSwitch::GetLegIndex(const TrackSection* section) const {
  if (!section) return -1;
  if (section == m_legs[0]) return 0;
  if (section == m_legs[1]) return 1;
  return -1;
}

void TrackSwitch::ComputeGatePositions() {
  if (!HasLegs()) return;
  const bool split = IsSplit();
  Vector2 dJ, d0, d1;
  if (split) {
    dJ = m_junction->GetSegmentDirection(m_junction->GetLastSegmentIndex());
    d0 = m_legs[0]->GetSegmentDirection(0);
    d1 = m_legs[1]->GetSegmentDirection(0);
  } else {
    // In a merge the directions are negated, so the leg directions point away from the shared
    // vertex and dJ points toward the legs' side, as in a split.
    dJ = -m_junction->GetSegmentDirection(0);
    d0 = -m_legs[0]->GetSegmentDirection(m_legs[0]->GetLastSegmentIndex());
    d1 = -m_legs[1]->GetSegmentDirection(m_legs[1]->GetLastSegmentIndex());
  }
  const TrackVertex* vertex = GetJunctionVertex();
  const Vector2 p = vertex ? Planar(vertex->point) : Vector2();
  const Vector2 m = (d0 + d1) * 0.5f;
  m_pivot = p + m * 40.0f;
  // With unit directions, |m|² is (1 + cos θ)/2. So the extra 20-unit push along dJ applies unless
  // the legs leave in exactly the same direction. Legs at right angles give 0.5.
  if (m.LengthSquared() < 1.0f) m_pivot += dJ * 20.0f;
  Vector2 toLeg1 = (p + d1 * 30.0f) - m_pivot;
  toLeg1.Normalize();
  Vector2 toLeg0 = (p + d0 * 30.0f) - m_pivot;
  toLeg0.Normalize();
  // Each gate end lies 40 units from the pivot, toward a point 30 units along its leg.
  m_leg1Gate = m_pivot + toLeg1 * 40.0f;
  m_leg0Gate = m_pivot + toLeg0 * 40.0f;
}

Vector2 TrackSwitch::GetGateDirection() const {
  // Points at the gate of the leg that is not current, so the gate faces the closed branch.
  const Vector2& closed = m_currentLeg == 0 ? m_leg1Gate : m_leg0Gate;
  return closed - m_pivot;
}

bool TrackSwitch::CanEnter(const TrackSection* section) const {
  const int leg = GetLegIndex(section);
  if (leg < 0) return true;
  // Non-legs are always open. A leg is open if it is current or if nobody holds the switch.
  return leg == m_currentLeg || m_lockers.empty();
}

void TrackSwitch::AddLocker(TrackSwitchLocker* locker) {
  if (std::find(m_lockers.begin(), m_lockers.end(), locker) == m_lockers.end()) m_lockers.push_back(locker);
}

bool TrackSwitch::RemoveFromLockers(TrackSwitchLocker* locker) {
  auto it = std::find(m_lockers.begin(), m_lockers.end(), locker);
  if (it == m_lockers.end()) return false;
  m_lockers.erase(it);
  return true;
}

// The first locker may pick any leg, and the switch turns to it with the effect. Later lockers can
// only follow the current leg. A locker that already holds the switch gets true without a toggle.
bool TrackSwitch::Lock(TrackSwitchLocker* locker, TrackSection* section) {
  if (!CanEnter(section)) return false;
  if (std::find(m_lockers.begin(), m_lockers.end(), locker) != m_lockers.end()) return true;
  m_lockers.push_back(locker);
  const int leg = GetLegIndex(section);
  if (leg >= 0 && leg != m_currentLeg) Toggle(true);
  return true;
}

void TrackSwitch::Unlock(TrackSwitchLocker* locker, TrackSection* section) {
  if (!RemoveFromLockers(locker)) return;
  // Only the last locker leaving acts. With toggle-on-release it flips after an exit from a leg,
  // and otherwise it applies a pending leg from ScheduleToggle.
  if (!m_lockers.empty()) return;
  if (m_toggleOnRelease) {
    if (IsLeg(section)) Toggle(true);
  } else if (m_currentLeg != m_pendingLeg) {
    Toggle(true);
  }
}

void TrackSwitch::Release(TrackSwitchLocker* locker) {
  if (!RemoveFromLockers(locker)) return;
  // Same as Unlock, but the toggle-on-release path is never taken.
  if (m_lockers.empty() && !m_toggleOnRelease && m_currentLeg != m_pendingLeg) Toggle(true);
}

// The hold passes over without any toggle, even when the old locker held nothing.
void TrackSwitch::ReplaceLocker(TrackSwitchLocker* newLocker, TrackSwitchLocker* oldLocker) {
  RemoveFromLockers(oldLocker);
  AddLocker(newLocker);
}

TrackSection* TrackSwitch::Toggle(bool withEffect) {
  if (!HasLegs()) return nullptr;
  // The junction's link follows the flip, so walks along m_next or m_previous take the new leg at
  // once.
  m_currentLeg = 1 - m_currentLeg;
  if (IsSplit()) {
    m_junction->m_next = m_legs[m_currentLeg];
  } else {
    m_junction->m_previous = m_legs[m_currentLeg];
  }
  // The effect is fired only for an active switch when asked. Silent toggles still relink.
  if (m_active && withEffect) {
    NamedParams params;
    params.Set("EffectName", std::string("SwitchGate_Toggle"));
    params.Set("Position", m_pivot);
    EventSystem::Get().FireEvent("PlayEffect", &params);
  }
  return m_legs[m_currentLeg];
}

bool TrackSwitch::SelectLeg(TrackSection* section) {
  const int leg = GetLegIndex(section);
  if (leg < 0) return false;
  // Turns without the effect and without asking lockers, then records the section that
  // DrawLockDebug compares against.
  if (leg != m_currentLeg) Toggle(false);
  m_selectedLegSection = section;
  return true;
}

void TrackSwitch::ScheduleToggle() {
  if (!HasLegs()) return;
  // A free switch flips at once and has nothing pending. A held one notes the other leg for Unlock
  // or Release to apply. Calling it twice while held still points at the same other leg.
  if (m_lockers.empty()) {
    Toggle(false);
    m_pendingLeg = m_currentLeg;
  } else {
    m_pendingLeg = 1 - m_currentLeg;
  }
}

void TrackSwitch::SetActive(bool active) {
  m_active = active;
  if (!active) m_gateEmitter->StopEffects();
}

void TrackSwitch::Update(float dt) {
  if (!m_active) {
    m_gateEmitter->StopEffects();
    return;
  }
  const bool held = !m_lockers.empty();
  // The effect is swapped only when the hold state changes, not on every frame.
  if (held != m_occupied) {
    m_gateEmitter->StopEffects();
    m_gateEmitter->PlayEffect(held ? "SwitchGate_Occupied" : "SwitchGate_Normal");
    m_occupied = held;
  }
  const Vector2 g = GetGateDirection();
  // The emitter is turned to the closed gate's angle, in radians.
  m_gateEmitter->SetPosition(m_pivot, std::atan2(g.y, g.x));
  m_gateEmitter->Update(dt);
}

void TrackSwitch::Draw(RenderQueue& queue) const {
  if (m_active) {
    // The gate is drawn below the balls. The emitter is drawn again above gameplay. The lock
    // overlay follows the ShowSwitchDebug game variable even when the switch is inactive.
    queue.Add(std::make_unique<SwitchRenderCommand>(*this, &TrackSwitch::DrawGate,
                                                    ForegroundBelowBalls));
    queue.Add(std::make_unique<SwitchRenderCommand>(*this, &TrackSwitch::DrawEmitter,
                                                    AboveGameplay));
  }
  if (ShowSwitchDebug.value) {
    queue.Add(std::make_unique<SwitchRenderCommand>(*this, &TrackSwitch::DrawLockDebug,
                                                    AboveGameplay));
  }
}

void TrackSwitch::DrawGate() const {
  PlatformRenderer* renderer = GetRenderer();
  if (renderer && m_baseTexture) {
    const Vector2 g = GetGateDirection();
    const float degrees = std::atan2(g.y, g.x) * 57.29578f - 90.0f;
    renderer->DrawTexturedRectCentered2d(m_baseTexture, m_pivot, m_baseTexture->GetSize(), degrees,
                                         Vector2(1.0f, 1.0f), Rgba(255, 255, 255, 255));
  }
  DrawEmitter();
}

void TrackSwitch::DrawEmitter() const { m_gateEmitter->Draw(); }

void TrackSwitch::DrawLockDebug() const {
  // Only splits show the overlay, placed at the far end of leg 0.
  if (!HasLegs() || !IsSplit() || m_legs[0]->m_vertices.empty()) return;
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  const Vector2 end = Planar(m_legs[0]->m_vertices.back()->point);
  const Vector2 size(16.0f, 16.0f);
  const Rgba white(255, 255, 255, 255);
  // "Open" means the current leg is the one last chosen with SelectLeg.
  Texture* selection = m_legs[m_currentLeg] == m_selectedLegSection ? m_openTexture : m_blockedTexture;
  Texture* hold = IsHeld() ? m_occupiedTexture : m_unoccupiedTexture;
  if (selection) {
    renderer->DrawTexturedRectCentered2d(selection, end - Vector2(4.0f, 4.0f), size, 0.0f, Vector2(1.0f, 1.0f),
                                         white);
  }
  if (hold) {
    renderer->DrawTexturedRectCentered2d(hold, end + Vector2(4.0f, 4.0f), size, 0.0f, Vector2(1.0f, 1.0f), white);
  }
}

EndOfTrackBlockerSwitch::EndOfTrackBlockerSwitch(TrackSection* section) : TrackSwitch(), m_section(section) {
  if (section) section->SetEndOfTrackBlocker(this);
  // Starts inactive, so it draws no gate or effects and only acts as a lock.
  SetActive(false);
}

bool EndOfTrackBlockerSwitch::Lock(TrackSwitchLocker* locker, TrackSection* section) {
  // There is no leg check and no toggle. Any locker may enter unless the blocker is blocking.
  if (m_blocking) return false;
  AddLocker(locker);
  return true;
}

void EndOfTrackBlockerSwitch::SetBlocking(bool on) {
  m_blocking = on;
  // Switching the blocking off only lets new locks in. Switching it on also makes each current
  // locker destroy its pieces on this section.
  if (!on) return;
  // Trains may let go of the switch while they lose their pieces.
  const std::vector<TrackSwitchLocker*> lockers = m_lockers;
  for (TrackSwitchLocker* locker : lockers) locker->DestroyPiecesOnSection(m_section);
}

}  // namespace tesk
