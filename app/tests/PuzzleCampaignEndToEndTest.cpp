// The puzzle campaign as a player meets it, with the mouse, in the running
// game under X. At the console only what long play gives: the Sphinx and the
// cities on the way to its pieces (Zemti, Memphis, Tyre, Ugarit, Babylon,
// Samarkand). Then, by mouse: Play, Puzzles shows every puzzle shut and
// says what opens the first (every city of its region; a pick does
// nothing). With the rest of that region's cities visited, the first puzzle
// opens: it is solved by aiming at what the window shows (its five shots:
// a red, a wild ball, a fireball, a colour replacer, a green); its tally's
// "Next" stops at the second, shut until its region's cities are visited,
// and says so. Once they are, the puzzles open at the second, whose one shot
// fired where no ball is fails it.
// The lost puzzle's box shows no hit and leaves out the records a puzzle has
// not (the longest stay, the canopic jars); the statistics screen and the
// player's file show the same shots as before the puzzles (a puzzle's shots
// stay out of the lifetime counters).
// A second player solves every puzzle (with the developer's F3) from the
// first to the last, led by "Next" until it stops at the shut third one;
// with its region visited the third opens, and solving it completes the
// campaign (the statistics and the player's file count it); with every city
// forgotten the solved puzzles still open for replay.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "app/tests/CanvasPixels.h"
#include "app/tests/ProfileStatsBytes.h"
#include "app/tests/ScreenAimer.h"
#include "engine/image/ImageData.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using Stack = std::vector<std::string>;
using tesk::ImageData;
using tesk::testing::BallColour;
using tesk::testing::PixelX;
using tesk::testing::PixelY;
using tesk::testing::SeenBall;

// Canvas points of the menus.
constexpr float kPlayX = 455, kPlayY = 182;
constexpr float kModePuzzleX = 455, kModePuzzleY = 274;
constexpr float kStatisticsX = 660, kStatisticsY = 310;
constexpr float kLeftThumbX = 319, kLeftThumbY = 219;

const Stack kPuzzleHud = {"Playing", "Puzzle_Hud"};
constexpr const char* kPlayBegins = "SceneViewport EVENT: StartPlaying";

std::size_t CountOccurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The lifetime shots and misses saved in the player's file.
struct SavedShots {
  std::uint32_t shots = 0, misses = 0;
};
std::optional<SavedShots> ReadSavedShots(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  const std::size_t at = tesk::testing::GlobalStatsAt(all);
  if (at == 0) return std::nullopt;
  SavedShots saved;
  std::memcpy(&saved.shots, all.data() + at + 9 * 4, 4);
  std::memcpy(&saved.misses, all.data() + at + 10 * 4, 4);
  return saved;
}

// Where a box of a screenshot shows text (dark on the parchment).
struct InkSpan {
  int pixels = 0;
  int left = 1 << 30, right = -1;
};

class PuzzleCampaignEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path Data() const { return program.parent_path() / "data"; }

  void Keep(Game& game, const std::string& name) {
    game.Screenshot(folder / name);
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(folder / name, fs::path(keep) / name, fs::copy_options::overwrite_existing, ignored);
    }
  }

  static void Click(Game& game, float x, float y) { game.Click(PixelX(x), PixelY(y)); }

  // A first start: the player `name` is made and given, at the console,
  // what long play gives (`gifts`); then the game is closed.
  void NewPlayerWith(const std::string& name, const std::string& gifts) {
    Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", gifts}), folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer(name)) << game.Output();
    game.Keys("F6");
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << game.Output();
  }

  // Main menu -> Play -> Puzzles.
  static void OpenPuzzles(Game& game) {
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kPlayX, kPlayY);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModePuzzleX, kModePuzzleY);
    ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
  }

  // Until the level's play begins: the how-to-play page and the
  // introductions read on with their buttons.
  void PastIntroductions(Game& game, std::size_t begunBefore) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack() << "\n" << game.Output();
      if (CountOccurrences(game.Log(), kPlayBegins) > begunBefore) break;
      const std::optional<Stack> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      if (stack->size() == 3 && Stack(stack->begin(), stack->end() - 1) == kPuzzleHud &&
          (stack->back().rfind("HowToPlay", 0) == 0 || stack->back().rfind("Introduce", 0) == 0)) {
        ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), stack->back()));
      }
    }
    ASSERT_TRUE(game.WaitForStack(kPuzzleHud)) << game.LastStack();
  }

  // From a won puzzle's play, past the pages before it (a new rank), to the
  // puzzle campaign's tally.
  void ToTheTally(Game& game, const std::string& name) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack() << "\n" << game.Output();
      const std::optional<Stack> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      ASSERT_NE(stack->back(), "GameOver") << name << " was lost";
      if (stack->back() == "EndOfLevelPuzzleCampaign") break;
      if (stack->size() == 3 && Stack(stack->begin(), stack->end() - 1) == kPuzzleHud) {
        Keep(game, name + "-page-" + stack->back() + ".png");
        ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), stack->back()));
      }
    }
    ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "EndOfLevelPuzzleCampaign"})) << game.LastStack();
    Keep(game, name + "-tally.png");
  }

  // The puzzle picked (or led to) begins, and F3 ("DestroyTrains") solves
  // it: on to its tally.
  void SolveWithF3(Game& game, const std::string& level, std::size_t begunBefore) {
    ASSERT_NO_FATAL_FAILURE(PastIntroductions(game, begunBefore));
    ASSERT_TRUE(game.WaitForOutput("Playing the level '" + level + " puzzle' of the puzzle campaign."))
        << game.Output();
    game.Keys("F3");
    ASSERT_NO_FATAL_FAILURE(ToTheTally(game, level));
  }
};

// Where the trains' balls and the shooter stand, seen in a frame of the
// puzzle (window pixels): the upper ledge lies left, the lower one right.
struct PuzzleSight {
  std::vector<SeenBall> upper, lower;
  std::optional<float> loadedX;  // the loaded shot's centre, when it shows a colour
  // The shooter's centre, whatever it carries: the middle of the bright
  // pixels of its ring and its shot (a fireball or a colour replacer shows
  // no ball colour).
  std::optional<float> shooterX;
};

// Where the shooter stands: the bright parts of the shooter (its pale ring,
// a glowing shot) in the band at the window's foot are symmetric about its
// centre; the sand and the stones there are darker.
std::optional<float> ShooterX(const ImageData& frame) {
  const int w = frame.GetWidth(), h = frame.GetHeight(), bytes = frame.GetBytesPerPixel();
  double sum = 0.0;
  long count = 0;
  for (int y = static_cast<int>(0.85f * h); y < static_cast<int>(0.96f * h); ++y) {
    const std::uint8_t* p = frame.GetPixels().data() + static_cast<std::size_t>(y) * w * bytes;
    for (int x = 0; x < w; ++x, p += bytes) {
      if (p[0] + p[1] + p[2] > 660) {
        sum += x;
        ++count;
      }
    }
  }
  if (count < 20) return std::nullopt;
  return static_cast<float>(sum / count);
}

