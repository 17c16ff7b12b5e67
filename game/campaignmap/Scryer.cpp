/*
 * Drives the campaign map's pointer. Each Update reads mouse movement from a swappable input
 * source and moves the pointer only while the system cursor is hidden. It also swaps the looping
 * effect to match the state and, while the map takes full input, searches for fragments and
 * refreshes the hover help. The state number ties the code together: the selection handlers set
 * it, and GetDetectionRadius, RevealFragment and Draw read it. Resets return it to m_baseState,
 * which becomes 1 once the campaign owns the scryer. UpdateEffects advances the effect separately,
 * with the frame time.
 */
#include "game/campaignmap/Scryer.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/core/UnicodeString.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/CampaignMapViewArea.h"
#include "game/scenes/GameDifficulty.h"
#include "game/stats/StatsManager.h"

namespace tesk {

GameVarBool ScryerDebug("ScryerDebug", false, false,
                        "Draws a colored circle displaying the detection radius and displays the scryer position.");
GameVarStreamableType<float> ScryeRadius("ScryeRadius", 100.0f, true,
                                         "Sets the detection radius of the scryer when scrying.");
GameVarString ScryeActive("ScryeActive", "scryer_resonation_blue01", true,
                          "Sets the effect when the scryer is searching.");
GameVarString ScryeDetect("ScryeDetect", "scryer_find_blue01", true, "Sets the effect when the scryer is searching.");
// Negative, so the effect sits above the pointer's centre, in the same direction as the hot spot's
// -5.
GameVarStreamableType<float> ScryeEffectOffset("ScryeEffectOffset", -32.0f, true,
                                               "Sets the vertical offset of the scryer");

namespace {
// The radius used whenever the scryer is not in a searching state (2 or 3).
constexpr float kPointerRadius = 32.0f;

using campaignmap::FireText;
using campaignmap::GetText;
using campaignmap::SameName;

void PlaySoundCue(const char* name) { FireText("PlaySound", "Name", name); }
}  // namespace

// Scoped connections disconnect when destroyed, so dropping this struct unhooks both handlers.
struct Scryer::Subscriptions {
  std::vector<boost::signals2::scoped_connection> connections;
};

Scryer::Scryer(CampaignMap* map)
    : m_map(map), m_subscriptions(std::make_unique<Subscriptions>()) {
  m_position = GetVisibleCanvasRect().GetCenter();
  m_lastPosition = m_position;
  m_emitter = std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0);
  m_input = &Scryer::ReadPlatformInput;
  // Both handlers capture this, so they must be disconnected before the object goes away, which
  // the destructor does first.
  m_subscriptions->connections.emplace_back(EventSystem::Get().RegisterMainThreadHandler(
      "CampaignMapArtifactSelected",
      [this](const NamedParams& params) { OnCampaignMapArtifactSelected(params); }));
  m_subscriptions->connections.emplace_back(EventSystem::Get().RegisterMainThreadHandler(
      "CampaignMapResetArtifactSelection",
      [this](const NamedParams& params) { OnCampaignMapResetArtifactSelection(params); }));
}

Scryer::~Scryer() {
  // Disconnects first, so no selection event can reach this object during the rest of its
  // teardown.
  m_subscriptions.reset();
  if (m_emitter) m_emitter->StopEffects();
}

Scryer::PointerInput Scryer::ReadPlatformInput() {
  PointerInput input;
  // With no cursor system, the cursor counts as visible, which leaves the pointer where it is.
  if (PlatformCursorSystem* cursors = GetCursorSystem()) input.cursorVisible = cursors->IsCursorVisible();
  if (PlatformInputSystem* inputs = GetInputSystem()) {
    const std::pair<int, int> delta = inputs->GetInputDeltaPair(INPUT_MOUSE_X, INPUT_MOUSE_Y);
    if (GameRenderWindow* window = GetRenderWindow()) {
      // The raw pixel delta becomes canvas units. Without a window it is used unconverted.
      input.delta = window->ScreenToViewDelta(IntVector2(delta.first, delta.second));
    } else {
      input.delta = Vector2(static_cast<float>(delta.first), static_cast<float>(delta.second));
    }
  }
  return input;
}

