/*
 * Runs a drag-and-drop assembly of one campaign artifact. The constructor turns each fragment into
 * a piece with a texture and a normalized box around its opaque texels, then lays the pieces in a
 * row near the bottom of the screen. A state machine runs the play: Begin moves Idle to Playing, a
 * press on a piece moves to Dragging, and the release moves back to Playing. Entering Playing
 * checks whether every piece sits at the grid box's top-left corner, and if so the game goes to
 * Finished and then to Done once the results dialog reports back. Mouse input is handled only
 * while a handler is registered, and the state callbacks add and remove that handler.
 */
#include "game/campaignmap/ArtifactMinigame.h"

#include <algorithm>
#include <boost/signals2/connection.hpp>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/image/Image.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/stats/StatsManager.h"

namespace tesk {

// When true, Draw outlines every grid cell and DrawPieces outlines the held piece's snapped spot
// in yellow.
GameVarBool ShowArtifactMinigameGrid("ShowArtifactMinigameGrid", false, false, "(No description)");
GameVarString ArtifactMinigameDefaultBackground("ArtifactMinigameDefaultBackground",
                                                "gfx/Artifacts/Artifact_minigame_background", false,
                                                "(No description)");
// The centre of the grid box; the box itself takes the size of the first piece's texture.
GameVarStreamableType<Vector2> ArtifactMinigameGridPosition("ArtifactMinigameGridPosition", Vector2(455.0f, 216.0f),
                                                            false, "The position of the center of the play area.");
// A count below 1 is treated as 1 when the cell size is computed, so the division never uses zero.
GameVarStreamableType<IntVector2> ArtifactMinigameGridSize("ArtifactMinigameGridSize", IntVector2(10, 10), false,
                                                           "The number of colums and rows in the grid");
// Multiplies the held piece's size on each update, capped at its texture's pixel size.
GameVarStreamableType<float> ArtifactMinigamePieceGrowthRate("ArtifactMinigamePieceGrowthRate", 1.05f, false,
                                                             "(No description)");

namespace {

constexpr char kBackground[] = "gfx/artifacts/Artifact_minigame_background";
// The game's screen box and play area, canvas units.
const AABB2d kScreenBox(0.0f, 0.0f, 910.0f, 512.0f);
// Spans x from -57 to 967, so the background overhangs the 910-wide screen box by 57 on each side.
const Vector2 kPlayAreaTopLeft(-57.0f, 0.0f);
const Vector2 kPlayAreaSize(1024.0f, 512.0f);

// Fires an event that carries a single named string parameter.
void FireNamed(const char* event, const char* key, const std::string& value) {
  NamedParams params;
  params.Set(key, value);
  EventSystem::Get().FireEvent(event, &params);
}

void PlaySoundCue(const char* name) { FireNamed("PlaySound", "Name", name); }

// The table's line for a piece put on the outline off its place.
constexpr char kShowMisplaced[] = "UIShowArtifactPieceMisplaced";
constexpr char kHideMisplaced[] = "UIHideArtifactPieceMisplaced";

void FireUI(const char* event) {
  NamedParams none;
  EventSystem::Get().FireEvent(event, &none);
}

// Strips leading '/' and '\' characters so the name is joined under the game data path rather than
// read as rooted.
std::string DataName(const std::string& name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  return name.substr(start);
}

// Returns null when there is no texture manager.
Texture* DataTexture(const std::string& name) {
  TextureManager* textures = TextureManager::Get();
  return textures ? textures->GetTexture(TeskPath("GameDataPath", DataName(name))) : nullptr;
}

// Reads a picture for its texels; false when it cannot be read texel by
// texel (missing, or a compressed format).
bool ReadPicture(const std::string& name, Image* image) {
  image->LoadWithAlpha(TeskPath("GameDataPath", DataName(name)), TeskPath());
  const ImageDataType type = image->GetDataType();
  return type >= IMAGE_DATA_GRAY && type <= IMAGE_DATA_RGBA && image->GetWidth() > 0 && image->GetHeight() > 0;
}

// Converts the mouse pixel to canvas units through the render window. It falls back to raw pixels
// when there is no window, and to the zero vector when there is no input system.
Vector2 MouseInCanvas() {
  PlatformInputSystem* input = GetInputSystem();
  if (!input) return Vector2();
  const std::pair<int, int> pixel = input->GetInputPair(INPUT_MOUSE_X, INPUT_MOUSE_Y);
  if (GameRenderWindow* window = GetRenderWindow()) return window->ScreenToView(IntVector2(pixel.first, pixel.second));
  return Vector2(static_cast<float>(pixel.first), static_cast<float>(pixel.second));
}

Vector2 Mul(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }

}  // namespace

// The scoped_connection disconnects the results handler when this struct is destroyed.
struct ArtifactMinigame::Subscriptions {
  boost::signals2::scoped_connection finished;
};

// m_gridBox starts as the whole screen box, and a playable artifact replaces it below.
ArtifactMinigame::ArtifactMinigame(const std::string& artifactName)
    : m_gridBox(kScreenBox), m_subscriptions(std::make_unique<Subscriptions>()) {
  ArtifactsManager* artifacts = GetArtifactsManager();
  m_artifact = artifacts ? artifacts->GetArtifact(artifactName) : nullptr;
  // The background is loaded before the artifact check so Draw still shows it when there is
  // nothing to assemble.
  m_background = DataTexture(kBackground);
  if (!m_artifact) {
    LogSystem::Get().LogColored(Rgba(255, 255, 0, 255),
                                "Warning: %s is not a valid artifact. Artifact Minigame could not load.\n",
                                artifactName.c_str());
    return;
  }

  m_playable = true;
  for (ArtifactFragment* fragment : m_artifact->GetFragments()) {
    auto piece = std::make_unique<Piece>();
    // Asked of the registry by name, so that they are tagged with the
    // loading channel the campaign opened for the minigame.
    piece->layerTexture = DataTexture(fragment->GetLayerTextureName());
    piece->lockedTexture = DataTexture(fragment->GetLockedTextureName());
    piece->layerName = fragment->GetLayerTextureName();
    // A single bad piece marks the whole game unplayable, but the loop goes on so every bad piece
    // is logged.
    if (!ComputeOpaqueBounds(piece->layerName, &piece->opaqueBounds) || !piece->layerTexture) {
      // A piece nobody could pick would leave the artifact unfinished for
      // ever: the artifact is given without its assembly.
      LogSystem::Get().LogColored(Rgba::kYellow,
                                  "Warning: the piece '%s' of the artifact %s has no opaque texel to pick; the "
                                  "artifact is given without its assembly.\n",
                                  piece->layerName.c_str(), m_artifact->GetName().c_str());
      m_playable = false;
    }
    m_pieces.push_back(std::move(piece));
  }
  if (m_pieces.empty()) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Warning: the artifact %s has no fragments; it is given without its assembly.\n",
                                m_artifact->GetName().c_str());
    m_playable = false;
  }
  // When unplayable, the emitters, the state machine and the subscription are never set up. Draw
  // returns before touching the emitters in that case.
  if (!m_playable) return;
  m_glow = DataTexture(m_artifact->GetTextureGlowName());

  // For example, a 400x300 texture centred at (455,216) gives a box from (255,66) to (655,366),
  // and a 10x10 grid gives 40x30 cells.
  const Vector2 size = m_pieces.front()->layerTexture->GetSize();
  const Vector2 centre = ArtifactMinigameGridPosition.value;
  m_gridBox = AABB2d(centre - size * 0.5f, centre + size * 0.5f);
  const IntVector2 grid = ArtifactMinigameGridSize.value;
  m_cellSize = Vector2(m_gridBox.GetWidth() / static_cast<float>(std::max(grid.x, 1)),
                       m_gridBox.GetHeight() / static_cast<float>(std::max(grid.y, 1)));
  // Scatter reads each piece's texture and opaque bounds, so it must run after the loop above has
  // filled them.
  Scatter();

  m_lockEmitter = std::make_unique<EffectEmitter>(centre, 0.0);
  m_finishEmitter = std::make_unique<EffectEmitter>(centre, 0.0);
  SetupStateMachine();
  // The lambda captures this, and the destructor resets the subscriptions first so the handler
  // cannot run on a destroyed object.
  m_subscriptions->finished = EventSystem::Get().RegisterMainThreadHandler(
      "FinishedViewingArtifactMinigameResults",
      [this](const NamedParams& params) { OnFinishedViewingArtifactMinigameResults(params); });
}

