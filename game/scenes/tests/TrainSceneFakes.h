#pragma once
// Fakes of the train scenes' tests: a train that answers what it is told
// and records what the scene did to it, a shot that flies in a straight
// line, a shooter, a recorder of named events, and tracks built from text
// (the sample maps' generated tracks, or a few reflectors of a test's own).

#include <gtest/gtest.h>

#include <boost/signals2/trackable.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneTrainLinks.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/HeldAmmoShooter.h"

namespace tesk::scenetests {

// A train scene with nothing of a mode of its own: its trains, shots and
// wedges run as the train scene runs them, and no train clearing ends it.
class BareTrainScene : public SceneWithTrains {
 public:
  explicit BareTrainScene(LevelData* level = nullptr) : SceneWithTrains(level, nullptr) {}
  void StartGame() override {}
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "Classic_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Classic_LevelIntro"; }
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2&, float, Players) override {}
  bool GetTrainsRemaining() const override { return true; }
};

// Every named event of interest, in firing order ("PlaySound" and
// "StopSound" with their sound's name).
class EventRecorder : public boost::signals2::trackable {
 public:
  explicit EventRecorder(std::vector<std::string> names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string line = name;
        std::string text;
        const char* chars = nullptr;
        const bool sound = name == "PlaySound" || name == "StopSound";
        if (!sound) {
        } else if (params.Get("Name", &text) == NamedParams::kFound) {
          line += " " + text;
        } else if (params.Get("Name", &chars) == NamedParams::kFound && chars) {
          line += std::string(" ") + chars;
        }
        events.push_back(line);
      }));
    }
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& e : events) n += e == line ? 1 : 0;
    return n;
  }
  std::size_t IndexOf(const std::string& line) const {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i] == line) return i;
    }
    return events.size();
  }
  std::vector<std::string> events;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// A shot flying in a straight line; counts its bounces.
class FlyingShot : public SceneShot {
 public:
  FlyingShot(Vector2 position, Vector2 velocity, float radius = 10.0f, Players player = PLAYER_1)
      : m_position(position), m_velocity(velocity), m_radius(radius) {
    GameObject::SetPlayer(player);
  }
  Kind GetKind() const override { return Kind::Ball; }
  Vector2 GetPosition() const override { return m_position; }
  Vector2 GetVelocity() const override { return m_velocity; }
  float GetRadius() const override { return m_radius; }
  void SetPlayer(Players player) override { GameObject::SetPlayer(player); }
  void SetPosition(const Vector2& p) override { m_position = p; }
  void SetVelocity(const Vector2& v) override { m_velocity = v; }
  int GetReflectorsHit() const override { return m_bounces; }
  void AddReflectorHit() override { ++m_bounces; }
  bool CanBounce() const override { return canBounce; }
  void Update(double step) override { m_position += m_velocity * static_cast<float>(step); }
  bool IsFinished() const override { return m_position.y < -100.0f || m_position.y > 1000.0f; }
  bool canBounce = true;

 private:
  Vector2 m_position;
  Vector2 m_velocity;
  float m_radius;
  int m_bounces = 0;
};

// A train whose answers are its public fields. It is hit by a shot whose
// path crosses the horizontal line y = hitLineY between hitMinX and hitMaxX.
class FakeTrain : public SceneTrain {
 public:
  explicit FakeTrain(std::string name, int pieces = 10) : name(std::move(name)), pieces(pieces) {}
  void Update(float seconds) override {
    ++updates;
    if (onUpdate) onUpdate(*this, seconds);
  }
  int GetNumPieces() const override { return pieces; }
  Players GetPlayer() const override { return player; }
  int GetFacing() const override { return facing; }
  const SceneTrainPiece* EvaluateShot(const SceneShot& shot, float& step) override {
    const Vector2 p = shot.GetPosition();
    const Vector2 v = shot.GetVelocity();
    const float target = hitLineY + shot.GetRadius();
    if (v.y >= 0.0f || p.y < target) return nullptr;
    const float t = (target - p.y) / v.y;  // seconds to the line
    if (!(t <= step)) return nullptr;
    const float x = p.x + v.x * t;
    if (x < hitMinX || x > hitMaxX) return nullptr;
    step = t;
    piece.position = Vector2(x, hitLineY);
    return &piece;
  }
  void InsertShotBall(const SceneShot&, const SceneTrainPiece&) override {
    ++inserted;
    if (onInsert) onInsert(*this);
  }
  int GetGapToTrain(const SceneTrain& other, float& gap) const override {
    return gapAnswer ? gapAnswer(static_cast<const FakeTrain&>(other), gap) : 0;
  }
  void MergeTrain(SceneTrain& other, float) override {
    pieces += static_cast<FakeTrain&>(other).pieces - 1;
    merged.push_back(static_cast<FakeTrain&>(other).name);
  }
  bool IsLeadPieceInDanger() const override { return inDanger; }
  float GetLeadDistanceToEnd() const override { return distanceToEnd; }
  bool IsTailPieceInSpawnRestrictiveSection() const override { return tailRestrictive; }
  float GetTailDistanceFromStart() const override { return tailDistance; }
  bool HasReachedTrackEnd() const override { return reachedEnd; }
  bool HasUnsettledPieces() const override { return false; }
  bool HasFullyExitedTrack() const override { return exited; }
  bool IsLeadPieceBeforeTrackStart() const override { return beforeStart; }
  Vector2 CollapseAfterScarab(float& remaining) override {
    remaining = remainingFraction;
    if (journal) journal->push_back("collapse " + name);
    return collapseAt;
  }
  std::unique_ptr<GameObject> PopLastPiece() override {
    if (pieces == 0) return nullptr;
    --pieces;
    return std::make_unique<GameObject>();
  }
  bool GetLeadPositionAhead(TrackPosition& lead, TrackPosition& end, float& fraction) override {
    lead = leadPosition;
    end = endPosition;
    fraction = leadFraction;
    return true;
  }
  void SetHighlights(bool on, double) override { highlighted = on; }

