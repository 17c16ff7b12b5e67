// Drawing the campaign map: the picture with the effects below the map's
// elements, then (translated by the map's scroll) the footprints and level
// icons, the cities with their names, the player, the fragment markers,
// the effects above, and the help window once per help taken.
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/Scryer.h"
#include "game/playfield/Map.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

using namespace campaignmap;

// Scale used on both axes for footprint textures only, in DrawTrackSections. Level icons ignore it
// and are drawn at their full size.
GameVarStreamableType<float> TrackTextureScale("TrackTextureScale", 0.3f, false,
                                               "Sets the scaling factor of track texture (footprint)");

namespace {
// Tint for the picture of a city whose MapState is 2 when the scryer is not over it.
const Rgba kReachableTint(255, 180, 0, 255);
// Colour of the shadow copy of a fragment marker at a city. The shadow sits 2 px down and right of
// the marker itself.
const Rgba kMarkerShadow(0, 0, 0, 255);
// Semi-transparent colour of the name shadow, drawn 1 px down and right under the white name.
const Rgba kNameShadow(0, 0, 0, 180);
// Drawn at half scale in place of a city picture that DrawCities does not show.
constexpr char kPlaceholder[] = "gfx/Campaign_Map/Question_Mark";

// The map's effects below its elements, drawn within the map picture's
// passes.
class CampaignMapDrawMapEffectsBelowRenderCommand : public RenderQueue::RenderCommand {
 public:
  // Holds a raw owner pointer. Draw runs and clears its local queue before returning, so the owner
  // outlives the command.
  CampaignMapDrawMapEffectsBelowRenderCommand(CampaignMap* owner, SceneRenderPass pass, float depth)
      : m_owner(owner), m_pass(pass), m_depth(depth) {}
  // DrawMapEffectsBelow applies the map scroll itself, because it runs from the queue outside
  // DrawMap's translation.
  void Execute() override { m_owner->DrawMapEffectsBelow(); }
  SceneRenderPass GetPass() const override { return m_pass; }
  float GetDepth() const override { return m_depth; }

 private:
  CampaignMap* m_owner;
  SceneRenderPass m_pass;
  float m_depth;
};

// A null texture draws nothing, so a missing data texture or an absent animation frame is skipped
// quietly. The texture is drawn at its own size times scale, centred on the point.
void DrawCentred(PlatformRenderer* renderer, Texture* texture, const Vector2& centre, float rotation = 0.0f,
                 const Vector2& scale = Vector2(1.0f, 1.0f), const Rgba& colour = Rgba::kWhite) {
  if (!texture) return;
  renderer->DrawTexturedRectCentered2d(texture, centre, texture->GetSize(), rotation, scale, colour);
}

// The name starts 10 right of and 15 above the city point. For a city at (200,300), the shadow
// goes at (211,286) and the white text at (210,285). The shadow comes first so the text covers it.
void DrawCityName(PlatformRenderer* renderer, const CityInfo& city, const Vector2& point) {
  const UnicodeString name = ExpandLocalizedText(city.DisplayName);
  const Vector2 place(point.x + 10.0f, point.y - 15.0f);
  renderer->DrawTextWithCurrentFont(place + Vector2(1.0f, 1.0f), name, kNameShadow, 15.0f, 0.0f);
  renderer->DrawTextWithCurrentFont(place, name, Rgba::kWhite, 15.0f, 0.0f);
}
}  // namespace

// Sets m_shown, which OnDrawCampaignMapScryer needs before it draws the scryer. The map's own
// render commands and the below-effects command are sorted and run together, and then DrawMap
// draws everything else on top. Draw does nothing without a renderer or a map.
void CampaignMap::Draw() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer || !m_map) return;
  m_shown = true;
  renderer->PushViewMatrix();
  // The effects below the map's elements are drawn once, within the
  // picture's passes (above the picture itself).
  RenderQueue queue;
  queue.Add(std::make_unique<CampaignMapDrawMapEffectsBelowRenderCommand>(this, MidgroundBelowBalls, 1.0f));
  m_map->Draw(queue);
  queue.Sort();
  queue.Execute();
  queue.Clear();
  DrawMap();
  renderer->PopViewMatrix();
}

void CampaignMap::DrawMap() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  // The map's scroll offset. Everything drawn under this translation uses map coordinates.
  const Vector2 offset = GetDrawOffset();
  renderer->PushViewMatrix();
  renderer->TranslateView(Vector3(offset.x, offset.y, 0.0f));
  // Painter's order: each call draws over the ones before it. Footprints lie under cities, cities
  // under the player, and the help window is on top.
  DrawTrackSections();
  DrawCities();
  DrawPlayer();
  DrawArtifactFragments();
  DrawThieves();
  DrawSunDiscs();
  DrawMapEffectsAbove();
  // DrawMapHelp resets m_helpTakenFromQueue to false, so the help window's UI events fire only on
  // the frame after a step is taken.
  if (m_currentHelp.shown && m_helpTakenFromQueue) DrawMapHelp(m_currentHelp);
  renderer->PopViewMatrix();
}

