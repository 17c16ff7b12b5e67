/*
 * Ties a breakable placeable to one leg of a track switch. A state machine moves it from not shown
 * to growing, standing, breaking and broken, and a broken mushroom can grow again. Transition
 * callbacks swap the animation or still picture. From growing until breaking the mushroom locks
 * the switch to the other leg; breaking schedules a toggle and unlocks it. A second emitter shows
 * the Occupied effect while the mushroom stands.
 */
#include "game/playfield/Mushroom.h"

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/files/DataFileNames.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"

namespace tesk {

namespace {

// Returns null for an empty name, a failed path join or a missing texture manager, so a missing
// picture draws nothing.
Texture* DataTexture(const std::string& name) {
  TeskPath path;
  if (name.empty() || !JoinDataFileName(TeskPath("GameDataPath", ""), name, path)) return nullptr;
  TextureManager* textures = TextureManager::Get();
  return textures ? textures->GetTexture(path) : nullptr;
}

void PlaySoundNamed(const char* name) {
  NamedParams params;
  params.Set("Name", std::string(name));
  EventSystem::Get().FireEvent("PlaySound", &params);
}

}  // namespace

// The switch is kept only when the linked section is one of its legs. Otherwise every switch step
// is skipped and CanGrow stays false.
Mushroom::Mushroom(const PlaceableDefinition& definition, const std::vector<CollisionDisc>& discs,
                   const std::string& effectName, const MushroomData& data, Track* track)
    : Placeable(definition, discs, effectName), m_machine(kNotShown, "<<Not Set>>"), m_data(data),
      m_mushroomEmitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)) {
  m_wholeTexture = DataTexture(m_data.fullMushroomTexture);
  m_brokenTexture = DataTexture(m_data.brokenMushroomTexture);
  m_section = track ? track->GetSectionByName(m_definition.trackSectionLink) : nullptr;
  m_switch = m_section ? m_section->GetSwitch() : nullptr;
  if (m_switch && !m_switch->IsLeg(m_section)) m_switch = nullptr;
  if (AnimSystem* anims = GetAnimSystem()) {
    for (const std::string* name : {&m_data.breakingAnimation, &m_data.growingAnimation}) {
      if (AnimSequence* sequence = anims->FindSequence(*name)) sequence->TagFramesWithLoadingChannel();
    }
  }
  // Turns the switch to the mushroom's own leg. The other leg is the one at index 1 minus this
  // leg's index, so legs 0 and 1 swap.
  if (m_switch) {
    m_switch->SelectLeg(m_section);
    m_switch->m_pendingLeg = m_switch->m_currentLeg;
    m_otherLeg = m_switch->GetLeg(1 - m_switch->GetLegIndex(m_section));
    m_switch->m_selectedLegSection = m_section;
    m_switch->m_toggleOnRelease = false;
  }
  m_mushroomEmitter->SetPosition(GetPosition());

  m_machine.AddTransition(kNotShown, kGrow, kGrowing, &Mushroom::StartGrowing);
  m_machine.AddTransition(kBroken, kGrow, kGrowing, &Mushroom::StartGrowing);
  m_machine.AddTransition(kGrowing, kGrowingFinished, kStanding, &Mushroom::Stand);
  m_machine.AddTransition(kStanding, kBreak, kBreaking, &Mushroom::StartBreaking);
  m_machine.AddTransition(kBreaking, kBreakingFinished, kBroken, &Mushroom::Broken);
  m_machine.AddUpdateCallback(kStanding, &Mushroom::UpdateStanding);
  m_machine.AddUpdateCallback(kBreaking, &Mushroom::UpdateBreaking);
  m_machine.AddUpdateCallback(kGrowing, &Mushroom::UpdateGrowing);
}

Mushroom::~Mushroom() { ReleaseAnimation(); }

void Mushroom::ReleaseAnimation() {
  if (!m_animation) return;
  if (AnimSystem* anims = GetAnimSystem()) anims->DestroyAnimInstance(m_animation);
  m_animation = nullptr;
}

// The effect and sound play whether or not the current state took the kGrow transition; CanGrow
// tells beforehand whether it will.
void Mushroom::Spawn() {
  m_machine.HandleEvent(kGrow, this);
  PlayEffect("Mushroom_Spawn");
  PlaySoundNamed("OnslaughtJarForm");
}

void Mushroom::Break() {
  m_machine.HandleEvent(kBreak, this);
  PlayEffect("Mushroom_Break");
  PlaySoundNamed("OnslaughtJarBreak");
}

