// The developer console's input, editing, history, completion and drawing,
// with a fake command registry and a log of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DeclinedError.h"
#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/render/RecordingRenderer.h"
#include "tools/console/DevConsole.h"
#include "tools/console/tests/FakeConsoleServices.h"

namespace tesk {
namespace {

using testing::FakeConsoleServices;

class DevConsoleTest : public ::testing::Test {
protected:
    FakeConsoleServices services;
    LogSystem log;
    DevConsole console{services, log};

    // Press and Char return what OnInput returns: true when the console took the event.
    bool Press(int code) { return console.OnInput({INPUT_EVENT_PRESSED, code, 0}); }
    bool Char(int c) { return console.OnInput({INPUT_EVENT_CHARACTER, c, 0}); }
    void Type(const std::string& text) {
        // The cast through unsigned char turns bytes above 127 into codes 128 to 255 rather than
        // negative numbers, the same as a real character event.
        for (char c : text) Char(static_cast<unsigned char>(c));
    }
    // An ASSERT here only leaves Open itself, so a test calling Open goes on even after a failed
    // open.
    void Open() {
        services.developer = true;
        ASSERT_TRUE(Press(INPUT_KEY_TILDE));
        ASSERT_TRUE(console.IsOpen());
    }
    // The range runs from the first console line to the last, both included. It is the scroll-back
    // the console itself would show.
    std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int i = log.GetFirstConsoleLine(); i <= log.GetLastConsoleLine(); ++i)
            lines.push_back(log.GetConsoleLineText(i));
        return lines;
    }
    bool Logged(const std::string& text) {
        for (const std::string& line : ConsoleLines())
            if (line == text) return true;
        return false;
    }
};

// --- opening, closing and what the console takes -----------------------------

