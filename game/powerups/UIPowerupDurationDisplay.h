#pragma once
// UIPowerupDurationDisplay: the heads-up display's rings of the running
// timed powerups (screen-file kind "PowerupDurationDisplay"). It owns five
// indicator slots; each shows a powerup's icon inside a ring that empties as
// its time runs out and blinks, ever faster, in its last three seconds. The
// slots are filled middle first (2, 1, 3, 0, 4); a sixth powerup at once is
// not shown. The widget learns of the powerups only through the events its
// definition names; PowerupEffectDurationDisplay (the scene's object) posts
// them:
//
//   widget PowerupDurationDisplay Rings { mins 305 44 size 300 64
//       IndicatorBackgroundTexture gfx/Hud/powerup_ring_back
//       IndicatorRingTexture gfx/Hud/powerup_ring
//       IndicatorOverlayTexture gfx/Hud/powerup_ring_glass
//       RingRadius 20  StartPosition 30 30  DeltaPosition 60 0
//       LevelStartAngles 360 300 240 180
//       EventToUpdatePowerupsOn UIUpdateCurrentPowerups
//       EventToAddNewPowerupOn UIPushNewPowerupEffect
//       EventToClearOn UIClearAllPowerupDurations }
//
// Slot positions are relative to the widget's place on its screen. The
// blink runs on the game's clock (SetGameClock; the interface's clock until
// one is set), so it stops while the game is paused. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

class Clock;
class EffectEmitter;
class Texture;

// One slot of the display.
class PowerupDurationIndicator {
 public:
  struct Look {
    Texture* background = nullptr;
    Texture* ring = nullptr;
    Texture* overlay = nullptr;
    float ringRadius = 16.0f;
    std::array<float, 4> startAngles{{360.0f, 360.0f, 360.0f, 360.0f}};
  };

  PowerupDurationIndicator(const Look& look, const Vector2& position);
  ~PowerupDurationIndicator();
  PowerupDurationIndicator(const PowerupDurationIndicator&) = delete;
  PowerupDurationIndicator& operator=(const PowerupDurationIndicator&) = delete;

  // Shows a powerup from its full duration, with the caught flash in its
  // colour.
  void Start(const std::string& name, int level, double duration, Texture* icon, const Rgba& tint);
  // Plays the caught flash again (a renewed powerup).
  void Flash(const Rgba& tint);
  void SetRemaining(double seconds);
  // The blink for a frame of that length; the emitter follows `offset`.
  void Update(double seconds, const Vector2& offset);
  void Draw(const Vector2& offset) const;
  void DrawEffects() const;

  bool IsActive() const { return m_remaining > 0.0 && !m_name.empty(); }
  const std::string& GetName() const { return m_name; }
  double GetRemaining() const { return m_remaining; }
  double GetTotal() const { return m_total; }
  int GetLevel() const { return m_level; }
  Texture* GetIcon() const { return m_icon; }
  // Degrees of the ring still shown.
  double GetRingAngle() const { return m_ringAngle; }
  // White with the blink's alpha.
  const Rgba& GetTint() const { return m_tint; }
  const Vector2& GetPosition() const { return m_position; }
  EffectEmitter& GetEmitter() const { return *m_emitter; }

 private:
  // The start angle of the level × remaining / total: a level past the
  // last angle takes the last one; no time in all shows an empty ring.
  void UpdateAngle();

  Look m_look;
  Texture* m_icon = nullptr;
  std::unique_ptr<EffectEmitter> m_emitter;
  double m_remaining = 0.0;
  double m_total = 0.0;
  double m_ringAngle = 0.0;
  double m_blinkPhase = 0.0;  // cycles
  Vector2 m_scale;
  Vector2 m_iconOffset;
  Rgba m_tint{255, 255, 255, 0};
  std::string m_name;
  int m_level = 0;
  Vector2 m_position;
};

class UIPowerupDurationDisplay : public UIWidget {
 public:
  static constexpr int kSlots = 5;

  // What "UIUpdateCurrentPowerups" carries ("UpdateData").
  struct ExistingPowerupTickData {
    std::string name;
    double remaining = 0.0;
  };
  // What "UIPushNewPowerupEffect" carries ("NewData").
  struct NewPowerupData {
    std::string name;
    Texture* icon = nullptr;  // not owned
    double duration = 0.0;
    int level = 0;
    Rgba tint;
  };

  UIPowerupDurationDisplay();
  ~UIPowerupDurationDisplay() override;
  const char* GetTypeName() const override { return "PowerupDurationDisplay"; }
  void Update() override;
  void ParseDefinition(ParseBuffer& buffer) override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;
  bool DrawsFilledBox() const override { return false; }

  void OnUpdatePowerups(const NamedParams& params);
  void OnAddNewPowerup(const NamedParams& params);
  void OnRenewPowerupEffect(const NamedParams& params);
  void OnClear(const NamedParams& params);

  // The first free slot in the order 2, 1, 3, 0, 4; -1 when all are busy.
  int FindFreeIndicator() const;
  const std::vector<std::unique_ptr<PowerupDurationIndicator>>& GetIndicators() const { return m_indicators; }
  float GetRingRadius() const { return m_look.ringRadius; }
  const std::array<float, 4>& GetLevelStartAngles() const { return m_look.startAngles; }
  const Vector2& GetStartPosition() const { return m_startPosition; }
  const Vector2& GetDeltaPosition() const { return m_deltaPosition; }

  // The clock whose frame step runs the blink and the flashes (the game's).
  static void SetGameClock(const Clock* clock);

 private:
  bool IsOnActiveScreen() const;

  PowerupDurationIndicator::Look m_look;
  Vector2 m_startPosition{0.0f, 0.0f};
  Vector2 m_deltaPosition{1.0f, 1.0f};
  std::vector<std::unique_ptr<PowerupDurationIndicator>> m_indicators;
};

}  // namespace tesk
