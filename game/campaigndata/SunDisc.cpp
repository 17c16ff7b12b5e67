/*
 * Keeps one sun disc's state and drives it from events. The constructor registers the disc's
 * textures, reads its found, given, disabled and city state from the adventure progress, and
 * subscribes eleven main-thread handlers; where an event names a disc, the handler first checks
 * that name ignoring case. Update advances the animation clock and starts the effect once. Draw
 * loads the animation lazily and draws the frame and the effect at the position the map set. Map
 * helps are shown by firing "DisplayMapHelp" and are marked unplayed with "UpdateMapHelp".
 */
#include "game/campaigndata/SunDisc.h"

#include <boost/signals2/connection.hpp>

#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/MapFigureAnimation.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/Thief.h"
#include "game/scenes/GameDifficulty.h"

namespace tesk {
namespace {

// Equal ignoring case; the lengths are compared first, so a name that only begins like the other
// never matches.
bool Same(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

// True only when the key holds a std::string, or a non-null C string that is copied into out; a
// key found holding a null pointer counts as missing.
bool ReadText(const NamedParams& params, const char* key, std::string* out) {
  if (params.Get(key, out) == NamedParams::kFound) return true;
  const char* text = nullptr;
  if (params.Get(key, &text) == NamedParams::kFound && text) {
    *out = text;
    return true;
  }
  return false;
}

// Strips every leading slash and backslash: "/gfx/map/sundisc" gives "gfx/map/sundisc", and a name
// made only of slashes gives the empty text.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

void ShowHelp(NamedParams& bag, const char* id) {
  bag.Set("MapHelpId", std::string(id));
  EventSystem::Get().FireEvent("DisplayMapHelp", &bag);
}

void ShowHelpOnce(NamedParams& bag, const char* id) {
  if (!AdventureProgressLink::IsMapHelpPlayed(id)) ShowHelp(bag, id);
}

// Fires one "UpdateMapHelp" per id, each with "Played" false, reusing one bag.
void MarkNotPlayed(const char* const* ids, std::size_t count) {
  NamedParams bag;
  for (std::size_t i = 0; i < count; ++i) {
    bag.Set("MapHelpId", std::string(ids[i]));
    bag.Set("Played", false);
    EventSystem::Get().FireEvent("UpdateMapHelp", &bag);
  }
}

void FireThiefEvent(const char* event, const std::string& thief) {
  NamedParams params;
  params.Set("ThiefName", thief);
  EventSystem::Get().FireEvent(event, &params);
}

}  // namespace

const char* const SunDisc::kAllMapHelp[13] = {
    "SunDisc_01_01", "SunDisc_01_02", "SunDisc_01_03", "SunDisc_01_04", "SunDisc_01_05",
    "SunDisc_01_06", "SunDisc_02_01", "SunDisc_02_02", "SunDisc_02_03", "SunDisc_03_01",
    "SunDisc_03_02", "SunDisc_03_03", "SunDisc_03_04"};
// A subset of kAllMapHelp that is marked unplayed again each time the map becomes ready, so these
// helps can show again on each map visit.
const char* const SunDisc::kRepeatedMapHelp[8] = {"SunDisc_01_04", "SunDisc_01_05", "SunDisc_01_06",
                                                  "SunDisc_02_02", "SunDisc_02_03", "SunDisc_03_02",
                                                  "SunDisc_03_03", "SunDisc_03_04"};

// Scoped connections disconnect when destroyed; m_subscriptions is the last member, so it is
// destroyed first and no handler runs against a half-destroyed disc.
struct SunDisc::Subscriptions {
  std::vector<boost::signals2::scoped_connection> connections;
};

// The emitter starts at the origin; Draw moves it to the disc on each frame.
SunDisc::SunDisc(std::string name, std::string displayName, std::string animationPath, std::string effectEmitter,
                 std::int32_t unlockAfter, std::string textureNormal, std::string textureHighlight,
                 std::string textureDisabled)
    : m_name(std::move(name)),
      m_displayName(std::move(displayName)),
      m_animationPath(std::move(animationPath)),
      m_unlockAfter(unlockAfter),
      m_textureNormal(std::move(textureNormal)),
      m_textureHighlight(std::move(textureHighlight)),
      m_textureDisabled(std::move(textureDisabled)),
      m_emitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)) {
  // Registered now so that they load with the map's pictures; the heads-up
  // display shows them by name.
  if (TextureManager* textures = TextureManager::Get()) {
    for (Texture** slot : {&m_normal, &m_highlight, &m_disabledTexture}) {
      const std::string& name = slot == &m_normal      ? m_textureNormal
                                : slot == &m_highlight ? m_textureHighlight
                                                       : m_textureDisabled;
      const std::string clean = WithoutLeadingSlashes(name);
      // An empty or all-slash name leaves the slot null.
      if (!clean.empty()) *slot = textures->GetTexture(TeskPath("GameDataPath", clean));
    }
  }
  // The animation's frames and the effect start on the main thread, at the
  // first update or draw: the data may be read on a loader thread.
  m_effectEmitter = std::move(effectEmitter);
  // State is read before the handlers are attached, so events fired later change the profile's
  // state instead of being overwritten by it.
  LoadState();
  SubscribeEvents();
}

