/*
 * Shows a puzzle's queued shots as a short train standing on the widget's own small track.
 * Screen-file attributes name the track and the events that fill and pop the queue, and
 * ParseDefinition loads the track once every attribute has been read. OnPopulate copies the shot
 * descriptions, drops any old train and builds a new one through a building strategy that lays a
 * pusher followed by the shots in reverse. OnPopFront destroys the front shot, Update moves the
 * train on the shared clock, and Draw queues and draws its pieces offset by the widget's screen
 * position. The train has to be released before the track it stands on.
 */
#include "game/shooter/ShooterHudWidgets.h"

#include <boost/bind/bind.hpp>

#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIServices.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainBuildingStrategy.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

namespace {

// Shared by every queue widget; while null, Update falls back to the UI application's clock.
const Clock* g_gameClock = nullptr;

// Attribute keys match whatever their case.
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// A special shot standing in the display train: the shot's colour as a
// glow, owned by the piece (a copy, never the shot itself).
class ShooterAmmoTrainPiece : public TrainPiece {
 public:
  // A radius of 16 makes the outer glow 32 by 32 and the white core 16 by 16 in DrawPiece.
  explicit ShooterAmmoTrainPiece(const PuzzleAmmoDisplay& shown) : m_shown(shown) {
    m_radius = 16.0f;
    SetAngleOffset(180.0f);
  }
  bool IsPusher() const override { return false; }
  bool IsForceBall() const override { return false; }
  GamePieceFlavor GetFlavor() const override { return m_shown.flavor; }
  Rgba GetTint() const override { return m_shown.tint; }
  float GetRollFactor() const override { return 0.0f; }
  void EnqueueDraw(RenderQueue& queue) override {
    queue.AddCall(this, &ShooterAmmoTrainPiece::DrawPiece, BackgroundBelowBalls, 0.0f, "Pieces");
  }
  // Does nothing without a renderer or the highlight texture. Otherwise it draws the glow twice at
  // the same centre: first at full diameter in the shot's colour, then at half that size in white
  // on top.
  void DrawPiece() {
    PlatformRenderer* renderer = GetObjectRenderer();
    Texture* glow = GetPlayfieldServices().GetTexture(kHighlightTexture);
    if (!renderer || !glow) return;
    const Vector2 at = GetPosition() + GetDrawOffset();
    // Alpha is forced to 255 so the tint's own alpha never fades the glow.
    const Rgba tint(m_shown.tint.r, m_shown.tint.g, m_shown.tint.b, 255);
    renderer->DrawTexturedRectCentered2d(glow, at, Vector2(2.0f * m_radius, 2.0f * m_radius), 0.0f,
                                         Vector2(1.0f, 1.0f), tint);
    renderer->DrawTexturedRectCentered2d(glow, at, Vector2(m_radius, m_radius), 0.0f, Vector2(1.0f, 1.0f),
                                         Rgba(255, 255, 255, 255));
  }
  const PuzzleAmmoDisplay& GetShown() const { return m_shown; }

 private:
  PuzzleAmmoDisplay m_shown;
};

// The display train: a pusher, then the shots from the last to the first,
// so the front of the queue is the lead, standing at the start of "Arc01"
// with the rest behind it.
class UIPuzzleAmmoQueueTrainBuildingStrategy : public TrainBuildingStrategy {
 public:
  explicit UIPuzzleAmmoQueueTrainBuildingStrategy(std::vector<PuzzleAmmoDisplay> shown)
      : TrainBuildingStrategy(1), m_shown(std::move(shown)) {}

  // Returns an empty list when the track or its start section is missing. Pieces are allocated
  // with new and handed to the caller.
  std::vector<TrainPiece*> BuildTrain(Track* track, Train*, Players player, int) override {
    std::vector<TrainPiece*> list;
    TrackSection* section = track ? track->FindSectionByName(UIPuzzleAmmoQueue::kStartSection) : nullptr;
    if (!section) return list;
    list.push_back(new TrainPusher(false, PLAYER_1, PUSHER_NORMAL));
    // Reversed so the front of the queue ends up last. For shots [A, B, C] the list is [pusher, C,
    // B, A], so A, the next shot, is the final piece.
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
      // Only a ball with a set flavour becomes a real ball; every other entry, including a ball
      // with no flavour, becomes a glow piece.
      if (it->kind == SceneShot::Kind::Ball && it->flavor.IsSet()) {
        auto* ball = new TrainBall(it->flavor);
        ball->SetPlayer(player);
        list.push_back(ball);
      } else {
        list.push_back(new ShooterAmmoTrainPiece(*it));
      }
    }
    TrackPosition start(section);
    for (TrainPiece* piece : list) piece->SetTrackPosition(start);
    // Every piece starts at the section's start, and the index passed is that of the last piece,
    // the front shot.
    LayOutPieces(list, static_cast<int>(list.size()) - 1, 0, start);
    for (TrainPiece* piece : list) piece->NormalizeAngle();
    // Emptied after use, so a second build from this strategy would yield the pusher alone.
    m_shown.clear();
    return list;
  }

 private:
  std::vector<PuzzleAmmoDisplay> m_shown;
};

}  // namespace

