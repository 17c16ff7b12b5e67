/*
 * Runs one player's shooter: its position at the top or bottom of the play field, its sideways
 * movement, its catch rectangle and its queue of ammunition. m_ammo holds the primary shot at
 * index 0 and the secondary at index 1. Fire moves the primary out and leaves a null slot; Update
 * erases that slot once the refill countdown ends, so the next shot becomes primary. Each change
 * of primary goes through OnPrimaryAmmoChanged, which announces it and tells the shot. The
 * constructor registers event handlers, bound to this object, for speed, the net powerup, match
 * highlighting and height.
 */
#include "game/shooter/Shooter.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

#include "engine/core/Assert.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/ShooterVisuals.h"

namespace tesk {

using boost::placeholders::_1;

namespace {

// Placement 1 takes the shooter set and placement 0 the enemy shooter set; any other value trips
// the assert.
const ShooterDescription& SkinFor(int placement) {
  TESK_ASSERT(placement == 0 || placement == 1, "Shooter", "Invalid player used to create shooter");
  return placement == 1 ? GetShooterStore().GetShooterSet() : GetShooterStore().GetEnemyShooterSet();
}

// Ownership leaves shot only when the cast succeeds. A shot of another type is deleted when shot
// goes out of scope, and null is returned.
std::unique_ptr<ShooterAmmo> AsAmmo(std::unique_ptr<SceneShot> shot) {
  if (auto* ammo = dynamic_cast<ShooterAmmo*>(shot.get())) {
    shot.release();
    return std::unique_ptr<ShooterAmmo>(ammo);
  }
  return nullptr;
}

template <class T>
bool ReadParam(const NamedParams& params, const char* name, T& out) {
  // True only when Get reports kFound.
  return params.Get(name, &out) == NamedParams::kFound;
}

}  // namespace

Shooter::Shooter(int placement, Players player) : Shooter(placement, player, SkinFor(placement)) {}

Shooter::Shooter(int placement, Players player, const ShooterDescription& skin)
    : m_placement(placement), m_player(player), m_refillDelay(ShooterSecondsBeforeNextShot) {
  TESK_ASSERT(placement == 0 || placement == 1, "Shooter", "Invalid player used to create shooter");
  m_visuals = std::make_unique<ShooterVisuals>(skin);
  // Placement 0 faces the other way: angle 180 and direction -1, which Fire and Draw use to mirror
  // the shot velocity and the ammo offsets.
  if (placement == 0) {
    m_angle = 180.0f;
    m_direction = -1;
  }
  UpdateShooterHeight();
  UpdateCatchRect();
  m_effects = GetPlayfieldServices().MakeEmitter();
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("SetShooterSpeedModifier", boost::bind(&Shooter::OnSetShooterSpeedModifier, this, _1));
  events.RegisterHandler("SetShooterNetEffect", boost::bind(&Shooter::OnSetShooterNetEffect, this, _1));
  events.RegisterHandler("BeginHighlightOfPotentialMatches",
                         boost::bind(&Shooter::OnBeginHighlightOfPotentialMatches, this, _1));
  events.RegisterHandler("UpdateShooterHeight", boost::bind(&Shooter::OnUpdateShooterHeight, this, _1));
}

Shooter::~Shooter() = default;

ShooterAmmo* Shooter::GetPrimaryShooterAmmo() const { return m_ammo.empty() ? nullptr : m_ammo[0].get(); }
ShooterAmmo* Shooter::GetSecondaryShooterAmmo() const { return m_ammo.size() < 2 ? nullptr : m_ammo[1].get(); }
SceneShot* Shooter::GetPrimaryAmmo() const { return GetPrimaryShooterAmmo(); }
SceneShot* Shooter::GetSecondaryAmmo() const { return GetSecondaryShooterAmmo(); }

void Shooter::UpdateShooterHeight() {
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  const float height = ShooterHeight;
  // Example: a field from y 0 to 600 with ShooterHeight 0.1 puts placement 1 at y 540 and
  // placement 0 at y 60, both centred in x.
  const float fraction = m_placement == 1 ? 1.0f - height : height;
  m_position = Vector2(field.mins.x + (field.maxs.x - field.mins.x) * 0.5f,
                       field.mins.y + (field.maxs.y - field.mins.y) * fraction);
}

void Shooter::UpdateCatchRect() {
  m_catchRect = m_visuals->GetCatchBounds(*this);
  // The net widens the rect by kNetWidening on each side only while it is active for this
  // shooter's player. OnSetShooterNetEffect does not call this, so the change shows at the next
  // call, such as the next Move.
  if (m_netActive && m_netPlayer == m_player) {
    m_catchRect.mins.x -= kNetWidening;
    m_catchRect.maxs.x += kNetWidening;
  }
}

void Shooter::Move(int dx) {
  // Movement is ignored entirely while the cursor is shown.
  if (GetShooterServices().IsCursorShown()) return;
  const Vector2 old = m_position;
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  // The whole picture stays in the field (which the window shows whole): a
  // shooter wider than twice the margin stops where its side meets the edge.
  const float margin = std::max(kMoveMargin, m_visuals->GetFrameSize().x * 0.5f);
  // When the field is narrower than two margins, the upper bound is raised to the lower one. This
  // keeps std::clamp's bounds ordered and pins the shooter at field.mins.x + margin. Example: a
  // frame 120 wide gives a margin of 60 unless kMoveMargin is larger.
  m_position.x = std::clamp(m_position.x + static_cast<float>(dx), field.mins.x + margin,
                            std::max(field.mins.x + margin, field.maxs.x - margin));
  UpdateCatchRect();
  m_visuals->AddTilt(old, m_position);
}

void Shooter::Fire(ShotSink& sink) {
  if (m_ammo.empty() || !m_ammo[0]) return;
  // Slot 0 is left holding null; while it stays null, Update counts the refill delay down and the
  // getters report no primary.
  std::unique_ptr<ShooterAmmo> shot = std::move(m_ammo[0]);
  ShooterAmmo* flying = shot.get();
  // The speed modifier and the direction scale the shot velocity, so placement 0 fires the
  // opposite way.
  flying->SetVelocity(m_shotVelocity * m_speedModifier * static_cast<float>(m_direction));
  // The sound name and the shot's player are read before Launch, which takes ownership of the
  // shot.
  const std::string sound = flying->GetLaunchSoundName();
  const Players shotPlayer = flying->GetPlayer();
  flying->Launch(m_position, sink, m_player, std::move(shot));
  PlayShooterSound(sound);
  // Restarts the countdown that Update uses to drop the empty slot.
  m_refillCountdown = m_refillDelay;
  m_visuals->OnShot();
  NamedParams params;
  params.Set("Player", shotPlayer);
  EventSystem::Get().FireEvent("OnShot", &params);
}

void Shooter::Update(double dt) {
  // Only an empty primary slot counts down. When the countdown ends, the erase shifts the
  // secondary to the front and it is announced.
  if (!m_ammo.empty() && !m_ammo[0]) {
    m_refillCountdown -= dt;
    if (m_refillCountdown <= 0.0) {
      m_ammo.erase(m_ammo.begin());
      OnPrimaryAmmoChanged();
    }
  }
  if (ShooterAmmo* primary = GetPrimaryShooterAmmo()) primary->Update(dt);
  if (ShooterAmmo* secondary = GetSecondaryShooterAmmo()) secondary->Update(dt);
  m_visuals->Update(dt);
  if (m_effects) m_effects->Update(dt);
}

bool Shooter::Reload(std::unique_ptr<SceneShot> shot) {
  std::unique_ptr<ShooterAmmo> ammo = AsAmmo(std::move(shot));
  if (!ammo) return false;
  ammo->SetPlayer(m_player);
  // When AssignPlayer2toPlayer1 is set, the shot is marked for player 2 regardless of this
  // shooter's player.
  if (AssignPlayer2toPlayer1) ammo->SetPlayer(PLAYER_2);
  m_ammo.push_back(std::move(ammo));
  // Only the first and second entries are told their role. A shot pushed behind a null primary
  // slot lands at index 1 and is told it is secondary until the slot is erased.
  if (m_ammo.size() == 1) {
    OnPrimaryAmmoChanged();
  } else if (m_ammo.size() == 2) {
    m_ammo[1]->OnBecomeSecondary();
  }
  PlayShooterSound("ShooterReload");
  return true;
}

void Shooter::ReplacePrimaryAmmo(std::unique_ptr<SceneShot> shot) {
  std::unique_ptr<ShooterAmmo> ammo = AsAmmo(std::move(shot));
  if (!ammo) return;
  // A shot added to an empty queue is not announced; otherwise the old primary is deleted and the
  // new one announced.
  if (m_ammo.empty()) {
    m_ammo.push_back(std::move(ammo));
    return;
  }
  m_ammo[0] = std::move(ammo);
  OnPrimaryAmmoChanged();
}

void Shooter::Swap() {
  // No swap while there are fewer than two entries or while the primary slot is empty after a
  // shot.
  if (m_ammo.size() < 2 || !m_ammo[0]) return;
  std::swap(m_ammo[0], m_ammo[1]);
  PlayShooterSound("ShooterSwap");
  if (m_ammo[1]) m_ammo[1]->OnBecomeSecondary();
  OnPrimaryAmmoChanged();
}

void Shooter::DiscardPrimaryAmmo() {
  if (m_ammo.empty()) return;
  m_ammo.erase(m_ammo.begin());
  OnPrimaryAmmoChanged();
}

void Shooter::DiscardSecondaryAmmo() {
  if (m_ammo.size() < 2) return;
  m_ammo.erase(m_ammo.begin() + 1);
  // Announces the current primary again after the secondary is dropped.
  OnPrimaryAmmoChanged();
}

void Shooter::OnPrimaryAmmoChanged() {
  ShooterAmmo* primary = GetPrimaryShooterAmmo();
  // An empty queue or a fired slot announces nothing.
  if (!primary) return;
  NamedParams params;
  const GamePieceFlavor* flavor = primary->GetFlavor();
  // A shot without a flavour is reported with a default GamePieceFlavor.
  params.Set("Flavor", flavor ? *flavor : GamePieceFlavor());
  params.Set("Player", m_player);
  EventSystem::Get().FireEvent("OnPrimaryAmmoReplaced", &params);
  primary->OnBecomePrimary();
}

void Shooter::ExplodeGoldenScarab() {
  NamedParams params;
  params.Set("Position", m_position);
  params.Set("EffectName", std::string("Golden_Scarab_explode"));
  EventSystem::Get().FireEvent("PlayEffect", &params);
  PlayShooterSound("CollapseFireball");
  // Hides the shooter; Draw returns at once from now on.
  m_shown = false;
}

void Shooter::OnSetShooterSpeedModifier(const NamedParams& params) {
  float modifier = 1.0f;
  Players player = PLAYER_NONE;
  // Both parameters must be present, and a modifier for another player is ignored.
  if (!ReadParam(params, "SpeedModifier", modifier) || !ReadParam(params, "Player", player)) return;
  if (player == m_player) m_speedModifier = modifier;
}

void Shooter::OnSetShooterNetEffect(const NamedParams& params) {
  bool enabled = false;
  Players player = PLAYER_NONE;
  if (!ReadParam(params, "Enabled", enabled) || !ReadParam(params, "Player", player)) return;
  // A repeated state for this player is ignored, so the net visual starts and stops once per
  // change.
  if (player != m_player || enabled == m_netActive) return;
  m_netActive = enabled;
  if (enabled) {
    m_netPlayer = player;
    // Only player 1's shooter plays or stops the net visual, placed at the origin.
    if (player == PLAYER_1 && m_effects) {
      m_effects->SetPosition(Vector2(0.0f, 0.0f), 0.0f);
      m_effects->PlayEffect("Powerup_Net");
    }
  } else {
    if (player == PLAYER_1 && m_effects) m_effects->StopEffects();
    m_netPlayer = PLAYER_NONE;
  }
}

void Shooter::OnBeginHighlightOfPotentialMatches(const NamedParams&) {
  ShooterAmmo* primary = GetPrimaryShooterAmmo();
  if (!primary) return;
  NamedParams params;
  const GamePieceFlavor* flavor = primary->GetFlavor();
  params.Set("Flavor", flavor ? *flavor : GamePieceFlavor());
  EventSystem::Get().FireEvent("HighlightPotentialMatches", &params);
}

void Shooter::Draw() {
  if (!m_shown) return;
  if (m_effects) m_effects->Draw();
  m_visuals->Draw(*this);
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  if (ShowPlayerScores) {
    std::string text;
    if (m_player == PLAYER_1 || m_player == PLAYER_2) {
      const auto& score = GetShooterServices().playerScore;
      // An unset score callback shows 0; shooters of other players draw an empty string.
      FormatToString(text, "%i", score ? score(m_player) : 0);
    }
    renderer->DrawTextWithCurrentFont(m_position + Vector2(75.0f, -10.0f), Utf8ToUnicode(text),
                                      Rgba(255, 255, 255, 255), 12.0f, 0.0f);
  }
  if (ShowPlayerMarkers) {
    ShooterAmmo* primary = GetPrimaryShooterAmmo();
    std::string text;
    // The marker shows the primary shot's player, or the shooter's own when there is no primary.
    // It is drawn at each of the three ammo offsets, mirrored by m_direction.
    FormatToString(text, "%i", static_cast<int>(primary ? primary->GetPlayer() : m_player));
    const float d = static_cast<float>(m_direction);
    for (const Vector2& offset : {m_visuals->GetPrimaryAmmoOffset(), m_visuals->GetSecondaryAmmoOffset1(),
                                  m_visuals->GetSecondaryAmmoOffset2()}) {
      renderer->DrawTextWithCurrentFont(m_position + offset * d + Vector2(12.0f, -12.0f), Utf8ToUnicode(text),
                                        Rgba(255, 255, 0, 255), 12.0f, 0.0f);
    }
  }
}

void Shooter::DrawCollisionBox() {
  if (PlatformRenderer* renderer = GetObjectRenderer()) {
    // Draws an outline only, of the rect that UpdateCatchRect last computed.
    renderer->DrawAABB2d(m_catchRect.mins, m_catchRect.maxs, Rgba(255, 0, 0, 255), false);
  }
}

}  // namespace tesk