void CampaignMap::DrawTrackSections() {
  // CalculateMap fills m_pathSegmentsState; an empty list means the map was never calculated.
  TESK_ASSERT(!m_pathSegmentsState.empty(), __FILE__,
              "Drawing Track Sections failed in Campaign Map. Need to call CalculateMap before Update & Draw.");
  PlatformRenderer* renderer = GetRenderer();
  const float scale = TrackTextureScale.value;
  // Footprints are rotated by the segment angle and scaled. Reached and open level icons are drawn
  // unrotated. Any other state draws nothing.
  for (const PathSegment& segment : m_pathSegmentsState) {
    switch (segment.state) {
      case PathSegment::kFootprint:
        DrawCentred(renderer, m_footprintTexture, segment.position, segment.angle, Vector2(scale, scale));
        break;
      case PathSegment::kReached:
        DrawCentred(renderer, m_levelCompleteTexture, segment.position);
        break;
      case PathSegment::kOpen:
        DrawCentred(renderer, m_levelIncompleteTexture, segment.position);
        break;
      default:
        break;
    }
  }
}

void CampaignMap::DrawCities() {
  CampaignDataManager* data = GetCampaignDataManager();
  PlatformRenderer* renderer = GetRenderer();
  if (!data || !renderer) return;
  CityInfo underScryer;
  // underScryer is meaningful only when hovering is true, which is why each comparison below
  // checks hovering first.
  const bool hovering = FindCityAt(m_scryer->GetHotspot(), m_scryer->GetDetectionRadius(), &underScryer);
  Texture* placeholder = GetDataTexture(kPlaceholder);
  const Vector2 half(0.5f, 0.5f);
  for (const CityInfo& city : data->GetCities()) {
    Vector2 point;
    if (!city.Visible || !GetCityPoint(city, point)) continue;
    Texture* picture = GetDataTexture(city.TextureSmall);
    // The city under the scryer shows its real picture if its MapState is nonzero or it is the
    // hidden city, and the placeholder otherwise. A city not under the scryer shows its picture
    // for state 1, a tinted picture for state 2, and the placeholder for any other state.
    if (hovering && SameName(city.Name, underScryer.Name)) {
      if (city.MapState != 0 || SameName(city.Name, "Hotan")) {
        DrawCentred(renderer, picture, point);
      } else {
        DrawCentred(renderer, placeholder, point, 0.0f, half);
      }
    } else if (city.MapState == 1) {
      DrawCentred(renderer, picture, point);
    } else if (city.MapState == 2) {
      DrawCentred(renderer, picture, point, 0.0f, Vector2(1.0f, 1.0f), kReachableTint);
    } else {
      DrawCentred(renderer, placeholder, point, 0.0f, half);
    }
  }
  // Names are drawn in a second pass so that no city picture covers another city's name. Cities
  // with MapState 0 get no name.
  for (const CityInfo& city : data->GetCities()) {
    Vector2 point;
    if (!city.Visible || city.MapState == 0 || !GetCityPoint(city, point)) continue;
    DrawCityName(renderer, city, point);
  }
}

// On a path section, the player marker stands at the section's start point. At a city, it stands
// at the city point with the highlight picture and name. The avatar frame is then drawn over
// either one.
void CampaignMap::DrawPlayer() {
  CampaignDataManager* data = GetCampaignDataManager();
  PlatformRenderer* renderer = GetRenderer();
  const StatsManager* stats = Progress();
  if (!data || !renderer || !stats) return;
  Texture* cityPicture = nullptr;
  if (!stats->GetCurrentPathSection().empty()) {
    if (TrackSection* section = FindTrackSectionOf(stats->GetCurrentPathSection())) {
      // Seeded with the previous position before GetStartPoint fills it in.
      Vector3 start(m_playerPosition.x, m_playerPosition.y, 0.0f);
      section->GetStartPoint(start);
      m_playerPosition = Vector2(start.x, start.y);
    }
    DrawCentred(renderer, m_levelCurrentTexture, m_playerPosition);
  } else if (!stats->GetCurrentCity().empty()) {
    const CityInfo city = data->GetCityInfo(stats->GetCurrentCity());
    GetCityPoint(city, m_playerPosition);
    cityPicture = GetDataTexture(city.TextureHighlight);
    DrawCentred(renderer, cityPicture, m_playerPosition);
    if (city.MapState != 0) DrawCityName(renderer, city, m_playerPosition);
  }
  Texture* frame = m_avatarAnim ? m_avatarAnim->GetFrameAtTime(m_animTime) : nullptr;
  // At a city, the avatar is lifted by half the highlight picture's height: a 64-pixel-high
  // picture lifts it 32 up. No lift applies on a path section.
  if (cityPicture) m_playerPosition.y -= static_cast<float>(cityPicture->GetHeight() / 2);
  DrawCentred(renderer, frame, m_playerPosition);
}

