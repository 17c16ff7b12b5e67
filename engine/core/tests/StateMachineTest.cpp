/*
 * Tests the owner-templated state machine by having a Runner record each callback it receives as a
 * string, then comparing that list against the expected order. Each test builds the machine's
 * table with AddTransition and the Add…Callback methods, then drives it with HandleEvent or
 * Update. The Runner is passed as the owner, so member-function pointers are invoked on it. The
 * trace fixture points the process-wide LogSystem at a temporary file, so the trace lines can be
 * read back and checked. It skips when an earlier test already configured file logging.
 */
#include "engine/core/StateMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace tesk {
namespace {

// kStateCount and kEventCount close each enum so they can size the machine as template arguments;
// the real states and events are indices 0 to 2, which is what the trace prints when no name is
// set.
enum State { kIdle, kRunning, kDone, kStateCount };
enum Event { kStart, kFinish, kPoke, kEventCount };

// An owner that records what its machine calls, in order.
class Runner {
 public:
  using Machine = StateMachine<Runner, kStateCount, kEventCount>;

  // The machine starts in the given state without running any enter callback, and the string is
  // the machine's name, which follows the STATEMACHINE tag in every trace line.
  explicit Runner(int initial = kIdle) : machine(initial, "Runner") {}

  void ExitIdle() { calls.push_back("exit idle"); }
  void EnterRunning() { calls.push_back("enter running"); }
  void EnterRunningAgain() { calls.push_back("enter running 2"); }
  void ExitRunning() { calls.push_back("exit running"); }
  void EnterDone() { calls.push_back("enter done"); }
  void StartAction() { calls.push_back("start action"); }
  void StartAction2() { calls.push_back("start action 2"); }
  void PokeAction() { calls.push_back("poke action"); }
  void UpdateRunning() { calls.push_back("update running"); }
  // Re-enters the machine from inside an action, so a test can check that the nested event is
  // resolved against the state the machine is in at that moment.
  void FinishFromAction() {
    calls.push_back("finish from action");
    machine.HandleEvent(kFinish, this);
  }

