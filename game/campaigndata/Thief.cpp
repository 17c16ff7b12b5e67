// The thief's life on the map: construction, the profile's state, its
// events and its drawing. Its steps along the paths are in ThiefMovement.cpp.
#include "game/campaigndata/Thief.h"

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/MapFigureAnimation.h"
#include "game/scenes/GameDifficulty.h"

namespace tesk {
namespace {

// Case-insensitive equality; strings of different lengths fail on the size check without calling
// CompareNoCase.
bool Same(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

// Tries the value as a std::string first, then as a C string; a C string that is found but null
// counts as absent, so callers fall through to their next key.
bool ReadText(const NamedParams& params, const char* key, std::string* out) {
  if (params.Get(key, out) == NamedParams::kFound) return true;
  const char* text = nullptr;
  if (params.Get(key, &text) == NamedParams::kFound && text) {
    *out = text;
    return true;
  }
  return false;
}

}  // namespace

// Each scoped_connection disconnects when destroyed, so destroying the Thief stops its handlers
// and no event reaches the captured `this` afterwards. m_subscriptions is the last member
// declared, so it is destroyed first, before the emitter and the state the handlers touch.
struct Thief::Subscriptions {
  std::vector<boost::signals2::scoped_connection> connections;
};

// The emitter is created at the origin and follows m_position in Draw; nothing is drawn before the
// campaign map sets the position.
Thief::Thief(std::string name, std::string displayName, std::string animationPath, std::string effectEmitter,
             std::int32_t placement, std::int32_t speed, std::string levelName, std::string canopicJar)
    : m_name(std::move(name)),
      m_displayName(std::move(displayName)),
      m_animationPath(std::move(animationPath)),
      m_levelName(std::move(levelName)),
      m_canopicJar(std::move(canopicJar)),
      m_placement(placement),
      m_speed(speed),
      m_emitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)) {
  // The animation's frames and the effect start on the main thread, at the
  // first update or draw: the data may be read on a loader thread.
  m_effectEmitter = std::move(effectEmitter);
  // The profile's state is loaded before subscribing, so every handler sees the saved state rather
  // than the defaults.
  LoadState();
  SubscribeEvents();
}

Thief::~Thief() = default;

// Each table row maps an event name to a member handler; the lambda calls that member on this
// thief, and the event system runs it on the main thread.
void Thief::SubscribeEvents() {
  m_subscriptions = std::make_unique<Subscriptions>();
  using Handler = void (Thief::*)(const NamedParams&);
  const std::pair<const char*, Handler> table[] = {
      {"PlaceThief", &Thief::OnPlaceThief},         {"MoveThief", &Thief::OnMoveThief},
      {"CaptureThief", &Thief::OnCaptureThief},     {"TrapThief", &Thief::OnTrapThief},
      {"ResetThieves", &Thief::OnResetThieves},     {"ResetProfileStats", &Thief::OnResetProfileStats},
  };
  EventSystem& events = EventSystem::Get();
  for (const auto& [name, handler] : table) {
    // A structured binding cannot be captured by a lambda before C++20, so the member pointer is
    // copied into a plain local first.
    const Handler h = handler;
    m_subscriptions->connections.emplace_back(
        events.RegisterMainThreadHandler(name, [this, h](const NamedParams& params) { (this->*h)(params); }));
  }
}

// LoadState only ever sets m_trapped, never clears it, so a trap set earlier survives a reload
// unless the caller clears it first, as OnResetProfileStats does.
void Thief::LoadState() {
  m_given = AdventureProgressLink::IsThiefGiven(m_name);
  m_captured = AdventureProgressLink::IsThiefCaptured(m_name);
  const ThiefSaveState saved = AdventureProgressLink::GetThiefState(m_name);
  m_pathSection = saved.pathSection;
  m_sourceCity = saved.sourceCity;
  m_destinationCity = saved.destinationCity;
  m_direction = saved.direction;
  m_state = saved.state;
  // The profile keeps the trapped thief by name (its saved state never
  // says TRAPPED), so a trap survives saving and loading.
  if (m_state == TRAPPED || (!m_captured && Same(AdventureProgressLink::GetTrappedThief(), m_name))) {
    m_trapped = true;
    m_state = TRAPPED;
  }
}

// Loaded lazily from Draw, so the frames are built on the main thread.
void Thief::LoadAnimation() { m_animation = MakeMapFigureAnimation(m_name, m_animationPath); }

// Animation time advances only while playing, so a captured thief's frame stays frozen. The
// emitter keeps updating captured or not, as long as an effect name is set.
void Thief::Update(float seconds) {
  if (!m_animationPath.empty() && m_animationPlaying) m_animationTime += seconds;
  if (!m_effectEmitter.empty()) {
    // Started once (an effect the data lacks is reported once, not every
    // frame); again only after a reset brought it back.
    if (!m_effectStarted && !m_captured) {
      m_emitter->PlayEffect(m_effectEmitter);
      m_effectStarted = true;
    }
    m_emitter->Update(seconds);
  }
}

// The emitter is moved to m_position on every draw, because the campaign map writes the position
// just before drawing.
void Thief::Draw() {
  m_emitter->SetPosition(m_position);
  if (!m_animationPath.empty() && !m_animation) LoadAnimation();
  PlatformRenderer* renderer = GetRenderer();
  // A thief without frames shows only its effect.
  Texture* frame = m_animation ? m_animation->GetFrameAtTime(m_animationTime) : nullptr;
  if (renderer && frame) {
    renderer->DrawTexturedRectCentered2d(frame, m_position, frame->GetSize(), 0.0f, Vector2(1.0f, 1.0f),
                                         Rgba::kWhite);
  }
  m_emitter->Draw();
}

