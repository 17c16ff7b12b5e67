/*
 * Gives falling coins and treasures an animated picture, a collision shape and a value text, and
 * reacts to their catch. FallingCatchableWithAnim does the shared work: StartAnimation creates the
 * animation instance and the collision discs, and Draw draws the current frame over the effects.
 * SetValueText builds the catch text, and the destructor releases the instance. The coin and
 * treasure constructors call StartAnimation and then SetValueText. Each OnCaught posts an event
 * carrying the position and the player, then plays a catch sound.
 */
#include "game/shooter/FallingCatchableTreasure.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk {

namespace {

const Rgba kCatchTextColor(192, 192, 192, 255);

// Each missing animation is reported once for the program run.
void ReportMissingAnimation(const std::string& name) {
  // The mutex and set persist for the program run. insert's second member is false when the name
  // is already present, so later calls return without logging.
  static std::mutex lock;
  static std::set<NoCaseString> reported;
  std::lock_guard<std::mutex> guard(lock);
  if (!reported.insert(NoCaseString(name)).second) return;
  LogSystem::Get().LogColored(Rgba::kRed,
                              "The falling catchable's animation '%s' is missing; it falls as a plain disc.\n",
                              name.c_str());
}

}  // namespace

FallingCatchableWithAnim::FallingCatchableWithAnim(const Vector2& position, const Vector2& velocity,
                                                   const std::string& onSpawn, const std::string& whileFalling,
                                                   const std::string& onCatch, Players player)
    : FallingCatchable(position, velocity, onSpawn, whileFalling, onCatch, player) {}

FallingCatchableWithAnim::~FallingCatchableWithAnim() {
  // The instance is destroyed only through the anim system that created it, and only while that
  // system is still the current one; otherwise it is left alone.
  if (m_animation && m_animSystem && GetAnimSystem() == m_animSystem) m_animSystem->DestroyAnimInstance(m_animation);
}

void FallingCatchableWithAnim::StartAnimation(const std::string& name, const std::vector<CollisionDisc>& discs) {
  AnimSystem* anims = GetAnimSystem();
  // An instance is made only when there is an anim system, a non-empty name and a sequence of that
  // name; otherwise m_animation stays null.
  if (anims && !name.empty() && anims->FindSequence(name)) {
    m_animation = anims->CreateAnimInstance(name, nullptr);
    m_animSystem = anims;
  }
  if (m_animation && m_animation->sequence) {
    m_animation->sequence->TagFramesWithLoadingChannel();
    m_animation->RandomizeStartTime();
  }
  // Given discs replace the default shape and end the setup, so no missing-animation report is
  // made even when no animation started.
  if (!discs.empty()) {
    SetCollisionDiscs(discs);
    return;
  }
  float radius = kDefaultRadius;
  if (Texture* frame = GetCurrentFrame()) {
    // Example: a 64 x 48 frame gives 0.48 x 64 = 30.72. Without a frame, whether from an empty
    // name, an unknown sequence or no frame at the current time, the radius stays kDefaultRadius
    // and the name is reported.
    radius = 0.48f * static_cast<float>(std::max(frame->GetWidth(), frame->GetHeight()));
  } else {
    ReportMissingAnimation(name);
  }
  AddCollisionDisc(radius, Vector2(0.0f, 0.0f));
}

Texture* FallingCatchableWithAnim::GetCurrentFrame() const {
  if (!m_animation || !m_animation->sequence) return nullptr;
  return m_animation->sequence->GetFrameAtTime(m_animation->time);
}

void FallingCatchableWithAnim::Draw() {
  // The effects draw first, so the frame appears on top of them, centred on the position at the
  // texture's own size.
  FallingCatchable::Draw();
  Texture* frame = GetCurrentFrame();
  PlatformRenderer* renderer = GetObjectRenderer();
  // Nothing more is drawn when there is no frame or no renderer.
  if (!frame || !renderer) return;
  const Vector2 size(frame->GetWidth(), frame->GetHeight());
  renderer->DrawTexturedRectCentered2d(frame, GetPosition(), size, 0.0f, Vector2(1.0f, 1.0f), Rgba::kWhite);
}

void FallingCatchableWithAnim::SetValueText(int base) {
  UnicodeString text = FormatLocalizedInt(TreasureCatchValue(base), "%d");
  if (PlayerHasCowOfHathor()) {
    // The multiplier is at least 1 and truncated: a TreasureMultiplier of 2.7 shows 2, and 0.5
    // shows 1.
    const int multiplier = static_cast<int>(std::max(1.0f, TreasureMultiplier.value));
    text += u"\n";
    text += FormatLocalizedInt(multiplier, "%d");
    text += LookupLocalizedString("#xCowOfHathorBonus");
  }
  SetCatchText(text, kCatchTextColor);
}

// --- the coin --------------------------------------------------------------------

FallingCatchableAnkhCoin::FallingCatchableAnkhCoin(const Vector2& position, const Vector2& velocity,
                                                   Players player)
    : FallingCatchableWithAnim(position, velocity, "FallingAnkhCoin_OnSpawn", "FallingAnkhCoin_WhileFalling",
                               "FallingAnkhCoin_OnCatch", player) {
  StartAnimation("AnkhCoin", {});
  SetValueText(AnkhCoinPointValue.value);
  LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: an ankh coin\n");
}

float FallingCatchableAnkhCoin::GetFallingAcceleration() const {
  // Scaled by GetPlayerSign, as FallingCatchable expects of GetFallingAcceleration.
  return CoinFallingAcceleration.value * static_cast<float>(GetPlayerSign());
}

void FallingCatchableAnkhCoin::OnCaught() {
  NamedParams params;
  params.Set("Position", GetPosition());
  params.Set("Player", GetPlayer());
  EventSystem::Get().FireEvent("OnCatchAnkhCoin", &params);
  PlayShooterSound("CatchCoin");
}

// --- the treasure ----------------------------------------------------------------

FallingCatchableTreasure::FallingCatchableTreasure(const Vector2& position, const Vector2& velocity,
                                                   const TreasureFlavor* flavor, Players player)
    : FallingCatchableWithAnim(position, velocity, "FallingTreasure_OnSpawn", "FallingTreasure_WhileFalling",
                               "FallingTreasure_OnCatch", player),
      m_flavor(flavor) {
  // A null flavour falls back to a default-constructed one, so the treasure still starts, with no
  // animation name and with that flavour's collision and points.
  static const TreasureFlavor kNone;
  const TreasureFlavor& kind = m_flavor ? *m_flavor : kNone;
  StartAnimation(kind.animationNames.empty() ? std::string() : kind.animationNames[0], kind.collision);
  SetValueText(kind.points);
  LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: a treasure '%s'\n", kind.name.c_str());
}

float FallingCatchableTreasure::GetFallingAcceleration() const {
  return GemFallingAcceleration.value * static_cast<float>(GetPlayerSign());
}

void FallingCatchableTreasure::OnCaught() {
  NamedParams params;
  // Points are 0 without a flavour. The position sits 10 units above the catch point, since y
  // grows downward.
  params.Set("Points", m_flavor ? m_flavor->points : 0);
  params.Set("Position", GetPosition() + Vector2(0.0f, -10.0f));
  params.Set("Player", GetPlayer());
  EventSystem::Get().FireEvent("OnCatchTreasure", &params);
  PlayShooterSound("CatchTreasure");
}

}  // namespace tesk
