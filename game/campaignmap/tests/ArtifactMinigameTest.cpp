// The artifact minigame on generated 16 x 16 layer pictures: where the
// pieces start, which piece a press picks, how a drop snaps and locks, the
// completion with its results, and the artifacts that cannot be assembled.
// Pieces are moved by mouse events through a test input system.
#include "engine/core/console/GameVar.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaignmap/ArtifactMinigame.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"
#include "game/campaignmap/tests/TestInputSystem.h"
#include "game/campaignmap/tests/TestScreenStack.h"

namespace tesk {
extern GameVarStreamableType<IntVector2> ArtifactMinigameGridSize;
extern GameVarStreamableType<float> ArtifactMinigamePieceGrowthRate;

class ArtifactMinigameTestPeer {
 public:
  explicit ArtifactMinigameTestPeer(ArtifactMinigame& game) : m_game(game) {}
  ArtifactMinigame::Piece& Piece(std::size_t i) { return *m_game.m_pieces[i]; }

 private:
  ArtifactMinigame& m_game;
};

namespace maptests {
namespace {

// A 16 x 16 RGBA picture, opaque (alpha 255) where the mask says so.
template <class Mask>
std::string LayerPng(Mask opaque) {
  ImageData image;
  std::uint8_t* p = image.Allocate(16 * 16 * 4, IMAGE_DATA_RGBA, 16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* px = p + (y * 16 + x) * 4;
      px[0] = 200, px[1] = 150, px[2] = 50;
      px[3] = opaque(x, y) ? 255 : 0;
    }
  }
  std::vector<std::uint8_t> bytes;
  Factory<ImageDataLoadSave>::Create("png")->Encode(image, "layer", bytes);
  return std::string(bytes.begin(), bytes.end());
}

class ArtifactMinigameTest : public MapWorld {
 protected:
  ArtifactMinigameTest()
      : spy({"GiveArtifact", "UISetArtifactCompletedText", "SetStory", "NextCampaignStep", "PlaySound"}) {
    // Scarab: the top-left quarter, the top-right quarter, the bottom half.
    AddLayer("scarab", 1, [](int x, int y) { return x < 8 && y < 8; });
    AddLayer("scarab", 2, [](int x, int y) { return x >= 8 && y < 8; });
    AddLayer("scarab", 3, [](int, int y) { return y >= 8; });
    // Eye: one piece, two opaque corners with a clear middle.
    AddLayer("eye", 1, [](int x, int y) { return (x < 4 && y < 4) || (x >= 12 && y >= 12); });
    // Blank: a layer without any opaque texel.
    AddLayer("blank", 1, [](int, int) { return false; });
    for (const char* prefix : {"scarab", "eye", "blank", "none"}) {
      files.Add(std::string("gfx/artifacts/") + prefix + "_glow.png", Png(16, 16));
    }
    files.Add("gfx/artifacts/Artifact_minigame_background.png", Png(32, 16));
    artifacts.LoadText(Block("Scarab", "The Golden Scarab", 3, "scarab") + Block("Eye", "Eye", 1, "eye") +
                           Block("Blank", "Blank", 1, "blank") + Block("Empty", "Empty", 0, "none"),
                       "Artifacts.txt");
    saveGrid = ArtifactMinigameGridSize.value;
    saveGrowth = ArtifactMinigamePieceGrowthRate.value;
  }
  ~ArtifactMinigameTest() override {
    game.reset();
    ArtifactMinigameGridSize.value = saveGrid;
    ArtifactMinigamePieceGrowthRate.value = saveGrowth;
  }

  template <class Mask>
  void AddLayer(const std::string& prefix, int index, Mask opaque) {
    const std::string base = "gfx/artifacts/" + prefix + "_layer_0" + std::to_string(index);
    files.Add(base + ".png", LayerPng(opaque));
    files.Add(base + "_locked.png", LayerPng(opaque));
    files.Add("gfx/artifacts/" + prefix + "_0" + std::to_string(index) + ".png", Png(8, 8));
  }
  static std::string Block(const char* name, const char* display, int fragments, const char* prefix) {
    return std::string("Artifact ") + name + " { DisplayName \"" + display + "\" NumberOfFragments " +
           std::to_string(fragments) + " TexturePath \"gfx/artifacts/\" TextureFragmentPrefix \"" + prefix +
           "\" TextureNormal \"" + prefix + "_glow\" TextureHighlight \"" + prefix + "_glow\" TextureGlow \"" + prefix +
           "_glow\" }\n";
  }