// The balls of a frame: discs most of whose points show one ball colour
// (a standing ball's turning band is pale, so a little under half may
// not), the best of each neighbourhood; the heads-up band at the top with
// the queue of shots is left out.
std::vector<SeenBall> FindBalls(const ImageData& frame) {
  const int w = frame.GetWidth(), h = frame.GetHeight(), bytes = frame.GetBytesPerPixel();
  const float scale = static_cast<float>(h) / 768.0f;
  const int top = static_cast<int>(130 * scale);
  const float radius = 17.0f * scale;
  std::vector<std::uint8_t> colour(static_cast<std::size_t>(w) * h, 0);
  for (int y = top; y < h; ++y) {
    const std::uint8_t* p = frame.GetPixels().data() + static_cast<std::size_t>(y) * w * bytes;
    for (int x = 0; x < w; ++x, p += bytes) {
      colour[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(tesk::testing::BallColourOf(p[0], p[1], p[2]));
    }
  }
  std::vector<std::pair<int, int>> samples = {{0, 0}};
  for (const auto& [ring, count] : {std::pair{0.3f, 6}, std::pair{0.6f, 12}, std::pair{0.88f, 12}}) {
    for (int i = 0; i < count; ++i) {
      const float angle = 6.2831853f * (static_cast<float>(i) + (ring < 0.7f ? 0.0f : 0.5f)) / static_cast<float>(count);
      samples.push_back({static_cast<int>(std::lround(ring * radius * std::cos(angle))),
                         static_cast<int>(std::lround(ring * radius * std::sin(angle)))});
    }
  }
  struct Candidate {
    float share;
    SeenBall ball;
  };
  std::vector<Candidate> found;
  const int reach = static_cast<int>(radius) + 1;
  for (int y = top + reach; y < h - reach; y += 3) {
    for (int x = reach; x < w - reach; x += 3) {
      int counts[6] = {0, 0, 0, 0, 0, 0};
      for (const auto& [dx, dy] : samples) ++counts[colour[static_cast<std::size_t>(y + dy) * w + (x + dx)]];
      int best = 1;
      for (int c = 2; c < 6; ++c) {
        if (counts[c] > counts[best]) best = c;
      }
      const float share = static_cast<float>(counts[best]) / static_cast<float>(samples.size());
      if (share >= 0.45f) {
        found.push_back({share, {static_cast<float>(x), static_cast<float>(y), static_cast<BallColour>(best)}});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.share > b.share; });
  std::vector<SeenBall> kept;
  for (const Candidate& c : found) {
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const SeenBall& other) {
      return std::hypot(other.x - c.ball.x, other.y - c.ball.y) < radius * 1.9f;
    });
    if (!near) kept.push_back(c.ball);
  }
  // Each centre drawn to the middle of its colour's pixels around it (the
  // grid and the turning band leave it a few pixels off).
  const int around = static_cast<int>(radius * 1.15f);
  for (SeenBall& ball : kept) {
    for (int pass = 0; pass < 2; ++pass) {
      double sumX = 0, sumY = 0;
      int count = 0;
      const int cx = static_cast<int>(ball.x), cy = static_cast<int>(ball.y);
      for (int y = std::max(top, cy - around); y <= std::min(h - 1, cy + around); ++y) {
        for (int x = std::max(0, cx - around); x <= std::min(w - 1, cx + around); ++x) {
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > around * around) continue;
          if (colour[static_cast<std::size_t>(y) * w + x] != static_cast<std::uint8_t>(ball.colour)) continue;
          sumX += x;
          sumY += y;
          ++count;
        }
      }
      if (count == 0) break;
      ball.x = static_cast<float>(sumX / count);
      ball.y = static_cast<float>(sumY / count);
    }
  }
  return kept;
}

PuzzleSight SeePuzzle(const ImageData& frame) {
  PuzzleSight seen;
  const float h = static_cast<float>(frame.GetHeight());
  for (const SeenBall& ball : FindBalls(frame)) {
    if (ball.y > 0.8f * h) {
      // The shooter's loaded shot.
      if (!seen.loadedX) seen.loadedX = ball.x;
      continue;
    }
    (ball.y < 0.45f * h ? seen.upper : seen.lower).push_back(ball);
  }
  seen.shooterX = ShooterX(frame);
  return seen;
}

std::string Describe(const PuzzleSight& sight) {
  std::string text;
  for (const auto* row : {&sight.upper, &sight.lower}) {
    text += row == &sight.upper ? "upper:" : " lower:";
    for (const SeenBall& ball : *row) {
      text += " " + std::string(tesk::testing::NameOf(ball.colour)) + "@" + std::to_string(static_cast<int>(ball.x));
    }
  }
  return text;
}