// The input handler also captures this, so it is removed as the last step.
ArtifactMinigame::~ArtifactMinigame() {
  m_subscriptions.reset();
  m_pieces.clear();
  m_heldPiece = nullptr;
  if (m_lockEmitter) m_lockEmitter->StopEffects();
  if (m_finishEmitter) m_finishEmitter->StopEffects();
  RemoveInputHandler();
}

// Playing's exit removes the input handler and Dragging's entry adds it again. Dragging's exit
// removes it, and Playing's entry adds it back unless the artifact is complete.
void ArtifactMinigame::SetupStateMachine() {
  auto& m = m_stateMachine;
  m.AddTransition(kIdle, kBegin, kPlaying);
  m.AddTransition(kDragging, kButtonReleased, kPlaying);
  m.AddTransition(kPlaying, kPiecePicked, kDragging);
  m.AddTransition(kPlaying, kAllInPlace, kFinished);
  m.AddTransition(kFinished, kResultsViewed, kDone);
  m.AddEnterCallback(kPlaying, &ArtifactMinigame::Playing_Entry);
  m.AddExitCallback(kPlaying, &ArtifactMinigame::RemoveInputHandler);
  m.AddEnterCallback(kDragging, &ArtifactMinigame::BeginDrag);
  m.AddUpdateCallback(kDragging, &ArtifactMinigame::DragPiece);
  m.AddExitCallback(kDragging, &ArtifactMinigame::DropPiece);
  m.AddEnterCallback(kFinished, &ArtifactMinigame::ShowResults);
}

