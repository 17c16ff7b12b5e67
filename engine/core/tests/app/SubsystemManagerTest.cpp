/*
 * Checks the subsystem manager's dependency resolution, lifecycle ordering, late joining, threaded
 * preload, failure reporting and self-registration, using fake subsystems that append each
 * lifecycle step, as "<step> <name>", to the global journal. FakeImplementation writes the
 * journal, FakeSubsystem owns one FakeImplementation and can be told to fail creation, and Graph
 * owns the fakes by name and wires dependencies, optional dependencies and links between them. The
 * fixture clears the journal around each test and calls DestroyAll in TearDown, before Graph frees
 * the fakes the manager points at. Derived fakes such as HookedUpdate, HeldPreload and
 * ThrowingPreload talk to their tests through static fields, so each test resets the statics it
 * uses.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/app/ThreadSystem.h"

namespace tesk {
namespace {

// Every step of every fake subsystem, as "<step> <name>".
std::vector<std::string> g_journal;

// Each lifecycle override only records its step, so the journal order is the exact call order the
// manager produced, across every subsystem.
class FakeImplementation : public SubsystemImplementation {
 public:
  void PreStartup() override { Note("PreStartup"); }
  void Startup() override { Note("Startup"); }
  void PostStartup() override { Note("PostStartup"); }
  void BeginPreload() override { Note("BeginPreload"); }
  void Preload() override { Note("Preload"); }
  void AfterPreload() override { Note("AfterPreload"); }
  void BeginShutdown() override { Note("BeginShutdown"); }
  void Shutdown() override { Note("Shutdown"); }
  void SaveForExit() override { Note("SaveForExit"); }
  void Update() override { Note("Update"); }

 private:
  // Uses the implementation's own current name, so a SetName on the implementation changes the
  // later entries.
  void Note(const char* step) { g_journal.push_back(std::string(step) + " " + GetName()); }
};

// Reports itself as a singleton, so a second started subsystem of this type is expected to throw,
// while SharedImplementation keeps the default and may start twice.
struct SingletonImplementation : FakeImplementation {
  bool IsSingleton() const override { return true; }
};
struct SharedImplementation : FakeImplementation {};

// A subsystem object whose creation can be made to fail.
class FakeSubsystem : public SubsystemBase<FakeImplementation> {
 public:
  // Links default to empty, so Graph can add declarations by object after construction.
  FakeSubsystem(std::string name, int priority, SubsystemLinks links = {})
      : SubsystemBase<FakeImplementation>(std::move(name), priority, std::move(links)) {}
  // Frees whatever DoCreate allocated; tests still run DestroyAll through the manager first, while
  // the object is alive.
  ~FakeSubsystem() override { DeleteImplementation(); }
  // Counts every call, failed ones included; with failCreate set no implementation is made, which
  // Create reports as "failed to DoCreate".
  void DoCreate() override {
    ++creations;
    if (!failCreate) m_implementation = new FakeImplementation;
  }
  // Set before Create to make DoCreate leave the implementation unset.
  bool failCreate = false;
  // Lets a test prove a running subsystem was not created a second time.
  int creations = 0;
};

// A graph of fakes declared by object, so that names shared with the
// program's own subsystem objects cannot be confused with them.
class Graph {
 public:
  // Assigning into the map replaces, and so destroys, any earlier fake with that name; the
  // returned reference stays valid because the fake lives on the heap.
  FakeSubsystem& Add(const std::string& name, int priority) {
    m_objects[name] = std::make_unique<FakeSubsystem>(name, priority);
    return *m_objects[name];
  }
  // at() throws std::out_of_range, so a misspelled name in a wiring call fails the test instead of
  // adding an empty entry.
  FakeSubsystem& operator[](const std::string& name) { return *m_objects.at(name); }
  // Adds each named fake as a hard dependency of `who`, in the listed order, which the resolution
  // visits in turn.
  void Depends(const std::string& who, std::initializer_list<const char*> on) {
    for (const char* name : on) (*this)[who].AddDependency((*this)[name]);
  }
  // An optional dependency only counts when something else brings that subsystem in.
  void Optional(const std::string& who, std::initializer_list<const char*> on) {
    for (const char* name : on) (*this)[who].AddOptionalDependency((*this)[name]);
  }
  // A linked subsystem is pulled in by `who` but is expected to start after it.
  void Links(const std::string& who, std::initializer_list<const char*> on) {
    for (const char* name : on) (*this)[who].AddLinkedSubsystem((*this)[name]);
  }

 private:
  // Map order is alphabetical and plays no part in resolution; only the declared edges and the
  // roots do.
  std::map<std::string, std::unique_ptr<FakeSubsystem>> m_objects;
};

// Reduces a list to its names, so a failed EXPECT_EQ prints readable strings rather than pointers.
std::vector<std::string> Names(const std::vector<SubsystemBaseParent*>& list) {
  std::vector<std::string> names;
  for (auto* subsystem : list) names.push_back(subsystem->GetName());
  return names;
}

// Members are destroyed in reverse order, graph before manager, which is why TearDown must call
// DestroyAll while the fakes still exist.
class SubsystemManagerTest : public ::testing::Test {
 protected:
  // The journal is a global and would otherwise carry steps over from the previous test.
  void SetUp() override { g_journal.clear(); }
  void TearDown() override {
    manager.DestroyAll();
    g_journal.clear();
  }
  SubsystemManager manager;
  Graph graph;
};

// The program's 30 subsystems with their declarations, in the order the
// program starts them; the update order follows from the priorities.
TEST_F(SubsystemManagerTest, ProgramGraphStartsAndUpdatesInTheProgramOrder) {
  // Each row is a name and its priority, listed in the start order the resolution is expected to
  // produce.
  const std::vector<std::pair<const char*, int>> table = {
      {"TheThreadSystem", 4}, {"GameVarManager", 4}, {"CommandSystem", 4}, {"FileSystem", 4},
      {"GameVar/Command .cfg file loader", 4}, {"The Profile System", 4}, {"Video System", 8},
      {"Input System", 2}, {"Renderer System", 8}, {"Texture System", 4},
      {"Animation System", 4}, {"Effect System", 4}, {"Time System", 0},
      {"FmodExSoundSystem", 4}, {"UI System", 4}, {"Cursor System", 3}, {"Bind System", 4},
      {"Developer Console System", 4}, {"Font System", 4}, {"SoundSystem2D", 4},
      {"GameRenderWindow", 8}, {"TheGame", 5}, {"Zemti4 Profile Data", 4},
      {"Artifacts Manager", 4}, {"Stats system", 4}, {"Powerups", 4},
      {"CampaignData System", 4}, {"WxWidgets System", 4}, {"wxTeskControlPanel", 4},
      {"Zemti4 Level Editor", 4}};
  // Declared in reverse so that construction order cannot stand in for the
  // resolution.
  for (auto it = table.rbegin(); it != table.rend(); ++it) graph.Add(it->first, it->second);
  // Held in a variable so every declaration uses the same long name.
  const char* loader = "GameVar/Command .cfg file loader";
  graph.Links("GameVarManager", {"FileSystem"});
  graph.Depends("CommandSystem", {"GameVarManager"});
  graph.Links("CommandSystem", {"FileSystem"});
  graph.Depends(loader, {"GameVarManager", "CommandSystem", "FileSystem"});
  graph.Depends("The Profile System", {"FileSystem"});
  graph.Links("The Profile System", {"UI System"});
  // Video System needs neither of these, but both come in through TheGame, so they must still
  // start before it.
  graph.Optional("Video System", {loader, "The Profile System"});
  graph.Links("Input System", {"Cursor System"});
  graph.Depends("Renderer System", {"Video System"});
  graph.Optional("Renderer System", {"Input System"});
  // These three start later than Renderer System although it is the one that links them.
  graph.Links("Renderer System", {"GameRenderWindow", "Font System", "Time System"});
  graph.Depends("Texture System", {"TheThreadSystem", "Renderer System", "FileSystem"});
  graph.Depends("Animation System", {"Texture System"});
  graph.Links("Animation System", {"Time System"});
  graph.Depends("Effect System", {"CommandSystem"});
  graph.Links("Effect System", {"TheThreadSystem", "Animation System", "Renderer System",
                                "Input System", "Font System"});
  graph.Depends("Time System", {"CommandSystem"});
  graph.Depends("UI System", {"CommandSystem", "Animation System", "Effect System", "Time System"});
  graph.Links("UI System", {"GameRenderWindow"});
  graph.Depends("Bind System", {"CommandSystem"});
  graph.Optional("Bind System", {loader});
  graph.Depends("Developer Console System", {"Input System"});
  graph.Links("Developer Console System",
              {"CommandSystem", "Renderer System", "Font System", "GameRenderWindow"});
  graph.Depends("Font System", {"FileSystem", "Texture System"});
  graph.Depends("SoundSystem2D", {"FileSystem", "FmodExSoundSystem"});
  graph.Optional("SoundSystem2D", {"The Profile System"});
  graph.Links("SoundSystem2D", {"Time System"});
  graph.Depends("GameRenderWindow", {"Renderer System", "Video System"});
  graph.Optional("GameRenderWindow", {loader, "The Profile System", "Input System"});
  graph.Depends("TheGame", {"Input System", "UI System", "Animation System", "TheThreadSystem",
                            "Renderer System", "Time System", "Effect System", "Cursor System",
                            "Bind System", "Developer Console System", "Font System",
                            "SoundSystem2D", "The Profile System", loader, "GameRenderWindow"});
  graph.Links("TheGame", {"Zemti4 Profile Data", "Stats system", "Powerups",
                          "CampaignData System", "wxTeskControlPanel", "Zemti4 Level Editor"});
  graph.Depends("Zemti4 Profile Data", {"SoundSystem2D", "UI System", "Renderer System"});
  graph.Links("Zemti4 Profile Data", {"Artifacts Manager"});
  graph.Depends("Artifacts Manager", {"FileSystem", "Texture System"});
  graph.Depends("Stats system", {"UI System"});
  graph.Depends("Powerups", {"TheGame"});
  graph.Depends("CampaignData System", {"FileSystem"});
  graph.Links("CampaignData System", {"Stats system"});
  graph.Depends("wxTeskControlPanel", {"GameRenderWindow", "FileSystem", "WxWidgets System",
                                       "SoundSystem2D", "Renderer System", "Time System"});
  graph.Depends("Zemti4 Level Editor", {"WxWidgets System", "wxTeskControlPanel"});

  // Only two roots are given; the other 28 must be reached through dependencies and links.
  manager.ResolveDependencies({&graph["TheThreadSystem"], &graph["TheGame"]});
  std::vector<std::string> expectedStart;
  for (const auto& row : table) expectedStart.push_back(row.first);
  EXPECT_EQ(Names(manager.GetStartList()), expectedStart);

  // The update list is checked only after CreateAll.
  manager.CreateAll();
  // Expected update order is by falling priority and, within a priority, by start order: the 8s
  // (Video, Renderer, GameRenderWindow), then 5 (TheGame), then every 4 in table order, then 3, 2
  // and 0.
  std::vector<std::string> expectedUpdate = {"Video System", "Renderer System", "GameRenderWindow",
                                             "TheGame"};
  for (const auto& row : table) {
    if (row.second == 4) expectedUpdate.push_back(row.first);
  }
  expectedUpdate.insert(expectedUpdate.end(), {"Cursor System", "Input System", "Time System"});
  EXPECT_EQ(Names(manager.GetUpdateList()), expectedUpdate);

  // One pass must call Update once per subsystem in update order, so the journal holds exactly as
  // many entries as the list.
  manager.UpdateAll();
  ASSERT_EQ(g_journal.size(), expectedUpdate.size());
  for (std::size_t i = 0; i < expectedUpdate.size(); ++i) {
    EXPECT_EQ(g_journal[i], "Update " + expectedUpdate[i]);
  }
}

// Shared is reached three times (through Left, Right and Root2) but must appear once, before its
// first dependant; Left comes before Right as declared, and the roots keep the order they were
// given in.
TEST_F(SubsystemManagerTest, SharedAndDiamondDependenciesArePlacedOnceBeforeTheirDependants) {
  graph.Add("Root1", 0);
  graph.Add("Root2", 0);
  graph.Add("Left", 0);
  graph.Add("Right", 0);
  graph.Add("Shared", 0);
  graph.Depends("Root1", {"Left", "Right"});
  graph.Depends("Left", {"Shared"});
  graph.Depends("Right", {"Shared"});
  graph.Depends("Root2", {"Shared"});
  manager.ResolveDependencies({&graph["Root1"], &graph["Root2"]});
  EXPECT_EQ(Names(manager.GetStartList()),
            (std::vector<std::string>{"Shared", "Left", "Right", "Root1", "Root2"}));
}

// Both links land after Root: LinkedByDependency is not placed right after Dependency, which links
// it, but after the dependant chain, and ahead of Root's own link.
TEST_F(SubsystemManagerTest, LinkedSubsystemIsPlacedAfterTheOneThatLinksIt) {
  graph.Add("Root", 0);
  graph.Add("Linked", 0);
  graph.Add("Dependency", 0);
  graph.Add("LinkedByDependency", 0);
  graph.Links("Root", {"Linked"});
  graph.Depends("Root", {"Dependency"});
  graph.Links("Dependency", {"LinkedByDependency"});
  manager.ResolveDependencies({&graph["Root"]});
  EXPECT_EQ(Names(manager.GetStartList()),
            (std::vector<std::string>{"Dependency", "Root", "LinkedByDependency", "Linked"}));
}

// The chain is Outside -> A -> B -> C -> A; the message must name A, the first cycle member the
// walk entered, not Outside or C.
TEST_F(SubsystemManagerTest, CycleIsReportedWithTheSubsystemTheCheckEnteredFirst) {
  graph.Add("Outside", 0);
  graph.Add("A", 0);
  graph.Add("B", 0);
  graph.Add("C", 0);
  graph.Depends("Outside", {"A"});
  graph.Depends("A", {"B"});
  graph.Depends("B", {"C"});
  graph.Depends("C", {"A"});
  try {
    manager.ResolveDependencies({&graph["Outside"]});
    FAIL() << "a cycle was accepted";
  } catch (const TeskException& e) {
    // Searched as a substring because the exception message may carry more text around it.
    EXPECT_NE(e.GetMessage().find(
                  "Subsystem 'A' detected that it is part of a cyclical dependency chain!"),
              std::string::npos)
        << e.GetMessage();
  }
}

// Absent is never brought in, so it must be left out; Late is brought in only by Root's link, and
// must then be moved ahead of Early, which optionally depends on it.
TEST_F(SubsystemManagerTest, OptionalDependencyCountsOnlyWhenSomethingBringsItIn) {
  graph.Add("Root", 0);
  graph.Add("Early", 0);
  graph.Add("Late", 0);
  graph.Add("Absent", 0);
  graph.Depends("Root", {"Early"});
  graph.Optional("Early", {"Late", "Absent"});
  graph.Links("Root", {"Late"});  // brought in after Early in the first pass
  manager.ResolveDependencies({&graph["Root"]});
  // Late would normally follow Root as a link, but the optional dependency pulls it to the front.
  EXPECT_EQ(Names(manager.GetStartList()), (std::vector<std::string>{"Late", "Early", "Root"}));
}

// Declarations given as names in SubsystemLinks are matched to existing subsystem objects with
// those names; names with no such object are skipped rather than thrown.
TEST_F(SubsystemManagerTest, NamedDeclarationsBindToSubsystemObjectsAndUnknownNamesAreSkipped) {
  // Uses designated initializers; the unknown names are on all three kinds of declaration.
  FakeSubsystem root("NamedRoot-7f3", 0,
                     {.dependencies = {"NamedDep-7f3", "NotBuilt-7f3"},
                      .optionalDependencies = {"NotBuiltEither-7f3"},
                      .linked = {"NamedLink-7f3"}});
  FakeSubsystem dependency("NamedDep-7f3", 0);
  FakeSubsystem linked("NamedLink-7f3", 0);
  manager.ResolveDependencies({&root});
  EXPECT_EQ(Names(manager.GetStartList()),
            (std::vector<std::string>{"NamedDep-7f3", "NamedRoot-7f3", "NamedLink-7f3"}));
  // Scans every line currently on the console for the skipped name.
  int first = LogSystem::Get().GetFirstConsoleLine();
  int last = LogSystem::Get().GetLastConsoleLine();
  bool logged = false;
  for (int line = first; line <= last; ++line) {
    logged |= LogSystem::Get().GetConsoleLineText(line).find("'NotBuilt-7f3'") != std::string::npos;
  }
  // A name of another build of the program is a note for the log file, not
  // a line on the player's console.
  EXPECT_FALSE(logged);
  manager.DestroyAll();  // before the local objects go
}

// Second depends on First, so the start order is First, Second whatever their priorities are.
TEST_F(SubsystemManagerTest, LifecycleStepsRunInStartOrderAndShutdownInReverse) {
  graph.Add("First", 1);
  graph.Add("Second", 9);
  graph.Depends("Second", {"First"});
  manager.ResolveDependencies({&graph["Second"]});
  manager.CreateAll();
  manager.StartupAll();
  EXPECT_TRUE(graph["First"].IsReady());
  manager.StartThreadedLoading();  // no thread system here: runs in place
  EXPECT_TRUE(graph["Second"].IsPreloaded());
  manager.ShutdownAll();
  manager.DestroyAll();
  // Each step runs over the whole start list before the next step begins; the shutdown steps run
  // in reverse start order, and ShutdownAll does not call SaveForExit.
  EXPECT_EQ(g_journal, (std::vector<std::string>{
                           "PreStartup First", "PreStartup Second", "Startup First",
                           "Startup Second", "PostStartup First", "PostStartup Second",
                           "BeginPreload First", "BeginPreload Second", "Preload First",
                           "Preload Second", "AfterPreload First", "AfterPreload Second",
                           "BeginShutdown Second", "BeginShutdown First", "Shutdown Second",
                           "Shutdown First"}));
  // DestroyAll removes the implementations and clears both lists.
  EXPECT_FALSE(graph["First"].DoesExist());
  EXPECT_TRUE(manager.GetStartList().empty());
  EXPECT_TRUE(manager.GetUpdateList().empty());
}

// An exit that cannot run the shutdown (the display lost) still saves: each
// started subsystem's save, in the order the shutdown would run it, and
// nothing else; a subsystem not started yet has nothing to save.
TEST_F(SubsystemManagerTest, SaveAllForExitSavesStartedSubsystemsInShutdownOrderOnly) {
  // Same two-subsystem graph as the lifecycle test, so the shutdown order is Second, then First.
  graph.Add("First", 1);
  graph.Add("Second", 9);
  graph.Depends("Second", {"First"});
  manager.ResolveDependencies({&graph["Second"]});
  manager.CreateAll();
  // Right after CreateAll nothing has started, so nothing may save.
  manager.SaveAllForExit();
  EXPECT_TRUE(g_journal.empty()) << "created but not started";
  manager.StartupAll();
  // Drops the startup steps so only the save steps remain.
  g_journal.clear();
  manager.SaveAllForExit();
  EXPECT_EQ(g_journal, (std::vector<std::string>{"SaveForExit Second", "SaveForExit First"}));
  EXPECT_TRUE(graph["First"].IsReady()) << "saving shuts nothing down";
}

// Only CreateAll runs here, yet the lookup already finds the implementation.
TEST_F(SubsystemManagerTest, FindSubsystemByNameMatchesExactlyAmongStartedOnes) {
  graph.Add("Exact", 0);
  manager.ResolveDependencies({&graph["Exact"]});
  manager.CreateAll();
  // The lookup returns the implementation pointer, not the subsystem object.
  EXPECT_EQ(manager.FindSubsystemByName("Exact"), graph["Exact"].GetImplementation());
  // Case and prefix do not match: "exact" and "Exac" both return null.
  EXPECT_EQ(manager.FindSubsystemByName("exact"), nullptr);
  EXPECT_EQ(manager.FindSubsystemByName("Exac"), nullptr);
}

// Goes has priority 1 and Stays priority 0, so Goes would update first if it were still in the
// list.
TEST_F(SubsystemManagerTest, QueuedRemovalIsShutDownAndUnlinkedBeforeTheNextUpdates) {
  graph.Add("Stays", 0);
  graph.Add("Goes", 1);
  graph.Depends("Stays", {"Goes"});
  manager.ResolveDependencies({&graph["Stays"]});
  manager.CreateAll();
  manager.StartupAll();
  g_journal.clear();
  // The removal only takes effect at the next UpdateAll.
  manager.QueueRemoval(&graph["Goes"]);
  manager.UpdateAll();
  // Only Shutdown runs for the removed subsystem, with no BeginShutdown, and before any update of
  // that pass; then Goes is no longer updated.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"Shutdown Goes", "Update Stays"}));
  EXPECT_EQ(Names(manager.GetStartList()), std::vector<std::string>{"Stays"});
  EXPECT_FALSE(graph["Goes"].DoesExist());
}

// --- subsystems joining a running program -------------------------------------

// A program of three running subsystems: Base (priority 2) <- Middle (5) and
// Top (0); Late subsystems then join it.
class LateSubsystemTest : public SubsystemManagerTest {
 protected:
  // Start order is Base, Middle, Top; update order is Middle (5), Base (2), Top (0); the journal
  // is cleared so tests see only what the late start adds.
  void StartProgram() {
    graph.Add("Base", 2);
    graph.Add("Middle", 5);
    graph.Add("Top", 0);
    graph.Depends("Middle", {"Base"});
    graph.Depends("Top", {"Middle"});
    manager.ResolveDependencies({&graph["Top"]});
    manager.CreateAll();
    manager.StartupAll();
    g_journal.clear();
  }
};

// What runs already is neither created nor started again; what the late
// roots bring in that does not run starts first; the late ones take their
// place in the update order by priority (after the running ones of equal
// priority) and shut down before everything that ran before them.
TEST_F(LateSubsystemTest, LateRootsStartWhatTheyBringInOnceAndTakeTheirPlaceInUpdatesAndShutdown) {
  StartProgram();
  graph.Add("LateHigh", 9);
  graph.Add("LateHelper", 5);
  graph.Add("LateLow", 1);
  graph.Depends("LateHigh", {"Base", "LateHelper", "Middle"});
  graph.Depends("LateHelper", {"Base"});
  graph.Links("LateHigh", {"LateLow"});
  // The creation count and implementation pointer prove later that Base is neither recreated nor
  // replaced.
  const int baseCreations = graph["Base"].creations;
  SubsystemImplementation* base = graph["Base"].GetImplementation();

  const std::vector<SubsystemBaseParent*> added = manager.StartLateSubsystems({&graph["LateHigh"]});
  // Only subsystems that were not running are returned, each dependency before its dependant, and
  // the link after its linker.
  EXPECT_EQ(Names(added), (std::vector<std::string>{"LateHelper", "LateHigh", "LateLow"}));
  EXPECT_EQ(graph["Base"].creations, baseCreations);
  EXPECT_EQ(graph["Base"].GetImplementation(), base);
  EXPECT_EQ(g_journal, (std::vector<std::string>{
                           "PreStartup LateHelper", "PreStartup LateHigh", "PreStartup LateLow",
                           "Startup LateHelper", "Startup LateHigh", "Startup LateLow",
                           "PostStartup LateHelper", "PostStartup LateHigh", "PostStartup LateLow"}));
  EXPECT_TRUE(graph["LateLow"].IsReady());
  // Late subsystems are appended to the start list after the running ones.
  EXPECT_EQ(Names(manager.GetStartList()),
            (std::vector<std::string>{"Base", "Middle", "Top", "LateHelper", "LateHigh", "LateLow"}));
  // LateHelper (5) follows Middle (5) because the running one of equal priority goes first;
  // LateLow (1) falls between Base (2) and Top (0).
  EXPECT_EQ(Names(manager.GetUpdateList()),
            (std::vector<std::string>{"LateHigh", "Middle", "LateHelper", "Base", "LateLow", "Top"}));

  // Asking again for what runs starts nothing.
  g_journal.clear();
  // LateHigh and Base both run already, so the call returns an empty list and logs no steps.
  EXPECT_TRUE(manager.StartLateSubsystems({&graph["LateHigh"], &graph["Base"]}).empty());
  EXPECT_TRUE(g_journal.empty());

  manager.ShutdownAll();
  std::vector<std::string> shutdowns;
  // rfind at position 0 is a prefix test, so "BeginShutdown X" is skipped; "Shutdown " is 9
  // characters, so substr(9) leaves the name.
  for (const std::string& step : g_journal) {
    if (step.rfind("Shutdown ", 0) == 0) shutdowns.push_back(step.substr(9));
  }
  // Shutdown is the reverse of the start list, so every late subsystem shuts down before anything
  // that ran before it.
  EXPECT_EQ(shutdowns, (std::vector<std::string>{"LateLow", "LateHigh", "LateHelper", "Top", "Middle", "Base"}));
}

// Top is already running, so it counts without being returned; ComesAlong comes in through the
// link and is moved before Late; Absent is never created.
TEST_F(LateSubsystemTest, OptionalDependencyOfALateSubsystemCountsWhenItRunsOrComesAlong) {
  StartProgram();
  graph.Add("Late", 4);
  graph.Add("ComesAlong", 4);
  graph.Add("Absent", 4);
  graph.Optional("Late", {"Top", "ComesAlong", "Absent"});
  graph.Links("Late", {"ComesAlong"});  // placed after Late by the first walk
  EXPECT_EQ(Names(manager.StartLateSubsystems({&graph["Late"]})), (std::vector<std::string>{"ComesAlong", "Late"}));
  EXPECT_FALSE(graph["Absent"].DoesExist());
}

// A subsystem whose update runs what the test hands it (a console command
// that loads a module runs inside an update pass).
class HookedUpdate : public FakeImplementation {
 public:
  void Update() override {
    FakeImplementation::Update();
    if (hook) hook();
  }
  static inline std::function<void()> hook;
};

// Started from inside an update pass, the late ones run at once but update
// from the next pass on; the pass under way goes on over the list it had.
TEST_F(LateSubsystemTest, StartedDuringAnUpdatePassTheyUpdateFromTheNextPassOn) {
  // Priority 3 places Loader between Middle (5) and Base (2) in the update order.
  Subsystem<HookedUpdate> loader("Loader", 3);
  // Locals are destroyed in reverse, so cleanUp runs before loader goes, resetting the hook and
  // destroying the subsystems even after a failed assertion.
  struct CleanUp {
    SubsystemManager& manager;
    ~CleanUp() {
      HookedUpdate::hook = nullptr;
      manager.DestroyAll();
    }
  } cleanUp{manager};
  StartProgram();
  // Started before the hook is set, so its own startup runs nothing extra.
  manager.StartLateSubsystems({&loader});
  graph.Add("LateFirst", 9);
  graph.Add("LateLast", 0);
  graph.Depends("LateFirst", {"LateLast"});
  HookedUpdate::hook = [&] {
    HookedUpdate::hook = nullptr;
    manager.StartLateSubsystems({&graph["LateFirst"]});
  };
  g_journal.clear();
  manager.UpdateAll();
  // The late subsystems run all three startup steps inside Loader's update; LateFirst (9) and
  // LateLast (0) do not update in that pass, which ends with Base and Top.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"Update Middle", "Update Loader", "PreStartup LateLast",
                                                 "PreStartup LateFirst", "Startup LateLast", "Startup LateFirst",
                                                 "PostStartup LateLast", "PostStartup LateFirst",
                                                 "Update Base", "Update Top"}));
  g_journal.clear();
  manager.UpdateAll();
  // From the next pass on, LateFirst leads by priority, and LateLast (0) follows Top, the running
  // subsystem of equal priority.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"Update LateFirst", "Update Middle", "Update Loader",
                                                 "Update Base", "Update Top", "Update LateLast"}));
}

// Joining before the program's preload began, they are preloaded with the
// rest; joining after it, at once, in place.
TEST_F(LateSubsystemTest, LateSubsystemsArePreloadedOnceWhetherTheyJoinBeforeOrAfterThePreloadBegan) {
  StartProgram();
  graph.Add("BeforePreload", 4);
  manager.StartLateSubsystems({&graph["BeforePreload"]});
  // Joining before the preload leaves the subsystem started but not yet preloaded.
  EXPECT_FALSE(graph["BeforePreload"].IsPreloaded());
  g_journal.clear();
  manager.StartThreadedLoading();  // no thread system here: runs in place
  EXPECT_TRUE(graph["BeforePreload"].IsPreloaded());
  // Counted rather than compared, because the journal also holds the running subsystems' preload
  // steps.
  EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "Preload BeforePreload"), 1);

  graph.Add("AfterPreload", 4);
  g_journal.clear();
  manager.StartLateSubsystems({&graph["AfterPreload"]});
  EXPECT_TRUE(graph["AfterPreload"].IsPreloaded());
  // Joining after the preload runs all six steps at once, in place, startup first and then the
  // preload steps.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"PreStartup AfterPreload", "Startup AfterPreload",
                                                 "PostStartup AfterPreload", "BeginPreload AfterPreload",
                                                 "Preload AfterPreload", "AfterPreload AfterPreload"}));
}

// A subsystem whose preload holds until the test releases it, noting the
// thread it ran on.
class HeldPreload : public FakeImplementation {
 public:
  void Preload() override {
    FakeImplementation::Preload();
    char name[16] = {};
    // The buffer is 16 bytes, the platform's limit for a thread name including its terminator.
    pthread_getname_np(pthread_self(), name, sizeof(name));
    threadName = name;
    onMainThread = std::this_thread::get_id() == mainThread;
    entered = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Static so the test can read what the preload saw; entered and release are atomic because the
  // loading thread and the main thread both use them.
  static inline std::thread::id mainThread;
  static inline std::string threadName;
  static inline bool onMainThread = true;
  static inline std::atomic<bool> entered{false};
  static inline std::atomic<bool> release{false};
};

// The preload runs on the "SubsystemLoading" thread while the main thread
// goes on; stopping the workers at shutdown ends it before the next
// subsystem's preload, and nothing counts as preloaded.
TEST_F(SubsystemManagerTest, PreloadRunsOnItsOwnThreadAndStopsWhenTheWorkersAreStopped) {
  // Static fields outlive a test, so each run starts from a known state.
  HeldPreload::mainThread = std::this_thread::get_id();
  HeldPreload::entered = false;
  HeldPreload::release = false;
  Subsystem<HeldPreload> held("Held", 4);
  // Whatever happens, the preload is let go and everything is destroyed
  // before `held` goes.
  struct CleanUp {
    SubsystemManager& manager;
    ~CleanUp() {
      HeldPreload::release = true;
      manager.DestroyAll();
    }
  } cleanUp{manager};
  graph.Add("After", 4);
  graph["After"].AddDependency(held);
  // Giving the thread subsystem as the first root makes it start first, which lets the preload go
  // to a worker thread.
  manager.ResolveDependencies({&GetThreadSubsystem(), &graph["After"]});
  ASSERT_EQ(Names(manager.GetStartList()),
            (std::vector<std::string>{"TheThreadSystem", "Held", "After"}));
  manager.CreateAll();
  manager.StartupAll();
  g_journal.clear();

  manager.StartThreadedLoading();  // returns without waiting for the preload
  // Polls for up to about five seconds for the loading thread to enter the held preload.
  for (int i = 0; i < 5000 && !HeldPreload::entered; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(HeldPreload::entered);
  EXPECT_FALSE(held.IsPreloaded());
  EXPECT_FALSE(HeldPreload::onMainThread);
  EXPECT_EQ(HeldPreload::threadName, "SubsystemLoadin") << "the OS name keeps 15 characters";
  // The main thread still updates both subsystems while the preload is held on the other thread.
  manager.UpdateAll();
  EXPECT_EQ(GetThreadSystem()->GetThreadCount(), 1u) << "a running preload is not reaped";

  // Lets the held preload return 50 ms after StopAllThreads is called, while the stop is under
  // way.
  std::thread releaser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HeldPreload::release = true;
  });
  GetThreadSystem()->StopAllThreads();
  releaser.join();
  EXPECT_EQ(GetThreadSystem()->GetThreadCount(), 0u);
  // After's Preload and both AfterPreload steps never run once the workers are stopped.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"BeginPreload Held", "BeginPreload After",
                                                 "Preload Held", "Update Held", "Update After"}));
  EXPECT_FALSE(held.IsPreloaded());
  EXPECT_FALSE(graph["After"].IsPreloaded());
  manager.ShutdownAll();
  manager.DestroyAll();
}

// A subsystem whose preload throws what the test hands it.
class ThrowingPreload : public FakeImplementation {
 public:
  void Preload() override {
    FakeImplementation::Preload();
    thrower();
  }
  static inline std::function<void()> thrower;
};

// Records the boxes instead of showing them.
struct RecordedBoxes {
  RecordedBoxes()
      : previous(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
          // The handler may be called on the loading thread while the test reads `shown`, so both
          // sides lock the same mutex.
          std::lock_guard<std::mutex> lock(guard);
          shown.push_back(request);
          return MessageBoxResult::Ok;
        })) {}
  ~RecordedBoxes() { SetMessageBoxHandler(previous); }
  std::mutex guard;
  std::vector<MessageBoxRequest> shown;
  MessageBoxHandler previous;
};

// A preload step that throws is shown to the user and ends the preload in
// order: the process goes on, the later steps do not run, nothing counts as
// preloaded, and the manager says the preload failed -- in place and on the
// loading thread alike.
TEST_F(SubsystemManagerTest, APreloadThatThrowsIsShownAndMarksThePreloadFailed) {
  // A TeskException's message and second argument are expected as text and caption; a
  // std::exception gives its what() under "Unhandled Exception"; any other thrown value gets a
  // fixed text.
  struct Case {
    std::function<void()> thrower;
    const char* caption;
    const char* text;
  } cases[] = {
      {[] { throw TeskException("Damaged line 3 of 'Flavors.txt' 100%", "Syntax Error"); }, "Syntax Error",
       "Damaged line 3 of 'Flavors.txt' 100%"},
      {[] { throw std::runtime_error("disk on fire"); }, "Unhandled Exception", "disk on fire"},
      {[] { throw 42; }, "Unhandled Exception", "An unknown exception has occurred."},
  };
  // Every case runs twice: in place without a thread subsystem, and on the loading thread with
  // one.
  for (bool onThread : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (onThread ? " on the thread" : " in place"));
      RecordedBoxes boxes;
      ThrowingPreload::thrower = c.thrower;
      // Built per iteration, and cleanUp, declared after it, destroys everything before it goes.
      Subsystem<ThrowingPreload> broken("Broken", 4);
      struct CleanUp {
        SubsystemManager& manager;
        ~CleanUp() { manager.DestroyAll(); }
      } cleanUp{manager};
      // A unique name per run, e.g. "After1Syntax Error" for the thread case, where
      // to_string(true) gives "1".
      graph.Add("After" + std::to_string(onThread) + c.caption, 4);
      FakeSubsystem& after = graph["After" + std::to_string(onThread) + c.caption];
      after.AddDependency(broken);
      std::vector<SubsystemBaseParent*> roots;
      if (onThread) roots.push_back(&GetThreadSubsystem());
      roots.push_back(&after);
      // Roots are ordered so the thread subsystem, when present, starts first.
      manager.ResolveDependencies(roots);
      manager.CreateAll();
      manager.StartupAll();
      g_journal.clear();
      EXPECT_FALSE(manager.HasPreloadFailed());
      manager.StartThreadedLoading();
      // In place the flag is already set and the loop ends at once; on the thread it waits up to
      // about five seconds.
      for (int i = 0; i < 5000 && !manager.HasPreloadFailed(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_TRUE(manager.HasPreloadFailed());
      // Stopping the workers makes sure the loading thread has ended before its journal entries
      // are compared.
      if (onThread) GetThreadSystem()->StopAllThreads();
      // The failure stops the preload right after Broken's Preload: After's Preload and every
      // AfterPreload step never run.
      EXPECT_EQ(g_journal, (std::vector<std::string>{"BeginPreload Broken", "BeginPreload " + after.GetName(),
                                                     "Preload Broken"}));
      EXPECT_FALSE(broken.IsPreloaded());
      EXPECT_FALSE(after.IsPreloaded());
      {
        std::lock_guard<std::mutex> lock(boxes.guard);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        // The box text is the error text followed by kPreloadFailedNote.
        EXPECT_EQ(boxes.shown[0].text, std::string(c.text) + kPreloadFailedNote);
        EXPECT_EQ(boxes.shown[0].buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(boxes.shown[0].icon, MessageBoxIcon::Error);
      }
      manager.ShutdownAll();
      manager.DestroyAll();
      EXPECT_FALSE(manager.HasPreloadFailed()) << "forgotten with the subsystems";
    }
  }
  // Cleared so no later subsystem of this type throws a stale exception.
  ThrowingPreload::thrower = nullptr;
}

// --- the subsystem object on its own ------------------------------------------

TEST(SubsystemObjectTest, CreateKeepsAnExistingImplementationAndFailedCreationAsserts) {
  FakeSubsystem subsystem("Creates", 0);
  // The second Create keeps the first implementation: DoCreate is not called again, and the rename
  // made through the implementation survives.
  subsystem.Create();
  SubsystemImplementation* first = subsystem.GetImplementation();
  first->SetName("Renamed");
  subsystem.Create();
  EXPECT_EQ(subsystem.GetImplementation(), first);
  EXPECT_EQ(subsystem.creations, 1);
  EXPECT_EQ(first->GetName(), "Renamed");

  FakeSubsystem failing("Fails", 0);
  failing.failCreate = true;
  try {
    // A DoCreate that leaves no implementation makes Create throw a TeskException with the
    // subsystem's name.
    failing.Create();
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_NE(e.GetMessage().find("Subsystem 'Fails' failed to DoCreate"), std::string::npos);
  }
}

TEST(SubsystemObjectTest, StartupOfAReadySubsystemNeitherLogsNorStartsAgain) {
  g_journal.clear();
  FakeSubsystem subsystem("StartsOnce-51", 0);
  subsystem.Create();
  subsystem.StartupSubsystem();
  // Taken after the first start, so any line the second start logged would move it.
  int lastLine = LogSystem::Get().GetLastConsoleLine();
  subsystem.StartupSubsystem();
  EXPECT_EQ(LogSystem::Get().GetLastConsoleLine(), lastLine);
  // StartupSubsystem runs only the Startup step, once, with no PreStartup or PostStartup.
  EXPECT_EQ(g_journal, std::vector<std::string>{"Startup StartsOnce-51"});
  // Not in a manager, so the implementation is freed here.
  subsystem.DeleteImplementation();
}

TEST(SubsystemObjectTest, MisuseWithoutImplementationOrBeforeStartupAsserts) {
  FakeSubsystem subsystem("Misused", 0);
  // Both steps throw when there is no implementation yet.
  EXPECT_THROW(subsystem.StartupSubsystem(), TeskException);
  EXPECT_THROW(subsystem.PreloadSubsystem(), TeskException);
  subsystem.Create();
  try {
    // With an implementation but no startup, the preload still throws, naming the subsystem.
    subsystem.PreloadSubsystem();
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_NE(e.GetMessage().find("Subsystem 'Misused' Preload called before it was ready"),
              std::string::npos);
  }
}

TEST(SubsystemObjectTest, SecondStartupOfASingletonTypeAssertsButSharedTypesCount) {
  // The counts are never decreased: start from none (the test may repeat).
  SubsystemBase<SingletonImplementation>::s_referenceCount = 0;
  SubsystemBase<SharedImplementation>::s_referenceCount = 0;
  // Two objects of the same singleton type: the first start counts, the second must throw and
  // leave that object not ready.
  Subsystem<SingletonImplementation> one("Singleton1", 0), two("Singleton2", 0);
  one.Create();
  two.Create();
  one.StartupSubsystem();
  EXPECT_THROW(two.StartupSubsystem(), TeskException);
  EXPECT_FALSE(two.IsReady());

  Subsystem<SharedImplementation> a("Shared1", 0), b("Shared2", 0);
  a.Create();
  b.Create();
  a.StartupSubsystem();
  b.StartupSubsystem();
  // Shared types are counted per implementation type, one for each started object.
  EXPECT_EQ(SubsystemBase<SharedImplementation>::s_referenceCount, 2);
  // Freed by hand, as these objects belong to no manager.
  for (SubsystemBaseParent* s : std::initializer_list<SubsystemBaseParent*>{&one, &two, &a, &b}) {
    s->DeleteImplementation();
  }
}

TEST(SubsystemObjectTest, PreloadedOnlyAfterFinishPreload) {
  FakeSubsystem subsystem("Preloads", 0);
  subsystem.Create();
  subsystem.StartupSubsystem();
  // The preload lock is created before the preload runs.
  subsystem.CreatePreloadLock();
  subsystem.PreloadSubsystem();
  // Running the preload alone is not enough; only FinishPreload marks the subsystem preloaded.
  EXPECT_FALSE(subsystem.IsPreloaded());
  subsystem.FinishPreload();
  EXPECT_TRUE(subsystem.IsPreloaded());
  subsystem.ShutdownSubsystem();
  // Shutting down leaves the preloaded mark as it was.
  EXPECT_TRUE(subsystem.IsPreloaded());
}

// Objects that self-register while a late load runs are handed back instead
// of asserting; once it is over, a late registration asserts again.
TEST(SubsystemObjectTest, SelfRegistrationDuringALateLoadIsCollectedAndOnlyThen) {
  // Closing first puts registration in the closed state whatever earlier tests left.
  SubsystemManager::CloseRegistration();
  std::vector<std::unique_ptr<AutoRegisteringSubsystem<FakeImplementation>>> loaded;
  // The callback runs while registration is open for it, and the objects that register themselves
  // meanwhile are returned in order.
  const std::vector<SubsystemBaseParent*> collected = SubsystemManager::CollectLateRegistrations([&] {
    loaded.push_back(std::make_unique<AutoRegisteringSubsystem<FakeImplementation>>("LoadedA", 0));
    loaded.push_back(std::make_unique<AutoRegisteringSubsystem<FakeImplementation>>("LoadedB", 0));
  });
  EXPECT_EQ(Names(collected), (std::vector<std::string>{"LoadedA", "LoadedB"}));
  // CloseRegistration returns what went to the start-up roots, which must be nothing here.
  EXPECT_TRUE(SubsystemManager::CloseRegistration().empty()) << "nothing went to the start-up roots";
  // Once the collection ends, self-registration throws again.
  EXPECT_THROW(AutoRegisteringSubsystem<FakeImplementation>("AfterTheLoad", 0), TeskException);
  // A load that throws closes the registration again all the same.
  EXPECT_THROW(SubsystemManager::CollectLateRegistrations([] { throw std::runtime_error("no module"); }),
               std::runtime_error);
  // The load that threw must leave registration closed, just as one that finished does.
  EXPECT_THROW(AutoRegisteringSubsystem<FakeImplementation>("AfterAFailedLoad", 0), TeskException);
}

TEST(SubsystemObjectTest, SelfRegistrationAfterRegistrationClosedAsserts) {
  SubsystemManager::CloseRegistration();
  // After CloseRegistration, IsRegistrationDone reports true.
  EXPECT_TRUE(SubsystemManager::IsRegistrationDone());
  try {
    // Constructing a self-registering subsystem now throws, with its name in the message.
    AutoRegisteringSubsystem<FakeImplementation> late("LateRoot", 0);
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_NE(e.GetMessage().find(
                  "Auto registering subsystem 'LateRoot' after registration is complete."),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tesk