SunDisc::~SunDisc() = default;

// For example, an UnlockAfter of 1 with a difficulty increment of 2 answers 3.
std::int32_t SunDisc::GetUnlockAfter() const {
  // The difficulty is read now: the adventure's may be chosen after the
  // campaign data was read.
  return m_unlockAfter +
         GameDifficulty::FromName(AdventureProgressLink::GetAdventureDifficulty()).GetThresholdIncrement();
}

void SunDisc::SubscribeEvents() {
  m_subscriptions = std::make_unique<Subscriptions>();
  using Handler = void (SunDisc::*)(const NamedParams&);
  const std::pair<const char*, Handler> table[] = {
      {"FoundSunDisc", &SunDisc::OnFoundSunDisc},
      {"GiveSunDisc", &SunDisc::OnGiveSunDisc},
      {"PlaceSunDisc", &SunDisc::OnPlaceSunDisc},
      {"DisableSunDisc", &SunDisc::OnDisableSunDisc},
      {"ResetSunDiscs", &SunDisc::OnResetSunDiscs},
      {"CampaignMapArtifactSelected", &SunDisc::OnCampaignMapArtifactSelected},
      {"CampaignMapResetArtifactSelection", &SunDisc::OnCampaignMapResetArtifactSelection},
      {"CampaignMapReady", &SunDisc::OnCampaignMapReady},
      {"ResetProfileStats", &SunDisc::OnResetProfileStats},
      {"ActiveTutorial", &SunDisc::OnActiveTutorial},
      {"FinishedPlayingTutorial", &SunDisc::OnFinishedPlayingTutorial},
  };
  EventSystem& events = EventSystem::Get();
  for (const auto& [name, handler] : table) {
    // Copied into a plain variable because a lambda cannot capture a structured binding before
    // C++20.
    const Handler h = handler;
    m_subscriptions->connections.emplace_back(
        events.RegisterMainThreadHandler(name, [this, h](const NamedParams& params) { (this->*h)(params); }));
  }
}

void SunDisc::LoadState() {
  m_given = AdventureProgressLink::HasSunDisc(m_name);
  m_disabled = AdventureProgressLink::IsSunDiscDisabled(m_name);
  m_city = AdventureProgressLink::GetSunDiscCity(m_name);
  // A found disc awaiting hand-over: every disc reads it so.
  m_found = !AdventureProgressLink::GetFoundSunDisc().empty();
}

void SunDisc::LoadAnimation() { m_animation = MakeMapFigureAnimation(m_name, m_animationPath); }

void SunDisc::Update(float seconds) {
  // The clock runs only while the animation plays; disabling the disc stops it and a reset
  // restarts it.
  if (!m_animationPath.empty() && m_animationPlaying) m_animationTime += seconds;
  if (!m_effectEmitter.empty()) {
    // Started once (an effect the data lacks is reported once, not every
    // frame); again only after a reset brought it back.
    if (!m_effectStarted && !m_disabled) {
      m_emitter->PlayEffect(m_effectEmitter);
      m_effectStarted = true;
    }
    m_emitter->Update(seconds);
  }
}