  std::string name;
  int pieces;
  Players player = PLAYER_1;
  int facing = -1;
  float hitLineY = -1.0e9f;
  float hitMinX = -1.0e9f;
  float hitMaxX = 1.0e9f;
  bool inDanger = false;
  float distanceToEnd = 1000.0f;
  bool tailRestrictive = false;
  float tailDistance = 1000.0f;
  bool reachedEnd = false;
  bool exited = false;
  bool beforeStart = false;
  bool highlighted = false;
  float remainingFraction = 0.0f;
  // Where the last piece stands when the train collapses.
  Vector2 collapseAt{1, 2};
  float leadFraction = 0.0f;
  TrackPosition leadPosition;
  TrackPosition endPosition;
  int updates = 0;
  int inserted = 0;
  std::vector<std::string> merged;
  std::vector<std::string>* journal = nullptr;
  std::function<int(const FakeTrain& other, float& gap)> gapAnswer;
  std::function<void(FakeTrain&, float)> onUpdate;
  std::function<void(FakeTrain&)> onInsert;
  SceneTrainPiece piece;
};

class FakeShooter : public HeldAmmoShooter {
 public:
  explicit FakeShooter(Vector2 position) : position(position) {}
  Vector2 GetPosition() const override { return position; }
  AABB2d GetCatchBounds() const override {
    return AABB2d(position - Vector2(48, 24), position + Vector2(48, 24));
  }
  // The play field the shooter was placed in, at each height update.
  void UpdateShooterHeight() override { heightUpdates.push_back(GetSceneLinks().GetPlayfieldRect()); }
  void ResetReloadCountdown() override { ++reloadResets; }
  // Takes the primary shot out for firing.
  std::unique_ptr<SceneShot> Fire() {
    if (held.empty()) return nullptr;
    auto shot = std::move(held[0]);
    held.erase(held.begin());
    return shot;
  }
  Vector2 position;
  std::vector<AABB2d> heightUpdates;
  int reloadResets = 0;
};

inline std::string ReadBuiltData(const std::string& relative) {
  const char* dir = std::getenv("ZEMTI_BINARY_DIR");
  std::ifstream in(std::filesystem::path(dir ? dir : ".") / "bin" / "data" / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A sample map's generated track ("vale", "ValeFork"), as the game reads it.
inline std::unique_ptr<Track> LoadSampleTrack(const std::string& map) {
  TrackFile file(TeskPath("GameDataPath", "maps/" + map + "/path.trk"),
                 ReadBuiltData("maps/" + map + "/path.trk"));
  EXPECT_TRUE(file.IsValid()) << file.GetError();
  if (!file.IsValid()) return nullptr;
  const std::string data = ReadBuiltData("maps/" + map + "/pathGamePlayData.txt");
  return std::make_unique<Track>(file, false, 0, &data);
}

// A track of one short section far off and the given reflectors, each
// "(x1, y1) to (x2, y2)" in canvas units (y down; the file stores y up).
inline std::unique_ptr<Track> TrackWithReflectors(const std::vector<std::pair<Vector2, Vector2>>& mirrors) {
  std::string text = "Verts\n{\n  Vert 800 -500 0\n  Vert 850 -500 0\n  Vert 900 -500 0\n}\n";
  text += "Sections\n{\n  \"only\" { 0 1 2 }\n}\n";
  if (!mirrors.empty()) {
    text += "Reflectors\n{\n";
    int i = 0;
    for (const auto& [a, b] : mirrors) {
      text += "  \"m" + std::to_string(i++) + "\" { (" + std::to_string(a.x) + ", " + std::to_string(-a.y) +
              ") to (" + std::to_string(b.x) + ", " + std::to_string(-b.y) + ") }\n";
    }
    text += "}\n";
  }
  TrackFile file(TeskPath("GameDataPath", "test/path.trk"), text);
  EXPECT_TRUE(file.IsValid()) << file.GetError();
  const std::string data;
  return std::make_unique<Track>(file, false, 0, &data);
}

}  // namespace tesk::scenetests