// For a 4x4 picture whose opaque texels lie in columns 1 to 2 across all rows, bounds become
// (0.25,0)-(0.75,1). The maximum is exclusive because of the +1.
bool ArtifactMinigame::ComputeOpaqueBounds(const std::string& pictureName, AABB2d* bounds) {
  Image image;
  if (!ReadPicture(pictureName, &image)) return false;
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  int minX = width, minY = height, maxX = -1, maxY = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (image.GetPixelColor(x, y).a == 0) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  // maxX still at -1 means every texel is fully transparent.
  if (maxX < 0) return false;
  *bounds = AABB2d(static_cast<float>(minX) / width, static_cast<float>(minY) / height,
                   static_cast<float>(maxX + 1) / width, static_cast<float>(maxY + 1) / height);
  return true;
}

// The row spans heights 0.85 to 0.94 of the screen, so h is 46.08. Each piece is sized so that its
// opaque part, not its whole picture, is h tall with its true aspect ratio. For a 400x300 texture
// with opaque bounds (0.25,0.5)-(0.75,1), w is 61.44 and the size is (122.88,92.16).
void ArtifactMinigame::Scatter() {
  const Vector2 screenSize = kScreenBox.GetSize();
  Vector2 cursor = kScreenBox.mins + Vector2(0.0f, screenSize.y * 0.85f);
  const float h = (kScreenBox.mins.y + screenSize.y * 0.94f) - cursor.y;
  for (auto& piece : m_pieces) {
    const float aspect =
        static_cast<float>(piece->layerTexture->GetWidth()) / static_cast<float>(piece->layerTexture->GetHeight());
    const Vector2 opaque = piece->opaqueBounds.GetSize();
    const float w = (opaque.x / opaque.y) * aspect * h;
    piece->size = Vector2(w / opaque.x, h / opaque.y);
    // Offsets the position so the opaque part's top-left, not the picture's, lands on the cursor.
    piece->position = cursor - Mul(piece->size, piece->opaqueBounds.mins);
    cursor.x += w;
  }
  // Centres the row: half the width left over on the right is added to every piece.
  const float shift = (screenSize.x - cursor.x) * 0.5f;
  for (auto& piece : m_pieces) piece->position.x += shift;
}

// Begin takes one of three paths: it starts play, skips the step when there is no artifact, or
// hands the artifact over directly when it is unplayable.
void ArtifactMinigame::Begin() {
  FireUI(kHideMisplaced);  // a line left from an earlier table
  if (m_artifact && m_playable) m_stateMachine.HandleEvent(kBegin, this);
  PlaySoundCue("MenuMusic");
  if (!m_artifact) {
    // Nothing to assemble: the adventure goes on rather than waiting for a
    // result that never comes.
    NamedParams none;
    EventSystem::Get().FireEvent("NextCampaignStep", &none);
  } else if (!m_playable) {
    CompleteAtOnce();
  }
}