  ArtifactMinigame& Start(const std::string& artifact) {
    peer.lastCompletedArtifact() = artifact;
    game = std::make_unique<ArtifactMinigame>(artifact);
    game->Begin();
    return *game;
  }
  // One frame: the mouse's events, then the minigame's update.
  void Frame() {
    mouse.Frame();
    game->Update(0.016f);
  }
  // Presses the button at the point, holds it still until the piece has
  // grown to full size, and answers the held piece's position then.
  Vector2 Grab(const Vector2& point) {
    mouse.MoveTo(static_cast<int>(point.x), static_cast<int>(point.y));
    Frame();
    mouse.Press();
    Frame();
    for (int i = 0; i < 200; ++i) Frame();
    return game->GetHeldPiece() ? game->GetHeldPiece()->position : Vector2(-1, -1);
  }
  // Moves the held piece so that its top-left corner lands nearest to the
  // grid's (whole mouse steps), then releases.
  void DragHomeAndDrop(const Vector2& heldAt, const Vector2& grab) {
    const Vector2 move = game->GetGridBox().mins - heldAt;
    mouse.MoveTo(static_cast<int>(grab.x + std::round(move.x)), static_cast<int>(grab.y + std::round(move.y)));
    Frame();
    mouse.Release();
    Frame();
  }
  // A point over the opaque part of the piece.
  static Vector2 OpaqueCentre(const ArtifactMinigame::Piece& p) {
    return p.position + Vector2(p.size.x * (p.opaqueBounds.mins.x + p.opaqueBounds.maxs.x) * 0.5f,
                                p.size.y * (p.opaqueBounds.mins.y + p.opaqueBounds.maxs.y) * 0.5f);
  }

  TestInputSystem mouse;
  ArtifactsManager artifacts;
  EventSpy spy;
  std::unique_ptr<ArtifactMinigame> game;
  IntVector2 saveGrid;
  float saveGrowth = 1.05f;
};

TEST_F(ArtifactMinigameTest, PiecesStartSideBySideInOneCentredRowWithTheirOpaqueBounds) {
  ArtifactMinigame& g = Start("Scarab");
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kPlaying);
  EXPECT_EQ(g.GetGridBox(), AABB2d(447, 208, 463, 224));
  EXPECT_EQ(Vec(g.GetCellSize()), Vec({1.6f, 1.6f}));
  ASSERT_EQ(g.GetPieces().size(), 3u);
  const AABB2d bounds[] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 1, 1}};
  const float h = 512.0f * 0.09f;
  float left = 0.0f;
  std::vector<AABB2d> opaque;
  for (std::size_t i = 0; i < 3; ++i) {
    const ArtifactMinigame::Piece& p = *g.GetPieces()[i];
    EXPECT_EQ(p.opaqueBounds, bounds[i]) << i;
    EXPECT_FALSE(p.locked);
    const Vector2 top = p.position + Vector2(p.size.x * p.opaqueBounds.mins.x, p.size.y * p.opaqueBounds.mins.y);
    const Vector2 bottom = p.position + Vector2(p.size.x * p.opaqueBounds.maxs.x, p.size.y * p.opaqueBounds.maxs.y);
    EXPECT_NEAR(top.y, 512.0f * 0.85f, 1e-3f) << i;
    EXPECT_NEAR(bottom.y - top.y, h, 1e-3f) << i;
    if (i > 0) {
      EXPECT_NEAR(top.x, left, 1e-3f) << "pieces stand side by side, " << i;
    }
    left = bottom.x;
    opaque.push_back(AABB2d(top, bottom));
  }
  // The quarters are square (h wide), the half twice as wide; the row is centred.
  EXPECT_NEAR(opaque[0].GetWidth(), h, 1e-3f);
  EXPECT_NEAR(opaque[2].GetWidth(), 2 * h, 1e-3f);
  EXPECT_NEAR(opaque[0].mins.x, 910.0f - opaque[2].maxs.x, 1e-3f);
}