// The shooter slid by the mouse's own motion: where it stands is known
// from a loaded ball of a colour, else reckoned from the moves since.
class MouseShooter {
 public:
  explicit MouseShooter(Game& game) : m_game(game) {}

  // A fresh look, once nothing moves any more (two looks half a second
  // apart show the same balls), or the last look after 40 seconds.
  PuzzleSight Settled() {
    ImageData frame;
    std::optional<PuzzleSight> before;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
         std::chrono::steady_clock::now() < end;) {
      if (!m_game.Picture(&frame)) break;
      if (m_game.LastStackNames() != kPuzzleHud) break;
      PuzzleSight now = SeePuzzle(frame);
      if (before && Same(*before, now)) {
        if (now.loadedX) m_x = now.loadedX;
        return now;
      }
      before = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return before.value_or(PuzzleSight{});
  }

  // A settled look once the first shot is loaded: the balls appear one by
  // one before it comes in, and on a busy machine two looks may match
  // between two of them.
  PuzzleSight Loaded() {
    PuzzleSight seen = Settled();
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
         !seen.loadedX && std::chrono::steady_clock::now() < end;) {
      seen = Settled();
    }
    return seen;
  }

  // Learns how far a mouse pixel slides the shooter; needs a ball of a
  // colour loaded.
  bool Calibrate() {
    const PuzzleSight first = Loaded();
    if (!first.loadedX) return false;
    m_game.MoveMouseBy(-120, 0);
    const PuzzleSight moved = Settled();
    if (!moved.loadedX || std::fabs(*moved.loadedX - *first.loadedX) < 30.0f) return false;
    m_gain = (*moved.loadedX - *first.loadedX) / -120.0f;
    m_x = moved.loadedX;
    return true;
  }

  // Slides the shooter to x and fires.
  bool FireAt(float x) {
    if (!m_x) return false;
    for (int step = 0; step < 8 && std::fabs(x - *m_x) > 2.0f; ++step) {
      const int move = std::clamp(static_cast<int>(std::lround((x - *m_x) / m_gain)), -150, 150);
      if (move == 0) break;
      m_game.MoveMouseBy(move, 0);
      *m_x += static_cast<float>(move) * m_gain;
      // A loaded ball of a colour shows where it really went; a shot of no
      // colour, the shooter's own picture (once it has stopped sliding).
      const PuzzleSight seen = Settled();
      if (seen.loadedX) {
        m_x = seen.loadedX;
      } else if (seen.shooterX) {
        m_x = seen.shooterX;
      }
    }
    m_game.ClickButton(1);
    return true;
  }

 private:
  // The same balls of each colour on each ledge, and a shot loaded or not:
  // nothing is flying, bursting or falling any more. (A spinning ball's
  // centre moves a little from look to look.)
  static bool Same(const PuzzleSight& a, const PuzzleSight& b) {
    const auto same = [](const std::vector<SeenBall>& p, const std::vector<SeenBall>& q) {
      if (p.size() != q.size()) return false;
      for (const SeenBall& ball : p) {
        const bool found = std::any_of(q.begin(), q.end(), [&](const SeenBall& other) {
          return other.colour == ball.colour && std::hypot(other.x - ball.x, other.y - ball.y) < 12.0f;
        });
        if (!found) return false;
      }
      return true;
    };
    const bool loaded = a.loadedX.has_value() == b.loadedX.has_value() &&
                        (!a.loadedX || std::fabs(*a.loadedX - *b.loadedX) < 8.0f);
    // The shooter has stopped: on a busy machine its slide outlasts the
    // half second between two looks that show the same balls.
    const bool still = a.shooterX.has_value() == b.shooterX.has_value() &&
                       (!a.shooterX || std::fabs(*a.shooterX - *b.shooterX) < 2.0f);
    return loaded && still && same(a.upper, b.upper) && same(a.lower, b.lower);
  }

  Game& m_game;
  std::optional<float> m_x;
  float m_gain = 1.0f;
};

