// The game killed (SIGKILL) at random moments of a session that saves all
// the time (zemti_savechurn: coins and the profile, a saved variable and
// the settings, a key binding, players added and removed), then started
// again on the same user folder, a hundred times over. Every start must
// read the player list, the profile and the settings back whole (nothing
// set aside as damaged) and each as the copy of the last finished save or
// of the save in flight when the kill came, never a mix within one file
// and never something older. Some kills land while the game starts.
//
// ZEMTI_KILL_ROUNDS sets the number of kills (default 100).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::GameProcess;

using State = std::map<std::string, std::string>;

// "players=a,b coins=3 var=1003 bind=3" as its fields.
State ReadState(const std::string& text) {
  State state;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos) state[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return state;
}

// What one run said: the state it found on start, the state of its last
// finished step and of the step under way when it ended.
struct RunReport {
  std::optional<State> found;
  std::optional<State> lastSaved;
  std::optional<State> inFlight;
  bool ready = false;
  std::string failure;
};

RunReport ReadRun(const std::string& output) {
  RunReport report;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("FOUND ", 0) == 0) report.found = ReadState(line.substr(6));
    if (line == "READY") report.ready = true;
    if (line.rfind("FAILED", 0) == 0) report.failure = line;
    if (line.rfind("BEGIN ", 0) == 0) report.inFlight = ReadState(line.substr(line.find(' ', 6) + 1));
    if (line.rfind("SAVED ", 0) == 0) {
      const State saved = ReadState(line.substr(line.find(' ', 6) + 1));
      if (report.inFlight && saved != *report.inFlight) report.failure = "a step did not hold what it began: " + line;
      report.lastSaved = saved;
      report.inFlight.reset();
    }
  }
  return report;
}

fs::path ChurnProgram() {
  const fs::path game = tesk::testing::GameExecutable();
  return game.parent_path().parent_path() / "tests" / "zemti_savechurn";
}

// Four lanes, each its own user folder and its own share of the kills, so
// that the kills run side by side.
constexpr int kLanes = 4;

class KillAtAnyMoment : public tesk::testing::GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(KillAtAnyMoment, EveryStartReadsTheLastOrTheNewCopyBackWhole) {
  const fs::path churn = ChurnProgram();
  ASSERT_TRUE(fs::exists(churn)) << churn;
  const char* roundsText = std::getenv("ZEMTI_KILL_ROUNDS");
  const int total = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : 100;
  const int lane = GetParam();
  const int rounds = total / kLanes + (lane < total % kLanes ? 1 : 0);
  const fs::path user = folder / "user";
  std::mt19937 random(20261214u + static_cast<unsigned>(lane));

  // The first run makes the first player and saves a few steps in full; its
  // start-up time sets the span of the kills that land while starting.
  std::chrono::milliseconds startUp{};
  State known;
  {
    const auto start = std::chrono::steady_clock::now();
    GameProcess first(churn, {user.string(), "3"}, tesk::testing::GameEnvironment(folder), folder / "cwd",
                      folder / "run0.txt");
    ASSERT_TRUE(first.WaitForOutput("READY", 1, 600s)) << first.Output();
    startUp = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(first.Wait(600s)) << first.Output();
    ASSERT_EQ(first.ExitCode(), 0) << first.Output();
    const RunReport report = ReadRun(first.Output());
    ASSERT_TRUE(report.failure.empty()) << report.failure;
    ASSERT_TRUE(report.lastSaved) << first.Output();
    known = *report.lastSaved;
  }

  std::optional<State> inFlight;
  int landedInStartUp = 0;
  for (int round = 1; round <= rounds; ++round) {
    const std::string name = "run" + std::to_string(round) + ".txt";
    GameProcess run(churn, {user.string()}, tesk::testing::GameEnvironment(folder), folder / "cwd", folder / name);
    ASSERT_TRUE(run.Started());
    // One kill in five while the game starts (it reads, and may repair,
    // what the last kill left); the others while it saves.
    if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds{std::uniform_int_distribution<long>(0, startUp.count())(random)});
    } else {
      ASSERT_TRUE(run.WaitForOutput("READY", 1, 600s)) << run.Output();
      std::this_thread::sleep_for(std::chrono::milliseconds{std::uniform_int_distribution<long>(0, 1500)(random)});
    }
    run.Signal(SIGKILL);
    ASSERT_TRUE(run.Wait(60s));
    const RunReport report = ReadRun(run.Output());
    ASSERT_TRUE(report.failure.empty()) << "round " << round << ": " << report.failure << "\n" << run.Output();
    if (!report.ready) ++landedInStartUp;

    if (report.found) {
      // Each part read back as the last finished copy or the one in flight.
      for (const auto& [field, value] : *report.found) {
        const bool old = known.count(field) && known.at(field) == value;
        const bool fresh = inFlight && inFlight->count(field) && inFlight->at(field) == value;
        EXPECT_TRUE(old || fresh) << "round " << round << " read " << field << "=" << value << ", saved was "
                                  << (known.count(field) ? known.at(field) : "?") << ", in flight "
                                  << (inFlight && inFlight->count(field) ? inFlight->at(field) : "none");
      }
      if (::testing::Test::HasFailure()) return;
      // What this start read is now what lies on disk.
      known = *report.found;
      inFlight.reset();
    }
    if (report.lastSaved) {
      known = *report.lastSaved;
      inFlight.reset();
    }
    if (report.inFlight) inFlight = report.inFlight;
  }
  std::printf("lane %d: %d kills, %d of them before the game was ready\n", lane, rounds, landedInStartUp);

  // A last start, left to finish, reads everything back.
  GameProcess last(churn, {user.string(), "1"}, tesk::testing::GameEnvironment(folder), folder / "cwd",
                   folder / "last.txt");
  ASSERT_TRUE(last.Wait(600s)) << last.Output();
  EXPECT_EQ(last.ExitCode(), 0) << last.Output();
  const RunReport report = ReadRun(last.Output());
  EXPECT_TRUE(report.failure.empty()) << report.failure;
  ASSERT_TRUE(report.found) << last.Output();
  for (const auto& [field, value] : *report.found) {
    const bool old = known.count(field) && known.at(field) == value;
    const bool fresh = inFlight && inFlight->count(field) && inFlight->at(field) == value;
    EXPECT_TRUE(old || fresh) << "the last start read " << field << "=" << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Lanes, KillAtAnyMoment, ::testing::Range(0, kLanes));

}  // namespace