// Gives the artifact and advances the campaign without any assembly, as the results handler does
// after a finished game.
void ArtifactMinigame::CompleteAtOnce() {
  FireNamed("GiveArtifact", "Name", m_artifact->GetName());
  const StatsManager* stats = GetStatsManager();
  // The story name is the last completed artifact's name plus "ArtifactReceived", or just the
  // suffix when there is no stats manager.
  FireNamed("SetStory", "StoryName", (stats ? stats->GetLastCompletedArtifact() : std::string()) + "ArtifactReceived");
  NamedParams none;
  EventSystem::Get().FireEvent("NextCampaignStep", &none);
}

// Stores the step for Draw's emitters, then runs the current state's update callback, which is
// DragPiece while dragging.
void ArtifactMinigame::Update(float frameStep) {
  m_lastFrameStep = frameStep;
  m_stateMachine.Update(this);
}

// Both Playing_Entry and BeginDrag call this, and removing first keeps handlers from stacking.
void ArtifactMinigame::AddInputHandler() {
  PlatformInputSystem* input = GetInputSystem();
  if (!input) return;
  // One handler at a time under the minigame's key.
  input->RemoveInputHandlers(InputKeyFor(this));
  input->AddInputHandler([this](const InputEvent& event) { return OnInput(event); }, InputKeyFor(this));
}

void ArtifactMinigame::RemoveInputHandler() {
  if (PlatformInputSystem* input = GetInputSystem()) input->RemoveInputHandlers(InputKeyFor(this));
}

// Returning true consumes the event; false leaves it to other handlers.
bool ArtifactMinigame::OnInput(const InputEvent& event) {
  if (event.code != INPUT_MOUSE_BUTTON_LEFT) return false;
  // A dialog over the table (the assembly's tutorial) takes the mouse's
  // presses: its button answers a click. A piece held before it came is
  // still let go.
  if (IsTableCovered() && GetState() != kDragging) return false;
  if (event.type == INPUT_EVENT_PRESSED) {
    PickPiece();
    return true;
  }
  if (event.type == INPUT_EVENT_RELEASED) {
    m_stateMachine.HandleEvent(kButtonReleased, this);
    return true;
  }
  return false;
}

// True only when some screen other than the minigame's (compared case-insensitively) is on top. It
// is false when there is no UI or no active screen.
bool ArtifactMinigame::IsTableCovered() {
  GameUI* ui = GetGameUI();
  const UIScreen* top = ui ? ui->GetTopActiveScreen() : nullptr;
  return top && CompareNoCase(top->GetName(), "ArtifactMinigame") != 0;
}

// The completion check runs on each return to Playing, which means after every drop.
void ArtifactMinigame::Playing_Entry() {
  if (GameUI* ui = GetGameUI()) {
    UIScreen* screen = ui->FindScreen("ArtifactMinigame");
    if (!screen || !ui->IsScreenActive(screen)) ui->GotoScreen("ArtifactMinigame", "", {}, true);
  }
  const Vector2 target = m_gridBox.mins;
  for (const auto& piece : m_pieces) {
    // An exact compare holds because a snapped position on target is topLeft plus exactly 0 times
    // the cell size.
    if (piece->position.x != target.x || piece->position.y != target.y) {
      AddInputHandler();
      return;
    }
  }
  if (m_finishEmitter) m_finishEmitter->PlayEffect("Artifact_Minigame_finished");
  m_stateMachine.HandleEvent(kAllInPlace, this);
}

// m_pieces is kept topmost-first, so the first match is the piece drawn on top. A click on a
// transparent texel inside the bounds falls through to the pieces below.
void ArtifactMinigame::PickPiece() {
  const Vector2 cursor = MouseInCanvas();
  for (auto& piece : m_pieces) {
    if (piece->locked) continue;
    const float u = (cursor.x - piece->position.x) / piece->size.x;
    const float v = (cursor.y - piece->position.y) / piece->size.y;
    const AABB2d& b = piece->opaqueBounds;
    if (!(u >= b.mins.x && u <= b.maxs.x && v >= b.mins.y && v <= b.maxs.y)) continue;
    Image image;
    // The picture is read again from data on every press to test the texel under the pointer.
    if (!ReadPicture(piece->layerName, &image)) continue;
    // u = maxU (or v = maxV) lands one past the last texel: keep inside.
    const int x = std::clamp(static_cast<int>(u * image.GetWidth()), 0, image.GetWidth() - 1);
    const int y = std::clamp(static_cast<int>(v * image.GetHeight()), 0, image.GetHeight() - 1);
    if (image.GetPixelColor(x, y).a != 0) {
      m_heldPiece = piece.get();
      break;
    }
  }
  if (m_heldPiece) m_stateMachine.HandleEvent(kPiecePicked, this);
}