TEST_F(ArtifactMinigameTest, DraggingEveryPieceHomeAssemblesTheArtifact) {
  ArtifactMinigame& g = Start("Scarab");
  for (int round = 0; round < 3; ++round) {
    // The front-most loose piece.
    const ArtifactMinigame::Piece* loose = nullptr;
    for (const auto& p : g.GetPieces()) {
      if (!p->locked) loose = loose ? loose : p.get();
    }
    ASSERT_NE(loose, nullptr);
    const Vector2 grab = OpaqueCentre(*loose);
    const Vector2 heldAt = Grab(grab);
    ASSERT_EQ(g.GetHeldPiece(), loose) << round;
    EXPECT_EQ(Vec(loose->size), Vec({16, 16})) << "grown to the picture's size";
    DragHomeAndDrop(heldAt, Vector2(std::floor(grab.x), std::floor(grab.y)));
    EXPECT_TRUE(loose->locked) << round;
    EXPECT_EQ(Vec(loose->position), Vec(g.GetGridBox().mins));
  }
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kFinished);
  EXPECT_EQ(spy.Count("PlaySound"), 4u) << "MenuMusic and three locks";
  EXPECT_TRUE(spy.Heard("GiveArtifact"));
  EXPECT_FALSE(spy.Heard("NextCampaignStep")) << "the results are still shown";

  Fire("FinishedViewingArtifactMinigameResults");
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kDone);
  EXPECT_TRUE(spy.Heard("SetStory"));
  EXPECT_TRUE(spy.Heard("NextCampaignStep"));
}

// Frames and updates do not pair one to one: the pointer may move over
// several polls between two updates (or over none). The point pressed stays
// under the pointer all the same, and the piece lands where it is dropped.
TEST_F(ArtifactMinigameTest, AHeldPieceStaysUnderThePointerWhenPollsAndUpdatesDoNotPair) {
  ArtifactMinigame& g = Start("Scarab");
  ArtifactMinigameTestPeer peer(g);
  const Vector2 press(std::floor(OpaqueCentre(peer.Piece(0)).x), std::floor(OpaqueCentre(peer.Piece(0)).y));
  const Vector2 grab((press.x - peer.Piece(0).position.x) / peer.Piece(0).size.x,
                     (press.y - peer.Piece(0).position.y) / peer.Piece(0).size.y);
  mouse.MoveTo(static_cast<int>(press.x), static_cast<int>(press.y));
  mouse.Frame();
  mouse.Press();
  Frame();
  ASSERT_EQ(g.GetHeldPiece(), &peer.Piece(0));
  // Moves polled in frames without an update, then updates without moves.
  const Vector2 steps[] = {{-30, -40}, {-25, -60}, {10, -80}, {-5, -20}};
  Vector2 cursor = press;
  for (const Vector2& step : steps) {
    cursor += step;
    mouse.MoveTo(static_cast<int>(cursor.x), static_cast<int>(cursor.y));
    mouse.Frame();
    mouse.Frame();
    for (int i = 0; i < 3; ++i) g.Update(0.016f);
    const ArtifactMinigame::Piece& p = peer.Piece(0);
    EXPECT_NEAR(p.position.x + p.size.x * grab.x, cursor.x, 1e-3f) << "the pressed point left the pointer";
    EXPECT_NEAR(p.position.y + p.size.y * grab.y, cursor.y, 1e-3f) << "the pressed point left the pointer";
  }
  for (int i = 0; i < 200; ++i) g.Update(0.016f);
  EXPECT_EQ(Vec(peer.Piece(0).size), Vec({16, 16}));
  // Dropped with the pressed point where it lies in the whole picture.
  const Vector2 home = g.GetGridBox().mins + Vector2(16 * grab.x, 16 * grab.y);
  mouse.MoveTo(static_cast<int>(std::round(home.x)), static_cast<int>(std::round(home.y)));
  mouse.Frame();
  mouse.Frame();
  g.Update(0.016f);
  mouse.Release();
  Frame();
  EXPECT_TRUE(peer.Piece(0).locked);
  EXPECT_EQ(Vec(peer.Piece(0).position), Vec(g.GetGridBox().mins));
}

