#include "app/tests/ScreenAimer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "testing/DrivenGame.h"
#include "testing/WindowCapture.h"

namespace tesk::testing {

namespace {

// Rows above this are the HUD's black band.
constexpr int kFieldTop = 36;
// A ball's radius on the window, and the next ball's small copies beside
// the shooter.
constexpr float kBallRadius = 20.0f;
constexpr float kSmallRadius = 9.0f;
// Share of a disc's sample points that must show one colour for a ball
// there: a ball's turning band (paler than its colour), its highlight and
// its shading leave well over this; a reticle's ring, text, sparks and a
// ball half covered by another colour stay below.
constexpr float kBallShare = 0.6f;
// How far above the next ball's copies the loaded ball's centre lies.
constexpr float kWildAbovePair = 21.0f;

struct Disc {
  BallColour colour = BallColour::kNone;
  float share = 0.0f;
  float x = 0.0f, y = 0.0f;
};

// The frame's pixels as ball colours.
class ColourMap {
 public:
  explicit ColourMap(const ImageData& frame) : m_width(frame.GetWidth()), m_height(frame.GetHeight()) {
    const int bytes = frame.GetBytesPerPixel();
    const std::uint8_t* pixels = frame.GetPixels().data();
    m_colour.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    for (int y = kFieldTop; y < m_height; ++y) {
      const std::uint8_t* p = pixels + static_cast<std::size_t>(y) * m_width * bytes;
      std::uint8_t* out = m_colour.data() + static_cast<std::size_t>(y) * m_width;
      for (int x = 0; x < m_width; ++x, p += bytes) out[x] = static_cast<std::uint8_t>(BallColourOf(p[0], p[1], p[2]));
    }
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  std::uint8_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_colour[static_cast<std::size_t>(y) * m_width + x];
  }

 private:
  int m_width, m_height;
  std::vector<std::uint8_t> m_colour;
};

// Sample points of a disc of radius 1: its centre and three rings.
std::vector<std::pair<float, float>> DiscSamples() {
  std::vector<std::pair<float, float>> samples = {{0.0f, 0.0f}};
  for (float ring : {0.3f, 0.6f, 0.88f}) {
    const int count = ring < 0.5f ? 6 : 12;
    for (int i = 0; i < count; ++i) {
      const float angle = 6.2831853f * (i + (ring < 0.7f ? 0.0f : 0.5f)) / count;
      samples.push_back({ring * std::cos(angle), ring * std::sin(angle)});
    }
  }
  return samples;
}

// The colour most of a disc of `radius` at (x, y) shows, with its share.
Disc DiscAt(const ColourMap& map, const std::vector<std::pair<int, int>>& offsets, int x, int y) {
  int counts[6] = {0, 0, 0, 0, 0, 0};
  for (const auto& [dx, dy] : offsets) ++counts[map.At(x + dx, y + dy)];
  Disc disc;
  int best = 0;
  for (int c = 1; c < 6; ++c) {
    if (counts[c] > best) {
      best = counts[c];
      disc.colour = static_cast<BallColour>(c);
    }
  }
  disc.share = static_cast<float>(best) / static_cast<float>(offsets.size());
  disc.x = static_cast<float>(x);
  disc.y = static_cast<float>(y);
  return disc;
}

// Discs of `radius` that show one colour, the best of each neighbourhood:
// one per ball.
std::vector<Disc> FindDiscs(const ColourMap& map, float radius, int step) {
  std::vector<std::pair<int, int>> offsets;
  for (const auto& [u, v] : DiscSamples()) {
    offsets.push_back({static_cast<int>(std::lround(u * radius)), static_cast<int>(std::lround(v * radius))});
  }
  std::vector<Disc> found;
  const int reach = static_cast<int>(radius);
  for (int y = kFieldTop + reach; y < map.Height() - reach / 2; y += step) {
    for (int x = reach / 2; x < map.Width() - reach / 2; x += step) {
      // Most of a ball's disc, its centre's column among them, shows its
      // colour: a quick look at three points first.
      if (!map.At(x, y) && !map.At(x, y - reach / 2) && !map.At(x, y + reach / 2)) continue;
      const Disc disc = DiscAt(map, offsets, x, y);
      if (disc.share >= kBallShare) found.push_back(disc);
    }
  }
  std::sort(found.begin(), found.end(), [](const Disc& a, const Disc& b) { return a.share > b.share; });
  std::vector<Disc> kept;
  for (const Disc& disc : found) {
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const Disc& other) {
      return std::hypot(other.x - disc.x, other.y - disc.y) < radius * 1.6f;
    });
    if (!near) kept.push_back(disc);
  }
  return kept;
}

}  // namespace

