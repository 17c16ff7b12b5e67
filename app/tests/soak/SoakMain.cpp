// The soak run: the whole game started headless in this process and played
// by a careless, seeded random player (RandomPlayer) for a number of frames,
// its invariants checked after every frame (SoakChecks), resident memory
// and open descriptors sampled every 10,000 frames and required to level
// off over the second half of the run. Prints a report and exits 0 when
// everything held, 1 when something broke.
//
//   ZEMTI_SOAK_FRAMES=100000 ZEMTI_SOAK_SEED=7 build/tests/zemti_soak
//
// ZEMTI_SOAK_FRAMES (default 5000), ZEMTI_SOAK_SEED (default 1). The game
// asking to quit (the main menu's Quit, Escape on it) is caught and counted:
// the player goes on.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/InProcessGame.h"
#include "app/tests/soak/RandomPlayer.h"
#include "app/tests/soak/SoakChecks.h"
#include "engine/core/Random.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "testing/LogCapture.h"
#include "testing/ProcessResources.h"

namespace {

// Reads a non-negative decimal number. Unset, empty, trailing text or a negative value gives the
// fallback, so ZEMTI_SOAK_FRAMES=12k or -5 runs the default 5000 frames.
long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (end && *end == '\0' && value >= 0) ? value : fallback;
}

// Resources are sampled every 10,000 frames for CheckLevelledOff. Profiles on disk are read back
// every 1000 frames as well as after each save.
constexpr long kSampleEvery = 10000;
constexpr long kDiskCheckEvery = 1000;

void PrintSample(const tesk::testing::ResourceSample& sample) {
  std::printf("soak: frame %ld: resident %.1f MiB, %d open descriptors\n", sample.frame,
              static_cast<double>(sample.residentBytes) / (1024.0 * 1024.0), sample.openDescriptors);
  std::fflush(stdout);
}

// Joins with spaces in the set's sorted order, for the report.
std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

}  // namespace