TEST_F(DevConsoleTest, ClosedConsoleTakesOnlyTheGraveKeysPress) {
    struct Case {
        const char* what;
        bool developer;
        bool chord;
        InputEvent event;
        bool taken;
        bool opens;
    };
    // A closed console takes only a grave press. Outside developer mode it takes that press
    // without opening, unless all three chord keys are held. Releases, repeats, characters, other
    // keys and mouse buttons go on to the game.
    const Case cases[] = {
        {"grave in developer mode", true, false, {INPUT_EVENT_PRESSED, INPUT_KEY_TILDE, 0}, true, true},
        {"grave outside developer mode", false, false, {INPUT_EVENT_PRESSED, INPUT_KEY_TILDE, 0}, true, false},
        {"grave with the chord held", false, true, {INPUT_EVENT_PRESSED, INPUT_KEY_TILDE, 0}, true, true},
        {"grave released", true, false, {INPUT_EVENT_RELEASED, INPUT_KEY_TILDE, 0}, false, false},
        {"grave repeated", true, false, {INPUT_EVENT_REPEAT, INPUT_KEY_TILDE, 0}, false, false},
        {"grave's character", true, false, {INPUT_EVENT_CHARACTER, '`', 0}, false, false},
        {"another key", true, false, {INPUT_EVENT_PRESSED, INPUT_KEY_A, 0}, false, false},
        {"a mouse click", true, false, {INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own fake and console so that a console opened by one case does not
        // take the events of the next; only the log is shared.
        FakeConsoleServices fake;
        fake.developer = c.developer;
        if (c.chord)
            for (int code : kDevConsoleChord) fake.inputs[code] = 1;
        DevConsole fresh(fake, log);
        EXPECT_EQ(fresh.OnInput(c.event), c.taken);
        EXPECT_EQ(fresh.IsOpen(), c.opens);
    }
}

TEST_F(DevConsoleTest, TheGraveKeysOwnCharacterNeverReachesTheGame) {
    struct Case {
        const char* what;
        bool developer;
        bool openFirst;
        std::vector<InputEvent> before;
        InputEvent character;
        bool taken;
    };
    const InputEvent grave{INPUT_EVENT_PRESSED, INPUT_KEY_TILDE, 0};
    // The character is swallowed only when it comes right after a grave press the console took: a
    // refused press, or one that closed it. Shift's '~' is swallowed too. A release in between, a
    // different character, or no press at all lets it through.
    const Case cases[] = {
        {"refused press outside developer mode", false, false, {grave}, {INPUT_EVENT_CHARACTER, '`', 0}, true},
        {"the press that closes the console", true, true, {grave}, {INPUT_EVENT_CHARACTER, '`', 0}, true},
        {"with Shift: a tilde", true, true, {grave}, {INPUT_EVENT_CHARACTER, '~', 0}, true},
        {"a grave character of no grave press", true, false, {}, {INPUT_EVENT_CHARACTER, '`', 0}, false},
        {"after another event", false, false, {grave, {INPUT_EVENT_RELEASED, INPUT_KEY_TILDE, 0}},
         {INPUT_EVENT_CHARACTER, '`', 0}, false},
        {"another character after the press", false, false, {grave}, {INPUT_EVENT_CHARACTER, 'a', 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsoleServices fake;
        fake.developer = c.developer;
        DevConsole fresh(fake, log);
        fresh.SetOpen(c.openFirst);
        // The return values of the earlier events are not checked here; only the character's is.
        for (const InputEvent& e : c.before) fresh.OnInput(e);
        // Every case ends closed: the openFirst cases are closed by their grave press, so a taken
        // character cannot have been typed into an open line.
        ASSERT_FALSE(fresh.IsOpen());
        EXPECT_EQ(fresh.OnInput(c.character), c.taken);
        EXPECT_EQ(fresh.GetLine(), "");
    }
}

TEST_F(DevConsoleTest, TwoKeysOfTheChordAreNotEnough) {
    services.developer = false;
    services.inputs[kDevConsoleChord[0]] = 1;
    services.inputs[kDevConsoleChord[1]] = 1;
    // The press is still taken, because outside developer mode a refused grave press is the
    // console's as well.
    EXPECT_TRUE(Press(INPUT_KEY_TILDE));
    EXPECT_FALSE(console.IsOpen());
}

TEST_F(DevConsoleTest, OpenConsoleTakesEveryEventAndTheGraveKeyClosesIt) {
    Open();
    // Releases, gamepad buttons and control characters are taken too, so nothing reaches the game
    // while the console is open.
    for (InputEvent e : {InputEvent{INPUT_EVENT_PRESSED, INPUT_KEY_A, 0}, InputEvent{INPUT_EVENT_RELEASED, INPUT_KEY_A, 0},
                         InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0},
                         InputEvent{INPUT_EVENT_PRESSED, INPUT_PAD_BUTTON_A, 1}, InputEvent{INPUT_EVENT_CHARACTER, 7, 0}}) {
        EXPECT_TRUE(console.OnInput(e));
    }
    EXPECT_TRUE(console.IsOpen());
    EXPECT_TRUE(Press(INPUT_KEY_TILDE));
    EXPECT_FALSE(console.IsOpen());
}

TEST_F(DevConsoleTest, OpeningLeavesTheLineUnchangedAndOnlyPrintableCharactersGoIn) {
    Open();
    // Open ends on the grave press, so this is the character that press types and the console
    // swallows it.
    Char('`');  // the grave key's own character follows its press
    EXPECT_EQ(console.GetLine(), "");
    // The second grave is rejected as a character now that the swallowed one is past. The samples
    // fit a rule where only 32 to 125 other than the grave go in: tab, newline, DEL and 200 are
    // refused, and so is '~'.
    for (int c : {int('`'), int('~'), 31, 127, 200, 9, 10}) Char(c);
    EXPECT_EQ(console.GetLine(), "");
    for (char c : {' ', '!', 'a', '}', '_'}) Char(c);
    EXPECT_EQ(console.GetLine(), " !a}_");
}

TEST_F(DevConsoleTest, EscapeEmptiesTheLineThenCloses) {
    Open();
    Type("Echo");
    // The first Escape only empties a non-empty line and sets the cursor to 0; the second, on an
    // empty line, closes the console.
    Press(INPUT_KEY_ESCAPE);
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ(console.GetLine(), "");
    EXPECT_EQ(console.GetCursor(), 0u);
    Press(INPUT_KEY_ESCAPE);
    EXPECT_FALSE(console.IsOpen());
}

TEST_F(DevConsoleTest, LineCursorAndHistorySurviveClosing) {
    Open();
    Type("Echo a");
    Press(INPUT_KEY_RETURN);
    Type("half");
    Press(INPUT_KEY_LEFT);
    // Closing with the grave key keeps the line "half", the cursor at 3 (moved left once from 4)
    // and the history for the next opening.
    Press(INPUT_KEY_TILDE);
    Open();
    EXPECT_EQ(console.GetLine(), "half");
    EXPECT_EQ(console.GetCursor(), 3u);
    EXPECT_EQ(console.GetHistory(), std::vector<std::string>{"Echo a"});
}

// --- editing --------------------------------------------------------------------

TEST_F(DevConsoleTest, CursorKeysAndEditsInTheMiddleOfTheLine) {
    Open();
    Type("abc");
    Press(INPUT_KEY_RIGHT);  // at the end: stays
    EXPECT_EQ(console.GetCursor(), 3u);
    Press(INPUT_KEY_HOME);
    Press(INPUT_KEY_LEFT);  // at the start: stays
    EXPECT_EQ(console.GetCursor(), 0u);
    Press(INPUT_KEY_BACK);  // nothing before the cursor
    EXPECT_EQ(console.GetLine(), "abc");
    // With the cursor at 0, Delete removes the character under it: "abc" becomes "bc". Right then
    // puts the cursor at 1, so 'X' goes between 'b' and 'c'.
    Press(INPUT_KEY_DELETE);
    EXPECT_EQ(console.GetLine(), "bc");
    Press(INPUT_KEY_RIGHT);
    Char('X');
    EXPECT_EQ(console.GetLine(), "bXc");
    EXPECT_EQ(console.GetCursor(), 2u);
    Press(INPUT_KEY_END);
    Press(INPUT_KEY_DELETE);  // nothing after the cursor
    // At the end Delete has nothing to remove, but Backspace takes the 'c'.
    Press(INPUT_KEY_BACK);
    EXPECT_EQ(console.GetLine(), "bX");
    // Held keys repeat.
    console.OnInput({INPUT_EVENT_REPEAT, INPUT_KEY_BACK, 0});
    console.OnInput({INPUT_EVENT_REPEAT, INPUT_KEY_BACK, 0});
    EXPECT_EQ(console.GetLine(), "");
}

TEST_F(DevConsoleTest, TypingStopsAtTheDisplayedLength) {
    Open();
    // Of 1100 characters only 1021 go in. The display adds "> ", so it is 1023 long.
    Type(std::string(1100, 'x'));
    EXPECT_EQ(console.GetLine().size(), DevConsole::kMaxLineLength);
    EXPECT_EQ(console.DisplayedInput().size(), 1023u);
    // Editing inside a full line still works; inserting does not.
    Press(INPUT_KEY_HOME);
    // A full line refuses insertion even at the start. The Delete below frees one place, so the
    // second 'y' goes in at the front and the length is back at 1021.
    Char('y');
    EXPECT_EQ(console.GetLine().front(), 'x');
    Press(INPUT_KEY_DELETE);
    Char('y');
    EXPECT_EQ(console.GetLine().front(), 'y');
    EXPECT_EQ(console.GetLine().size(), DevConsole::kMaxLineLength);
}

TEST_F(DevConsoleTest, SpanFollowsTheLastToken) {
    struct Case {
        const char* line;
        std::uint32_t start, end;
    };
    // The span covers the last word only. Trailing blanks are skipped ("Echo hi   " gives 5 to 7),
    // a leading blank moves the start (" a" gives 1 to 2), and an all-blank line gives 0 to 0.
    // After SetLine the fragment end always equals the token end.
    const Case cases[] = {
        {"", 0, 0}, {"Echo", 0, 4}, {"Echo ", 0, 4}, {"Echo hi", 5, 7}, {"Echo hi   ", 5, 7}, {"   ", 0, 0}, {" a", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console.SetLine(c.line);
        EXPECT_EQ(console.GetTokenStart(), c.start);
        EXPECT_EQ(console.GetTokenEnd(), c.end);
        EXPECT_EQ(console.GetFragmentEnd(), c.end);
    }
}

// --- executing and history ---------------------------------------------------------

TEST_F(DevConsoleTest, ReturnLogsAndRunsTheLineAndKeepsTheConsoleOpen) {
    Open();
    log.Log("older\n");
    // The view is scrolled back 5 so that the check below can show Return bringing it back to 0.
    log.ScrollConsole(-5);
    Type("Echo hi");
    Press(INPUT_KEY_RETURN);
    EXPECT_EQ(services.executed, std::vector<std::string>{"Echo hi"});
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ(console.GetLine(), "");
    EXPECT_EQ(console.GetCursor(), 0u);
    const int last = log.GetLastConsoleLine();
    EXPECT_EQ(log.GetViewOffset(), 0);  // the view follows the newest output
    // The typed line is echoed into the log as "> " plus the line, in yellow (255,220,0), before
    // it runs.
    EXPECT_EQ(log.GetConsoleLineText(last), "> Echo hi");
    EXPECT_EQ(log.GetConsoleLineColor(last), Rgba(255, 220, 0, 255));
}

class ThrowingServices : public FakeConsoleServices {
public:
    bool decline = false;
    // Records the line through the base fake, then throws. The rethrow happens from inside the
    // catch, so with decline set RememberHandledErrorAsDeclined is called while the error is being
    // handled.
    void ExecuteCommandString(const std::string& line) override {
        FakeConsoleServices::ExecuteCommandString(line);
        try {
            throw TeskException("Conditional: no such variable", "Exception");
        } catch (const TeskException&) {
            if (decline) RememberHandledErrorAsDeclined();
            throw;
        }
    }
};

TEST_F(DevConsoleTest, AFailingLineIsReportedAndTheConsoleGoesOn) {
    ThrowingServices throwing;
    DevConsole failing(throwing, log);
    failing.SetOpen(true);
    failing.SetLine("Conditional nothing");
    // The exception is caught inside ExecuteLine: the line is still in the history, and the
    // message is logged in red with "ERROR: " before it.
    EXPECT_NO_THROW(failing.ExecuteLine());
    EXPECT_TRUE(failing.IsOpen());
    EXPECT_EQ(failing.GetHistory(), std::vector<std::string>{"Conditional nothing"});
    const int last = log.GetLastConsoleLine();
    EXPECT_EQ(log.GetConsoleLineText(last), "ERROR: Conditional: no such variable");
    EXPECT_EQ(log.GetConsoleLineColor(last), Rgba(255, 0, 0, 255));
    // Declined by the user where it was reported: it goes on to the top.
    throwing.decline = true;
    failing.SetLine("Conditional nothing");
    // Once the error is marked as declined, ExecuteLine lets it out.
    EXPECT_THROW(failing.ExecuteLine(), TeskException);
}

TEST_F(DevConsoleTest, PercentSignsInTheLineAreLoggedAsTyped) {
    Open();
    // The logged echo must show %s, %n and %d exactly as typed.
    Type("Echo %s%n%d");
    Press(INPUT_KEY_RETURN);
    EXPECT_TRUE(Logged("> Echo %s%n%d"));
}

TEST_F(DevConsoleTest, ReturnOnABlankLineClosesAndStoresNothing) {
    // Each pass opens again, because a blank Return closes the console. "   " counts as blank like
    // "".
    for (const char* line : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + line + "'");
        Open();
        Type(line);
        Press(INPUT_KEY_RETURN);
        EXPECT_FALSE(console.IsOpen());
        EXPECT_TRUE(console.GetHistory().empty());
        EXPECT_TRUE(services.executed.empty());
    }
}

TEST_F(DevConsoleTest, RepeatedLineRunsButIsStoredOnce) {
    Open();
    for (int i = 0; i < 2; ++i) {
        Type("Echo a");
        Press(INPUT_KEY_RETURN);
    }
    // The second identical line runs again, so two calls are recorded, but the history keeps one
    // entry.
    EXPECT_EQ(services.executed.size(), 2u);
    EXPECT_EQ(console.GetHistory(), std::vector<std::string>{"Echo a"});
}

TEST_F(DevConsoleTest, HistoryKeepsTheNewestDepthEntries) {
    Open();
    // 21 lines against the fake's depth of 20: the oldest, "Echo 1", is dropped from the front.
    for (int i = 1; i <= 21; ++i) {
        Type("Echo " + std::to_string(i));
        Press(INPUT_KEY_RETURN);
    }
    ASSERT_EQ(console.GetHistory().size(), 20u);
    EXPECT_EQ(console.GetHistory().front(), "Echo 2");
    EXPECT_EQ(console.GetHistory().back(), "Echo 21");
}

TEST_F(DevConsoleTest, HistoryBrowsingStopsAtTheOldestAndEndsOnAnEmptyLine) {
    Open();
    // With an empty history Up and Down change nothing. Down also does nothing until Up has
    // started browsing.
    Press(INPUT_KEY_UP);  // empty history: nothing
    Press(INPUT_KEY_DOWN);
    EXPECT_EQ(console.GetLine(), "");
    for (const char* line : {"one", "two", "three"}) {
        Type(line);
        Press(INPUT_KEY_RETURN);
    }
    Press(INPUT_KEY_DOWN);  // not browsing: nothing
    EXPECT_EQ(console.GetLine(), "");
    // Up walks from newest to oldest and stays on "one" (index 0); each step puts the cursor at
    // the line's end.
    const char* ups[] = {"three", "two", "one", "one"};
    for (const char* expected : ups) {
        Press(INPUT_KEY_UP);
        EXPECT_EQ(console.GetLine(), expected);
        EXPECT_EQ(console.GetCursor(), console.GetLine().size());
    }
    EXPECT_EQ(console.GetHistoryIndex(), 0);
    Press(INPUT_KEY_DOWN);
    EXPECT_EQ(console.GetLine(), "two");
    Press(INPUT_KEY_DOWN);
    EXPECT_EQ(console.GetLine(), "three");
    // Down past the newest entry leaves browsing: empty line, cursor 0, index -1.
    Press(INPUT_KEY_DOWN);
    EXPECT_EQ(console.GetLine(), "");
    EXPECT_EQ(console.GetCursor(), 0u);
    EXPECT_EQ(console.GetHistoryIndex(), -1);
}

TEST_F(DevConsoleTest, ShrinkingTheDepthWhileBrowsingStaysInsideTheHistory) {
    Open();
    for (const char* line : {"a", "b", "c", "d"}) {
        Type(line);
        Press(INPUT_KEY_RETURN);
    }
    Press(INPUT_KEY_UP);
    Press(INPUT_KEY_UP);
    // Three Ups from four entries land on index 1, which is "b".
    Press(INPUT_KEY_UP);  // index 1
    services.depth = 1;
    // With the depth now 1, adding "e" trims the history to that one entry. The browsing index is
    // kept inside the shorter history, so Up shows "e" and Down leaves browsing.
    console.AddToHistory("e");
    EXPECT_EQ(console.GetHistory(), std::vector<std::string>{"e"});
    Press(INPUT_KEY_UP);
    EXPECT_EQ(console.GetLine(), "e");
    Press(INPUT_KEY_DOWN);
    EXPECT_EQ(console.GetLine(), "");
}

// --- scrolling ------------------------------------------------------------------------

TEST_F(DevConsoleTest, PageKeysAndTheWheelScrollTheLogView) {
    for (int i = 0; i < 100; ++i) log.Log("line %d\n", i);
    Open();
    // Page Up scrolls back by the fake's keyboard step of 8. Page Down with the step set to 3
    // gives 8 - 3 = 5.
    Press(INPUT_KEY_PAGE_UP);
    EXPECT_EQ(log.GetViewOffset(), 8);
    services.keyboardStep = 3;
    Press(INPUT_KEY_PAGE_DOWN);
    EXPECT_EQ(log.GetViewOffset(), 5);
    // The wheel scrolls by mouse Z times the wheel increment (4 in the fake): 5 + 2 × 4 = 13, then
    // 13 - 1 × 4 = 9. A release and a press of the wheel code both count.
    services.inputs[INPUT_MOUSE_Z] = 2;  // turned away from the user: older lines
    console.OnInput({INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, 0});
    EXPECT_EQ(log.GetViewOffset(), 13);
    services.inputs[INPUT_MOUSE_Z] = -1;
    console.OnInput({INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, 0});
    EXPECT_EQ(log.GetViewOffset(), 9);
    // Twenty steps of 3 down would pass the newest line, and the offset stops at 0.
    for (int i = 0; i < 20; ++i) Press(INPUT_KEY_PAGE_DOWN);
    EXPECT_EQ(log.GetViewOffset(), 0);
}

// --- completion ----------------------------------------------------------------------

TEST_F(DevConsoleTest, CyclingCompletionStepsThroughTwoNamesAndWraps) {
    services.names = {"ShowControlPanel", "ShowConsole", "Echo"};
    Open();
    Type("showcon");
    // "showcon" matches two names regardless of case. The first Tab puts in the first name plus a
    // blank and logs the list once with its count. The anchor and fragment end stay 7, the length
    // of what was typed.
    Press(INPUT_KEY_TAB);
    EXPECT_EQ(console.GetLine(), "ShowControlPanel ");
    EXPECT_TRUE(Logged("Can TAB-complete the command-fragment \"showcon\" to any of the 2 following commands and/or "
                       "game variable names:"));
    EXPECT_TRUE(Logged("  ShowControlPanel"));
    EXPECT_TRUE(Logged("  ShowConsole"));
    EXPECT_EQ(console.GetCompletionAnchor(), 7u);
    EXPECT_EQ(console.GetFragmentEnd(), 7u);
    const std::size_t logged = ConsoleLines().size();
    // Later Tabs replace the same fragment with the next candidate and wrap from the last back to
    // the first, with nothing more logged.
    Press(INPUT_KEY_TAB);
    EXPECT_EQ(console.GetLine(), "ShowConsole ");
    Press(INPUT_KEY_TAB);
    EXPECT_EQ(console.GetLine(), "ShowControlPanel ");
    EXPECT_EQ(console.GetCursor(), console.GetLine().size());
    EXPECT_EQ(ConsoleLines().size(), logged);  // the list is logged once
    // An edit ends the cycle: the next Tab starts over from the new line.
    Press(INPUT_KEY_BACK);
    EXPECT_EQ(console.GetCompletionAnchor(), 0u);
}

TEST_F(DevConsoleTest, CyclingCompletionWithOneCandidate) {
    services.names = {"ShowControlPanel", "Echo"};
    services.arguments["Event"] = {"ShowGameEditor"};
    services.names.push_back("Event");
    struct Case {
        const char* typed;
        const char* completed;
    };
    // A single candidate is put in with a blank after it and no cycle starts, so the anchor stays
    // 0. After a command word the candidates come from that command's arguments, and a second word
    // is replaced by the candidate.
    const Case cases[] = {
        {"ShowCon", "ShowControlPanel "},
        {"ech", "Echo "},
        // The command word and one blank: the only candidate follows it.
        {"Event ", "Event ShowGameEditor "},
        // A second word is replaced.
        {"Event Sh", "Event ShowGameEditor "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        console.SetLine(c.typed);
        console.TabComplete();
        EXPECT_EQ(console.GetLine(), c.completed);
        EXPECT_EQ(console.GetCompletionAnchor(), 0u);
        EXPECT_EQ(console.GetCursor(), console.GetLine().size());
    }
}

TEST_F(DevConsoleTest, CyclingCompletionOfArgumentsAsksTheCommandWithWhatFollowsIt) {
    services.arguments["LoadLevel"] = {"Level01", "Level02"};
    // The trailing blank puts the fragment after the command, so completion asks LoadLevel for its
    // arguments.
    console.SetLine("LoadLevel ");
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "LoadLevel Level01 ");
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "LoadLevel Level02 ");
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "LoadLevel Level01 ");
    ASSERT_FALSE(services.argumentQueries.empty());
    // Every query sends "", the text that followed the command when the cycle began, not the
    // candidate since inserted.
    for (const auto& [command, typed] : services.argumentQueries) {
        EXPECT_EQ(command, "LoadLevel");
        EXPECT_EQ(typed, "");
    }
}

TEST_F(DevConsoleTest, CompletionWithoutCandidatesChangesNothing) {
    for (bool unix : {false, true}) {
        SCOPED_TRACE(unix ? "shell-style" : "cycling");
        services.unixCompletion = unix;
        services.names = {"Echo"};
        // In both styles, a line with no candidates (an unknown name, an unknown argument, blanks
        // or nothing) keeps its text, and nothing is logged.
        for (const char* line : {"Zzz", "Echo x", "   ", ""}) {
            console.SetLine(line);
            const std::size_t logged = ConsoleLines().size();
            console.TabComplete();
            EXPECT_EQ(console.GetLine(), line);
            EXPECT_EQ(ConsoleLines().size(), logged);
        }
    }
}

TEST_F(DevConsoleTest, CompletingWithTheCursorAtTheStartDoesNotBreakTheLine) {
    services.names = {"ShowControlPanel", "ShowConsole"};
    Open();
    Type("Echo Sho");
    services.arguments["Echo"] = {"ShowA", "ShowB"};
    // The cursor is moved to 1 to show that completion works on the last token, not at the cursor:
    // "Sho" after Echo is completed from Echo's arguments, not the command names.
    Press(INPUT_KEY_HOME);
    Press(INPUT_KEY_RIGHT);
    Press(INPUT_KEY_TAB);
    EXPECT_EQ(console.GetLine(), "Echo ShowA ");
    Press(INPUT_KEY_TAB);
    Press(INPUT_KEY_TAB);
    EXPECT_EQ(console.GetLine().substr(0, 5), "Echo ");
    // After further Tabs the fragment end must stay inside the token span.
    EXPECT_LE(console.GetFragmentEnd(), console.GetTokenEnd());
    EXPECT_GE(console.GetFragmentEnd(), console.GetTokenStart());
}

TEST_F(DevConsoleTest, ShellStyleCompletionAppendsTheCommonPrefixThenLists) {
    services.unixCompletion = true;
    services.names = {"ShowControlPanel", "showconsole", "Echo"};
    // "sh" matches two names regardless of case. Their common prefix is 7 letters, taken with the
    // first candidate's case, so the line becomes "ShowCon" with no blank.
    console.SetLine("sh");
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "ShowCon");  // case ignored, the first candidate's letters
    EXPECT_FALSE(Logged("TAB-Complete:"));
    // A Tab that adds nothing lists the candidates under "TAB-Complete:" and leaves the line
    // unchanged.
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "ShowCon");
    EXPECT_TRUE(Logged("TAB-Complete:"));
    EXPECT_TRUE(Logged("  ShowControlPanel"));
    EXPECT_TRUE(Logged("  showconsole"));
    // One candidate completes it whole; an argument goes to the command.
    services.arguments["Echo"] = {"hello"};
    console.SetLine("Ec");
    // One candidate is completed whole, with no blank after it, for a command and for an argument
    // alike. The argument query gets the command and the typed fragment "he".
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "Echo");
    console.SetLine("Echo he");
    console.TabComplete();
    EXPECT_EQ(console.GetLine(), "Echo hello");
    EXPECT_EQ(services.argumentQueries.back(), std::make_pair(std::string("Echo"), std::string("he")));
}

