// The campaign map's help window: every message on the map is a map help
// asked for with "DisplayMapHelp". Steps are queued and shown one at a time
// (UpdateSequence runs the queue); the city-navigation help guides the
// first journeys, and the return to the map starts the transition delay.
#include "engine/core/console/CommandSystem.h"
#include "engine/core/math/AABB2d.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/render/font/FontKey.h"
#include "engine/render/font/FontSystem.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIWidget.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CampaignMapLinks.h"
#include "game/campaignmap/CampaignMapSupport.h"
#include "game/campaignmap/CampaignMapViewArea.h"

namespace tesk {

using namespace campaignmap;

namespace {
constexpr float kHelpWidth = 400.0f;
constexpr float kHelpRightMargin = 5.0f;
constexpr float kHelpBottomMargin = 75.0f;

UnicodeString HelpText(const MapHelpStep& step) {
  UnicodeString text = ExpandLocalizedText(step.text);
  text += ExpandLocalizedText(step.prompt);
  return text;
}

float WrappedHeight(const UnicodeString& text) {
  FontSystem* fonts = GetFontSystem();
  if (!fonts) return 0.0f;
  Font* font = fonts->GetCurrentFont();
  float lineSize = 0.0f;
  if (GameUI* ui = GetGameUI()) {
    if (UIScreen* hud = ui->FindScreen("CampaignMapHud")) {
      if (UIWidget* widget = hud->FindWidget("MapHelp")) {
        font = fonts->GetFont(FontKey(NoCaseString(widget->GetFont())));
        lineSize = widget->GetTextSize();
      }
    }
  }
  return fonts->GetWrappedTextHeight(text, kHelpWidth, font, lineSize);
}
}  // namespace

void CampaignMap::OnDisplayMapHelp(const NamedParams& params) {
  std::string id;
  if (!GetText(params, "MapHelpId", id)) GetText(params, "Params", id);
  if (id.empty()) return;

  // An id the help data does not hold is a blank step: recorded as played,
  // never queued.
  MapHelpStep step;
  const auto found = m_mapHelpTable.find(NoCaseString(id));
  if (found != m_mapHelpTable.end()) {
    step.text = found->second.Text;
    step.duration = found->second.Duration;
    step.type = found->second.Type;
    step.soundName = found->second.SoundName;
  } else {
    step.type = MapHelpStep::kBlank;
    step.duration = 0.0f;
  }
  if (step.type == MapHelpStep::kPersistent || (step.type == MapHelpStep::kTimed && !step.soundName.empty())) {
    step.prompt = "#WaitForIt";
  }
  if (step.type == MapHelpStep::kMouseOver && SameName(id, m_lastHelpId)) return;

  m_lastHelpId = id;
  {
    NamedParams played;
    played.Set("MapHelpId", id);
    played.Set("Played", true);
    EventSystem::Get().FireEvent("UpdateMapHelp", &played);
  }

  step.id = id;
  step.shown = true;
  step.elapsed = 0.0f;

  switch (step.type) {
    case MapHelpStep::kPersistent:
      m_persistentHelp = step;
      m_persistentHelp.duration = 0.0f;
      m_persistentHelp.soundName.clear();
      m_persistentHelp.prompt = "#TryIt";
      PlaceHelpWindow(m_persistentHelp);
      if (step.duration > 0.0f) {
        step.type = MapHelpStep::kTimed;
        step.prompt = "#WaitForIt";
      } else {
        step.prompt = "#TryIt";
      }
      PlaceHelpWindow(step);
      m_helpQueue.push_back(step);
      break;
    case MapHelpStep::kMouseOver:
      // Not over a spoken help while it is up; once it has run, with
      // nothing after it, the hover is told again.
      if (!m_currentHelp.shown || m_currentHelp.soundName.empty() || m_currentHelp.type == MapHelpStep::kMouseOver) {
        PlaceHelpWindow(step);
        m_helpQueue.push_back(step);
      }
      break;
    case MapHelpStep::kTimed:
      PlaceHelpWindow(step);
      m_helpQueue.push_back(step);
      break;
    default:
      break;
  }
}

void CampaignMap::PlaceHelpWindow(MapHelpStep& step) {
  // Measured with the prompt the step ends in, so that a lasting help's
  // "#TryIt", longer than the "#WaitForIt" it started with, gets its lines.
  const AABB2d visible = GetVisibleCanvasRect();
  const float right = visible.maxs.x - kHelpRightMargin;
  const float bottom = visible.maxs.y - kHelpBottomMargin;
  const float height = WrappedHeight(HelpText(step));
  step.left = right - kHelpWidth;
  step.top = bottom - height;
  step.width = kHelpWidth;
  step.height = height;
}

void CampaignMap::DrawMapHelp(MapHelpStep& step) {
  NamedParams params;
  params.Set("Text", HelpText(step));
  params.Set("Mins", Vector2(step.left, step.top));
  params.Set("Size", Vector2(step.width, step.height));
  EventSystem& events = EventSystem::Get();
  events.FireEvent("UIMapHelpText", &params);
  events.FireEvent("UIMapHelpMins", &params);
  events.FireEvent("UIMapHelpSize", &params);
  if (!step.soundName.empty()) {
    if (SoundSystem2D* sounds = GetSoundSystem()) sounds->PlaySound(step.soundName);
    // A lasting help is spoken once, as it comes up, and then asks the
    // player to try: from here on it neither holds the journeys nor keeps
    // the mouse-over helps away, as a lasting help with a duration does
    // once its spoken part has run.
    if (step.type == MapHelpStep::kPersistent) step.soundName.clear();
  }
  Fire("MapDisplayHelpWindow");
  if (CommandSystem* commands = CommandSystem::Get()) commands->Execute("PlayUIAnim", "FadeIn CampaignMapHud");
  m_helpTakenFromQueue = false;
}

void CampaignMap::ShowCityNavigationHelp() {
  if (HasViewedMapHelp()) return;
  const StatsManager* stats = Progress();
  if (!stats) return;
  const std::string city = stats->GetCurrentCity();
  if (SameName(city, "Zemti") && !stats->IsCityVisited("Memphis")) {
    m_navigationCities = {"Memphis"};
    m_navigationHelpStage = 1;
    ShowHelp("CityNavigationHelp1");
  } else if (SameName(city, "Memphis") && !stats->IsCityVisited("Tyre")) {
    m_navigationCities = {"Zemti", "Tyre"};
    m_navigationHelpStage = 2;
    ShowHelp("CityNavigationHelp2");
  } else if (SameName(city, "Tyre") && !stats->IsCityVisited("Ugarit") && !stats->IsCityVisited("Babylon") &&
             !stats->IsCityVisited("Teyma")) {
    m_navigationCities.clear();
    m_navigationHelpStage = 3;
    ShowHelp("CityNavigationHelp3");
  }
}

void CampaignMap::OnReturnToCampaignMap(const NamedParams&) {
  m_persistentHelp.shown = false;
  ShowHelp("DelayforTransition");
}

}  // namespace tesk
