#pragma once
// Thief: one thief of the campaign map, built from a "Thief" block of
// "CampaignMapInfo.txt" and owned by CampaignDataManager. A revealed thief
// ("PlaceThief") walks the map's paths one path section per step
// ("MoveThief"), leaving each city for a neighbour picked at random with the
// game's generator, never turning back while it roams and walking away
// from the player and from placed sun discs. A sun disc traps it
// ("TrapThief"); the chariot reaching it captures it ("CaptureThief"), and
// its battle level and canopic jar follow. After every move it reports its
// map state with "SetThiefPathSection", which the statistics keep for the
// profile; it reads that state back when a profile is loaded.
//
//   Thief thief("thief1", "#Thief1", "anims/thief", "ThiefDust", 3, 1, "Battle01", "CanopicJar01");
//   if (thief.IsOnMap()) { thief.SetPosition(p); thief.Update(dt); thief.Draw(); }
//
// Everything runs on the main thread; the campaign map writes the position
// before each draw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "game/campaigndata/ThiefState.h"

namespace tesk {

class AnimSequence;
class EffectEmitter;
class NamedParams;

class Thief {
 public:
  // One neighbour a thief leaving a city may walk to.
  struct ExitCandidate {
    std::string city;
    CardinalDirection direction = NO_DIRECTION;
    bool blocked = false;  // the path is Blocked
    bool reached = false;  // the player reached the path's first section
  };

  Thief(std::string name, std::string displayName, std::string animationPath, std::string effectEmitter,
        std::int32_t placement, std::int32_t speed, std::string levelName, std::string canopicJar);
  virtual ~Thief();
  Thief(const Thief&) = delete;
  Thief& operator=(const Thief&) = delete;

  const std::string& GetName() const { return m_name; }
  const std::string& GetDisplayName() const { return m_displayName; }
  const std::string& GetAnimationPath() const { return m_animationPath; }
  const std::string& GetEffectEmitter() const { return m_effectEmitter; }
  std::int32_t GetPlacement() const { return m_placement; }
  std::int32_t GetSpeed() const { return m_speed; }
  // The battle level played against the thief.
  const std::string& GetLevelName() const { return m_levelName; }
  const std::string& GetCanopicJar() const { return m_canopicJar; }

  // --- Map state.
  const std::string& GetPathSection() const { return m_pathSection; }
  const std::string& GetSourceCity() const { return m_sourceCity; }
  const std::string& GetDestinationCity() const { return m_destinationCity; }
  CardinalDirection GetDirection() const { return m_direction; }
  ThiefState GetState() const { return m_state; }
  bool IsGiven() const { return m_given; }
  bool IsTrapped() const { return m_trapped; }
  bool IsCaptured() const { return m_captured; }
  // Tutorial flag of "thief1": its path does not leave the player's city.
  bool IsUnreachable() const { return m_unreachable; }
  // Placed (or given in the profile) and not captured.
  bool IsActive() const { return m_given && !m_captured; }
  // Active and standing on a path section: updated and drawn.
  bool IsOnMap() const { return IsActive() && !m_pathSection.empty(); }

  // --- Drawing (the campaign map sets the position first).
  const Vector2& GetPosition() const { return m_position; }
  void SetPosition(const Vector2& position) { m_position = position; }
  void Update(float seconds);
  void Draw();

  // --- Steps, also used by the campaign map and the sun discs.
  // Reads the profile's state again: given, captured, the saved map state,
  // trapped when the profile names this thief as the trapped one.
  void LoadState();
  // One step in the current state (TRAPPED and CAPTURED stand).
  void Move();
  // Leaves `city` for a neighbour not lying in `avoided`; stays where it is
  // (logged) when no neighbour qualifies.
  void LeaveCity(const std::string& city, CardinalDirection avoided, bool initial);
  // "thief1" only: sets unreachable when its path does not touch the
  // player's city.
  void CheckTutorialReach();
  // The exits of `city` that LeaveCity chooses from, in ascending name
  // order, after its filters.
  std::vector<ExitCandidate> GetExitCandidates(const std::string& city, CardinalDirection avoided,
                                               bool initial) const;
  CardinalDirection GetPlayerDirection() const;
  CardinalDirection GetSunDiscDirection() const;
  // Writes the thief's state and the player's to the log.
  void LogState(const char* function, const char* label, const char* message) const;

  static CardinalDirection GetOppositeDirection(CardinalDirection direction);
  static CardinalDirection GetDirectionBetweenCities(const std::string& from, const std::string& to);

 private:
  struct Subscriptions;

  void SubscribeEvents();
  void LoadAnimation();
  void OnPlaceThief(const NamedParams& params);
  void OnMoveThief(const NamedParams& params);
  void OnCaptureThief(const NamedParams& params);
  void OnTrapThief(const NamedParams& params);
  void OnResetThieves(const NamedParams& params);
  void OnResetProfileStats(const NamedParams& params);

  void UpdateState();
  void MoveInDirection(CardinalDirection avoided);
  void OrientToDirection();
  bool IsAtPathEnd() const;
  bool IsOnPlayerPath(const std::string& section) const;
  bool IsInPlayerRegion(const std::string& city) const;
  static bool IsPlayerAtCity(const std::string& city);
  bool IsTutorialThief() const;
  void ReportState() const;

  std::string m_name;
  std::string m_displayName;
  std::string m_pathSection;
  std::string m_animationPath;
  std::string m_levelName;
  std::string m_canopicJar;
  std::int32_t m_placement = 0;
  std::int32_t m_speed = 0;
  Vector2 m_position;
  CardinalDirection m_direction = NORTH;
  ThiefState m_state = ROAM;
  std::string m_sourceCity;
  std::string m_destinationCity;
  bool m_given = false;
  bool m_trapped = false;
  bool m_captured = false;
  bool m_unreachable = false;
  std::unique_ptr<AnimSequence> m_animation;
  float m_animationTime = 0.0f;
  bool m_animationPlaying = true;
  std::string m_effectEmitter;
  std::unique_ptr<EffectEmitter> m_emitter;
  bool m_effectStarted = false;
  std::unique_ptr<Subscriptions> m_subscriptions;
};

}  // namespace tesk