// --- drawing --------------------------------------------------------------------------

class DevConsoleDrawTest : public DevConsoleTest {
protected:
    RecordingRenderer renderer;
    // Each call starts from an empty record, so only this Draw's calls are returned.
    std::vector<std::string> Draw() {
        renderer.ClearCalls();
        console.Draw(renderer);
        return renderer.calls();
    }
    std::vector<std::string> Matching(const std::string& prefix) { return renderer.CallsStartingWith(prefix); }
};

TEST_F(DevConsoleDrawTest, ClosedConsoleDrawsNothing) {
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DevConsoleDrawTest, BoxesAt800By600) {
    Open();
    Draw();
    const std::vector<std::string> boxes = Matching("DrawAABB2d");
    // At 800x600 the scroll-back fills y 0 to 565. The title and input boxes are 16 high (565 to
    // 581, 581 to 597) and run from x 2 to 797. The fake text measure gives 8 pixels per
    // character, so the cursor x is 6 + 16 = 22.
    const std::vector<std::string> expected = {
        "DrawAABB2d (0,0)-(800,565) (0,0,0,128) filled",          // scroll-back
        "DrawAABB2d (2,565)-(797,581) (0,0,255,150) filled",      // title
        "DrawAABB2d (2,565)-(797,581) (100,100,255,255) outline",
        "DrawAABB2d (2,581)-(797,597) (0,0,255,150) filled",      // input
        "DrawAABB2d (2,581)-(797,597) (100,100,255,255) outline",
        "DrawAABB2d (22,581)-(24,597) (255,255,255,255) filled",  // cursor: 2 + 4 + width of "> "
    };
    EXPECT_EQ(boxes, expected);
    // Each part sets the window's projection first.
    EXPECT_EQ(Matching("SetOrthoProjection"), std::vector<std::string>(3, "SetOrthoProjection 0 0 800 600"));
}

