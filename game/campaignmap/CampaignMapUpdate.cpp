// The campaign map's frame: time, drifting effects, the help queue (which
// doubles as the map's timed sequencer), the view scrolled after the
// scryer, clicks, and the hit tests the scryer uses.
#include <algorithm>
#include <cmath>

#include "engine/core/console/GameVar.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/CampaignMapViewArea.h"
#include "game/campaignmap/Scryer.h"
#include "game/playfield/Map.h"

namespace tesk {

using namespace campaignmap;

GameVarStreamableType<float> CampaignMapAmountOfScreenEdgeToDisplay("CampaignMapAmountOfScreenEdgeToDisplay", 0.5f,
                                                                    false, "(No description)");

namespace {
// How quickly the view follows the scryer: it closes about two thirds of its
// way in this many seconds, so that it glides rather than jumps.
constexpr float kViewEaseSeconds = 0.25f;

float DistanceSquared(const Vector2& a, const Vector2& b) {
  const Vector2 d = a - b;
  return d.x * d.x + d.y * d.y;
}
float Distance(const Vector2& a, const Vector2& b) { return std::sqrt(DistanceSquared(a, b)); }
}  // namespace

void CampaignMap::Update(float frameStep) {
  const double dt = frameStep;
  m_viewStep = frameStep;
  m_scryer->UpdateEffects(dt);
  m_animTime += frameStep;
  if (CampaignDataManager* data = GetCampaignDataManager()) {
    for (const auto& thief : data->GetThieves()) {
      if (thief->IsOnMap()) thief->Update(frameStep);
    }
    for (const auto& disc : data->GetSunDiscs()) {
      if (disc->IsOnMap()) disc->Update(frameStep);
    }
  }
  for (MapEffectInstance& effect : m_mapEffects) {
    Vector2 p = effect.position + effect.velocity * frameStep;
    if (p.x < -100.0f) {
      p.x = 1400.0f;
    } else if (p.x > 1400.0f) {
      p.x = 0.0f;
    }
    if (p.y < -100.0f || p.y > 600.0f) p.y = 0.0f;
    effect.position = p;
    if (effect.emitter) {
      effect.emitter->SetPosition(p);
      effect.emitter->Update(dt);
    }
  }
  if (m_currentHelp.type == MapHelpStep::kTimed) m_currentHelp.elapsed += frameStep;
}

void CampaignMap::UpdateSequence() {
  UpdatePointerOwner();
  if (m_pointerWithDialog) {
    m_scryer->Hold();
  } else {
    m_scryer->Update();
  }
  UpdateView();
  if (m_currentHelp.shown) {
    switch (m_currentHelp.type) {
      case MapHelpStep::kPersistent:
      case MapHelpStep::kMouseOver:
        if (!m_helpQueue.empty()) m_currentHelp.shown = false;
        break;
      case MapHelpStep::kTimed:
        if (m_currentHelp.duration < m_currentHelp.elapsed) m_currentHelp.shown = false;
        break;
      default:
        m_currentHelp.shown = false;
        break;
    }
    if (m_currentHelp.shown) return;
  }
  RunNextHelpStep();
}

void CampaignMap::RunNextHelpStep() {
  if (SameName(m_currentHelp.id, "DelayForTransition") && !m_currentHelp.shown) {
    m_currentHelp.id.clear();
    Fire("CampaignMapReady");
  }
  if (SameName(m_currentHelp.id, "DelayForRevealHiddenCity") && !m_currentHelp.shown) {
    m_currentHelp.id.clear();
    Fire("RevealHiddenCity");
  }
  if (m_helpQueue.empty()) {
    if (m_persistentHelp.shown) m_helpQueue.push_back(m_persistentHelp);
    m_helpTakenFromQueue = false;
    return;
  }
  m_currentHelp = m_helpQueue.front();
  m_helpQueue.pop_front();
  m_helpTakenFromQueue = true;
}

bool CampaignMap::IsCoveredByDialog() const {
  GameUI* ui = GetGameUI();
  const UIScreen* top = ui ? ui->GetTopActiveScreen() : nullptr;
  if (!top) return false;
  return !SameName(top->GetName(), "CampaignMap") && !SameName(top->GetName(), "CampaignMapHud");
}

void CampaignMap::UpdatePointerOwner() {
  const bool toDialog = IsCoveredByDialog();
  GameUI* ui = GetGameUI();
  if (toDialog && !m_pointerWithDialog && ui && m_map) {
    // The system cursor comes up where the scryer points, so that the
    // pointer does not jump when the panel takes it.
    ui->SetMousePosition(m_scryer->GetHotspot() + GetDrawOffset());
  }
  m_pointerWithDialog = toDialog;
  // The help window answered the click that opened the city panel ("The
  // road is open..."): once the panel has gone, the pointer tells again
  // what lies under it.
  UIScreen* panel = ui ? ui->FindScreen("CampaignMapCity") : nullptr;
  const bool panelUp = panel && ui->IsScreenActive(panel);
  if (m_cityPanelUp && !panelUp) m_scryer->ForgetLastHelp();
  m_cityPanelUp = panelUp;
  // Every frame, not only on a change: a screen that shows the system
  // cursor for itself (a tutorial, the pause menu) leaves it shown when it
  // goes, and the map would then stop following the mouse.
  if (PlatformCursorSystem* cursors = GetCursorSystem()) {
    if (cursors->IsCursorVisible() != toDialog) cursors->SetCursorVisible(toDialog);
  }
}

Vector2 CampaignMap::GetDrawOffset() const { return m_map ? m_map->GetOffset() : Vector2(); }

void CampaignMap::UpdateView() {
  if (!m_map) return;
  const AABB2d vis = GetVisibleCanvasRect();
  const Vector2 visSize = vis.GetSize();
  const Vector2 origin = GetPlayAreaOrigin();
  Texture* background = m_map->GetBackground();
  const float backgroundHeight = background ? background->GetHeight() : 0.0f;
  const float scale = backgroundHeight > 0.0f ? visSize.y / backgroundHeight : 1.0f;
  const Vector2 mapSize = background ? background->GetSize() * scale : visSize;
  const auto clampToMap = [&](Vector2 p) {
    p.x = std::clamp(p.x, origin.x, origin.x + mapSize.x);
    p.y = std::clamp(p.y, 0.0f, mapSize.y);
    return p;
  };

  // The band across which the scryer's place on the map scrolls the view
  // from its left end (t = 0) to its right end (t = 1).
  const float w = 2.0f * CampaignMapAmountOfScreenEdgeToDisplay.value * mapSize.x;
  const float m = (mapSize.x - w) * 0.5f;
  const auto bandT = [&](float x) { return x <= m ? 0.0f : x >= m + w ? 1.0f : (x - m) / w; };
  const float travel = mapSize.x - visSize.x;
  const auto offsetAt = [&](float t) { return Vector2(-travel * t, 0.0f) - origin + vis.mins; };

  Vector2 p = m_scryer->GetPosition();
  Vector2 offset;
  if (m_scryer->TakePlaced() || !m_viewPlaced) {
    // The map put the scryer somewhere (its start beside the current city,
    // a revealed city): the view goes straight to where that place wants it.
    p = clampToMap(p);
    offset = offsetAt(bandT(p.x));
  } else {
    // The scryer stays where the player's hand put it on the screen, kept
    // in the visible canvas, and the view eases towards where it belongs:
    // the view in which the band puts the map point under the scryer where
    // it stands. Where the band is wider than the view's travel that view
    // is one; a narrower band tips the view towards the nearer end.
    const Vector2 current = m_map->GetOffset();
    Vector2 onScreen = p + current;
    onScreen.x = std::clamp(onScreen.x, vis.mins.x, vis.maxs.x);
    onScreen.y = std::clamp(onScreen.y, vis.mins.y, vis.maxs.y);
    const float base = vis.mins.x - origin.x;
    const float t = w > travel ? std::clamp((onScreen.x - base - m) / (w - travel), 0.0f, 1.0f)
                               : bandT(onScreen.x - current.x);
    const Vector2 target = offsetAt(t);
    // Under a panel or dialog the map holds still behind it.
    const float step = m_pointerWithDialog ? 0.0f : std::max(m_viewStep, 0.0f);
    const float follow = 1.0f - std::exp(-step / kViewEaseSeconds);
    offset = current + (target - current) * follow;
    p = clampToMap(onScreen - offset);
  }
  m_viewPlaced = true;
  m_scryer->SetPosition(p);
  m_map->SetOffset(offset);
  if (GameUI* ui = GetGameUI()) ui->SetCursorPositionOverride(p + offset + m_scryer->GetHotspotOffset());
}

bool CampaignMap::HandleInput(const InputEvent& event) {
  if (!m_inputEnabled || event.type != INPUT_EVENT_PRESSED || event.code != INPUT_MOUSE_BUTTON_LEFT) return false;
  if (IsCampaignMapGamePaused()) return false;
  // A click meant for a panel or dialog over the map (the city panel among
  // them) is not the map's, wherever it lands.
  if (IsCoveredByDialog()) return false;
  if (GameUI* ui = GetGameUI()) {
    UIScreen* panel = ui->FindScreen("CampaignMapCity");
    if (panel && ui->IsScreenActive(panel)) return false;
  }
  const Vector2 point = m_scryer->GetHotspot();
  const float radius = m_scryer->GetDetectionRadius();
  CityInfo city;
  if (FindCityAt(point, radius, &city)) {
    if (SoundSystem2D* sounds = GetSoundSystem()) sounds->PlaySound("ButtonClick");
    OnCityClicked(city, true);
    return true;
  }
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  if (data && stats) {
    for (const auto& disc : data->GetSunDiscs()) {
      if (!disc->IsOnMap()) continue;
      Vector2 position;
      GetCityPoint(data->GetCityInfo(disc->GetCity()), position);
      position += Vector2(0.0f, -40.0f);
      if (Distance(position, point) <= 32.0f) {
        FireText("CampaignMapArtifactSelected", "ArtifactName", "SunDiscOfAten");
        return true;
      }
    }
  }
  return false;
}

bool CampaignMap::FindCityAt(const Vector2& point, float radius, CityInfo* outCity) const {
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data || !m_map) return false;
  float best = radius * radius;
  bool found = false;
  for (const CityInfo& city : data->GetCities()) {
    Vector2 cityPoint;
    if (!GetCityPoint(city, cityPoint)) continue;
    const float d = DistanceSquared(point, cityPoint);
    if (d <= best) {
      best = d;
      found = true;
      if (outCity) *outCity = city;
    }
  }
  return found;
}

