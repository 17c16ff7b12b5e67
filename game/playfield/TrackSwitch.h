#pragma once
// TrackSwitch: where two track sections meet one. In a split the junction
// section divides into two legs; in a merge two legs flow into the junction.
// One leg is selected at a time and the junction's link on the legs side
// (next for a split, previous for a merge) points at it.
//
// Objects riding the track (trains, scorpions, mushrooms: TrackSwitchLocker)
// lock a switch while they pass it. A held switch refuses the leg that is
// not selected; a free switch locked from the other leg turns to it; when
// the last holder unlocks naming a leg, the switch flips to the other leg.
//
//   if (sw->Lock(train, leg)) ...      // may toggle when free
//   sw->Unlock(train, leg);            // last one out flips it
//
// EndOfTrackBlockerSwitch stands on a track exit: while it blocks, nothing
// may enter and the pieces of trains holding it that lie on its section go.
// Switches are drawn as a gate pivoting to close the unselected leg, with a
// looping gate effect that shows whether the switch is held.

#include <memory>
#include <vector>

#include "engine/core/math/Vector2.h"

namespace tesk {

class RenderQueue;
class Texture;
class TrackSection;
struct TrackVertex;
class PlayfieldEffectEmitter;

// Whatever may hold switches (trains, scorpions, mushrooms).
class TrackSwitchLocker {
 public:
  virtual ~TrackSwitchLocker() = 0;
  // Told by a blocking end-of-track blocker it holds: a train removes its
  // pieces lying on that section; others do nothing.
  virtual void DestroyPiecesOnSection(TrackSection* section) {}
};

class TrackSwitch {
 public:
  TrackSwitch(TrackSection* junction, TrackSection* leg0, TrackSection* leg1);
  virtual ~TrackSwitch();
  TrackSwitch(const TrackSwitch&) = delete;
  TrackSwitch& operator=(const TrackSwitch&) = delete;

  // False only for the unselected leg while someone holds the switch.
  virtual bool CanEnter(const TrackSection* section) const;
  bool CanPass(const TrackSection* section) const { return CanEnter(section); }
  // Refused (false) when the section may not be entered; otherwise the
  // locker holds the switch, which turns to the section's leg if it was free.
  virtual bool Lock(TrackSwitchLocker* locker, TrackSection* section);
  // The locker lets go; the last one out flips the switch (see above).
  virtual void Unlock(TrackSwitchLocker* locker, TrackSection* section);
  // The locker lets go without flipping (a scheduled toggle still happens).
  virtual void Release(TrackSwitchLocker* locker);
  void RemoveLocker(TrackSwitchLocker* locker) { Release(locker); }
  // oldLocker's hold passes to newLocker; nothing toggles.
  void ReplaceLocker(TrackSwitchLocker* newLocker, TrackSwitchLocker* oldLocker);
  void TransferLock(TrackSwitchLocker* survivor, TrackSwitchLocker* merged) {
    ReplaceLocker(survivor, merged);
  }

  // Selects the other leg and answers it; with the effect when active.
  TrackSection* Toggle(bool withEffect);
  // Selects a leg without effect; false when the section is not a leg.
  bool SelectLeg(TrackSection* section);
  // Free: turns now (no effect) and stays there. Held: turns back to the
  // other leg once the last holder has gone.
  void ScheduleToggle();
  void SetActive(bool active);
  bool IsActive() const { return m_active; }

  // The gate effect for one frame.
  void Update(float dt);
  // Queues the gate's drawing (and the lock debug view with ShowSwitchDebug).
  void Draw(RenderQueue& queue) const;
  // What the render commands run.
  void DrawGate() const;
  void DrawEmitter() const;
  void DrawLockDebug() const;

  bool IsSplit() const;
  bool HasLegs() const { return m_legs[0] && m_legs[1] && m_junction; }
  TrackVertex* GetJunctionVertex() const;
  bool IsLeg(const TrackSection* section) const { return GetLegIndex(section) >= 0; }
  int GetLegIndex(const TrackSection* section) const;
  void ComputeGatePositions();
  void LoadBaseTexture();

  TrackSection* GetJunction() const { return m_junction; }
  TrackSection* GetLeg(int index) const { return m_legs[index & 1]; }
  TrackSection* GetSelectedLeg() const { return m_legs[m_currentLeg]; }
  int GetCurrentLeg() const { return m_currentLeg; }
  int GetId() const { return m_id; }
  bool IsHeld() const { return !m_lockers.empty(); }
  const std::vector<TrackSwitchLocker*>& GetLockers() const { return m_lockers; }
  // The point the gate closes: in front of the leg that is not selected.
  Vector2 GetGateDirection() const;
  const PlayfieldEffectEmitter& GetGateEmitter() const { return *m_gateEmitter; }

  std::vector<TrackSwitchLocker*> m_lockers;
  TrackSection* m_junction = nullptr;
  TrackSection* m_legs[2] = {nullptr, nullptr};
  TrackSection* m_selectedLegSection = nullptr;
  int m_currentLeg = 0;
  int m_id = 0;
  bool m_toggleOnRelease = true;
  int m_pendingLeg = 0;
  bool m_active = true;
  bool m_occupied = false;
  Texture* m_occupiedTexture = nullptr;
  Texture* m_unoccupiedTexture = nullptr;
  Texture* m_openTexture = nullptr;
  Texture* m_blockedTexture = nullptr;
  Texture* m_baseTexture = nullptr;
  Vector2 m_pivot;
  Vector2 m_leg1Gate;
  Vector2 m_leg0Gate;

 protected:
  // A switch without sections (the end-of-track blocker).
  TrackSwitch();
  bool RemoveFromLockers(TrackSwitchLocker* locker);
  void AddLocker(TrackSwitchLocker* locker);

  std::unique_ptr<PlayfieldEffectEmitter> m_gateEmitter;

 private:
  void LoadDebugTextures();
  static int s_nextId;
};

class EndOfTrackBlockerSwitch : public TrackSwitch {
 public:
  // Stands on `section` and becomes its end-of-track blocker; inactive.
  explicit EndOfTrackBlockerSwitch(TrackSection* section);

  bool CanEnter(const TrackSection* section) const override { return !m_blocking; }
  bool Lock(TrackSwitchLocker* locker, TrackSection* section) override;
  void Unlock(TrackSwitchLocker* locker, TrackSection* section) override { Release(locker); }
  void Release(TrackSwitchLocker* locker) override { RemoveFromLockers(locker); }

  // On: every holding train loses its pieces on the section.
  void SetBlocking(bool on);
  bool IsBlocking() const { return m_blocking; }
  TrackSection* GetSection() const { return m_section; }

 private:
  TrackSection* m_section;
  bool m_blocking = false;
};

}  // namespace tesk