void SunDisc::Draw() {
  // The effect sits 40 units from the disc's centre in y.
  m_emitter->SetPosition(m_position + Vector2(0.0f, 40.0f));
  // Loaded once, on the first draw that has an animation path; after that m_animation is set and
  // never reloaded.
  if (!m_animationPath.empty() && !m_animation) LoadAnimation();
  Texture* frame = m_animation ? m_animation->GetFrameAtTime(m_animationTime) : nullptr;
  // A disc without an animation shows its normal picture.
  if (!frame) frame = m_normal;
  PlatformRenderer* renderer = GetRenderer();
  if (renderer && frame) {
    // Drawn at the picture's own size, unscaled, unrotated and untinted; the effect is drawn
    // afterwards, over it.
    renderer->DrawTexturedRectCentered2d(frame, m_position, frame->GetSize(), 0.0f, Vector2(1.0f, 1.0f),
                                         Rgba::kWhite);
  }
  m_emitter->Draw();
}

bool SunDisc::NameMatches(const NamedParams& params, bool withParamsFallback) const {
  std::string name;
  // Looks in "SunDiscName" first and in "Params" only when withParamsFallback is set; with neither
  // present, the disc does not match.
  if (!ReadText(params, "SunDiscName", &name) && !(withParamsFallback && ReadText(params, "Params", &name))) {
    return false;
  }
  return Same(name, m_name);
}

// Found and given accept the name in "Params" too; DisableSunDisc does not.
void SunDisc::OnFoundSunDisc(const NamedParams& params) {
  if (NameMatches(params, true)) m_found = true;
}

void SunDisc::OnGiveSunDisc(const NamedParams& params) {
  if (NameMatches(params, true)) m_given = true;
}

void SunDisc::OnDisableSunDisc(const NamedParams& params) {
  if (!NameMatches(params, false)) return;
  // Disabling also marks the disc found and given; IsActive turns false through m_disabled, and
  // IsOnMap also through the cleared city.
  m_found = true;
  m_given = true;
  m_disabled = true;
  m_city.clear();
  m_emitter->StopEffects();
  m_animationPlaying = false;
}

// Every disc resets, whatever name the event carries; clearing m_effectStarted lets Update start
// the effect again.
void SunDisc::OnResetSunDiscs(const NamedParams&) {
  m_given = false;
  m_disabled = false;
  m_found = false;
  m_city.clear();
  m_position = Vector2(0.0f, 0.0f);
  m_animationPlaying = true;
  m_effectStarted = false;
  MarkNotPlayed(kAllMapHelp, std::size(kAllMapHelp));
}

void SunDisc::OnCampaignMapResetArtifactSelection(const NamedParams&) { m_selected = false; }
void SunDisc::OnActiveTutorial(const NamedParams&) { m_tutorialActive = true; }
void SunDisc::OnFinishedPlayingTutorial(const NamedParams&) { m_tutorialActive = false; }

// Update restarts the effect only if none is still running, so a running effect is not doubled.
void SunDisc::OnResetProfileStats(const NamedParams&) {
  LoadState();
  m_animationPlaying = !m_disabled;
  if (m_emitter->GetEffectCount() == 0) m_effectStarted = false;
}

void SunDisc::OnCampaignMapReady(const NamedParams&) {
  // Nothing is shown while a tutorial runs, or unless the "CampaignMapHud" screen is active.
  if (m_tutorialActive) return;
  GameUI* ui = GetGameUI();
  const UIScreen* hud = ui ? ui->FindScreen("CampaignMapHud") : nullptr;
  if (!hud || !ui->IsScreenActive(hud)) return;
  // Marked before the IsActive test, so even an inactive disc clears them; an active disc then
  // shows its chapter's opening help once.
  MarkNotPlayed(kRepeatedMapHelp, std::size(kRepeatedMapHelp));
  if (!IsActive()) return;
  NamedParams bag;
  if (Same(m_name, "SunDisc1")) ShowHelpOnce(bag, "SunDisc_01_01");
  if (Same(m_name, "SunDisc2")) ShowHelpOnce(bag, "SunDisc_02_01");
  if (Same(m_name, "SunDisc3")) ShowHelpOnce(bag, "SunDisc_03_01");
}