const char* NameOf(BallColour colour) {
  switch (colour) {
    case BallColour::kRed: return "red";
    case BallColour::kYellow: return "yellow";
    case BallColour::kGreen: return "green";
    case BallColour::kBlue: return "blue";
    case BallColour::kPurple: return "purple";
    case BallColour::kNone: break;
  }
  return "none";
}

BallColour BallColourOf(int r, int g, int b) {
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high < 36) return BallColour::kNone;  // black
  const float saturation = static_cast<float>(high - low) / static_cast<float>(high);
  if (saturation < 0.58f) return BallColour::kNone;  // sand, water, gold, white
  float hue = 0.0f;
  const float span = static_cast<float>(high - low);
  if (high == r) {
    hue = 60.0f * std::fmod((g - b) / span + 6.0f, 6.0f);
  } else if (high == g) {
    hue = 60.0f * ((b - r) / span + 2.0f);
  } else {
    hue = 60.0f * ((r - g) / span + 4.0f);
  }
  if (hue < 14.0f || hue >= 335.0f) return BallColour::kRed;
  // Between red and yellow lie the sand's and the track's browns.
  if (hue >= 40.0f && hue < 72.0f) return saturation >= 0.68f ? BallColour::kYellow : BallColour::kNone;
  if (hue >= 85.0f && hue < 170.0f) return BallColour::kGreen;
  if (hue >= 205.0f && hue < 250.0f) return BallColour::kBlue;
  if (hue >= 262.0f && hue < 320.0f) return BallColour::kPurple;
  return BallColour::kNone;
}

PlayfieldSight ReadPlayfield(const ImageData& frame) {
  PlayfieldSight sight;
  if (frame.IsEmpty() || frame.GetBytesPerPixel() < 3) return sight;
  const ColourMap map(frame);
  const std::vector<Disc> balls = FindDiscs(map, kBallRadius, 3);
  const std::vector<Disc> small = FindDiscs(map, kSmallRadius, 2);
  // The shooter: the next ball's two small copies, at one height, to the
  // left and the right of the loaded ball, which lies a little above them
  // (the lowest such pair when there are several).
  std::optional<std::pair<float, float>> pair;  // midpoint
  for (const Disc& left : small) {
    for (const Disc& right : small) {
      const float apart = right.x - left.x;
      if (right.colour != left.colour || apart < 3 * kBallRadius || apart > 10 * kBallRadius ||
          std::fabs(right.y - left.y) > 8.0f || left.y < map.Height() / 2) {
        continue;
      }
      if (!pair || left.y > pair->second) {
        pair = std::make_pair((left.x + right.x) / 2, (left.y + right.y) / 2);
        sight.next = left.colour;
      }
    }
  }
  if (!pair) return sight;
  const Disc* loaded = nullptr;
  for (const Disc& big : balls) {
    if (std::fabs(big.x - pair->first) <= 8.0f && big.y < pair->second && big.y > pair->second - 3 * kBallRadius &&
        (!loaded || big.y > loaded->y)) {
      loaded = &big;
    }
  }
  if (loaded) {
    sight.shooterSeen = true;
    sight.shooterX = loaded->x;
    sight.shooterY = loaded->y;
    sight.loaded = loaded->colour;
  } else {
    // No ball of one colour: a wild ball (white, a band of every colour)
    // or none yet (the shooter's dark inside shows).
    const int x = static_cast<int>(pair->first), y = static_cast<int>(pair->second - kWildAbovePair);
    const int bytes = frame.GetBytesPerPixel();
    int white = 0, looked = 0;
    for (int dy = -12; dy <= 12; dy += 3) {
      for (int dx = -12; dx <= 12; dx += 3) {
        if (dx * dx + dy * dy > 144 || x + dx < 0 || y + dy < 0 || x + dx >= frame.GetWidth() ||
            y + dy >= frame.GetHeight()) {
          continue;
        }
        const std::uint8_t* p =
            frame.GetPixels().data() + (static_cast<std::size_t>(y + dy) * frame.GetWidth() + (x + dx)) * bytes;
        ++looked;
        white += std::min({p[0], p[1], p[2]}) > 170;
      }
    }
    if (looked > 0 && white * 3 >= looked) {
      sight.shooterSeen = true;
      sight.wild = true;
      sight.shooterX = pair->first;
      sight.shooterY = pair->second - kWildAbovePair;
    }
  }
  const float bottom = sight.shooterSeen ? sight.shooterY - kBallRadius : static_cast<float>(frame.GetHeight());
  for (const Disc& disc : balls) {
    if (&disc == loaded || disc.y >= bottom) continue;
    sight.balls.push_back({disc.x, disc.y, disc.colour});
  }
  return sight;
}