void Scryer::Update() {
  // Checked every frame until the campaign data reports the scryer. Both states then become 1, and
  // since nothing here sets the base state back to 0, the check stops.
  if (m_baseState == 0) {
    CampaignDataManager* data = GetCampaignDataManager();
    if (data && data->HasScryer()) {
      m_baseState = 1;
      m_state = 1;
    }
  }

  // An empty input source yields a visible cursor and zero delta, so the pointer stays put.
  const PointerInput input = m_input ? m_input() : PointerInput{};
  if (!input.cursorVisible) {
    // The first hidden frame carries the jump of the system cursor being
    // hidden or recentred: it does not move the pointer.
    if (m_cursorWasVisible) {
      // Example: the cursor is shown, then hidden with a recentring delta of (40, 0). That jump is
      // dropped, and the next hidden frame with (3, -2) moves the pointer by (3, -2).
      m_position = m_lastPosition;
    } else {
      m_position += input.delta;
    }
  }
  // Stored every frame, so the first hidden frame and Hold restore from the latest position.
  m_lastPosition = m_position;
  m_cursorWasVisible = input.cursorVisible;

  std::string wanted;
  if (m_state == 2) wanted = ScryeActive.value;
  if (m_state == 3) wanted = ScryeDetect.value;
  // States other than 2 and 3 want no effect, so leaving them stops the current one. The
  // case-insensitive compare keeps the effect running when only the letter case of the name
  // differs.
  if (CompareNoCase(wanted, m_effectName) != 0) {
    m_effectName = wanted;
    m_emitter->StopEffects();
    if (!wanted.empty()) m_emitter->PlayEffect(wanted);
  }

  // Scrying needs no click: the searching pointer reveals what lies within
  // its radius as it passes. Nothing is scried while the map takes no input
  // or only takes the sun disc.
  if (m_map && m_map->IsInputEnabled() && !m_map->IsInputLimitedToSunDisc()) {
    // Only states 2 and 6 search; every other state only gets hover help.
    if (m_state == 2 || m_state == 6) RevealFragment();
    UpdateHoverHelp();
  }
}

void Scryer::UpdateEffects(double dt) { m_emitter->Update(dt); }

float Scryer::GetDetectionRadius() const {
  // Example: in state 2 or 3, with ScryeRadius 100 and a difficulty multiplier of 1.5, the radius
  // is 150. Any other state gives 32.
  if (m_state != 2 && m_state != 3) return kPointerRadius;
  // The adventure's own difficulty, read when the radius is asked for; a
  // name that is no difficulty's scales by 1.
  float multiplier = 1.0f;
  if (const StatsManager* stats = GetStatsManager()) {
    const std::string& difficulty = stats->GetSavedAdventureDifficulty();
    if (GameDifficulty::IsDifficultyName(difficulty)) {
      multiplier = GameDifficulty::FromName(difficulty).GetScryeRadiusMultiplier();
    }
  }
  return ScryeRadius.value * multiplier;
}

bool Scryer::IsFragmentOfSelectedArtifact(const std::string& fragmentName) const {
  ArtifactsManager* artifacts = GetArtifactsManager();
  const ArtifactFragment* fragment = artifacts ? artifacts->GetFragment(fragmentName) : nullptr;
  // False when there is no artifacts manager, the fragment is unknown, or it has no artifact.
  return fragment && fragment->GetArtifact() && SameName(fragment->GetArtifact()->GetName(), m_selectedArtifact);
}