void SunDisc::OnCampaignMapArtifactSelected(const NamedParams& params) {
  std::string artifact;
  // The artifact's name comes from "Params", else from "ArtifactName"; without either, the event
  // is ignored.
  if (!ReadText(params, "Params", &artifact) && !ReadText(params, "ArtifactName", &artifact)) return;
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data || !data->HasAnySunDisc() || !Same(artifact, "SunDiscOfAten") || !IsActive()) return;
  m_selected = true;
  if (!data->HasActiveThief()) {
    std::string thief = data->GetFirstUncapturedThiefName();
    // The thief revealed is always "Thief" plus the canopic jar count plus one, whatever the first
    // uncaptured thief is: with 2 jars, "Thief3".
    const std::string numbered = "Thief" + std::to_string(AdventureProgressLink::GetCanopicJarCount() + 1);
    if (!Same(thief, numbered)) thief = numbered;
    if (!thief.empty()) {
      FireThiefEvent("GiveThief", thief);
      FireThiefEvent("PlaceThief", thief);
      if (SoundSystem2D* sounds = GetSoundSystem()) sounds->PlaySound("RevealThief");
    }
  }
  // Helps show only when a thief is active after the reveal.
  if (!data->HasActiveThief()) return;
  NamedParams bag;
  if (Same(m_name, "SunDisc1")) {
    for (const char* id : {"SunDisc_01_02", "SunDisc_01_03", "SunDisc_01_04"}) ShowHelpOnce(bag, id);
  } else if (Same(m_name, "SunDisc2")) {
    for (const char* id : {"SunDisc_02_02", "SunDisc_02_03", "SunDisc_02_04"}) ShowHelpOnce(bag, id);
  } else if (Same(m_name, "SunDisc3")) {
    ShowHelpOnce(bag, "SunDisc_03_02");
    ShowHelpOnce(bag, "SunDisc_03_03");
    const Thief* first = data->GetThief(data->GetFirstActiveThiefName());
    const std::string thiefPath = first ? data->GetPathForPathSection(first->GetPathSection()).Name : std::string();
    // A missing thief gives an empty path, which differs from the spawn path unless that path is
    // empty too.
    if (!Same(thiefPath, AdventureProgressLink::GetThiefSpawnPath())) ShowHelpOnce(bag, "SunDisc_03_04");
  }
}

void SunDisc::OnPlaceSunDisc(const NamedParams& params) {
  std::string name;
  std::string city;
  ReadText(params, "SunDiscName", &name);
  ReadText(params, "CityName", &city);
  // Both names are needed: an empty city or another disc's name leaves the event ignored.
  if (city.empty() || !Same(name, m_name)) return;
  m_city = city;
  // Only the first disc runs the tutorial's path check.
  if (!Same(m_name, "SunDisc1")) return;
  // The first chapter's tutorial: does the disc close the thief's path?
  CampaignDataManager* data = GetCampaignDataManager();
  Thief* thief = data ? data->GetThief(data->GetFirstActiveThiefName()) : nullptr;
  if (!thief) return;
  thief->CheckTutorialReach();
  // An unreachable thief gets no help and no input limit.
  if (thief->IsUnreachable()) return;
  const std::string thiefPath = data->GetPathForPathSection(thief->GetPathSection()).Name;
  const std::string discPath = data->GetPathBetweenCities(AdventureProgressLink::GetCurrentCity(), city).Name;
  NamedParams bag;
  NamedParams limit;
  // On the thief's path, help 01_05 shows and input is no longer limited; elsewhere, 01_06 shows
  // and input stays limited to the sun disc. These helps show on every placement, not once.
  if (Same(thiefPath, discPath)) {
    ShowHelp(bag, "Sundisc_01_05");
    limit.Set("LimitInput", false);
  } else {
    ShowHelp(bag, "Sundisc_01_06");
    limit.Set("LimitInput", true);
  }
  EventSystem::Get().FireEvent("LimitInputToSunDisc", &limit);
}

}  // namespace tesk