TEST_F(DevConsoleDrawTest, FullLogShowsFortyRowsEndingAboveTheTitle) {
    for (int i = 0; i < 100; ++i) log.Log("line %d\n", i);
    Open();
    Draw();
    std::vector<std::string> rows;
    for (const std::string& call : Matching("Text (2,")) rows.push_back(call);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.front(), "Text (2,0) (192,192,192,255) 'line 60'");
    EXPECT_EQ(rows.back(), "Text (2,546) (192,192,192,255) 'line 99'");
}

TEST_F(DevConsoleDrawTest, FewLinesSitAgainstTheTitle) {
    log.Log("first\n");
    log.LogColored(Rgba(255, 0, 0, 255), "second\n");
    Open();
    Draw();
    // A new log starts with one empty line.
    EXPECT_EQ(Matching("Text (2,"), (std::vector<std::string>{"Text (2,518) (192,192,192,255) ''",
                                                              "Text (2,532) (192,192,192,255) 'first'",
                                                              "Text (2,546) (255,0,0,255) 'second'"}));
}

TEST_F(DevConsoleDrawTest, ScrolledViewDrawsOlderLines) {
    for (int i = 0; i < 100; ++i) log.Log("line %d\n", i);
    Open();
    Press(INPUT_KEY_PAGE_UP);
    Draw();
    EXPECT_EQ(Matching("Text (2,546)"), std::vector<std::string>{"Text (2,546) (192,192,192,255) 'line 91'"});
}

