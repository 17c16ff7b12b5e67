/*
 * Tests the failed-assertion report of TESK_ASSERT, the per-thread QuietAssertions scope,
 * TeskException::Report's continue question and rethrow rules, and the environment policy
 * ShowMessageBox uses when no handler is installed. BoxFixture swaps in a handler that records
 * each box request and answers with `answer`. Its TearDown puts back the previous handler and
 * clears both hooks. Reports are checked in three places: the exception message, captured standard
 * error, and the log's console lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"

namespace tesk {
namespace {

// Records every box and answers from a script; restores everything after.
class BoxFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures `this`, so a test can change `answer` after SetUp and the next box sees
    // the new value.
    m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
      boxes.push_back(request);
      return answer;
    });
  }
  // Both hooks are cleared because tests install lambdas that capture their own locals
  // (`restored`, `continued`), which would dangle once the test ends.
  void TearDown() override {
    SetMessageBoxHandler(m_previous);
    TeskException::SetContinueHook(nullptr);
    SetDisplayRestoreHook(nullptr);
  }

  // Console lines logged since `first`.
  static std::vector<std::pair<std::string, Rgba>> LinesSince(int first) {
    std::vector<std::pair<std::string, Rgba>> lines;
    LogSystem& log = LogSystem::Get();
    // Inclusive bound: GetLastConsoleLine is the index of the newest line, so callers pass that
    // index + 1 taken before acting to get only the new lines.
    for (int k = first; k <= log.GetLastConsoleLine(); ++k) {
      lines.emplace_back(log.GetConsoleLineText(k), log.GetConsoleLineColor(k));
    }
    return lines;
  }

  std::vector<MessageBoxRequest> boxes;
  MessageBoxResult answer = MessageBoxResult::Yes;

 private:
  MessageBoxHandler m_previous;
};

// A derived exception that keeps the inherited Rethrow.
class PlainDerived : public TeskException {
 public:
  // No Rethrow override, so a rethrow through the base gives a plain TeskException that keeps the
  // "Syntax Error" title (see the case at 590).
  explicit PlainDerived(const std::string& message) : TeskException(message, "Syntax Error") {}
};

// A derived exception that keeps its type when rethrown.
class KeepsType : public TeskException {
 public:
  explicit KeepsType(const std::string& message) : TeskException(message, "Validation Error") {}
  // Throwing a copy of its own type lets a `catch (const KeepsType&)` match after Report rethrows
  // it.
  [[noreturn]] void Rethrow() const override { throw KeepsType(*this); }
};

TEST_F(BoxFixture, FailedAssertionReportsByteExactlyRestoresTheDisplayAndThrows) {
  int restored = 0;
  SetDisplayRestoreHook([&] { ++restored; });
  testing::internal::CaptureStderr();
  int line = 0;
  try {
    // The report names the line of the assertion macro, so the next line's number is taken here to
    // build the expected text.
    line = __LINE__ + 1;
    TESK_ASSERT(1 + 1 == 3, "ParseBuffer", "value %d of '%s'", 7, "x");
    FAIL() << "no exception";
  } catch (const TeskException& e) {
    // Checked inside the catch, so the count shows the display was restored before the exception
    // reached the handler.
    EXPECT_EQ(restored, 1);  // before the exception left the handler
    // The layout is: header line, then "unit(line):  (ALL BUILDS)", then the condition inside "(
    // ... )", a blank line, and the explanation indented three spaces with a closing newline.
    const std::string expected = "ASSERTION FAILURE:\nParseBuffer(" + std::to_string(line) +
                                 "):  (ALL BUILDS)\nExpression was: ( 1 + 1 == 3 )\n\n"
                                 "   value 7 of 'x'\n";
    EXPECT_EQ(e.GetMessage(), expected);
    EXPECT_STREQ(e.what(), expected.c_str());
    EXPECT_EQ(e.GetTitle(), "Exception");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
  }
  EXPECT_TRUE(boxes.empty());  // the assertion itself asks nothing
}

// A caller that reports failures in its own words silences the report on
// its own thread for as long as its scope lives: the exception still
// carries the whole report and the display is still put back.
TEST_F(BoxFixture, AQuietScopeSilencesTheReportOnItsThreadOnly) {
  int restored = 0;
  SetDisplayRestoreHook([&] { ++restored; });
  // Returns the failure's message, or an empty string if the assertion did not throw.
  auto fail = [] {
    try {
      TESK_ASSERT(false, "ImageDataLoadSavePNG", "broken '%s'", "a.png");
    } catch (const TeskException& e) {
      return e.GetMessage();
    }
    return std::string();
  };
  testing::internal::CaptureStderr();
  std::string quietMessage, otherThreadMessage;
  {
    QuietAssertions quiet;
    {
      // A nested scope is opened and closed first; the silence has to outlast it, since the
      // failure below still prints nothing on this thread.
      QuietAssertions nested;
    }
    quietMessage = fail();
    // Joined before the capture ends, so the other thread's output is in `printed`.
    std::thread([&] { otherThreadMessage = fail(); }).join();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(quietMessage.find("ASSERTION FAILURE:\nImageDataLoadSavePNG("), std::string::npos) << quietMessage;
  EXPECT_NE(quietMessage.find("broken 'a.png'"), std::string::npos);
  // Two failures and two restores: the quiet scope silences the printing but not the display
  // restore.
  EXPECT_EQ(restored, 2);
  // Printed once: by the other thread, which has no quiet scope.
  EXPECT_EQ(printed, otherThreadMessage);
  // Once the scope has ended, the same failure prints its full message again.
  testing::internal::CaptureStderr();
  const std::string loud = fail();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), loud) << "the scope has ended";
  SetDisplayRestoreHook({});
}

TEST_F(BoxFixture, PassingAssertionDoesNothing) {
  int restored = 0;
  SetDisplayRestoreHook([&] { ++restored; });
  EXPECT_NO_THROW(TESK_ASSERT(2 > 1, "engineCommon", "never"));
  EXPECT_EQ(restored, 0);
}

// The explanation passes through "%s" as an argument, so its own conversions must come out
// literally on stderr, in the box text and in the red log line.
TEST_F(BoxFixture, PerCentSignsInTheExplanationSurviveEveryOutput) {
  const std::string explanation = "50% done %s %d %n";
  testing::internal::CaptureStderr();
  const int firstNew = LogSystem::Get().GetLastConsoleLine() + 1;
  try {
    TESK_ASSERT(false, "Clock", "%s", explanation.c_str());
  } catch (const TeskException& e) {
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("   " + explanation + "\n"), std::string::npos) << err;
    answer = MessageBoxResult::Yes;
    // With `answer` Yes, Report returns instead of rethrowing, so exactly one box is recorded.
    e.Report();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(explanation), std::string::npos);
  }
  bool logged = false;
  for (const auto& [text, color] : LinesSince(firstNew)) {
    if (text == "   " + explanation) {
      logged = true;
      EXPECT_EQ(color, Rgba::kRed);
    }
  }
  EXPECT_TRUE(logged);
}

TEST_F(BoxFixture, LongReportsAreCutAt2047Characters) {
  const std::string longCondition(3000, 'c');
  testing::internal::CaptureStderr();
  try {
    AssertionFailure(1, "u", kAssertAllBuilds, longCondition.c_str(), "%s", "e");
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage().size(), 2047u);
    // rfind(..., 0) == 0 is a starts-with test: the cut keeps the header and the start of the
    // 3000-character condition.
    EXPECT_EQ(e.GetMessage().rfind("ASSERTION FAILURE:\nu(1):  (ALL BUILDS)\nExpression was: ( ccc", 0),
              0u);
  }
  // Ends the capture; the text was already checked through the message.
  testing::internal::GetCapturedStderr();
}

// Yes makes Report return after calling the continue hook once. The box text is the message plus
// the fixed continue question, the caption is the title, with Yes/No buttons and an error icon.
// The first new log line is the message in red.
TEST_F(BoxFixture, ReportAsksToContinueAndYesReturns) {
  int continued = 0;
  TeskException::SetContinueHook([&] { ++continued; });
  const int firstNew = LogSystem::Get().GetLastConsoleLine() + 1;
  answer = MessageBoxResult::Yes;
  TeskException e("Bad thing", "Syntax Error");
  EXPECT_NO_THROW(e.Report());
  EXPECT_EQ(continued, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Bad thing\n\nWould you like to continue?  Undesired behavior may occur.");
  EXPECT_EQ(boxes[0].caption, "Syntax Error");
  EXPECT_EQ(boxes[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
  const auto lines = LinesSince(firstNew);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].first, "Bad thing");
  EXPECT_EQ(lines[0].second, Rgba::kRed);
}

// No inside a handler of the same exception rethrows the in-flight object itself: the address
// matches, and the derived type survives without a Rethrow override. The continue hook is not
// called.
TEST_F(BoxFixture, NoThrowsTheHandledExceptionOnAsItIs) {
  answer = MessageBoxResult::No;
  int continued = 0;
  TeskException::SetContinueHook([&] { ++continued; });
  try {
    throw PlainDerived("syntax");
  } catch (TeskException& handled) {
    try {
      handled.Report();
      FAIL() << "Report returned";
    } catch (PlainDerived& again) {
      EXPECT_EQ(&again, &handled);  // the very object, type kept
    }
  }
  EXPECT_EQ(continued, 0);
}

TEST_F(BoxFixture, NoOutsideAHandlerThrowsThroughRethrow) {
  answer = MessageBoxResult::No;
  const struct {
    bool keepsType;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    bool caughtAsDerived = false;
    bool caughtAsBase = false;
    try {
      if (c.keepsType) {
        // Called on a temporary outside any handler, so Report must go through the virtual
        // Rethrow.
        KeepsType("bad value").Report();
      } else {
        PlainDerived("bad token").Report();
      }
    } catch (const KeepsType&) {
      caughtAsDerived = true;
    } catch (const PlainDerived&) {
      caughtAsDerived = true;
    } catch (const TeskException& e) {
      caughtAsBase = true;
      EXPECT_EQ(e.GetTitle(), "Syntax Error");
    }
    EXPECT_EQ(caughtAsDerived, c.keepsType);
    EXPECT_EQ(caughtAsBase, !c.keepsType);
  }
}

// Inside a handler of an unrelated exception, No must throw the TeskException being reported, not
// rethrow the active runtime_error.
TEST_F(BoxFixture, ReportInsideAHandlerOfAnotherExceptionThrowsItsOwnCopy) {
  answer = MessageBoxResult::No;
  try {
    throw std::runtime_error("outer");
  } catch (const std::exception&) {
    TeskException inner("inner", "Exception");
    EXPECT_THROW(
        {
          try {
            inner.Report();
          } catch (const std::runtime_error&) {
            ADD_FAILURE() << "the outer exception was thrown instead";
          }
        },
        TeskException);
  }
}

// With no handler the answer comes from ZEMTI_MSGBOX_POLICY, matched without regard to case ("YES"
// works). An unset, "safe" or unknown value gives the safe answer: No for Yes/No, Cancel for
// Ok/Cancel and Yes/No/Cancel. "yes" gives Yes or Ok, and "no" gives No or Cancel. An Ok-only box
// always answers Ok.
TEST(MessageBoxPolicy, AnswersFromTheEnvironmentAndLogsTheQuestion) {
  const struct {
    const char* policy;  // nullptr: unset
    MessageBoxButtons buttons;
    MessageBoxResult expected;
  } cases[] = {
      {nullptr, MessageBoxButtons::YesNo, MessageBoxResult::No},
      {"safe", MessageBoxButtons::YesNo, MessageBoxResult::No},
      {"safe", MessageBoxButtons::OkCancel, MessageBoxResult::Cancel},
      {"safe", MessageBoxButtons::Ok, MessageBoxResult::Ok},
      {"something", MessageBoxButtons::YesNo, MessageBoxResult::No},
      {"yes", MessageBoxButtons::YesNo, MessageBoxResult::Yes},
      {"YES", MessageBoxButtons::OkCancel, MessageBoxResult::Ok},
      {"no", MessageBoxButtons::YesNo, MessageBoxResult::No},
      {"no", MessageBoxButtons::OkCancel, MessageBoxResult::Cancel},
      {"no", MessageBoxButtons::Ok, MessageBoxResult::Ok},
      // Yes/No/Cancel: "yes" and "no" answer as for Yes/No, the safe answer is Cancel.
      {"safe", MessageBoxButtons::YesNoCancel, MessageBoxResult::Cancel},
      {"yes", MessageBoxButtons::YesNoCancel, MessageBoxResult::Yes},
      {"no", MessageBoxButtons::YesNoCancel, MessageBoxResult::No},
  };
  // Copied to a string because the getenv pointer may not survive the setenv calls below.
  const char* old = std::getenv("ZEMTI_MSGBOX_POLICY");
  const std::string saved = old ? old : "";
  LogSystem& log = LogSystem::Get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy ? c.policy : "(unset)");
    if (c.policy) {
      setenv("ZEMTI_MSGBOX_POLICY", c.policy, 1);
    } else {
      unsetenv("ZEMTI_MSGBOX_POLICY");
    }
    const int firstNew = log.GetLastConsoleLine() + 1;
    // The "%s" in the text checks that the question is logged literally, as "\"Question\":
    // Overwrite 50%s?", together with the name of the answer.
    EXPECT_EQ(ShowMessageBox("Overwrite 50%s?", "Question", c.buttons, MessageBoxIcon::Warning),
              c.expected);
    std::string logged;
    for (int k = firstNew; k <= log.GetLastConsoleLine(); ++k) logged += log.GetConsoleLineText(k) + "\n";
    EXPECT_NE(logged.find("\"Question\": Overwrite 50%s?"), std::string::npos) << logged;
    EXPECT_NE(logged.find(MessageBoxResultName(c.expected)), std::string::npos) << logged;
  }
  // A request's own safe answer wins under the safe policy.
  setenv("ZEMTI_MSGBOX_POLICY", "safe", 1);
  MessageBoxRequest request;
  request.text = "Continue?";
  request.buttons = MessageBoxButtons::YesNo;
  request.safeAnswer = MessageBoxResult::Yes;
  EXPECT_EQ(ShowMessageBox(request), MessageBoxResult::Yes);
  // Puts the variable back as it was before the test, removing it if it was unset.
  if (old) {
    setenv("ZEMTI_MSGBOX_POLICY", saved.c_str(), 1);
  } else {
    unsetenv("ZEMTI_MSGBOX_POLICY");
  }
}

// An installed handler overrides the "no" policy. Putting back the handler that was there before
// (empty, per the test's name) returns control to the policy, and the counting handler is not
// called again.
TEST(MessageBoxHandlerTest, InstalledHandlerIsUsedAndEmptyRestoresThePolicy) {
  setenv("ZEMTI_MSGBOX_POLICY", "no", 1);
  int calls = 0;
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest&) {
    ++calls;
    return MessageBoxResult::Yes;
  });
  EXPECT_EQ(ShowMessageBox("q", "c", MessageBoxButtons::YesNo, MessageBoxIcon::None),
            MessageBoxResult::Yes);
  EXPECT_EQ(calls, 1);
  // SetMessageBoxHandler returns the handler it replaces, here the counting lambda, which is why
  // it is non-empty.
  MessageBoxHandler mine = SetMessageBoxHandler(previous);
  EXPECT_TRUE(static_cast<bool>(mine));
  EXPECT_EQ(ShowMessageBox("q", "c", MessageBoxButtons::YesNo, MessageBoxIcon::None),
            MessageBoxResult::No);
  EXPECT_EQ(calls, 1);
  unsetenv("ZEMTI_MSGBOX_POLICY");
}

}  // namespace
}  // namespace tesk