namespace {

// Centres nearer than this are one ball's width apart: touching balls. A
// shot (as big as a ball) meets a ball whose centre comes this near its own.
constexpr float kBallWidth = 2 * kBallRadius + 2.0f;
// Where the shooter is sent: not so near the window's sides that the next
// ball's copies leave the window (the shooter would go unseen).
constexpr float kSideMargin = 60.0f;

// What a shot from x meets (AimChoice::value) when it is of `colour`, or
// wild.
int ValueOf(const PlayfieldSight& sight, BallColour colour, bool wild, float x) {
  const std::optional<SeenBall> first = FirstBallAbove(sight, x);
  if (!first) return 0;
  if (!wild && (first->colour != colour || colour == BallColour::kNone)) return -1;
  for (const SeenBall& other : sight.balls) {
    if (other.colour != first->colour || (other.x == first->x && other.y == first->y)) continue;
    if (std::hypot(other.x - first->x, other.y - first->y) < kBallWidth * 1.25f) return 2;
  }
  return 1;
}

struct Best {
  int value = -2;
  float x = 0.0f;
};

// The best place for a shot: the highest value that holds also a few
// pixels to either side (the aim is that good), then the nearest to where
// the shooter stands. The places tried are the balls' own columns, and the
// shooter's.
Best BestFor(const PlayfieldSight& sight, BallColour colour, bool wild, float width) {
  Best best;
  const float from = sight.shooterX;
  const auto consider = [&](float x) {
    if (x < kSideMargin || x > width - kSideMargin) return;
    int value = ValueOf(sight, colour, wild, x);
    for (float off : {-kAimedWithin - 1.0f, kAimedWithin + 1.0f}) {
      const int beside = ValueOf(sight, colour, wild, x + off);
      // Beside the aim the shot must meet the same ball (or run).
      const std::optional<SeenBall> a = FirstBallAbove(sight, x), b = FirstBallAbove(sight, x + off);
      const bool same = (!a && !b) || (a && b && a->colour == b->colour);
      value = std::min(value, same ? beside : -1);
    }
    if (value > best.value || (value == best.value && std::fabs(x - from) < std::fabs(best.x - from))) {
      best = {value, x};
    }
  };
  consider(from);
  for (const SeenBall& ball : sight.balls) consider(ball.x);
  return best;
}

}  // namespace

std::optional<SeenBall> FirstBallAbove(const PlayfieldSight& sight, float x) {
  // The shot meets a ball where their centres are a ball's width apart:
  // the ball it meets first is the one it meets lowest.
  std::optional<SeenBall> first;
  float firstMeet = 0.0f;
  for (const SeenBall& ball : sight.balls) {
    const float dx = std::fabs(ball.x - x);
    if (dx >= kBallWidth) continue;
    const float meet = ball.y + std::sqrt(kBallWidth * kBallWidth - dx * dx);
    if (!first || meet > firstMeet) {
      first = ball;
      firstMeet = meet;
    }
  }
  return first;
}

PlayfieldSight Foreseen(const PlayfieldSight& now, const PlayfieldSight& before, float secondsBetween,
                        float secondsAhead) {
  PlayfieldSight seen = now;
  if (secondsBetween <= 0.0f) return seen;
  // A ball rolls at most this fast (window pixels a second): a nearer ball
  // of its colour in the frame before is taken for itself.
  constexpr float kFastest = 240.0f;
  const float reach = 6.0f + kFastest * secondsBetween;
  for (SeenBall& ball : seen.balls) {
    const SeenBall* was = nullptr;
    float nearest = reach;
    for (const SeenBall& other : before.balls) {
      const float d = std::hypot(other.x - ball.x, other.y - ball.y);
      if (other.colour == ball.colour && d < nearest) {
        nearest = d;
        was = &other;
      }
    }
    if (!was) continue;
    const float ahead = secondsAhead + std::max(0.0f, now.shooterY - ball.y) / kShotSpeed;
    ball.x += (ball.x - was->x) / secondsBetween * ahead;
    ball.y += (ball.y - was->y) / secondsBetween * ahead;
  }
  return seen;
}