// Entered from PickPiece once m_heldPiece is set.
void ArtifactMinigame::BeginDrag() {
  FireUI(kHideMisplaced);
  // The point of the picture under the pointer at the press: it stays under
  // the pointer for the whole drag.
  if (m_heldPiece) {
    const Vector2 cursor = MouseInCanvas();
    m_grab = Vector2((cursor.x - m_heldPiece->position.x) / m_heldPiece->size.x,
                     (cursor.y - m_heldPiece->position.y) / m_heldPiece->size.y);
  }
  auto held = std::find_if(m_pieces.begin(), m_pieces.end(),
                           [this](const std::unique_ptr<Piece>& p) { return p.get() == m_heldPiece; });
  // Moves the held piece to the front and keeps the order of the others, so [A,B,C] with C picked
  // becomes [C,A,B]. The front is drawn last, so the held piece appears on top.
  if (held != m_pieces.end() && held != m_pieces.begin()) std::rotate(m_pieces.begin(), held, held + 1);
  AddInputHandler();
}

// Each update grows the size by the rate, for example 100, 105, 110.25 with 1.05, until it reaches
// the texture size. The grabbed point m_grab stays under the pointer as the piece grows.
void ArtifactMinigame::DragPiece() {
  if (!m_heldPiece) return;
  Piece& piece = *m_heldPiece;
  // Placed from where the pointer is now and the point grabbed, not moved
  // by the frame's mouse movement: a movement polled in a frame without an
  // update (frames and updates do not pair one to one) would otherwise be
  // lost, and the piece would slide away from the pointer.
  const Vector2 cursor = MouseInCanvas();
  const float rate = ArtifactMinigamePieceGrowthRate.value;
  piece.size.x = std::min(piece.size.x * rate, static_cast<float>(piece.layerTexture->GetWidth()));
  piece.size.y = std::min(piece.size.y * rate, static_cast<float>(piece.layerTexture->GetHeight()));
  piece.position = cursor - Mul(piece.size, m_grab);
}

// Rounds each axis to the nearest multiple of the cell size, with halves rounding up. With 40x30
// cells, (18,-14) becomes (0,0) and (25,-14) becomes (40,0). A zero cell leaves the axis
// unchanged.
Vector2 ArtifactMinigame::SnapToGrid(const Vector2& d) const {
  auto snap = [](float value, float cell) { return cell > 0.0f ? std::floor(value / cell + 0.5f) * cell : value; };
  return Vector2(snap(d.x, m_cellSize.x), snap(d.y, m_cellSize.y));
}

// Returns the screen-space box of the piece's opaque part at its current position and size.
AABB2d ArtifactMinigame::OpaqueBox(const Piece& piece) {
  return AABB2d(piece.position + Mul(piece.size, piece.opaqueBounds.mins),
                piece.position + Mul(piece.size, piece.opaqueBounds.maxs));
}

// Runs as Dragging's exit on button release.
void ArtifactMinigame::DropPiece() {
  RemoveInputHandler();
  if (!m_heldPiece) return;
  Piece& piece = *m_heldPiece;
  const Vector2 topLeft = m_gridBox.mins;
  const bool onOutline = OpaqueBox(piece).Overlaps(m_gridBox);
  // Only a drop whose opaque part overlaps the grid box snaps. A piece dropped elsewhere stays
  // where it was let go, with no message.
  if (onOutline) piece.position = topLeft + SnapToGrid(piece.position - topLeft);
  if (piece.position.x == topLeft.x && piece.position.y == topLeft.y) {
    if (m_lockEmitter) m_lockEmitter->PlayEffect("Artifact_minigame");
    PlaySoundCue("ArtifactPieceLocked");
    piece.locked = true;
  } else if (onOutline) {
    // Put on the outline where it does not belong: the table says so until
    // the next piece is taken.
    FireUI(kShowMisplaced);
  }
  m_heldPiece = nullptr;
}