// Only the thief named "thief1", in any case, gets the tutorial placement rules.
bool Thief::IsTutorialThief() const { return Same(m_name, "thief1"); }

// Ignores events naming another thief and any captured thief. It starts the thief from the
// player's current city in EVADE_PLAYER, then fires MoveThief with InitialPlacement so the
// placement steps run through OnMoveThief.
void Thief::OnPlaceThief(const NamedParams& params) {
  std::string name;
  if (!ReadText(params, "ThiefName", &name) || m_captured || !Same(name, m_name)) return;
  m_given = true;
  m_trapped = false;
  m_captured = false;
  m_direction = NO_DIRECTION;
  m_sourceCity = AdventureProgressLink::GetCurrentCity();
  m_state = EVADE_PLAYER;
  LogState("Thief::OnPlaceThief", "Before initial thief placement", "Initial Placement");
  // NO_DIRECTION as the avoided direction excludes no compass direction, only neighbours whose
  // direction cannot be found.
  LeaveCity(m_sourceCity, NO_DIRECTION, true);
  LogState("Thief::OnPlaceThief", "After initial thief placement", "Initial Placement");
  NamedParams move;
  move.Set("InitialPlacement", true);
  EventSystem::Get().FireEvent("MoveThief", &move);
}

// The step count is derived here. Example: a placement increment of 2 and m_placement 3 give 2 + 3
// - 1 = 4 steps; an ordinary move takes m_speed steps. A count of zero or less moves nothing but
// still reports and refreshes the map.
void Thief::OnMoveThief(const NamedParams& params) {
  if (!m_given || m_captured || m_trapped) return;
  bool initial = false;
  params.Get("InitialPlacement", &initial);
  // The difficulty is read now: the adventure's may have been chosen after
  // the thief was built.
  const int steps =
      initial ? GameDifficulty::FromName(AdventureProgressLink::GetAdventureDifficulty()).GetPlacementIncrement() +
                    m_placement - 1
              : m_speed;
  const char* message = initial ? "Initial Placement" : "";
  // The state is recomputed before every step, so a thief that walks onto the player's path
  // switches to evading within the same move.
  for (int i = 0; i < steps; ++i) {
    LogState("Thief::OnMoveThief", "Before Move", message);
    UpdateState();
    Move();
    LogState("Thief::OnMoveThief", "After Move", message);
  }
  // Only after the initial placement does the tutorial thief check whether its path touches the
  // player's city.
  if (initial && IsTutorialThief()) CheckTutorialReach();
  // The state is reported first, so the statistics hold it before the map refreshes.
  ReportState();
  NamedParams refresh;
  EventSystem::Get().FireEvent("RefreshCampaignMap", &refresh);
}

// These are the keys the statistics store for the profile, the same fields LoadState reads back.
void Thief::ReportState() const {
  NamedParams report;
  report.Set("ThiefName", m_name);
  report.Set("PathSectionName", m_pathSection);
  report.Set("SourceCity", m_sourceCity);
  report.Set("DestinationCity", m_destinationCity);
  report.Set("CurrentDirection", m_direction);
  report.Set("CurrentState", m_state);
  EventSystem::Get().FireEvent("SetThiefPathSection", &report);
}

// The name may come under ThiefName or under Params. TRAPPED then makes OnMoveThief skip this
// thief, and Move treats it as standing.
void Thief::OnTrapThief(const NamedParams& params) {
  std::string name;
  if (!ReadText(params, "ThiefName", &name) && !ReadText(params, "Params", &name)) return;
  if (!Same(name, m_name)) return;
  m_state = TRAPPED;
  m_trapped = true;
}

// Clearing the path section makes IsOnMap false, so the thief is no longer updated or drawn. Its
// effects stop and its animation freezes.
void Thief::OnCaptureThief(const NamedParams& params) {
  std::string name;
  if (!ReadText(params, "ThiefName", &name) && !ReadText(params, "Params", &name)) return;
  if (!Same(name, m_name)) return;
  m_given = true;
  m_trapped = true;
  m_captured = true;
  m_pathSection.clear();
  m_destinationCity.clear();
  m_sourceCity.clear();
  m_direction = NO_DIRECTION;
  m_state = CAPTURED;
  m_emitter->StopEffects();
  m_animationPlaying = false;
}

// Applies to every thief whatever the event names. Clearing m_effectStarted lets the next Update
// start the effect again. m_unreachable is not touched.
void Thief::OnResetThieves(const NamedParams&) {
  m_given = false;
  m_trapped = false;
  m_captured = false;
  m_sourceCity.clear();
  m_destinationCity.clear();
  m_direction = NO_DIRECTION;
  m_pathSection.clear();
  m_state = ROAM;
  m_position = Vector2(0.0f, 0.0f);
  m_animationPlaying = true;
  m_effectStarted = false;
}

// Runs when the profile is read afresh: the trap, captured flag and map state all come from the
// profile.
void Thief::OnResetProfileStats(const NamedParams&) {
  // A profile read afresh starts with no trap of its own: what the profile
  // says decides.
  m_trapped = false;
  LoadState();
  // The animation plays again only when the profile does not say captured.
  m_animationPlaying = !m_captured;
  // The effect is restarted only when the emitter has none running, so a live effect is not played
  // twice.
  if (m_emitter->GetEffectCount() == 0) m_effectStarted = false;
}

}  // namespace tesk