void Scryer::OnCampaignMapArtifactSelected(const NamedParams& params) {
  CampaignDataManager* data = GetCampaignDataManager();
  // Without the scryer, any selection just drops back to the base state.
  if (!data || !data->HasScryer()) {
    m_state = m_baseState;
    return;
  }
  std::string name;
  // "Params" is tried before "ArtifactName". With neither, the state and selection stay as they
  // were.
  if (!GetText(params, "Params", name) && !GetText(params, "ArtifactName", name)) return;

  const StatsManager* stats = GetStatsManager();
  ArtifactsManager* artifacts = GetArtifactsManager();
  bool incomplete = false;
  bool started = false;
  // A known artifact is incomplete when statistics are missing or lack any of its fragments, and
  // it is started only if at least one fragment is held. The sun disc, when no artifact of that
  // name exists, is started by owning any disc and is never incomplete.
  if (artifacts && artifacts->GetArtifact(name)) {
    incomplete = !stats || !stats->AreAllFragmentsHeld(name);
    started = stats && stats->HasAnyFragment(name);
  } else if (SameName(name, kArtifactSunDiscOfAten)) {
    started = data->HasAnySunDisc();
  } else {
    return;
  }
  // An unstarted item changes neither the selection nor the state.
  if (!started) return;

  m_selectedArtifact = name;
  if (incomplete) {
    // A started but incomplete item turns the pointer into the searcher, whatever its name.
    m_state = 2;
    return;
  }
  struct Pick {
    const char* name;
    int state;
    bool allowed;
  };
  // Complete items each map to a picture state. A pick that is not allowed keeps the old state,
  // though the name stays selected: a complete chariot without HasChariot leaves the state as it
  // was.
  const Pick picks[] = {
      {kArtifactScryer, 1, true},
      {kArtifactScarab, 5, true},
      {kArtifactSphinx, 4, true},
      {kArtifactHorusStatue, 6, data->HasHorusStatue()},
      {kArtifactCowOfHathor, 7, true},
      {kArtifactChariot, 8, data->HasChariot()},
      {kArtifactSunDiscOfAten, 9, data->HasActiveSunDisc()},
  };
  for (const Pick& pick : picks) {
    if (!SameName(name, pick.name)) continue;
    if (pick.allowed) m_state = pick.state;
    return;
  }
}

void Scryer::RevealFragment() {
  if (m_selectedArtifact.empty()) return;
  ArtifactsManager* artifacts = GetArtifactsManager();
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = GetStatsManager();
  if (!artifacts || !data || !stats) return;

  bool found = false;
  // With the statue, every missing fragment of the selection is found on this call, wherever the
  // pointer is.
  if (data->HasHorusStatue()) {
    // The statue reveals every fragment still missing at once, in name order.
    for (const std::string& fragment : artifacts->GetFragmentNames()) {
      if (!artifacts->IsFragmentOfArtifact(fragment, m_selectedArtifact) || stats->HasFragment(fragment)) continue;
      FireText("FindFragment", "Name", fragment);
      PlaySoundCue("ScryerResonate");
      found = true;
    }
  } else if (m_map) {
    // Without the statue, only the nearest fragment of the selection within the detection radius
    // of the hot spot counts, and only if it is not yet held.
    const std::string fragment = m_map->FindNearestFragment(GetHotspot(), GetDetectionRadius(), m_selectedArtifact);
    if (!fragment.empty() && !stats->HasFragment(fragment)) {
      FireText("FindFragment", "Name", fragment);
      PlaySoundCue("ScryerResonate");
      found = true;
    }
  }
  // Completion is checked only on a call that found something.
  if (found && stats->AreAllFragmentsHeld(m_selectedArtifact)) {
    NamedParams none;
    EventSystem::Get().FireEvent("UIResetSelectedArtifact", &none);
    // The help id is chosen before m_state is reset below, since the reset would lose whether the
    // Horus search (state 6) finished the artifact.
    FireText("DisplayMapHelp", "MapHelpId", m_state == 6 ? "AllFragmentsFoundHorus" : "AllFragmentsFoundScryer");
    PlaySoundCue("ArtifactPieceRecovered");
    m_state = m_baseState;
  }
}