bool Mushroom::CanGrow() const {
  if (!m_switch || m_switch->IsHeld()) return false;
  const int state = m_machine.GetCurrentState();
  return state == kNotShown || state == kBroken;
}

// m_breakable is true only while standing, so hits in other states are refused and Break always
// finds its transition. Projectiles break the mushroom for any player.
bool Mushroom::OnHitByProjectile(const GameObject&) {
  if (!m_breakable) return false;
  Break();
  return true;
}

bool Mushroom::OnHitByLightning(Players player) {
  if (!m_breakable || (GetPlayer() != PLAYER_NONE && GetPlayer() != player)) return false;
  Break();
  return true;
}

bool Mushroom::OnHitByExplosion(Players player) { return OnHitByLightning(player); }

// Locks the switch to the other leg with this mushroom as the locker, and keeps it locked until
// StartBreaking unlocks it.
void Mushroom::StartGrowing() {
  ReleaseAnimation();
  AnimSystem* anims = GetAnimSystem();
  m_animation = anims ? anims->CreateAnimInstance(m_data.growingAnimation, nullptr) : nullptr;
  m_animationMissing = m_animation == nullptr;
  if (m_switch) m_switch->Lock(this, m_otherLeg);
}

void Mushroom::Stand() {
  m_breakable = true;
  ReleaseAnimation();
  m_picture = m_wholeTexture;
}

// m_breakable is cleared only after OnBreakMushroom fires, so listeners still see the mushroom as
// breakable.
void Mushroom::StartBreaking() {
  m_occupiedShown = false;
  m_mushroomEmitter->StopEffects();
  if (m_switch) {
    m_switch->ScheduleToggle();
    m_switch->Unlock(this, m_otherLeg);
  }
  ReleaseAnimation();
  AnimSystem* anims = GetAnimSystem();
  m_animation = anims ? anims->CreateAnimInstance(m_data.breakingAnimation, nullptr) : nullptr;
  m_animationMissing = m_animation == nullptr;
  NamedParams params;
  params.Set("Mushroom", this);
  EventSystem::Get().FireEvent("OnBreakMushroom", &params);
  m_breakable = false;
}

void Mushroom::Broken() {
  ReleaseAnimation();
  m_picture = m_brokenTexture;
}

// The Occupied effect starts once when the switch has two or more lockers and stops when the count
// drops to exactly one. Zero lockers leave it unchanged.
void Mushroom::UpdateStanding() {
  if (!m_switch) return;
  const std::size_t lockers = m_switch->GetLockers().size();
  if (lockers >= 2 && !m_occupiedShown) {
    m_mushroomEmitter->PlayEffect("Mushroom_Occupied");
    m_occupiedShown = true;
  } else if (lockers == 1 && m_occupiedShown) {
    m_mushroomEmitter->StopEffects();
    m_occupiedShown = false;
  }
}

// A missing or sequence-less animation counts as done, so growing or breaking ends on the next
// update instead of waiting forever.
bool Mushroom::IsAnimationDone() const {
  if (m_animationMissing || !m_animation || !m_animation->sequence) return true;
  return m_animation->sequence->IsOnLastFrame(m_animation->time);
}

void Mushroom::UpdateBreaking() {
  if (IsAnimationDone()) m_machine.HandleEvent(kBreakingFinished, this);
}

void Mushroom::UpdateGrowing() {
  if (IsAnimationDone()) m_machine.HandleEvent(kGrowingFinished, this);
}

// Placeable::Update updates the base emitter after this call; only the mushroom's own emitter is
// updated here.
void Mushroom::UpdateActions(double step) {
  m_machine.Update(this);
  m_mushroomEmitter->Update(step);
}

// While growing or breaking, the animation frame wins. Without an animation, the still picture
// shows: the broken one when regrowing, nothing on the first growth.
Texture* Mushroom::GetShownPicture() const {
  if (m_machine.GetCurrentState() == kNotShown) return nullptr;
  if (m_animation && m_animation->sequence) return m_animation->sequence->GetFrameAtTime(m_animation->time);
  return m_picture;
}

// The picture is drawn at its own size, then both emitters over it, the mushroom's emitter last.
void Mushroom::DrawPlaceable() {
  if (Texture* picture = GetShownPicture()) DrawSprite(picture, picture->GetSize());
  GetEmitter().Draw();
  m_mushroomEmitter->Draw();
}

}  // namespace tesk