// A ball of the colour on that ledge: the one furthest right (the upper
// ledge's right end lies clear of the lower ledge).
std::optional<float> BallOf(const std::vector<SeenBall>& row, BallColour colour) {
  std::optional<float> x;
  for (const SeenBall& ball : row) {
    if (ball.colour == colour && (!x || ball.x > *x)) x = ball.x;
  }
  return x;
}

TEST_F(PuzzleCampaignEndToEnd, TheSphinxsPlayerOpensThePuzzlesSolvesOneAndFailsTheNext) {
  // The player of a long adventure: the Sphinx, found on the way to its
  // pieces, and the cities of that way.
  ASSERT_NO_FATAL_FAILURE(NewPlayerWith("Tester",
                                         "GiveArtifact Sphinx; GiveCity Zemti; GiveCity Memphis; GiveCity Tyre; "
                                         "GiveCity Ugarit; GiveCity Babylon; GiveCity Samarkand"));

  // Every puzzle shut: the screen says what opens the first, and a pick of
  // it does nothing (Escape then leaves the selection itself).
  {
    Game game(program,
              Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F7",
                                  "GiveCity Teyma; GiveCity Zafar; GiveCity Gerrah; GiveCity Muscat"}),
              folder, "second.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
    Keep(game, "puzzles-shut.png");
    Click(game, kLeftThumbX, kLeftThumbY);
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    // The rest of the first region's cities, as the adventure goes on.
    game.Keys("F7");
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << game.Output();
  }

  // "-Developer 1": the log names each step of the level (its play begins).
  // F8: the rest of the second puzzle's region, as the adventure goes on.
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8",
                                "GiveCity Nineveh; GiveCity Rey; GiveCity Persepolis"}),
            folder, "third.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kStatisticsX, kStatisticsY);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack();
  Keep(game, "statistics-before.png");
  game.Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
  Keep(game, "puzzles-open.png");
  // The first puzzle's padlock is gone and the hint changed.
  const int lockX0 = PixelX(287), lockY0 = PixelY(187), lockX1 = PixelX(351), lockY1 = PixelY(251);
  EXPECT_GT(game.DifferingPixels(folder / "puzzles-shut.png", folder / "puzzles-open.png", lockX0, lockY0, lockX1,
                                 lockY1),
            50);
  EXPECT_GT(game.DifferingPixels(folder / "puzzles-shut.png", folder / "puzzles-open.png", PixelX(175), PixelY(334),
                                 PixelX(735), PixelY(406)),
            50);

  // The first puzzle, solved by aiming at what the window shows.
  std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbX, kLeftThumbY);
  ASSERT_NO_FATAL_FAILURE(PastIntroductions(game, begun));
  EXPECT_TRUE(game.WaitForOutput("Playing the level 'Vale01 puzzle' of the puzzle campaign.")) << game.Output();
  MouseShooter shooter(game);
  if (!shooter.Calibrate()) {
    Keep(game, "puzzle-1-not-calibrated.png");
    FAIL() << "the shooter's red ball was not seen, or did not move with the mouse";
  }
  struct Shot {
    const char* what;
    BallColour at;
    bool upper;
  } const solution[] = {
      {"red", BallColour::kRed, true},         {"wild ball", BallColour::kBlue, true},
      {"fireball", BallColour::kBlue, false},  {"colour replacer", BallColour::kPurple, false},
      {"green", BallColour::kGreen, false},
  };
  int shot = 0;
  for (const Shot& next : solution) {
    const PuzzleSight sight = shooter.Settled();
    ASSERT_EQ(game.LastStackNames(), kPuzzleHud) << "before the " << next.what;
    const std::optional<float> x = BallOf(next.upper ? sight.upper : sight.lower, next.at);
    ASSERT_TRUE(x) << "no ball for the " << next.what << ": " << Describe(sight);
    ASSERT_TRUE(shooter.FireAt(*x)) << next.what;
    Keep(game, "puzzle-1-shot-" + std::to_string(++shot) + ".png");
  }
  // Solved: past the pages before it (a new rank), the puzzle campaign's
  // tally.
  ASSERT_NO_FATAL_FAILURE(ToTheTally(game, "puzzle-1"));

  // "Next" stops at the second, shut while its region's cities are not all
  // visited: back on the menu, a box says what opens it.
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), "EndOfLevelPuzzleCampaign", "Next"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "MessageBox"})) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(game.WaitForOutput("The puzzle 'Vale02' is shut: ")) << game.Output();
  EXPECT_NE(game.Output().find("Still to visit: Nineveh, Rey, Persepolis."), std::string::npos) << game.Output();
  Keep(game, "puzzle-2-shut.png");
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickOn(game, "MessageBox", *tesk::testing::LoneButtonOfMessageBox(Data())));
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();

  // Those cities visited, the puzzles open at the second; its one shot goes
  // where no ball is.
  game.Keys("F8");
  ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
  Keep(game, "puzzles-second-open.png");
  begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbX, kLeftThumbY);
  ASSERT_NO_FATAL_FAILURE(PastIntroductions(game, begun));
  EXPECT_TRUE(game.WaitForOutput("Playing the level 'Vale02 puzzle' of the puzzle campaign.")) << game.Output();
  MouseShooter second(game);
  ASSERT_TRUE(second.Loaded().loadedX) << "the shooter's red ball was not seen";
  ASSERT_TRUE(second.FireAt(50.0f));
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "GameOver"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "puzzle-2-lost.png");
  {
    // The box's rows (canvas boxes of data/UIScreens/GameOver.txt): the
    // time is shown; the longest stay and the canopic jars are not; the
    // accuracy of one shot that hit nothing is as narrow as "0%" (two
    // signs beside the coins' one "0"), not "100%".
    const fs::path box = folder / "puzzle-2-lost.png";
    const auto ink = [&](float x, float y, float w, float h) {
      InkSpan span;
      for (int py = PixelY(y); py < PixelY(y + h); ++py) {
        for (int px = PixelX(x); px < PixelX(x + w); ++px) {
          const std::optional<tesk::testing::Rgb> p = game.PixelOf(box, px, py);
          if (!p || p->r + p->g + p->b > 330) continue;
          ++span.pixels;
          span.left = std::min(span.left, px);
          span.right = std::max(span.right, px);
        }
      }
      return span;
    };
    EXPECT_GT(ink(470, 184, 130, 26).pixels, 40) << "the time's caption";
    EXPECT_LT(ink(470, 212, 240, 26).pixels, 5) << "the longest stay";
    EXPECT_LT(ink(470, 268, 240, 26).pixels, 5) << "the canopic jars";
    const InkSpan accuracy = ink(325, 212, 110, 26), coins = ink(325, 240, 110, 26);
    ASSERT_GT(coins.pixels, 10);
    ASSERT_GT(accuracy.pixels, 10);
    EXPECT_LT(accuracy.right - accuracy.left, 3 * (coins.right - coins.left + 1)) << "the accuracy reads wider than 0%";
  }

  // Back to the menus, the statistics as they were.
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), "GameOver", "Menu"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kStatisticsX, kStatisticsY);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack();
  Keep(game, "statistics-after.png");
  // The puzzles' shots (and the miss) stay out of the lifetime counters:
  // the accuracy and shots rows (canvas boxes of data/UIScreens/
  // Statistics.txt) read as before.
  for (const float row : {278.0f, 330.0f}) {
    EXPECT_LT(game.DifferingPixels(folder / "statistics-before.png", folder / "statistics-after.png", PixelX(545),
                                   PixelY(row), PixelX(705), PixelY(row + 26)),
              3)
        << "the row at " << row;
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  const std::optional<SavedShots> saved =
      ReadSavedShots(tesk::testing::FindFileBelow(folder / "data", "Tester.prf"));
  ASSERT_TRUE(saved) << "no player's file";
  EXPECT_EQ(saved->shots, 0u);
  EXPECT_EQ(saved->misses, 0u);
}