// Marks where fragments of the scryer's selected artifact lie, if the player holds them and has
// not given them. Fragments on a path section are marked at the section's midpoint; fragments at a
// city are marked up and left of the city, with a shadow. Nothing is drawn when no artifact is
// selected.
void CampaignMap::DrawArtifactFragments() {
  CampaignDataManager* data = GetCampaignDataManager();
  ArtifactsManager* artifacts = GetArtifactsManager();
  PlatformRenderer* renderer = GetRenderer();
  const StatsManager* stats = Progress();
  const std::string& selected = m_scryer->GetSelectedArtifact();
  if (!data || !artifacts || !renderer || !stats || selected.empty()) return;
  Texture* marker = m_artifactLocationAnim ? m_artifactLocationAnim->GetFrameAtTime(m_animTime) : nullptr;
  // An empty fragment name fails first, so sections and cities without a fragment never reach the
  // stats queries.
  const auto marked = [&](const std::string& fragment) {
    return !fragment.empty() && stats->HasFragment(fragment) && !stats->IsFragmentGiven(fragment) &&
           artifacts->IsFragmentOfArtifact(fragment, selected);
  };
  for (const CampaignDataManager::PathSectionInfo& section : data->GetPathSections()) {
    Vector2 position;
    if (marked(section.ArtifactFragment) && GetPathSectionMidPoint(section.Name, position)) {
      DrawCentred(renderer, marker, position);
    }
  }
  for (const CityInfo& city : data->GetCities()) {
    Vector2 point;
    if (!marked(city.ArtifactFragment) || !GetCityPoint(city, point)) continue;
    // For a city at (100,100), the shadow goes at (92,92) and the marker at (90,90).
    DrawCentred(renderer, marker, point + Vector2(-8.0f, -8.0f), 0.0f, Vector2(1.0f, 1.0f), kMarkerShadow);
    DrawCentred(renderer, marker, point + Vector2(-10.0f, -10.0f));
  }
}

// Layer 1 effects. They run inside DrawMap's translation, so their positions are map coordinates,
// set again before each draw.
void CampaignMap::DrawMapEffectsAbove() {
  for (MapEffectInstance& effect : m_mapEffects) {
    if (effect.layer != 1 || !effect.emitter) continue;
    effect.emitter->SetPosition(effect.position);
    effect.emitter->Draw();
  }
}

// Layer 0 effects. They are called from the render queue outside DrawMap, so this pushes the same
// scroll offset on its own view matrix.
void CampaignMap::DrawMapEffectsBelow() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  const Vector2 offset = GetDrawOffset();
  renderer->PushViewMatrix();
  renderer->TranslateView(Vector3(offset.x, offset.y, 0.0f));
  for (MapEffectInstance& effect : m_mapEffects) {
    if (effect.layer != 0 || !effect.emitter) continue;
    effect.emitter->SetPosition(effect.position);
    effect.emitter->Draw();
  }
  renderer->PopViewMatrix();
}

void CampaignMap::OnDrawCampaignMapScryer(const NamedParams&) {
  // While a panel or dialog has the system cursor, the scryer is no second
  // pointer over it.
  if (m_shown && !m_pointerWithDialog) m_scryer->Draw(GetDrawOffset());
}

void CampaignMap::DrawThieves() {
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  for (const auto& thief : data->GetThieves()) {
    if (!thief->IsOnMap()) continue;
    // A thief whose section has no track keeps its last position.
    if (TrackSection* section = FindTrackSectionOf(thief->GetPathSection())) {
      Vector3 start;
      section->GetStartPoint(start);
      // The thief stands 15 above its section's start point.
      thief->SetPosition(Vector2(start.x, start.y) - Vector2(0.0f, 15.0f));
    }
    thief->Draw();
  }
}

void CampaignMap::DrawSunDiscs() {
  CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return;
  for (const auto& disc : data->GetSunDiscs()) {
    if (!disc->IsOnMap()) continue;
    Vector2 point(0.0f, 0.0f);
    GetCityPoint(data->GetCityInfo(disc->GetCity()), point);
    // The disc floats 40 above its city's point.
    disc->SetPosition(point + Vector2(0.0f, -40.0f));
    disc->Draw();
  }
}

}  // namespace tesk