void Scryer::UpdateHoverHelp() {
  if (!m_map) return;
  const Vector2 hotspot = GetHotspot();
  const float radius = GetDetectionRadius();
  std::string helpId;
  // Example: over a held fragment, its name becomes the help. Over one not yet held, no help is
  // shown and no scryer target is asked for.
  const std::string fragment = m_map->FindNearestFragment(hotspot, radius, m_selectedArtifact);
  if (!fragment.empty()) {
    const StatsManager* stats = GetStatsManager();
    if (stats && stats->HasFragment(fragment)) helpId = fragment;
  } else {
    helpId = m_map->GetScryerTarget(hotspot, radius);
  }
  if (!helpId.empty()) {
    m_helpShown = true;
    // Help is sent only when the id changes (compared by SameName), so resting over one target
    // fires it once.
    if (!SameName(helpId, m_lastHelpId)) {
      FireText("DisplayMapHelp", "MapHelpId", helpId);
      m_lastHelpId = helpId;
    }
    return;
  }
  if (m_helpShown) {
    m_helpShown = false;
    // Storing "Reset" as the last id means returning to the same target sends its help again. Only
    // one Reset goes out per departure.
    m_lastHelpId = "Reset";
    FireText("DisplayMapHelp", "MapHelpId", "Reset");
  }
}

const char* Scryer::GetStateTexture(int state) {
  switch (state) {
    case 1:
    case 4:
    case 5:
    case 7:
      return "gfx/Campaign_Map/Scryer/Scryer_Eye";
    case 2:
    case 6:
      return "gfx/Campaign_Map/Scryer/Scryer_Active";
    case 3:
      return "gfx/Campaign_Map/Scryer/Scryer_Detect";
    case 8:
      return "gfx/artifacts/chariot_artifact_found";
    case 9:
      return "gfx/artifacts/Sundiskanim/Sundiskanim_0000";
    default:
      // State 0 and any number outside 1 to 9 use the default picture.
      return "gfx/Campaign_Map/Scryer/Scryer_Default";
  }
}

void Scryer::RequestStateTextures() {
  TextureManager* textures = TextureManager::Get();
  if (!textures) return;
  // States 0 to 9 reach every picture GetStateTexture can return.
  for (int state = 0; state <= 9; ++state) textures->GetTexture(TeskPath("GameDataPath", GetStateTexture(state)));
}

void Scryer::Draw(const Vector2& drawOffset) {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  const Vector2 centre = m_position + drawOffset;
  m_emitter->SetPosition(centre + Vector2(0.0f, ScryeEffectOffset.value));
  m_emitter->Draw();
  TextureManager* textures = TextureManager::Get();
  Texture* texture = textures ? textures->GetTexture(TeskPath("GameDataPath", GetStateTexture(m_state))) : nullptr;
  if (texture) {
    // The chariot picture of state 8 is drawn at a quarter of its size; every other state is drawn
    // at full size.
    const float scale = m_state == 8 ? 0.25f : 1.0f;
    renderer->DrawTexturedRectCentered2d(texture, centre, texture->GetSize(), 0.0f, Vector2(scale, scale),
                                         Rgba::kWhite);
  }
  if (ScryerDebug.value) {
    const Vector2 hotspot = GetHotspot() + drawOffset;
    renderer->DrawCircle2d(hotspot, GetDetectionRadius(), Rgba(0, 0, 255, 255), 32);
    char text[64];
    // The printed coordinates are the hot spot without drawOffset, while the circle and the text
    // are placed with it.
    std::snprintf(text, sizeof text, "( %.02f, %.02f )", GetHotspot().x, GetHotspot().y);
    renderer->DrawTextWithCurrentFont(hotspot + Vector2(0.0f, -50.0f), Utf8ToUnicode(text), Rgba::kWhite, 14.0f,
                                      0.0f);
  }
}

void Scryer::OnCampaignMapResetArtifactSelection(const NamedParams&) {
  // Clearing the selection also stops RevealFragment from searching until a new item is selected.
  m_selectedArtifact.clear();
  m_state = m_baseState;
}

}  // namespace tesk
