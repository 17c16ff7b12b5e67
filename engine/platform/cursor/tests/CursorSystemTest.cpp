// The cursor system: "CustomCursors.txt", choosing cursors, the system
// pointer's visibility and what the renderer is given to draw.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/cursor/CursorFileParser.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Sets the message-box policy environment variable for the fixture's lifetime. On destruction it
// restores the earlier value, or removes the variable when there was none.
class ScopedMessageBoxPolicy {
public:
    explicit ScopedMessageBoxPolicy(const char* policy) {
        // The old value is copied into m_old at once, because the pointer getenv returns may not
        // survive the setenv below.
        if (const char* old = std::getenv("ZEMTI_MSGBOX_POLICY")) m_old = old, m_had = true;
        setenv("ZEMTI_MSGBOX_POLICY", policy, 1);
    }
    ~ScopedMessageBoxPolicy() {
        if (m_had)
            setenv("ZEMTI_MSGBOX_POLICY", m_old.c_str(), 1);
        else
            unsetenv("ZEMTI_MSGBOX_POLICY");
    }

private:
    std::string m_old;
    bool m_had = false;
};

// The pictures exist only as distinct addresses: this layer never looks
// inside a texture.
alignas(8) char g_pictures[8][8];
// Each k from 0 to 7 gives a distinct, 8-aligned address. The tests use 0 for ui/arrow, 1 for
// ui/hand and 2 for the Spinner frame.
Texture* Picture(int k) { return reinterpret_cast<Texture*>(g_pictures[k]); }

// An animation held on one frame; the "spin" cursor's GetTexture is expected to return that frame.
class FakeAnimation : public CursorAnimationInstance {
public:
    explicit FakeAnimation(Texture* frame) : m_frame(frame) {}
    Texture* GetCurrentFrame() const override { return m_frame; }

private:
    Texture* m_frame;
};

// Records every change asked of the system pointer.
class TestCursorSystem : public PlatformCursorSystem {
public:
    // Each request is appended in order, so a step that asks nothing leaves the vector empty.
    void SetSystemCursorShown(bool shown) override { shownCalls.push_back(shown); }
    std::vector<bool> shownCalls;
};

class CursorTest : public ::testing::Test {
protected:
    // fs is declared before data, so it is built first; data refers into it, and that member order
    // has to stay.
    CursorTest() : data(fs.AddMemoryTree("GameDataPath")) {
        // Only GameDataPath ui/arrow and ui/hand resolve. The "both" definition's "/ui\\hand"
        // reaches Picture(1) only because AddCursor normalizes the path before the lookup.
        SetCursorTextureLookup([](const TeskPath& path) -> Texture* {
            if (path.GetRootAlias() != "GameDataPath") return nullptr;
            if (path.GetRelativePath() == "ui/arrow") return Picture(0);
            if (path.GetRelativePath() == "ui/hand") return Picture(1);
            return nullptr;
        });
        // Only "Spinner" makes an animation, so "still", which asks for "Nothing", is skipped.
        SetCursorAnimationMaker([](const std::string& name) -> std::unique_ptr<CursorAnimationInstance> {
            if (name == "Spinner") return std::make_unique<FakeAnimation>(Picture(2));
            return nullptr;
        });
    }
    // The lookup and the maker are process-wide hooks; they are emptied so that no later test
    // reaches these lambdas.
    ~CursorTest() override {
        SetCursorTextureLookup({});
        SetCursorAnimationMaker({});
    }
    // Writes the file into the memory tree, then loads it on the test thread.
    void Load(const std::string& text) {
        data.SetFile("CustomCursors.txt", text);
        cursors.LoadCustomCursors();
    }

    MemoryFileSystem fs;
    MemoryFileTree& data;
    TestCursorSystem cursors;
    // Declared last, so it is set after the file system and cursors exist and restored before they
    // go.
    ScopedMessageBoxPolicy policy{"yes"};   // go on after a reported error
};