TEST_F(PuzzleCampaignEndToEnd, NextLeadsToTheShutPuzzleWhoseSolvingCompletesTheCampaignAndSolvedOnesStayOpen) {
  // The player of a long adventure: the Sphinx and the cities of the first
  // two regions; the Silk Road, the third puzzle's region, not yet.
  ASSERT_NO_FATAL_FAILURE(
      NewPlayerWith("Solver",
                    "GiveArtifact Sphinx; GiveCity Zemti; GiveCity Memphis; GiveCity Tyre; GiveCity Ugarit; "
                    "GiveCity Teyma; GiveCity Zafar; GiveCity Gerrah; GiveCity Muscat; GiveCity Nineveh; "
                    "GiveCity Babylon; GiveCity Rey; GiveCity Persepolis"));

  // F3 solves a puzzle; F7 visits the Silk Road; F8 forgets every city.
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F3", "DestroyTrains", "-bind",
                                "F7",
                                "GiveCity Merv; GiveCity Samarkand; GiveCity Bactra; GiveCity Kashgar; "
                                "GiveCity Barbaricon; GiveCity Hotan",
                                "-bind", "F8", "ResetCities"}),
            folder, "second.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kStatisticsX, kStatisticsY);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack();
  Keep(game, "solver-statistics-before.png");
  game.Keys("Escape");

  // The first and the second, one after the other by "Next".
  ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
  std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbX, kLeftThumbY);
  ASSERT_NO_FATAL_FAILURE(SolveWithF3(game, "Vale01", begun));
  begun = CountOccurrences(game.Log(), kPlayBegins);
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), "EndOfLevelPuzzleCampaign", "Next"));
  ASSERT_NO_FATAL_FAILURE(SolveWithF3(game, "Vale02", begun));

  // "Next" stops at the third, shut until the Silk Road is visited.
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), "EndOfLevelPuzzleCampaign", "Next"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "MessageBox"})) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(game.WaitForOutput("The puzzle 'Vale03' is shut: ")) << game.Output();
  EXPECT_EQ(game.Output().find("Playing the level 'Vale03 puzzle'"), std::string::npos) << game.Output();
  Keep(game, "solver-third-shut.png");
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickOn(game, "MessageBox", *tesk::testing::LoneButtonOfMessageBox(Data())));
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();

  // The Silk Road visited, the puzzles open at the third; solved, it
  // completes the campaign, and its tally's "Next" leads to the menu.
  game.Keys("F7");
  ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
  Keep(game, "solver-third-open.png");
  begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbX, kLeftThumbY);
  ASSERT_NO_FATAL_FAILURE(SolveWithF3(game, "Vale03", begun));
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, Data(), "EndOfLevelPuzzleCampaign", "Next"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kStatisticsX, kStatisticsY);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack();
  Keep(game, "solver-statistics-after.png");
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();

  // Every city forgotten: the solved puzzles still open, and a pick plays
  // the one shown.
  game.Keys("F8");
  ASSERT_NO_FATAL_FAILURE(OpenPuzzles(game));
  Keep(game, "solver-solved-stay-open.png");
  begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbX, kLeftThumbY);
  ASSERT_NO_FATAL_FAILURE(PastIntroductions(game, begun));
  EXPECT_TRUE(game.WaitForOutput("Playing the level 'Vale03 puzzle' of the puzzle campaign.")) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();

  // The player's file counts the campaign completed (the statistics'
  // "Puzzle campaigns completed").
  std::ifstream in(tesk::testing::FindFileBelow(folder / "data", "Solver.prf"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  const std::size_t at = tesk::testing::GlobalStatsAt(all);
  ASSERT_GT(at, 0u) << "no player's file";
  std::uint32_t completed = 0;
  std::memcpy(&completed, all.data() + at + 8 * 4, 4);
  EXPECT_EQ(completed, 1u);
}

}  // namespace