int main() {
  using namespace tesk;
  const long frames = EnvNumber("ZEMTI_SOAK_FRAMES", 5000);
  // The seed is cut to 32 bits, so a value of 4294967303 (2^32 + 7) plays as seed 7.
  const auto seed = static_cast<std::uint32_t>(EnvNumber("ZEMTI_SOAK_SEED", 1));
  std::printf("soak: %ld frames, seed %u\n", frames, seed);

  InProcessGame game;
  if (!game.Started()) {
    std::printf("soak: FAILED: the game did not start\n");
    return 1;
  }
  // The player may find the way out; the run goes on.
  long quits = 0;
  // The Quit command's handler is replaced before the main menu is reached, so a quit only bumps
  // the counter and the run goes on. The lambda holds a reference to quits, which lives until main
  // returns.
  if (CommandSystem* commands = CommandSystem::Get())
    if (InternalCommand* quit = commands->FindCommand(NoCaseString("Quit")))
      quit->handler = [&quits](const std::string&) { ++quits; };
  if (!game.ReachMainMenu()) {
    std::printf("soak: FAILED: the main menu with a first player was not reached\n");
    return 1;
  }
  // Players to switch between.
  if (ProfileSystem* profiles = GetProfileSystem())
    if (ProfileList* list = profiles->GetProfileList())
      for (const char* name : {"Soak Two", "Soak Three"}) list->CreateProfile(name);
  // The game's shared generator and the player's own generator get the one seed, so both the
  // game's and the player's choices follow it.
  SeedRandom(seed);

  RandomPlayer player(game, seed);
  testing::LogCapture log;
  // The frame-0 sample is taken after the main menu is reached and the extra players exist.
  std::vector<testing::ResourceSample> samples{testing::SampleResources(0)};
  PrintSample(samples.back());
  std::set<std::string> screens, modes, errors;
  std::deque<std::string> stacks;
  std::map<std::string, long> errorCounts;
  std::string failure;
  long failedAt = -1;

  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  // Each frame acts, runs one game frame and checks, then records screens, mode and red log lines
  // before deciding to stop, so the failing frame's own state still reaches the report.
  for (; frame < frames; ++frame) {
    player.Act(frame);
    game.PumpAndFrame();
    std::string why = CheckFrame(game);
    // Profiles are read back only when the frame check passed. TakeSaved is evaluated first, so a
    // save's flag is taken on every passing frame, even on frames that are multiples of 1000.
    if (why.empty() && (player.TakeSaved() || frame % kDiskCheckEvery == 0)) why = CheckProfilesOnDisk();
    std::string stackText = "frame " + std::to_string(frame) + ":";
    for (const std::string& name : game.Stack()) {
      screens.insert(name);
      stackText += " " + name;
    }
    // A stack is kept only when it differs from the last one kept, compared after the "frame N:"
    // prefix, so a screen held for thousands of frames takes one entry. At most 20 are kept.
    if (stacks.empty() || stacks.back().substr(stacks.back().find(':')) != stackText.substr(stackText.find(':'))) {
      stacks.push_back(stackText);
      if (stacks.size() > 20) stacks.pop_front();
    }
    if (const std::string mode = CurrentLevelMode(); !mode.empty()) modes.insert(mode);
    for (const testing::LoggedLine& line : log.Lines()) {
      // Red lines count as errors. Each distinct text is kept once in the set and counted in the
      // map.
      if (line.color == Rgba::kRed) {
        errors.insert(line.text);
        ++errorCounts[line.text];
      }
    }
    log.Mark();
    if (!why.empty()) {
      failure = why;
      failedAt = frame;
      break;
    }
    // Samples are named by completed frames: the iteration for frame 9999 takes the sample for
    // frame 10000.
    if ((frame + 1) % kSampleEvery == 0) {
      samples.push_back(testing::SampleResources(frame + 1));
      PrintSample(samples.back());
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A last sample is taken at the stop frame unless a periodic one already fell there. A
  // 25000-frame run adds 25000 after 20000. A run that fails at frame 300 breaks before frame is
  // incremented and adds a sample at 300.
  if (samples.back().frame != frame) {
    samples.push_back(testing::SampleResources(frame));
    PrintSample(samples.back());
  }

  // After a failure, frame is the failing frame's index rather than a count of frames completed.
  std::printf("soak: %ld frames in %.1f s (%.0f frames per second)\n", frame, seconds,
              seconds > 0 ? frame / seconds : 0.0);
  std::printf("soak: resident memory %.1f MiB at the start, %.1f MiB at the end; descriptors %d, then %d\n",
              samples.front().residentBytes / (1024.0 * 1024.0), samples.back().residentBytes / (1024.0 * 1024.0),
              samples.front().openDescriptors, samples.back().openDescriptors);
  std::printf("soak: %zu screens reached: %s\n", screens.size(), Join(screens).c_str());
  std::printf("soak: %zu modes played: %s\n", modes.size(), Join(modes).c_str());
  std::printf("soak: actions:");
  for (const auto& [kind, count] : player.Counts()) std::printf(" %s %ld,", kind.c_str(), count);
  std::printf(" quit asked %ld\n", quits);
  std::printf("soak: action digest %016llx\n", static_cast<unsigned long long>(player.Digest()));
  std::printf("soak: %zu distinct red log lines\n", errors.size());
  for (const auto& [text, count] : errorCounts) std::printf("soak:   %ldx %s\n", count, text.c_str());

  // A broken invariant ends the run here, and the resource growth check is skipped.
  if (!failure.empty()) {
    std::printf("soak: the latest actions:\n");
    for (const std::string& action : player.Recent()) std::printf("soak:   %s\n", action.c_str());
    std::printf("soak: the latest screen stacks:\n");
    for (const std::string& stack : stacks) std::printf("soak:   %s\n", stack.c_str());
    std::printf("soak: FAILED at frame %ld: %s\n", failedAt, failure.c_str());
    return 1;
  }
  // Only a run that held on every frame gets the growth check over its samples.
  if (const std::string growth = testing::CheckLevelledOff(samples); !growth.empty()) {
    std::printf("soak: FAILED: %s\n", growth.c_str());
    return 1;
  }
  std::printf("soak: passed\n");
  return 0;
}