// A scene load drops the train, so no display train carries over into the next scene.
UIPuzzleAmmoQueue::UIPuzzleAmmoQueue() {
  EventSystem::Get().RegisterMainThreadHandler(
      "BeginLoadingScene", boost::bind(&UIPuzzleAmmoQueue::OnBeginLoadingScene, this, boost::placeholders::_1));
}

UIPuzzleAmmoQueue::~UIPuzzleAmmoQueue() {
  // The train leaves the track's switches before the track goes.
  m_train.reset();
  m_track.reset();
}

// Static, so it applies to every queue widget at once.
void UIPuzzleAmmoQueue::SetGameClock(const Clock* clock) { g_gameClock = clock; }

void UIPuzzleAmmoQueue::ParseDefinition(ParseBuffer& buffer) {
  UIWidget::ParseDefinition(buffer);
  // Runs after the base parse so that a TrackPath attribute has already been read; without one no
  // track is loaded.
  if (!m_trackPath.empty()) LoadTrack(m_trackPath);
}

void UIPuzzleAmmoQueue::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  if (Is(key, "EventToPopFrontAmmoOn")) {
    // The event names come from the screen file, and each handler is bound to this widget.
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIPuzzleAmmoQueue::OnPopFront, this, _1));
  } else if (Is(key, "EventToPopulateAmmoFrom")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIPuzzleAmmoQueue::OnPopulate, this, _1));
  } else if (Is(key, "TrackPath")) {
    m_trackPath = buffer.ReadString();
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

// The old train is dropped before the track it stands on. An invalid file or a parse exception
// leaves m_track null, and that case falls through to the missing-section report.
bool UIPuzzleAmmoQueue::LoadTrack(const std::string& path) {
  DropTrain();
  m_track.reset();
  const TeskPath where("GameDataPath", path);
  TrackFile file(where);
  if (file.IsValid()) {
    try {
      m_track = std::make_unique<Track>(file, true, 0, nullptr);
    } catch (const TeskException& error) {
      LogSystem::Get().LogColored(Rgba::kRed, "Puzzle queue track %s could not be read: %s",
                                  where.ToString().c_str(), error.GetMessage().c_str());
    }
  }
  if (m_track && m_track->FindSectionByName(kStartSection)) return true;
  // Said once per file: every screen that names it would say it again.
  static std::set<std::string> reported;
  if (reported.insert(ToLower(path)).second) {
    LogSystem::Get().LogColored(Rgba::kRed, "Puzzle queue track %s has no section \"%s\"; no queue is shown.",
                                where.ToString().c_str(), kStartSection);
  }
  return false;
}

void UIPuzzleAmmoQueue::DropTrain() { m_train.reset(); }

void UIPuzzleAmmoQueue::OnBeginLoadingScene(const NamedParams&) { DropTrain(); }

// A vector of display copies is tried first, then a vector of ammunition pointers that
// DescribeAmmo turns into copies. If neither is found the list stays empty, and a train is still
// built holding only its pusher.
void UIPuzzleAmmoQueue::OnPopulate(const NamedParams& params) {
  m_shown.clear();
  std::vector<PuzzleAmmoDisplay> shown;
  std::vector<ShooterAmmo*> pointers;
  if (params.Get("AmmoQueue", &shown) == NamedParams::kFound) {
    m_shown = std::move(shown);
  } else if (params.Get("AmmoQueue", &pointers) == NamedParams::kFound) {
    m_shown = DescribeAmmo(pointers);
  }
  DropTrain();
  // Without a usable track there is no train, though m_shown still keeps the list for GetShown.
  if (!m_track || !m_track->FindSectionByName(kStartSection)) return;
  UIPuzzleAmmoQueueTrainBuildingStrategy strategy(m_shown);
  m_train = std::make_unique<Train>(m_track.get(), &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
}

// Does nothing without a train, without a lead piece, or when the lead is the pusher. In
// BuildTrain's order the last piece is the front shot.
void UIPuzzleAmmoQueue::OnPopFront(const NamedParams&) {
  if (!m_train) return;
  TrainPiece* lead = m_train->GetLeadPiece();
  if (!lead || lead->IsPusher()) return;
  m_train->DestroyLastPiece();
}

void UIPuzzleAmmoQueue::Update() {
  if (!m_train) return;
  const Clock* clock = g_gameClock ? g_gameClock : GetUIApplicationClock();
  // With no clock at all the step is 0 and the train stands still.
  m_train->Update(static_cast<float>(clock ? clock->GetLastStep() : 0.0));
}

void UIPuzzleAmmoQueue::Draw(UIWidgetState) {
  if (!m_train) return;
  RenderQueue queue;
  // A fresh queue is filled each frame, with the pieces offset by the widget's top-left corner on
  // screen.
  m_train->EnqueueDrawPieces(queue, GetScreenMins());
  queue.DrawAndClear(false);
}

std::string UIPuzzleAmmoQueue::DescribeTrain() const {
  std::string out;
  if (!m_train) return out;
  // Null pieces are skipped. The dynamic_cast sets real balls apart from glow pieces, so a train
  // of a pusher, one ball and one special shot yields one P, one B and one S in the order
  // GetPieces gives.
  for (const TrainPiece* piece : m_train->GetPieces()) {
    if (!piece) continue;
    out += piece->IsPusher() ? 'P' : dynamic_cast<const TrainBall*>(piece) ? 'B' : 'S';
  }
  return out;
}

}  // namespace tesk
