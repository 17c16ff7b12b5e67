#pragma once
// Mushroom: a breakable placeable (a jar in the centipede art) that sits on
// one leg of a track switch. While it stands it holds the switch turned to
// the other leg, so trains pass it by; a shot, lightning or an explosion
// breaks it and the switch goes back to its leg (once no train holds the
// switch); the centipede scene grows it again later.
//
//   Mushroom m(definition, discs, "", data, &track);   // hidden; switch on its leg
//   m.Spawn();                                          // grows, then stands
//   if (m.IsBreakable()) m.Break();                     // breaks, then shows its broken picture
//
// States: 0 not shown, 1 standing, 2 breaking, 3 broken, 4 growing. A
// growing or breaking animation that names no sequence ends on the next
// update. Fires "OnBreakMushroom" ("Mushroom") when it starts breaking.

#include <memory>
#include <string>

#include "engine/core/StateMachine.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/TrackSwitch.h"

namespace tesk {

class AnimPlayback;
class Track;
class TrackSection;

// The MushroomData block of a placeable.
struct MushroomData {
  std::string fullMushroomTexture;
  std::string breakingAnimation;
  std::string brokenMushroomTexture;
  std::string growingAnimation;
  // The row the centipede scene weighs the mushroom by (0 when not given).
  int row = 0;
  // Kept by the centipede scene for its own bookkeeping.
  int sceneValue = 0;
};

class Mushroom : public Placeable, public TrackSwitchLocker {
 public:
  enum State { kNotShown = 0, kStanding = 1, kBreaking = 2, kBroken = 3, kGrowing = 4, kNumStates = 5 };
  enum Event { kGrow = 1, kGrowingFinished = 2, kBreak = 4, kBreakingFinished = 5, kNumEvents = 6 };

  // The placeable's trackSectionLink names the mushroom's leg; without it
  // (or without a switch there) the mushroom never grows.
  Mushroom(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
           const std::string& effectName, const MushroomData& data, Track* track);
  ~Mushroom() override;

  void Spawn();
  void Break();
  bool IsBreakable() const { return m_breakable; }
  bool CanGrow() const;

  bool IsAimTarget() const override { return m_breakable; }
  bool OnHitByProjectile(const GameObject& shot) override;
  bool OnHitByLightning(Players player) override;
  bool OnHitByExplosion(Players player) override;
  void DrawPlaceable() override;
  void UpdateActions(double step) override;

  int GetState() const { return m_machine.GetCurrentState(); }
  MushroomData& GetData() { return m_data; }
  const MushroomData& GetData() const { return m_data; }
  TrackSection* GetSection() const { return m_section; }
  TrackSection* GetOtherLeg() const { return m_otherLeg; }
  TrackSwitch* GetSwitch() const { return m_switch; }
  bool IsOccupiedShown() const { return m_occupiedShown; }
  // The growing or breaking animation while it runs (the animation
  // registry advances it), else null.
  AnimPlayback* GetAnimation() const { return m_animation; }
  // The picture drawn now (an animation frame or the still picture).
  Texture* GetShownPicture() const;

 private:
  void StartGrowing();
  void Stand();
  void StartBreaking();
  void Broken();
  void UpdateStanding();
  void UpdateBreaking();
  void UpdateGrowing();
  void ReleaseAnimation();
  bool IsAnimationDone() const;

  StateMachine<Mushroom, kNumStates, kNumEvents> m_machine;
  MushroomData m_data;
  TrackSection* m_section = nullptr;
  TrackSection* m_otherLeg = nullptr;
  TrackSwitch* m_switch = nullptr;
  AnimPlayback* m_animation = nullptr;
  Texture* m_wholeTexture = nullptr;
  Texture* m_brokenTexture = nullptr;
  Texture* m_picture = nullptr;
  bool m_breakable = false;
  bool m_occupiedShown = false;
  // The growing or breaking animation named no sequence: its state ends at
  // the next update.
  bool m_animationMissing = false;
  std::unique_ptr<EffectEmitter> m_mushroomEmitter;
};

}  // namespace tesk