AimChoice ChooseAim(const PlayfieldSight& sight, float width) {
  AimChoice choice;
  if (!sight.shooterSeen) return choice;
  const Best loaded = BestFor(sight, sight.loaded, sight.wild, width);
  const Best next = sight.next == BallColour::kNone ? Best{} : BestFor(sight, sight.next, false, width);
  if (loaded.value < 1 && next.value >= 1) {
    choice.kind = AimChoice::kSwap;
    choice.value = next.value;
    return choice;
  }
  choice.kind = AimChoice::kFire;
  choice.value = loaded.value;
  choice.x = loaded.x;
  if (loaded.value < 0) {
    // Nothing of its colour in reach: the nearest column with no ball,
    // searched outward, else where the shooter stands.
    choice.x = sight.shooterX;
    for (float step = kBallWidth / 2; step < width; step += kBallWidth / 2) {
      for (float x : {sight.shooterX - step, sight.shooterX + step}) {
        if (x >= kSideMargin && x <= width - kSideMargin && !FirstBallAbove(sight, x)) {
          choice.value = 0;
          choice.x = x;
          return choice;
        }
      }
    }
  }
  return choice;
}

bool PlayLevelByMouse(DrivenGame& game, const std::vector<std::string>& playing, std::chrono::seconds limit,
                      MousePlayReport* report, const std::filesystem::path& keep) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<float>(d).count(); };
  // The mouse's motion moves the shooter by `gain` window pixels a pixel
  // (learnt from what it did); one move goes at most this far, so that the
  // pointer stays inside the window until the game has put it back at its
  // centre.
  constexpr int kLongestMove = 240;
  float gain = 1.0f;
  std::optional<float> movedFrom;  // the shooter's x before the last move
  int lastMove = 0;
  bool stuck = false;  // the last move did not move the shooter (at its end)
  // The frame before, when it was taken, and how long a look takes from
  // its frame to the click.
  std::optional<PlayfieldSight> before;
  Clock::time_point beforeAt;
  float lookSeconds = 0.15f;
  ImageData frame;
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    const auto lookStart = Clock::now();
    if (!game.Picture(&frame)) return false;
    const auto seenAt = Clock::now();
    if (game.LastStackNames() != playing) return true;
    const PlayfieldSight sight = ReadPlayfield(frame);
    ++report->looks;
    report->lookTime += std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lookStart);
    if (!keep.empty() && (report->looks == 1 || report->looks % 50 == 0)) {
      // Kept for a person to see what the player saw.
      std::error_code ignored;
      std::filesystem::create_directories(keep, ignored);
      CaptureWindow(std::stoul(game.Window()), keep / ("look-" + std::to_string(report->looks) + ".png"));
    }
    if (!sight.shooterSeen) {
      // Between a shot and the next ball, or covered.
      movedFrom.reset();
      continue;
    }
    if (movedFrom) {
      const float moved = sight.shooterX - *movedFrom;
      stuck = std::fabs(moved) < 2.0f;
      if (!stuck && std::abs(lastMove) >= 20) gain = std::clamp(0.5f * gain + 0.5f * moved / lastMove, 0.3f, 3.0f);
      movedFrom.reset();
    }
    // Rolled on from the frame before, if that is recent.
    const float between = seconds(seenAt - beforeAt);
    const PlayfieldSight ahead = before && between < 0.6f ? Foreseen(sight, *before, between, lookSeconds) : sight;
    before = sight;
    beforeAt = seenAt;
    const AimChoice aim = ChooseAim(ahead, static_cast<float>(frame.GetWidth()));
    const auto act = [&] { lookSeconds = 0.7f * lookSeconds + 0.3f * seconds(Clock::now() - seenAt); };
    if (aim.kind == AimChoice::kWait) continue;
    if (aim.kind == AimChoice::kSwap) {
      act();
      game.ClickButton(3);
      ++report->swaps;
      continue;
    }
    const float dx = aim.x - sight.shooterX;
    if (std::fabs(dx) <= kAimedWithin || (stuck && lastMove * dx > 0)) {
      act();
      game.ClickButton(1);
      ++report->shots;
      stuck = false;
      continue;
    }
    lastMove = std::clamp(static_cast<int>(std::lround(dx / gain)), -kLongestMove, kLongestMove);
    if (lastMove == 0) lastMove = dx > 0 ? 1 : -1;
    movedFrom = sight.shooterX;
    game.MoveMouseBy(lastMove, 0);
    ++report->moves;
  }
  return true;
}

}  // namespace tesk::testing
