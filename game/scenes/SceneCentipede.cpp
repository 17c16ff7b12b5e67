/*
 * Runs the mushroom side of the onslaught mode on top of the classic scene. Load wraps each
 * mushroom among the collideables in an owned view and lists the usable ones as available. Growing
 * draws one by place weight and moves it to the active list; a break event moves it back. One
 * timer, run down in Update, paces all three phases: setup spacing while starting, a respawn
 * interval scaled by the fill ratio during play, and setup spacing again while breaking the rest
 * after a win.
 */
#include "game/scenes/SceneCentipede.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/console/GameVar.h"
#include "game/playfield/Mushroom.h"
#include "game/playfield/Track.h"

namespace tesk {

GameVarStreamableType<float> OnslaughtSetupTimeBetweenMushroomSpawns("OnslaughtSetupTimeBetweenMushroomSpawns",
                                                                     0.5f, true, "(No description)");

// Every place starts at weight 3. A grown mushroom drops its own place to 1 and its neighbours
// inside 1..highestPlace to 2. Mushrooms at places 1..4 add crowding, and the crowding sum f shuts
// the first places. A single mushroom at place 1 gives crowding[1] = 4, so f = 4 shuts place 1
// only and leaves weight[2] at 2. For {1, 2}, f = 8 shuts places 1..3, while place 4 needs f above
// 8 or a mushroom there.
std::vector<int> MushroomPlaceWeights(int highestPlace, const std::vector<int>& activePlaces) {
  // At least places 0..4, which the crowding rule reads.
  const int top = std::max(highestPlace, 4);
  std::vector<int> weight(static_cast<std::size_t>(top) + 1, 3);
  std::vector<int> crowding(static_cast<std::size_t>(top) + 1, 0);
  for (int p : activePlaces) {
    if (p < 1 || p > highestPlace) continue;
    weight[p] = std::min(weight[p], 1);
    if (p > 1) weight[p - 1] = std::min(weight[p - 1], 2);
    if (p < highestPlace) weight[p + 1] = std::min(weight[p + 1], 2);
    // p is 1 or 2 here; a second mushroom on the same place raises its entry from 4 to 6.
    if (p <= 2) crowding[p] = crowding[p] == 0 ? 4 : 6;
    if (p == 3) crowding[3] = crowding[3] == 0 ? 2 : 4;
    if (p == 4) crowding[4] = crowding[4] == 0 ? 1 : 3;
  }
  for (int& w : weight) w = std::max(w, 0);
  const int f = crowding[1] + crowding[2] + crowding[3] + crowding[4];
  if (f > 3) {
    if (f > 5 || crowding[1] != 0) weight[1] = 0;
    if (f > 5 || crowding[2] != 0) weight[2] = 0;
  }
  if (f > 5 && (f > 7 || crowding[3] != 0)) weight[3] = 0;
  if (f > 6 && (f > 8 || crowding[4] != 0)) weight[4] = 0;
  return weight;
}

SceneCentipede::SceneCentipede(CentipedeLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneClassic(levelData, behaviour), m_centipede(levelData) {
  using boost::placeholders::_1;
  EventSystem::Get().RegisterHandler("OnBreakMushroom", boost::bind(&SceneCentipede::OnBreakMushroom, this, _1));
}

SceneCentipede::~SceneCentipede() = default;

void SceneCentipede::Load(LevelData& levelData) {
  SceneClassic::Load(levelData);
  if (GetTrack()) GetTrack()->SetAllSwitchesActive(false);
  CollectMushrooms();
}

// Clears every list first, so calling it again rebuilds them. Views below place 1 stay owned but
// are never made available or counted, so m_mushroomCount is the number of growable mushrooms.
void SceneCentipede::CollectMushrooms() {
  m_available.clear();
  m_active.clear();
  m_mushrooms.clear();
  m_highestPlace = 0;
  m_mushroomCount = 0;
  const auto& asMushroom = GetSceneTrainLinks().asMushroom;
  if (!asMushroom) return;
  for (const auto& object : GetCollideables()) {
    std::unique_ptr<SceneMushroom> made = object ? asMushroom(*object) : nullptr;
    if (!made) continue;
    SceneMushroom* mushroom = made.get();
    m_mushrooms.push_back(std::move(made));
    if (mushroom->GetPlace() < 1) {
      LogSystem::Get().LogColored(Rgba(255, 128, 0, 255), "Mushroom at place %d skipped: places count from 1.",
                                  mushroom->GetPlace());
      continue;
    }
    m_available.push_back(mushroom);
    m_highestPlace = std::max(m_highestPlace, mushroom->GetPlace());
    ++m_mushroomCount;
  }
}

int SceneCentipede::GetIdealCount() const {
  const int ideal = m_centipede ? m_centipede->IdealMushroomCount : 0;
  return std::min(ideal, m_mushroomCount);
}

// The ratio climbs from 0 at min - 1 grown mushrooms to 1 at the ideal count, and is 1 at or above
// it. With ideal 10, min 2 and 5 grown: (5 - 2 + 1) / (10 - 2 + 1) = 4/9, so the next regrowth
// waits about 0.44 of the interval. At 1 grown or fewer the ratio clamps to 0 and the next one
// grows at once.
void SceneCentipede::RecomputeFillRatio() {
  const int a = static_cast<int>(m_active.size());
  const int ideal = GetIdealCount();
  const int min = m_centipede ? m_centipede->MinMushroomCount : 0;
  const int denominator = ideal - min + 1;
  if (a < ideal && denominator > 0) {
    m_fillRatio = std::clamp(static_cast<double>(a - min + 1) / denominator, 0.0, 1.0);
  } else {
    m_fillRatio = 1.0;
  }
}

SceneMushroom* SceneCentipede::ChooseNextMushroom() {
  if (m_available.empty()) return nullptr;
  std::vector<int> places;
  for (SceneMushroom* mushroom : m_active) places.push_back(mushroom->GetPlace());
  const std::vector<int> weight = MushroomPlaceWeights(m_highestPlace, places);
  int total = 0;
  // Weights are recomputed from the current active places on each call. A view that reports itself
  // unavailable, or sits past the weight table, draws 0.
  for (SceneMushroom* mushroom : m_available) {
    const int place = mushroom->GetPlace();
    const bool known = place >= 0 && place < static_cast<int>(weight.size());
    mushroom->SetDrawWeight(mushroom->IsAvailable() && known ? weight[place] : 0);
    total += mushroom->GetDrawWeight();
  }
  // With every weight 0 nothing grows and the timer is left expired, so during play the draw is
  // tried again on each update.
  if (total == 0) return nullptr;
  int t = Random() % total + 1;
  // Each view's weight is taken off t in turn, and the first to bring t to 0 or below is chosen.
  // With weights 3, 0, 2 and t = 4: 4 - 3 = 1, 1 - 0 = 1, 1 - 2 = -1, so the third is taken. A
  // zero weight is never chosen.
  for (auto it = m_available.begin(); it != m_available.end(); ++it) {
    t -= (*it)->GetDrawWeight();
    if (t <= 0) {
      SceneMushroom* chosen = *it;
      m_available.erase(it);
      return chosen;
    }
  }
  return nullptr;
}

void SceneCentipede::GrowMushroom() {
  SceneMushroom* mushroom = ChooseNextMushroom();
  if (!mushroom) return;
  mushroom->Spawn();
  m_active.push_back(mushroom);
  RecomputeFillRatio();
  // Fewer mushrooms give a smaller ratio and so a sooner regrowth. While starting, UpdateStarting
  // overwrites this with the setup spacing.
  m_timer = (m_centipede ? m_centipede->MushroomRespawnInterval : 0.0) * m_fillRatio;
}

void SceneCentipede::StartLevel() { m_timer = OnslaughtSetupTimeBetweenMushroomSpawns.value; }

void SceneCentipede::UpdateStarting() {
  // The ideal count is clamped to what the map holds, so a map with too
  // few mushrooms still starts play.
  if (static_cast<int>(m_active.size()) < GetIdealCount()) {
    if (m_timer <= 0.0) {
      GrowMushroom();
      m_timer = OnslaughtSetupTimeBetweenMushroomSpawns.value;
    }
    return;
  }
  // Once the ideal count is reached, the scene waits out one more setup interval, then starts play
  // and times the first regrowth from the fill ratio.
  if (m_timer <= 0.0) {
    SendFlowEvent(kStartPlaying);
    RecomputeFillRatio();
    m_timer = (m_centipede ? m_centipede->MushroomRespawnInterval : 0.0) * m_fillRatio;
  }
}

void SceneCentipede::Update(double previous, double now) {
  m_timer -= now - previous;
  const int max = m_centipede ? m_centipede->MaxMushroomCount : 0;
  if (GetFlowState() == kPlaying && static_cast<int>(m_active.size()) < max && m_timer <= 0.0) GrowMushroom();
  SceneClassic::Update(previous, now);
}

void SceneCentipede::OnVictory() {
  EventSystem::Get().FireEvent("OnslaughtLevelBeaten");
  SceneClassic::OnVictory();
}

// Repeats the classic fanfare's won event instead of calling it. It also sets the timer, so the
// first mushroom breaks one setup interval later.
void SceneCentipede::BeginFanfare() {
  PlaySceneSound("NEF_AMAZING");
  m_timer = OnslaughtSetupTimeBetweenMushroomSpawns.value;
  if (GetLevelData()) OnGameWonBegin(*GetLevelData());
}

// Breaks the newest grown mushroom once per setup interval. The level is ready one interval after
// the last one is gone, in place of the classic wait for idle objects.
void SceneCentipede::UpdateFinish() {
  if (!m_active.empty()) {
    if (m_timer <= 0.0) {
      SceneMushroom* last = m_active.back();
      last->Break();
      // A mushroom whose break does not report itself still leaves the list.
      if (!m_active.empty() && m_active.back() == last) {
        m_active.pop_back();
        m_available.push_back(last);
      }
      m_timer = OnslaughtSetupTimeBetweenMushroomSpawns.value;
    }
    return;
  }
  if (m_timer <= 0.0) SetReadyToFinish();
}

void SceneCentipede::OnBreakMushroom(const NamedParams& params) {
  // The playfield's mushroom names itself; a scene's own view may too.
  const void* key = nullptr;
  Mushroom* real = nullptr;
  SceneMushroom* view = nullptr;
  if (params.Get("Mushroom", &real) == NamedParams::kFound) key = real;
  else if (params.Get("Mushroom", &view) == NamedParams::kFound && view) key = view->GetKey();
  SceneMushroom* mushroom = nullptr;
  for (const auto& known : m_mushrooms) {
    // Every view's key is compared and the last match wins. A missing or unknown key leaves the
    // event ignored.
    if (key && known->GetKey() == key) mushroom = known.get();
  }
  if (!mushroom) return;
  std::erase(m_active, mushroom);
  m_available.push_back(mushroom);
  RecomputeFillRatio();
  const double interval = (m_centipede ? m_centipede->MushroomRespawnInterval : 0.0) * m_fillRatio;
  // Taking the minimum means a break only ever brings the next regrowth closer; it never pushes it
  // back.
  m_timer = std::min(m_timer, interval);
}

}  // namespace tesk