// Finished's entry: the artifact is given here, and the campaign advances only once the results
// dialog reports it has been viewed.
void ArtifactMinigame::ShowResults() {
  NamedParams params;
  params.Set("Name", m_artifact->GetName());
  EventSystem::Get().FireEvent("GiveArtifact", &params);
  RemoveInputHandler();
  // params still holds Name, so this event carries both Name and Text.
  params.Set("Text", m_artifact->GetDisplayName() + " artifact completed!");
  EventSystem::Get().FireEvent("UISetArtifactCompletedText", &params);
  if (GameUI* ui = GetGameUI()) ui->PushDialog("ArtifactMinigameResults", {});
}

// Sets the story before moving to Done and then advances the campaign.
void ArtifactMinigame::OnFinishedViewingArtifactMinigameResults(const NamedParams&) {
  const StatsManager* stats = GetStatsManager();
  FireNamed("SetStory", "StoryName", (stats ? stats->GetLastCompletedArtifact() : std::string()) + "ArtifactReceived");
  m_stateMachine.HandleEvent(kResultsViewed, this);
  NamedParams none;
  EventSystem::Get().FireEvent("NextCampaignStep", &none);
}

// Draws back to front: background, glow over the grid box, optional grid, pieces, then effects.
void ArtifactMinigame::Draw() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  const Vector2 uv0(0.0f, 0.0f), uv1(1.0f, 1.0f), one(1.0f, 1.0f);
  if (m_background) {
    renderer->DrawTexturedRect2d(m_background, kPlayAreaTopLeft, kPlayAreaTopLeft + kPlayAreaSize, uv0, uv1, 0.0f, one,
                                 Rgba::kWhite);
  }
  // This return also protects the emitter calls below, because the emitters exist only for a
  // playable artifact.
  if (!m_artifact || !m_playable) return;
  if (m_glow) {
    renderer->DrawTexturedRect2d(m_glow, m_gridBox.mins, m_gridBox.maxs, uv0, uv1, 0.0f, one, Rgba::kWhite);
  }
  if (ShowArtifactMinigameGrid.value) {
    const IntVector2 grid = ArtifactMinigameGridSize.value;
    for (int i = 0; i < grid.x; ++i) {
      for (int j = 0; j < grid.y; ++j) {
        const Vector2 corner = m_gridBox.mins + Vector2(i * m_cellSize.x, j * m_cellSize.y);
        renderer->DrawAABB2d(corner, corner + m_cellSize, Rgba::kWhite, false);
      }
    }
  }
  DrawPieces();

  // The effects run on the frame step the campaign last gave Update.
  m_lockEmitter->Update(m_lastFrameStep);
  m_finishEmitter->Update(m_lastFrameStep);
  m_lockEmitter->Draw();
  m_finishEmitter->Draw();
}

void ArtifactMinigame::DrawPieces() {
  PlatformRenderer* renderer = GetRenderer();
  const Vector2 uv0(0.0f, 0.0f), uv1(1.0f, 1.0f), one(1.0f, 1.0f);
  // Over the outline, a translucent copy of the held piece, at its current size, shows where a
  // release would snap it.
  if (m_heldPiece && OpaqueBox(*m_heldPiece).Overlaps(m_gridBox)) {
    const Vector2 snapped = m_gridBox.mins + SnapToGrid(m_heldPiece->position - m_gridBox.mins);
    if (ShowArtifactMinigameGrid.value) {
      renderer->DrawAABB2d(snapped, snapped + m_heldPiece->size, Rgba(255, 255, 0, 255), false);
    }
    renderer->DrawTexturedRect2d(m_heldPiece->layerTexture, snapped, snapped + m_heldPiece->size, uv0, uv1, 0.0f, one,
                                 Rgba(255, 255, 255, 100));
  }
  // Locked pieces are drawn first so that loose pieces lie over them. A locked piece with no
  // locked texture is not drawn at all.
  for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) {
    const Piece& piece = **it;
    if (piece.locked && piece.lockedTexture) {
      renderer->DrawTexturedRect2d(piece.lockedTexture, piece.position, piece.position + piece.size, uv0, uv1, 0.0f,
                                   one, Rgba::kWhite);
    }
  }
  // Drawn in reverse so the front of m_pieces, which holds the held or last-picked piece, ends up
  // on top.
  for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) {
    const Piece& piece = **it;
    if (!piece.locked) {
      renderer->DrawTexturedRect2d(piece.layerTexture, piece.position, piece.position + piece.size, uv0, uv1, 0.0f, one,
                                   Rgba::kWhite);
    }
  }
}

}  // namespace tesk