TEST_F(ArtifactMinigameTest, ResultsGiveTheArtifactAndShowItsDisplayNameCompleted) {
  std::vector<std::string> texts;
  std::string story;
  boost::signals2::scoped_connection text =
      EventSystem::Get().RegisterHandler("UISetArtifactCompletedText", [&](const NamedParams& p) {
        std::string t, name;
        p.Get("Text", &t);
        p.Get("Name", &name);
        texts.push_back(name + ": " + t);
      });
  boost::signals2::scoped_connection storyEvent =
      EventSystem::Get().RegisterHandler("SetStory", [&](const NamedParams& p) { p.Get("StoryName", &story); });
  ArtifactMinigame& g = Start("Eye");
  ArtifactMinigameTestPeer peer(g);
  // Inside the eye's top-left block (its middle is clear).
  const Vector2 corner = peer.Piece(0).position + peer.Piece(0).size * 0.1f;
  mouse.MoveTo(static_cast<int>(corner.x), static_cast<int>(corner.y));
  mouse.Press();
  mouse.Frame();
  ASSERT_EQ(g.GetState(), ArtifactMinigame::kDragging);
  peer.Piece(0).position = g.GetGridBox().mins;
  mouse.Release();
  mouse.Frame();
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kFinished) << "one piece: done as soon as it locks";
  EXPECT_EQ(texts, std::vector<std::string>{"Eye: Eye artifact completed!"});
  Fire("FinishedViewingArtifactMinigameResults");
  EXPECT_EQ(story, "EyeArtifactReceived");
}

// The drop of a piece whose top-left corner lies `offset` cells from the
// grid's top-left corner on both axes.
TEST_F(ArtifactMinigameTest, ADropLocksWithinHalfACellOfItsPlace) {
  struct Case {
    IntVector2 grid;
    float offset;  // in cells
    bool locks;
  };
  const Case cases[] = {
      {{4, 4}, 0.49f, true},   {{4, 4}, 0.5f, false},   {{4, 4}, -0.5f, true},
      {{4, 4}, -0.51f, false}, {{10, 10}, 0.49f, true}, {{10, 10}, 1.0f, false},
      {{1, 1}, 0.49f, true},   {{1, 1}, -0.5f, true},   {{1, 1}, 0.5f, false},
  };
  for (const Case& c : cases) {
    ArtifactMinigameGridSize.value = c.grid;
    ArtifactMinigame& g = Start("Scarab");
    ArtifactMinigameTestPeer peer(g);
    const Vector2 press = OpaqueCentre(peer.Piece(0));
    mouse.MoveTo(static_cast<int>(press.x), static_cast<int>(press.y));
    mouse.Press();
    mouse.Frame();
    ASSERT_EQ(g.GetHeldPiece(), &peer.Piece(0));
    const float cell = 16.0f / c.grid.x;
    peer.Piece(0).position = g.GetGridBox().mins + Vector2(c.offset * cell, c.offset * cell);
    mouse.Release();
    mouse.Frame();
    EXPECT_EQ(peer.Piece(0).locked, c.locks) << c.grid.x << " cells, offset " << c.offset;
    if (!c.locks) {
      const float snapped = std::floor(c.offset + 0.5f) * cell;
      EXPECT_EQ(Vec(peer.Piece(0).position), Vec(g.GetGridBox().mins + Vector2(snapped, snapped)))
          << "snapped to the nearest cell, " << c.offset;
    }
    EXPECT_EQ(g.GetState(), ArtifactMinigame::kPlaying);
  }
}