// One file walks every reject path. Later blocks still load after earlier ones fail, because each
// reported error lets parsing go on.
TEST_F(CursorTest, DefinitionsAreReadAndBadOnesSkipped) {
    testing::LogCapture log;
    Load("Cursor { name \"arrow\" texture \"ui/arrow\" }\n"
         "Cursor { name \"ARROW\" texture \"ui/hand\" }\n"              // defined already
         "Cursor { name \"nofile\" pointerPosition (0.5, 0.5) }\n"      // no texture or animation
         "Cursor { pointerPosition (1, 1) texture \"ui/hand\" }\n"      // no name
         "Cursor { name \"\" texture \"ui/hand\" }\n"                    // an empty name
         "Cursor { name \"ghost\" texture \"ui/none\" }\n"              // no such picture
         "Cursor { name \"still\" animation \"Nothing\" }\n"            // no such animation
         "Cursor { name \"spin\" animation \"Spinner\" pointerPosition 0.5 0.25 }\n"
         "Cursor { name \"both\" animation \"Spinner\" texture \"/ui\\\\hand\" }\n"   // the later one wins; cleaned
         "Cursor { name \"hand\" texture \"ui/hand\" pointerPosition (0.25, 0) }\n");
    for (const char* name : {"arrow", "spin", "both", "hand"}) EXPECT_TRUE(cursors.HasCursor(name)) << name;
    // The empty name is checked too: the block with name "" added nothing.
    for (const char* name : {"nofile", "ghost", "still", ""}) EXPECT_FALSE(cursors.HasCursor(name)) << name;
    ASSERT_TRUE(cursors.SetCursor("ARROW"));
    EXPECT_EQ(cursors.GetCurrentCursorName(), "arrow");
    // Picture(0) comes from the first "arrow" definition, not from the ui/hand of the later
    // "ARROW".
    EXPECT_EQ(cursors.GetCurrentCursor()->GetTexture(), Picture(0));   // the first definition stayed
    ASSERT_TRUE(cursors.SetCursor("both"));
    // "both" named an animation first and a texture second, and the texture won.
    EXPECT_EQ(cursors.GetCurrentCursor()->GetTexture(), Picture(1));
    ASSERT_TRUE(cursors.SetCursor("spin"));
    EXPECT_EQ(cursors.GetCurrentCursor()->GetTexture(), Picture(2));
    // A pointerPosition given as two bare numbers is read too; y is the second number, 0.25.
    EXPECT_FLOAT_EQ(cursors.GetCurrentCursor()->GetPointerPosition().y, 0.25f);

    EXPECT_TRUE(log.Has("WARNING: Cursor 'ARROW' has already been defined.", Rgba::kYellow)) << log.All();
    EXPECT_TRUE(log.Contains("No filename specified for cursor 'nofile', skipping cursor.")) << log.All();
    // This message comes from the block that has no name key at all.
    EXPECT_TRUE(log.Contains("Required key 'name' has not been set!")) << log.All();
    EXPECT_TRUE(log.Contains("Names cannot be empty.")) << log.All();
    EXPECT_TRUE(log.Has("WARNING: Could not load cursor texture or animation 'ui/none' for cursor 'ghost', "
                        "skipping cursor.",
                        Rgba::kYellow))
        << log.All();
    // A missing animation gets the same warning as a missing texture.
    EXPECT_TRUE(log.Contains("'Nothing' for cursor 'still'")) << log.All();
    // Errors name the file and the line (where reading stood when the block ended).
    EXPECT_TRUE(log.Contains("line number 4 in file 'CustomCursors.txt' on key 'Cursor'")) << log.All();
}

// No file is written into the tree for this test.
TEST_F(CursorTest, AMissingFileLeavesTheSystemPointer) {
    testing::LogCapture log;
    cursors.LoadCustomCursors();
    EXPECT_TRUE(log.Contains("No custom cursor file 'GameDataPath:/CustomCursors.txt'")) << log.All();
    EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);
    // Loading never touches the system pointer, even when no file is found.
    EXPECT_TRUE(cursors.shownCalls.empty());
}

TEST_F(CursorTest, AnUnknownNameIsAnErrorAndKeepsTheCursor) {
    Load("Cursor { name \"arrow\" texture \"ui/arrow\" }");
    ASSERT_TRUE(cursors.SetCursor("arrow"));
    testing::LogCapture log;
    // An unknown name returns false and logs exactly one error line.
    EXPECT_FALSE(cursors.SetCursor("sword"));
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Trying to use custom cursor 'sword' when no cursor exists by that name."});
    EXPECT_EQ(cursors.GetCurrentCursorName(), "arrow");
}