std::string CampaignMap::GetScryerTarget(const Vector2& point, float maxDistance) const {
  std::string result;
  CityInfo city;
  if (FindCityAt(m_scryer->GetHotspot(), m_scryer->GetDetectionRadius(), &city)) {
    Vector2 cityPoint;
    if (city.Visible && GetCityPoint(city, cityPoint) && (city.MapState == 1 || city.MapState == 2)) {
      result = city.Name;
    }
  }
  float best = maxDistance;
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  if (data && stats) {
    // Once a sun disc is placed for it, a thief is only to be caught: its
    // help says so, where the map's helps have a word for that.
    bool discPlaced = false;
    for (const auto& disc : data->GetSunDiscs()) discPlaced = discPlaced || disc->IsOnMap();
    for (const auto& thief : data->GetThieves()) {
      if (!thief->IsOnMap()) continue;
      const float d = Distance(thief->GetPosition(), point);
      if (d <= best) {
        const std::string placedHelp = thief->GetName() + kDiscPlacedHelpSuffix;
        result = discPlaced && m_mapHelpTable.count(NoCaseString(placedHelp)) != 0 ? placedHelp : thief->GetName();
        best = d;
      }
    }
    for (const auto& disc : data->GetSunDiscs()) {
      if (!disc->IsOnMap()) continue;
      Vector2 position;
      GetCityPoint(data->GetCityInfo(disc->GetCity()), position);
      position += Vector2(0.0f, -40.0f);
      const float d = Distance(position, point);
      if (d <= best) {
        result = disc->GetName();
        best = d;
      }
    }
  }
  if (Distance(m_playerPosition, point) <= best) result = "Player";
  return result;
}