TEST_F(DevConsoleDrawTest, TitleAndInputTexts) {
    Open();
    Type("Echo hi");
    Draw();
    // Each text is drawn twice: a black copy at x 8, one pixel below its box's top, then the text
    // at x 6, one pixel above it, white for the title and yellow for the input.
    EXPECT_EQ(Matching("Text (8,"), (std::vector<std::string>{"Text (8,566) (0,0,0,255) 'Zemti 1.0 [Release]'",
                                                              "Text (8,582) (0,0,0,255) '> Echo hi'"}));
    EXPECT_EQ(Matching("Text (6,"), (std::vector<std::string>{"Text (6,564) (255,255,255,255) 'Zemti 1.0 [Release]'",
                                                              "Text (6,580) (255,255,0,255) '> Echo hi'"}));
}

TEST_F(DevConsoleDrawTest, CursorBlinksWithTheMasterClockAndSitsAtTheCursor) {
    Open();
    Type("abcd");
    Press(INPUT_KEY_LEFT);
    struct Case {
        double seconds;
        bool shown;
    };
    // The samples fit a cursor shown for the first 0.4 s of each 0.8 s: 0.85 is 0.05 into a
    // period, 12.45 is 0.45 into one.
    for (const Case& c : {Case{0.0, true}, Case{0.39, true}, Case{0.41, false}, Case{0.85, true}, Case{12.45, false}}) {
        SCOPED_TRACE(c.seconds);
        services.seconds = c.seconds;
        Draw();
        // With the cursor after "abc", x is 6 + width("> abc") = 6 + 5 × 8 = 46.
        const std::vector<std::string> white = Matching("DrawAABB2d (46,581)-(48,597) (255,255,255,255) filled");
        EXPECT_EQ(white.size(), c.shown ? 1u : 0u);
    }
}