  Machine machine;
  // Every callback appends here in call order, and the tests compare the whole vector against
  // expected sequences.
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Callbacks are registered in a different order from the one they run in. The expected list shows
// the old state's exit first, then the transition's action, then the new state's enter callbacks
// in the order they were added; kDone's enter callback is never reached.
TEST(StateMachine, ATransitionRunsExitThenActionsThenEnterInInsertionOrder) {
  Runner r;
  r.machine.AddTransition(kIdle, kStart, kRunning, &Runner::StartAction);
  r.machine.AddExitCallback(kIdle, &Runner::ExitIdle);
  r.machine.AddEnterCallback(kRunning, &Runner::EnterRunning);
  r.machine.AddEnterCallback(kRunning, &Runner::EnterRunningAgain);
  r.machine.AddEnterCallback(kDone, &Runner::EnterDone);

  EXPECT_TRUE(r.calls.empty());  // the initial state is not entered
  r.machine.HandleEvent(kStart, &r);
  EXPECT_EQ(r.machine.GetCurrentState(), kRunning);
  EXPECT_EQ(r.calls, (Calls{"exit idle", "start action", "enter running", "enter running 2"}));
}

// A transition whose target equals its source runs only its action, so neither kIdle's exit nor
// its enter callback fires; kFinish, with nothing registered for kIdle, changes neither the state
// nor the list.
TEST(StateMachine, AnEventWithoutTransitionRunsOnlyItsActionsAndKeepsTheState) {
  Runner r;
  r.machine.AddExitCallback(kIdle, &Runner::ExitIdle);
  r.machine.AddEnterCallback(kIdle, &Runner::EnterDone);
  r.machine.AddTransition(kIdle, kPoke, kIdle, &Runner::PokeAction);

  r.machine.HandleEvent(kPoke, &r);
  r.machine.HandleEvent(kFinish, &r);  // nothing defined at all
  EXPECT_EQ(r.machine.GetCurrentState(), kIdle);
  EXPECT_EQ(r.calls, Calls{"poke action"});
}

// The second definition for the same state and event adds its action to that pair but does not
// replace the first target, so the machine lands in kRunning rather than kDone and both actions
// run in insertion order.
TEST(StateMachine, TheFirstDefinitionOfAPairKeepsItsTargetAndEveryActionRuns) {
  Runner r;
  r.machine.AddTransition(kIdle, kStart, kRunning, &Runner::StartAction);
  r.machine.AddTransition(kIdle, kStart, kDone, &Runner::StartAction2);
  r.machine.HandleEvent(kStart, &r);
  EXPECT_EQ(r.machine.GetCurrentState(), kRunning);
  EXPECT_EQ(r.calls, (Calls{"start action", "start action 2"}));
}

// kStart records nothing because no callbacks exist for it. The kPoke self-transition action
// raises kFinish while still in kRunning, so the nested event exits kRunning and enters kDone. The
// outer poke, being a self-transition, adds no exit or enter of its own.
TEST(StateMachine, AnActionThatHandlesAnotherEventDecidesFromTheNewState) {
  Runner r;
  r.machine.AddTransition(kIdle, kStart, kRunning);
  r.machine.AddTransition(kRunning, kPoke, kRunning, &Runner::FinishFromAction);
  r.machine.AddTransition(kRunning, kFinish, kDone);
  r.machine.AddExitCallback(kRunning, &Runner::ExitRunning);
  r.machine.AddEnterCallback(kDone, &Runner::EnterDone);

  r.machine.HandleEvent(kStart, &r);
  r.machine.HandleEvent(kPoke, &r);
  EXPECT_EQ(r.machine.GetCurrentState(), kDone);
  EXPECT_EQ(r.calls, (Calls{"finish from action", "exit running", "enter done"}));
}

// Update runs only the current state's update callbacks: the first call happens in kIdle, which
// has none, and each of the two calls after the move to kRunning records one entry.
TEST(StateMachine, UpdateRunsTheCurrentStatesList) {
  Runner r;
  r.machine.AddUpdateCallback(kRunning, &Runner::UpdateRunning);
  r.machine.AddTransition(kIdle, kStart, kRunning);
  r.machine.Update(&r);
  EXPECT_TRUE(r.calls.empty());
  r.machine.HandleEvent(kStart, &r);
  r.machine.Update(&r);
  r.machine.Update(&r);
  EXPECT_EQ(r.calls, (Calls{"update running", "update running"}));
}

// Trace lines go to the log file only; point the process's log at a file of
// our own for the duration.
class StateMachineTrace : public ::testing::Test {
 protected:
  // If a log file is already open or file logging has been given up, trace lines would not land in
  // m_path, so the test is skipped rather than reading the wrong file.
  void SetUp() override {
    LogSystem& log = LogSystem::Get();
    if (log.IsLogFileOpen() || log.HasGivenUpFileLogging()) {
      GTEST_SKIP() << "the log file was set up by an earlier test in this process";
    }
    // The process id in the file name keeps separate test processes from writing to one file.
    m_path = std::filesystem::temp_directory_path() /
             ("statemachine-trace-" + std::to_string(::getpid()) + ".log");
    log.SetLogFileTarget(m_path.string(), [] { return true; });
    // A line is logged before the check, and only if IsLogFileOpen then reports true can the trace
    // lines be collected.
    log.Log("trace test\n");
    ASSERT_TRUE(log.IsLogFileOpen());
  }
  // The log is detached from the file before it is deleted; the error_code overload keeps a
  // missing file from throwing, and the empty check covers a SetUp that skipped before m_path was
  // set.
  void TearDown() override {
    LogSystem::Get().ClearLogFileTarget();
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove(m_path, ignored);
  }
  // Reads the file back and keeps only lines that start with the trace prefix; rfind at position 0
  // tests for a prefix without searching the rest of the line.
  std::vector<std::string> TraceLines() const {
    std::ifstream in(m_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(">>>STATEMACHINE:", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  std::filesystem::path m_path;
};

// Four events are handled but only three lines are expected, because the first kStart comes before
// SetTrace(true). Without names, kPoke prints as 2 and kRunning as 1. Once names are set they
// replace the indices, while the unnamed kFinish still prints as 1.
TEST_F(StateMachineTrace, EveryHandledEventWritesOneLineWithNamesOrIndices) {
  Runner r;
  r.machine.AddTransition(kIdle, kStart, kRunning);
  r.machine.HandleEvent(kStart, &r);  // trace off: nothing
  r.machine.SetTrace(true);
  r.machine.HandleEvent(kPoke, &r);  // no names set: decimal indices
  r.machine.SetStateName(kRunning, "Running");
  r.machine.SetEventName(kPoke, "Poke");
  r.machine.HandleEvent(kPoke, &r);  // no change: OLD and NEW equal
  r.machine.AddTransition(kRunning, kFinish, kDone);
  r.machine.SetStateName(kDone, "Done");
  r.machine.HandleEvent(kFinish, &r);

  EXPECT_EQ(TraceLines(), (std::vector<std::string>{
                              ">>>STATEMACHINE: Runner EVENT: 2 OLD: 1 NEW: 1",
                              ">>>STATEMACHINE: Runner EVENT: Poke OLD: Running NEW: Running",
                              ">>>STATEMACHINE: Runner EVENT: 1 OLD: Running NEW: Done",
                          }));
  // Trace lines never reach the console.
  LogSystem& log = LogSystem::Get();
  // The console lock is held while scrolling and reading the newest console line, which must not
  // carry the trace tag.
  ScopedLock lock(log.GetConsoleLock());
  log.ScrollConsoleToNewest();
  EXPECT_EQ(log.GetConsoleLineText(log.GetLastConsoleLine()).find("STATEMACHINE"),
            std::string::npos);
}

}  // namespace
}  // namespace tesk