// Table-driven: each row pairs an action with the exact list of SetSystemCursorShown requests it
// causes, where {} means none.
TEST_F(CursorTest, VisibilityOfTheSystemPointer) {
    Load("Cursor { name \"arrow\" texture \"ui/arrow\" }");
    // Each step: what was done, and the system pointer's state it asked for.
    const struct {
        const char* step;
        std::function<void()> action;
        std::vector<bool> asked;
    } steps[] = {
        {"drawn cursor chosen", [&] { cursors.SetCursor("arrow"); }, {false}},
        {"shown while a drawn cursor is current", [&] { cursors.SetCursorVisible(true); }, {false}},
        {"back to the system pointer", [&] { cursors.SetCursor(""); }, {true}},
        {"hidden", [&] { cursors.SetCursorVisible(false); }, {false}},
        {"system pointer while hidden", [&] { cursors.SetCursor(""); }, {false}},
        {"drawn cursor while hidden", [&] { cursors.SetCursor("arrow"); }, {false}},
        {"locked", [&] { cursors.SetVisibilityLocked(true); }, {}},
        {"shown while locked", [&] { cursors.SetCursorVisible(true); }, {}},
        {"cursor cleared while locked", [&] { cursors.SetCursor(""); }, {}},
        {"cursor chosen while locked", [&] { cursors.SetCursor("arrow"); }, {}},
        {"unlocked and shown", [&] { cursors.SetVisibilityLocked(false); cursors.SetCursorVisible(true); }, {false}},
    };
    for (const auto& s : steps) {
        // Cleared each time so that each row sees only its own requests.
        cursors.shownCalls.clear();
        s.action();
        EXPECT_EQ(cursors.shownCalls, s.asked) << s.step;
    }
    // SetCursor still changed the current cursor while visibility was locked.
    EXPECT_EQ(cursors.GetCurrentCursorName(), "arrow");   // chosen while locked all the same
    EXPECT_TRUE(cursors.IsCursorVisible());
}

TEST_F(CursorTest, TheRendererDrawsOnlyAVisibleDrawnCursor) {
    Load("Cursor { name \"hand\" texture \"ui/hand\" pointerPosition (0.5, 0.5) }");
    // Starts at (9, 9) so that a write by GetTextureToDraw can be seen.
    Vector2 hotspot(9, 9);
    EXPECT_EQ(cursors.GetTextureToDraw(hotspot), nullptr);   // none current
    cursors.SetCursor("hand");
    EXPECT_EQ(cursors.GetTextureToDraw(hotspot), Picture(1));
    // The hot spot was copied from the definition's pointerPosition (0.5, 0.5).
    EXPECT_FLOAT_EQ(hotspot.x, 0.5f);
    cursors.SetCursorVisible(false);
    EXPECT_EQ(cursors.GetTextureToDraw(hotspot), nullptr);
    cursors.SetCursorVisible(true);
    // Visible again, so only the cleared table explains the null below.
    cursors.Shutdown();   // the cursors are gone: nothing is left to draw
    EXPECT_EQ(cursors.GetTextureToDraw(hotspot), nullptr);
    EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);
}

TEST_F(CursorTest, TheSetCursorCommandWaitsForTheDefinitions) {
    // Console command registration is global; it is reset on both sides so that "SetCursor" does
    // not clash with other tests.
    InternalCommand::ResetGlobalRegistrationForTesting();
    {
        CommandSystem commands;
        commands.Startup();
        // Registers "SetCursor", after the command system has started.
        cursors.Startup();
        // From the command line: the definitions are not read yet.
        commands.ExecuteCommandString("SetCursor \"arrow\"");
        // The definitions are not read yet, so Update keeps the command waiting.
        cursors.Update();
        EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);
        Load("Cursor { name \"arrow\" texture \"ui/arrow\" }");
        // LoadCustomCursors only marks the definitions read; it chooses no cursor.
        EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);   // the loader thread chooses nothing
        cursors.Update();                                  // the next frame does
        EXPECT_EQ(cursors.GetCurrentCursorName(), "arrow");
        // With no argument the name is "". It is applied at once now that the definitions are
        // read, and it clears the cursor.
        commands.ExecuteCommandString("SetCursor");
        EXPECT_EQ(cursors.GetCurrentCursor(), nullptr);
        cursors.Shutdown();
        commands.Shutdown();
    }
    InternalCommand::ResetGlobalRegistrationForTesting();
}

// A loader thread adds cursors while this thread chooses and draws them, so the table is read and
// written under m_lock from both sides.
TEST_F(CursorTest, DefinitionsMayArriveWhileCursorsAreChosenAndDrawn) {
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            Cursor::Info info;
            info.name = "c" + std::to_string(i);
            // Odd i gets ui/arrow and even i gets ui/hand, so all 300 load.
            info.fileName = i % 2 ? "ui/arrow" : "ui/hand";
            cursors.AddCursor(info);
        }
        done = true;
    });
    // Runs at least 300 rounds, and keeps going until the loader is done.
    for (int k = 0; !done || k < 300; ++k) {
        // A name is chosen only after HasCursor finds it. Cursors are never removed here, so
        // SetCursor does not take the unknown-name path.
        cursors.SetCursor(cursors.HasCursor("c" + std::to_string(k % 300)) ? "c" + std::to_string(k % 300) : "");
        Vector2 hotspot;
        cursors.GetTextureToDraw(hotspot);
    }
    loader.join();
    // The upper-case "C" finds every "c" name.
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(cursors.HasCursor("C" + std::to_string(i)));
}

}  // namespace
}  // namespace tesk
