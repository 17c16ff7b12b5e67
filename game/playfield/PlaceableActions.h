#pragma once
// Placeable actions: the small steps a scripted placeable runs from the
// Actions block of its Placeable block — wait, walk a track path, rotate,
// translate, play an animation, play an effect — and the looping list that
// runs a Main block. An action object is reused: every run begins with
// Start, which resets what the previous run left; Update advances it by the
// frame time; IsDone says when the run is over.
//
//   PlaceableActionList main(std::move(actions));   // starts the first action
//   every frame: main.Update(dt);                   // next action when one is done, looping
//
// Random values are drawn from the game's 15-bit generator as
// a + (r / 32767) * (b - a).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "game/playfield/TrackPosition.h"

namespace tesk {

class AnimSequence;
class Placeable;

class PlaceableAction {
 public:
  explicit PlaceableAction(Placeable* owner) : m_owner(owner) {}
  virtual ~PlaceableAction() = default;
  PlaceableAction(const PlaceableAction&) = delete;
  PlaceableAction& operator=(const PlaceableAction&) = delete;

  virtual void Start() = 0;
  virtual void Update(double step) = 0;
  virtual bool IsDone() const = 0;

 protected:
  Placeable* m_owner;
};

using PlaceableActions = std::vector<std::unique_ptr<PlaceableAction>>;

// A value random in [a, b].
float RandomBetween(float a, float b);

// "Wait": a random time between the two limits.
class PlaceableActionWait : public PlaceableAction {
 public:
  PlaceableActionWait(Placeable* owner, float minTime, float maxTime)
      : PlaceableAction(owner), m_minTime(minTime), m_maxTime(maxTime) {}
  void Start() override;
  void Update(double step) override { m_remaining -= step; }
  bool IsDone() const override { return m_remaining <= 0.0; }
  double GetRemaining() const { return m_remaining; }

 private:
  float m_minTime, m_maxTime;
  double m_remaining = 0.0;
};

// "WalkPath": the owner follows the track from the start (or, backwards,
// the end) of a section to the end (start) of the track at the track's
// speed times a random modifier, moving from its own offset to the path
// (when it stood within randomOffset of it) towards a random point near it.
class PlaceableActionMoveTrack : public PlaceableAction {
 public:
  PlaceableActionMoveTrack(Placeable* owner, TrackSection* path, bool backward, float randomOffset,
                           float minSpeedModifier, float maxSpeedModifier);
  void Start() override;
  void Update(double step) override;
  bool IsDone() const override;
  const TrackPosition& GetCurrentPosition() const { return m_current; }

 private:
  float RemainingFraction() const;

  TrackPosition m_start;
  float m_randomOffset;
  bool m_backward;
  float m_minSpeedModifier, m_maxSpeedModifier;
  float m_inversePathLength = 0.0f;
  TrackPosition m_current;
  float m_speedModifier = 1.0f;
  Vector2 m_startOffset;
  Vector2 m_randomOffsetVector;
};

// "Rotate": turns the owner once by a random angle (negative limits turn
// counter-clockwise), or oscillates: to one side, to the other side of the
// start angle, and back.
class PlaceableActionRotate : public PlaceableAction {
 public:
  PlaceableActionRotate(Placeable* owner, float minDegrees, float maxDegrees, float degreesPerSecond,
                        bool oscillate)
      : PlaceableAction(owner), m_minDegrees(minDegrees), m_maxDegrees(maxDegrees),
        m_degreesPerSecond(degreesPerSecond), m_oscillate(oscillate) {}
  void Start() override;
  void Update(double step) override;
  bool IsDone() const override;

 private:
  float m_minDegrees, m_maxDegrees, m_degreesPerSecond;
  bool m_oscillate;
  float m_startAngle = 0.0f, m_fromAngle = 0.0f, m_targetAngle = 0.0f;
  int m_phase = 0;
};

// "Translate": moves the owner in a straight line to a point (moved by a
// random offset) over a random travel time.
class PlaceableActionTranslate : public PlaceableAction {
 public:
  PlaceableActionTranslate(Placeable* owner, const Vector2& destination, float randomOffset, float minTravelTime,
                           float maxTravelTime)
      : PlaceableAction(owner), m_destination(destination), m_randomOffset(randomOffset),
        m_minTravelTime(minTravelTime), m_maxTravelTime(maxTravelTime) {}
  void Start() override;
  void Update(double step) override;
  bool IsDone() const override { return m_remaining <= 0.0; }
  const Vector2& GetActualDestination() const { return m_actualDestination; }

 private:
  Vector2 m_destination;
  float m_randomOffset, m_minTravelTime, m_maxTravelTime;
  Vector2 m_start, m_actualDestination;
  float m_inverseTravelTime = 1.0f;
  double m_remaining = 0.0;
};

// "PlayAnim": the owner plays another sequence once through (or for at most
// maxSecondsToPlay), then goes back to the one it had.
class PlaceableActionPlayAnim : public PlaceableAction {
 public:
  PlaceableActionPlayAnim(Placeable* owner, AnimSequence* sequence, float maxSecondsToPlay)
      : PlaceableAction(owner), m_sequence(sequence), m_maxSecondsToPlay(maxSecondsToPlay) {}
  void Start() override;
  void Update(double step) override;
  bool IsDone() const override { return !m_playing; }

 private:
  AnimSequence* m_sequence;
  float m_maxSecondsToPlay;
  AnimSequence* m_savedSequence = nullptr;
  bool m_playing = false;
  double m_remaining = 0.0;
};

// "PlayEffect": fires "PlayEffect" with the owner's position and the name.
class PlaceableActionPlayEffect : public PlaceableAction {
 public:
  PlaceableActionPlayEffect(Placeable* owner, std::string effectName)
      : PlaceableAction(owner), m_effectName(std::move(effectName)) {}
  void Start() override;
  void Update(double) override {}
  bool IsDone() const override { return true; }

 private:
  std::string m_effectName;
};

// One Main block: runs its actions in turn, looping for ever.
class PlaceableActionList {
 public:
  explicit PlaceableActionList(PlaceableActions actions);
  void Update(double step);
  std::size_t GetCurrentIndex() const { return m_index; }
  const PlaceableActions& GetActions() const { return m_actions; }

 private:
  PlaceableActions m_actions;
  std::size_t m_index = 0;
};

}  // namespace tesk