// A piece put on the outline off its place (the other half of the artifact)
// snaps and stays, and the table says it is not its place; the line goes
// with the next piece taken and does not come for a piece put home or
// beside the outline.
TEST_F(ArtifactMinigameTest, APiecePutOnTheOutlineOffItsPlaceIsToldSo) {
  ArtifactMinigameGridSize.value = IntVector2(4, 4);
  EventSpy lines({"UIShowArtifactPieceMisplaced", "UIHideArtifactPieceMisplaced"});
  ArtifactMinigame& g = Start("Scarab");
  EXPECT_EQ(lines.heard, std::vector<std::string>{"UIHideArtifactPieceMisplaced"}) << "the table starts without it";
  ArtifactMinigameTestPeer peer(g);
  struct Case {
    const char* what;
    Vector2 offset;  // of the piece's top-left corner from the grid's
    bool told;
  };
  const Case cases[] = {
      {"the other half of the outline", {8.0f, 0.0f}, true},
      {"home", {0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lines.heard.clear();
    Grab(OpaqueCentre(peer.Piece(0)));
    ASSERT_EQ(g.GetHeldPiece(), &peer.Piece(0));
    EXPECT_EQ(lines.heard, std::vector<std::string>{"UIHideArtifactPieceMisplaced"});
    peer.Piece(0).position = g.GetGridBox().mins + c.offset;
    mouse.Release();
    mouse.Frame();
    EXPECT_EQ(peer.Piece(0).locked, !c.told);
    EXPECT_EQ(Vec(peer.Piece(0).position), Vec(g.GetGridBox().mins + c.offset)) << "snapped where put";
    EXPECT_EQ(lines.Heard("UIShowArtifactPieceMisplaced"), c.told);
  }
  // Beside the outline: nothing said.
  lines.heard.clear();
  Grab(OpaqueCentre(peer.Piece(1)));
  peer.Piece(1).position = g.GetGridBox().mins + Vector2(40.0f, 40.0f);
  mouse.Release();
  mouse.Frame();
  EXPECT_FALSE(lines.Heard("UIShowArtifactPieceMisplaced"));
}

TEST_F(ArtifactMinigameTest, APieceTouchingTheGridSnapsOneWhollyOutsideStaysWhereDroppedAtItsGrownSize) {
  ArtifactMinigameGridSize.value = IntVector2(4, 4);
  ArtifactMinigame& g = Start("Scarab");
  ArtifactMinigameTestPeer peer(g);
  // Piece 0's opaque part is its top-left quarter: put that quarter's right
  // edge on the grid's left edge.
  const Vector2 grab = Grab(OpaqueCentre(peer.Piece(0)));
  ASSERT_EQ(g.GetHeldPiece(), &peer.Piece(0));
  const Vector2 touching = g.GetGridBox().mins + Vector2(-8.0f, 1.0f);
  peer.Piece(0).position = touching;
  mouse.Release();
  mouse.Frame();
  EXPECT_EQ(Vec(peer.Piece(0).position), Vec(g.GetGridBox().mins + Vector2(-8.0f, 0.0f))) << "snapped";

  (void)grab;
  Grab(OpaqueCentre(peer.Piece(0)));
  const Vector2 outside = g.GetGridBox().mins + Vector2(-8.5f, 3.25f);
  peer.Piece(0).position = outside;
  mouse.Release();
  mouse.Frame();
  EXPECT_EQ(Vec(peer.Piece(0).position), Vec(outside));
  EXPECT_EQ(Vec(peer.Piece(0).size), Vec({16, 16}));
  EXPECT_FALSE(peer.Piece(0).locked);
}

TEST_F(ArtifactMinigameTest, APieceDroppedHomeBeforeItHasGrownLocksAtItsSize) {
  ArtifactMinigame& g = Start("Scarab");
  ArtifactMinigameTestPeer peer(g);
  ArtifactMinigame::Piece& piece = peer.Piece(1);
  piece.size = Vector2(8, 8);  // half its picture's size, clear of the others
  piece.position = Vector2(100, 100);
  const Vector2 press = OpaqueCentre(piece);
  mouse.MoveTo(static_cast<int>(press.x), static_cast<int>(press.y));
  Frame();
  mouse.Press();
  Frame();
  Frame();
  ASSERT_EQ(g.GetHeldPiece(), &piece);
  const Vector2 size = piece.size;
  EXPECT_NEAR(size.x, 8 * 1.05f * 1.05f, 1e-4f) << "grows by the rate once per update";
  piece.position = g.GetGridBox().mins;
  mouse.Release();
  mouse.Frame();
  EXPECT_TRUE(piece.locked);
  EXPECT_EQ(Vec(piece.size), Vec(size));
}

TEST_F(ArtifactMinigameTest, APressPicksThroughClearTexelsAndNeverPicksALockedPiece) {
  ArtifactMinigame& g = Start("Scarab");
  ArtifactMinigameTestPeer peer(g);
  // Stack all three at full size at one place (piece 0 on top).
  const Vector2 at(100.0f, 100.0f);
  for (std::size_t i = 0; i < 3; ++i) {
    peer.Piece(i).position = at;
    peer.Piece(i).size = Vector2(16, 16);
  }
  // Under (12, 4) piece 0 (the top-left quarter) is clear; piece 1 is not.
  const ArtifactMinigame::Piece* beneath = &peer.Piece(1);
  mouse.MoveTo(112, 104);
  mouse.Press();
  mouse.Frame();
  EXPECT_EQ(g.GetHeldPiece(), beneath);
  EXPECT_EQ(g.GetPieces().front().get(), beneath) << "the held piece comes to the front";
  mouse.Release();
  mouse.Frame();

  // Lock the top-right quarter home, then press where only it is opaque.
  const ArtifactMinigame::Piece* topRight = nullptr;
  for (const auto& p : g.GetPieces()) {
    if (p->opaqueBounds.mins.x == 0.5f) topRight = p.get();
  }
  ASSERT_NE(topRight, nullptr);
  mouse.MoveTo(112, 104);
  mouse.Press();
  mouse.Frame();
  ASSERT_EQ(g.GetHeldPiece(), topRight);
  const_cast<ArtifactMinigame::Piece*>(topRight)->position = g.GetGridBox().mins;
  mouse.Release();
  mouse.Frame();
  ASSERT_TRUE(topRight->locked);
  const Vector2 home = g.GetGridBox().mins + Vector2(12, 4);
  mouse.MoveTo(static_cast<int>(home.x), static_cast<int>(home.y));
  mouse.Press();
  mouse.Frame();
  EXPECT_EQ(g.GetHeldPiece(), nullptr);
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kPlaying);

  // Locked pieces are drawn beneath every loose one.
  renderer.Get().ClearCalls();
  g.Draw();
  std::vector<std::string> pieces;
  for (const std::string& call : renderer.Get().CallsStartingWith("Picture")) {
    if (call.find("_layer_") != std::string::npos) pieces.push_back(call.substr(0, call.find(" at ")));
  }
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "Picture gfx/artifacts/scarab_layer_02_locked");
}

