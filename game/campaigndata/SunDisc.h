#pragma once
// SunDisc: one sun disc of the campaign map, built from a "SunDisc" block of
// "CampaignMapInfo.txt" and owned by CampaignDataManager. Won levels find a
// disc ("FoundSunDisc"), the player is handed it ("GiveSunDisc"); choosing
// the "SunDiscOfAten" artifact on the map reveals the next thief
// ("GiveThief", "PlaceThief"), and a click on a city places the disc there
// ("PlaceSunDisc"), where it traps a thief that walks in; the capture uses
// it up ("DisableSunDisc"). The disc shows the sun-disc chapters' map helps
// on the way.
//
//   SunDisc disc("SunDisc1", "#SunDisc1", "anims/sundisc", "SunDiscGlow", 1,
//                "gfx/map/sundisc", "gfx/map/sundisc_hi", "gfx/map/sundisc_off");
//   if (disc.IsOnMap()) { disc.SetPosition(p); disc.Update(dt); disc.Draw(); }
//
// Everything runs on the main thread; the campaign map writes the position
// before each draw.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math/Vector2.h"

namespace tesk {

class AnimSequence;
class EffectEmitter;
class NamedParams;
class Texture;

class SunDisc {
 public:
  // The three texture names already joined with the block's "TexturePath".
  SunDisc(std::string name, std::string displayName, std::string animationPath, std::string effectEmitter,
          std::int32_t unlockAfter, std::string textureNormal, std::string textureHighlight,
          std::string textureDisabled);
  virtual ~SunDisc();
  SunDisc(const SunDisc&) = delete;
  SunDisc& operator=(const SunDisc&) = delete;

  const std::string& GetName() const { return m_name; }
  const std::string& GetDisplayName() const { return m_displayName; }
  const std::string& GetAnimationPath() const { return m_animationPath; }
  const std::string& GetEffectEmitter() const { return m_effectEmitter; }
  // Levels to play after the cliffhanger before the disc is found: the
  // block's UnlockAfter plus the adventure difficulty's threshold increment
  // (read at each call).
  std::int32_t GetUnlockAfter() const;
  std::int32_t GetBaseUnlockAfter() const { return m_unlockAfter; }
  const std::string& GetTextureNormal() const { return m_textureNormal; }
  const std::string& GetTextureHighlight() const { return m_textureHighlight; }
  const std::string& GetTextureDisabled() const { return m_textureDisabled; }

  // The city where the disc is placed ("" when not placed).
  const std::string& GetCity() const { return m_city; }
  bool IsFound() const { return m_found; }
  bool IsGiven() const { return m_given; }
  bool IsSelected() const { return m_selected; }
  bool IsDisabled() const { return m_disabled; }
  // The player holds the disc and it is not used up.
  bool IsActive() const { return m_given && !m_disabled; }
  // Usable and placed at a city: updated and drawn.
  bool IsOnMap() const { return IsActive() && !m_city.empty(); }

  const Vector2& GetPosition() const { return m_position; }
  void SetPosition(const Vector2& position) { m_position = position; }
  void Update(float seconds);
  void Draw();

  // Reads the profile's state again.
  void LoadState();

  // The sun-disc help ids that "ResetSunDiscs" and "CampaignMapReady" mark
  // as not played.
  static const char* const kAllMapHelp[13];
  static const char* const kRepeatedMapHelp[8];

 private:
  struct Subscriptions;

  void SubscribeEvents();
  void LoadAnimation();
  bool NameMatches(const NamedParams& params, bool withParamsFallback) const;
  void OnFoundSunDisc(const NamedParams& params);
  void OnGiveSunDisc(const NamedParams& params);
  void OnPlaceSunDisc(const NamedParams& params);
  void OnDisableSunDisc(const NamedParams& params);
  void OnResetSunDiscs(const NamedParams& params);
  void OnCampaignMapArtifactSelected(const NamedParams& params);
  void OnCampaignMapResetArtifactSelection(const NamedParams& params);
  void OnCampaignMapReady(const NamedParams& params);
  void OnResetProfileStats(const NamedParams& params);
  void OnActiveTutorial(const NamedParams& params);
  void OnFinishedPlayingTutorial(const NamedParams& params);

  std::string m_name;
  std::string m_displayName;
  std::string m_city;
  std::string m_animationPath;
  std::int32_t m_unlockAfter = 0;
  std::string m_textureNormal;
  std::string m_textureHighlight;
  std::string m_textureDisabled;
  Texture* m_normal = nullptr;
  Texture* m_highlight = nullptr;
  Texture* m_disabledTexture = nullptr;
  Vector2 m_position;
  bool m_found = false;
  bool m_given = false;
  bool m_selected = false;
  bool m_disabled = false;
  bool m_tutorialActive = false;
  std::unique_ptr<AnimSequence> m_animation;
  float m_animationTime = 0.0f;
  bool m_animationPlaying = true;
  std::string m_effectEmitter;
  std::unique_ptr<EffectEmitter> m_emitter;
  bool m_effectStarted = false;
  std::unique_ptr<Subscriptions> m_subscriptions;
};

}  // namespace tesk