std::string CampaignMap::FindNearestFragment(const Vector2& point, float maxDistance,
                                             const std::string& artifact) const {
  ArtifactsManager* artifacts = GetArtifactsManager();
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = Progress();
  if (!artifacts || !data || !stats || !artifacts->GetArtifact(artifact)) return std::string();
  std::string result;
  float best = maxDistance;
  for (const CampaignDataManager::PathSectionInfo& section : data->GetPathSections()) {
    const std::string& fragment = section.ArtifactFragment;
    if (fragment.empty() || stats->IsFragmentGiven(fragment) || !artifacts->IsFragmentOfArtifact(fragment, artifact)) {
      continue;
    }
    Vector2 position;
    if (!GetPathSectionMidPoint(section.Name, position)) continue;
    const float d = Distance(position, point);
    if (d <= best) {
      best = d;
      result = fragment;
    }
  }
  for (const CityInfo& city : data->GetCities()) {
    const std::string& fragment = city.ArtifactFragment;
    if (fragment.empty() || stats->IsFragmentGiven(fragment) || !artifacts->IsFragmentOfArtifact(fragment, artifact)) {
      continue;
    }
    Vector2 position;
    if (!GetCityPoint(city, position)) continue;
    const float d = Distance(position, point);
    if (d <= best) {
      best = d;
      result = fragment;
    }
  }
  return result;
}

}  // namespace tesk
