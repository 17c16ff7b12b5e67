#pragma once
// CanopicJarAwardManager: the end-of-stage show of the canopic jars the
// player holds. A classic-family scene makes one when it enters its end of
// stage (through SceneLinks::makeCanopicJarAward, installed with the
// campaign map) and keeps it among its objects until the stage is over.
// In campaign order, one jar name per frame, every held jar flies from the
// bottom centre of the visible canvas to its marker in the screens shown
// ("CanopicJar01Marker" for the first campaign jar, ...); the next starts
// when the previous has flown CanopicJarAwardHandoffTime seconds. When the
// player holds every jar, the bonus effect "CanopicJarEndOfStageBonus"
// then runs CanopicJarAwardSecondsForMadeBonusLevelEffect seconds.
//
//   auto jars = std::make_unique<CanopicJarAwardManager>(campaignJarNames, stats->GetCanopicJars());
//   scene.AddObject(std::move(jars));    // updated every frame; IsIdle() when done
//
// The heads-up display draws the jars: its "CanopicJarDraw" (colour "Tint")
// and "CanopicJarEffectDraw" events, fired while it draws, are answered
// here. A jar whose marker or animation is missing is logged and skipped,
// so the stage never waits for a jar it cannot show. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class CanopicJarAward;
class Clock;
class EffectEmitter;
class NamedParams;

// How long the bonus effect of a full set runs before the stage may end.
extern GameVarStreamableType<double> CanopicJarAwardSecondsForMadeBonusLevelEffect;

class CanopicJarAwardManager : public GameObject {
 public:
  enum State { kAwarding, kBonus, kDone };
  static constexpr float kStartScale = 0.54f;
  static constexpr float kEndScale = 1.0f;

  // jarNames: the names of the campaign's jars in file order (each also
  // the name of its animation); heldJars: the jars the player holds.
  // animClock: the clock the jars' animations run on (null: the
  // application clock).
  CanopicJarAwardManager(std::vector<std::string> jarNames, std::vector<std::string> heldJars,
                         Clock* animClock = nullptr);
  ~CanopicJarAwardManager() override;

  void Update(double seconds) override;
  // Done once every held jar has landed and, for a full set, the bonus
  // effect has run its time.
  bool IsIdle() const override;

  // The marker of the jar at that index of the campaign's jars
  // ("CanopicJar0<index+1>Marker") in the current ready screen or, failing
  // that, the nearest screen below it on the stack (the award's screen lies
  // over the heads-up display); its top-left corner. False when there is no
  // ready screen or no such widget.
  static bool FindMarkerPosition(int index, Vector2& position);
  // Where jars appear: the middle of the bottom edge of the visible canvas.
  static Vector2 GetStartPosition();

  int GetState() const { return m_stateMachine.GetCurrentState(); }
  const std::vector<std::unique_ptr<CanopicJarAward>>& GetAwards() const { return m_awards; }
  const std::vector<std::string>& GetHeldJars() const { return m_heldJars; }
  bool AllJarsHeld() const { return m_allJarsHeld; }
  const EffectEmitter& GetBonusEmitter() const { return *m_bonusEmitter; }

 private:
  void Awarding_Update();
  void AwardNext();
  void AwardJar(int index);
  void PlayEndOfStageBonus();
  void Bonus_Update();
  void OnCanopicJarDraw(const NamedParams& params);
  void OnCanopicJarEffectDraw(const NamedParams& params);

  std::vector<std::string> m_jarNames;
  std::vector<std::string> m_heldJars;
  std::vector<std::unique_ptr<CanopicJarAward>> m_awards;
  std::unique_ptr<EffectEmitter> m_bonusEmitter;
  Clock* m_animClock;
  double m_lastDt = 0.0;
  double m_bonusTimer = 0.0;
  int m_nextIndex = 0;
  bool m_allJarsHeld = false;
  bool m_settled = false;
  StateMachine<CanopicJarAwardManager, 3, 2> m_stateMachine{kAwarding, "<<Not Set>>"};
};

// A manager for the player in play: the display names of the campaign
// data's jars and the jars the statistics say the player holds (none
// without them).
std::unique_ptr<CanopicJarAwardManager> MakeCanopicJarAwardForPlayer();

// Puts the jar award into the levels (SceneLinks::makeCanopicJarAward) and
// the held jars' display into the level sessions
// (SessionLinks::showCanopicJars); RemoveCanopicJarAwards takes both out.
void InstallCanopicJarAwards();
void RemoveCanopicJarAwards();

}  // namespace tesk