TEST_F(ArtifactMinigameTest, ADialogOverTheTableTakesTheMouseAndAHeldPieceIsStillLetGo) {
  TestScreenStack screens(
      "screen ArtifactMinigame { }\n"
      "screen ArtifactAssemblyTutorial { widget Button Ok { mins 370 300 size 170 44 } }\n");
  ArtifactMinigame& g = Start("Scarab");
  screens.Settle();
  ASSERT_EQ(screens.Top(), "ArtifactMinigame");
  const Vector2 at = OpaqueCentre(*g.GetPieces().front());
  mouse.MoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
  Frame();
  // The assembly's tutorial over the table: its button, not a piece under
  // it, answers the press and the release.
  screens.Push("ArtifactAssemblyTutorial");
  EXPECT_FALSE(g.OnInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_FALSE(g.OnInput(InputEvent{2, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_EQ(g.GetHeldPiece(), nullptr);
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kPlaying);
  // Read and gone: the table takes the press again.
  screens.Pop();
  mouse.Press();
  Frame();
  ASSERT_NE(g.GetHeldPiece(), nullptr);
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kDragging);
  // A dialog that comes while a piece is held does not keep it held.
  screens.Push("ArtifactAssemblyTutorial");
  mouse.Release();
  Frame();
  EXPECT_EQ(g.GetHeldPiece(), nullptr);
  EXPECT_EQ(g.GetState(), ArtifactMinigame::kPlaying);
}

TEST_F(ArtifactMinigameTest, APressOnTheLastTexelColumnStaysInsideThePicture) {
  ArtifactMinigame& g = Start("Eye");
  ArtifactMinigameTestPeer peer(g);
  // The eye's opaque bounds reach the right and bottom edges (maxU = maxV = 1).
  peer.Piece(0).position = Vector2(200, 200);
  peer.Piece(0).size = Vector2(16, 16);
  mouse.MoveTo(216, 216);
  mouse.Press();
  mouse.Frame();
  EXPECT_EQ(g.GetHeldPiece(), &peer.Piece(0)) << "u = maxU reads the last column";
}

TEST_F(ArtifactMinigameTest, ArtifactsThatCannotBeAssembledMoveTheAdventureOn) {
  struct Case {
    const char* artifact;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"Empty", {"PlaySound", "GiveArtifact", "SetStory", "NextCampaignStep"}},
      {"Blank", {"PlaySound", "GiveArtifact", "SetStory", "NextCampaignStep"}},
      {"Unknown", {"PlaySound", "NextCampaignStep"}},
  };
  for (const Case& c : cases) {
    spy.heard.clear();
    ArtifactMinigame& g = Start(c.artifact);
    EXPECT_FALSE(g.CanBeAssembled()) << c.artifact;
    EXPECT_EQ(spy.heard, c.heard) << c.artifact;
    EXPECT_EQ(g.GetState(), ArtifactMinigame::kIdle);
    mouse.MoveTo(455, 216);
    mouse.Press();
    mouse.Frame();
    EXPECT_EQ(g.GetHeldPiece(), nullptr) << "no input is taken";
    renderer.Get().ClearCalls();
    g.Draw();
    const std::vector<std::string> calls = renderer.Get().CallsStartingWith("Picture");
    ASSERT_EQ(calls.size(), 1u) << c.artifact;
    EXPECT_NE(calls[0].find("Artifact_minigame_background"), std::string::npos);
  }
}

}  // namespace
}  // namespace maptests
}  // namespace tesk
