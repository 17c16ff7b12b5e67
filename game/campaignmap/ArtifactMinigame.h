#pragma once
// ArtifactMinigame: the assembly of a completed artifact. The artifact's
// glow picture is the outline near the middle of the screen; its fragments
// lie as pieces in a row along the bottom. The player drags each piece with
// the first mouse button (the point pressed stays under the pointer while
// the piece grows to full size); a piece dropped within half a grid cell of
// its place snaps there and locks. One dropped on the outline elsewhere
// snaps to the grid and the table says it is not its place
// ("UIShowArtifactPieceMisplaced", until the next piece is taken:
// "UIHideArtifactPieceMisplaced"). When every piece is locked the artifact is
// given ("GiveArtifact"), the results dialog "ArtifactMinigameResults"
// shows "<display name> artifact completed!", and its
// "FinishedViewingArtifactMinigameResults" sets the story and fires
// "NextCampaignStep".
//
//   auto game = AdventureMapLink::MakeMinigame("Scarab");   // or make one directly
//   game->Begin();                       // screen "ArtifactMinigame", mouse taken
//   every frame: game->Update(dt); game->Draw();
//
// Every layer picture has the size of the whole artifact and is clear but
// for its own fragment, so all pieces share one target: the grid box's
// top-left corner. An artifact that cannot be assembled (unknown, without
// fragments, or with a layer picture without any opaque texel) is logged;
// Begin then moves the adventure on at once.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Vector2.h"
#include "game/campaigns/AdventureMapLink.h"

namespace tesk {

class Artifact;
class EffectEmitter;
class NamedParams;
class Texture;

class ArtifactMinigame : public ArtifactMinigameView {
 public:
  enum State { kIdle = 0, kPlaying = 1, kDragging = 2, kFinished = 3, kDone = 4, kNumStates = 5 };
  enum Event { kBegin = 0, kAllInPlace = 1, kPiecePicked = 2, kButtonReleased = 3, kResultsViewed = 4, kNumEvents = 5 };

  struct Piece {
    Vector2 position;     // top-left corner of the whole picture, canvas units
    Vector2 size;         // drawn size of the whole picture
    AABB2d opaqueBounds;  // the part holding opaque texels, fractions of the picture
    Texture* layerTexture = nullptr;
    Texture* lockedTexture = nullptr;
    std::string layerName;  // the layer picture's data-path name, read on every pick
    bool locked = false;
  };

  explicit ArtifactMinigame(const std::string& artifactName);
  ~ArtifactMinigame() override;
  ArtifactMinigame(const ArtifactMinigame&) = delete;
  ArtifactMinigame& operator=(const ArtifactMinigame&) = delete;

  // --- ArtifactMinigameView ------------------------------------------------
  void Begin() override;
  void Update(float frameStep) override;
  void Draw() override;

  // The mouse: a press of the first button picks, its release drops; while
  // a dialog stands over the table the mouse is the dialog's.
  bool OnInput(const struct InputEvent& event);
  // Another screen than the table's own ("ArtifactMinigame") is on top.
  static bool IsTableCovered();
  void OnFinishedViewingArtifactMinigameResults(const NamedParams& params);

  // The part of a picture holding texels with alpha other than 0, as
  // fractions (minU, minV, maxU, maxV); a picture without alpha is opaque
  // everywhere. False (bounds untouched) when the picture cannot be read or
  // has no opaque texel.
  static bool ComputeOpaqueBounds(const std::string& pictureName, AABB2d* bounds);
  // Rounds each axis to the nearest multiple of the cell, halves upward.
  Vector2 SnapToGrid(const Vector2& d) const;

  // --- State, for the campaign and the tests -----------------------------
  int GetState() const { return m_stateMachine.GetCurrentState(); }
  bool CanBeAssembled() const { return m_artifact && m_playable; }
  const AABB2d& GetGridBox() const { return m_gridBox; }
  const Vector2& GetCellSize() const { return m_cellSize; }
  // Front first: the front is drawn on top and picked first.
  const std::vector<std::unique_ptr<Piece>>& GetPieces() const { return m_pieces; }
  const Piece* GetHeldPiece() const { return m_heldPiece; }

 private:
  friend class ArtifactMinigameTestPeer;
  void SetupStateMachine();
  void Playing_Entry();
  void RemoveInputHandler();
  void AddInputHandler();
  void PickPiece();
  void BeginDrag();
  void DragPiece();
  void DropPiece();
  void ShowResults();
  void Scatter();
  void DrawPieces();
  // The opaque part of a piece in canvas units.
  static AABB2d OpaqueBox(const Piece& piece);
  // Gives the artifact and moves on when it cannot be assembled.
  void CompleteAtOnce();

  AABB2d m_gridBox;
  Vector2 m_cellSize;
  std::vector<std::unique_ptr<Piece>> m_pieces;
  Piece* m_heldPiece = nullptr;
  Vector2 m_grab;  // the point of the held piece under the pointer, fractions of its size
  Artifact* m_artifact = nullptr;
  StateMachine<ArtifactMinigame, kNumStates, kNumEvents> m_stateMachine{kIdle, "<<Not Set>>"};
  Texture* m_background = nullptr;
  Texture* m_glow = nullptr;  // the artifact's outline
  std::unique_ptr<EffectEmitter> m_lockEmitter;
  std::unique_ptr<EffectEmitter> m_finishEmitter;
  bool m_playable = false;
  double m_lastFrameStep = 0.0;

  struct Subscriptions;
  std::unique_ptr<Subscriptions> m_subscriptions;
};

}  // namespace tesk