TEST_F(DevConsoleDrawTest, CompletionHighlightCoversTheCompletedPartAndOneMore) {
    services.names = {"ShowControlPanel", "ShowConsole"};
    services.seconds = 0.45;  // cursor hidden
    Open();
    Type("Show");
    Press(INPUT_KEY_TAB);  // "ShowControlPanel ", fragment "Show"
    Draw();
    // x = 6 + width("> Show") = 6 + 48; width of 12 + 1 characters from the fragment's end.
    EXPECT_EQ(Matching("DrawAABB2d (54,"), (std::vector<std::string>{"DrawAABB2d (54,581)-(158,597) (128,0,0,255) filled",
                                                                     "DrawAABB2d (54,581)-(158,597) (255,0,0,255) outline"}));
}

TEST_F(DevConsoleDrawTest, OverlongLineIsShownAndMeasuredWithinTheDisplayBuffer) {
    services.arguments["Echo"] = {std::string(2000, 'z')};
    Open();
    console.SetLine("Echo ");
    // The single candidate is 2000 characters, far past what typing may add.
    console.TabComplete();  // a completion may pass the typed limit
    ASSERT_GT(console.GetLine().size(), 2000u);
    Draw();
    const std::vector<std::string> texts = Matching("Text (6,580)");
    ASSERT_EQ(texts.size(), 1u);
    // The input text holds "> " and the first 1021 characters of the line, 1023 in all.
    EXPECT_EQ(texts[0].size(), std::string("Text (6,580) (255,255,0,255) ''").size() + 1023u);
    // The cursor stands after the last displayed character.
    EXPECT_EQ(Matching("DrawAABB2d (8190,").size(), 1u);
}

TEST_F(DevConsoleDrawTest, TinyWindowDrawsNoRows) {
    // A window 20 pixels high is shorter than the title and input boxes together, so the
    // scroll-back has no height for a row.
    services.windowSize = Vector2(40.0f, 20.0f);
    log.Log("a line\n");
    Open();
    Draw();
    EXPECT_TRUE(Matching("Text (2,").empty());
}

}  // namespace
}  // namespace tesk
