#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compat/win32/SdlMessageBox.h"
#include "testing/ScopedEnv.h"

namespace tesk {
namespace {

using testing::ScopedEnv;

TEST(SdlMessageBoxTest, NobodyToAskMeansThePolicyAnswers) {
  struct Case {
    const char* policy;
    const char* driver;
    const char* display;
    bool canShow;
  } cases[] = {
      {"safe", "x11", ":0", false},      // a policy in the environment always wins
      {nullptr, "offscreen", ":0", false},
      {nullptr, "dummy", nullptr, false},
      {nullptr, nullptr, nullptr, false},  // no display at all
      {nullptr, "x11", ":0", true},
  };
  for (const Case& c : cases) {
    // Once video runs, its driver decides instead of the environment.
    if (c.canShow && SDL_WasInit(SDL_INIT_VIDEO) != 0) continue;
    ScopedEnv policy("ZEMTI_MSGBOX_POLICY", c.policy);
    ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(CanShowSdlMessageBox(), c.canShow)
        << (c.policy ? c.policy : "-") << " " << (c.driver ? c.driver : "-");
  }

  ScopedEnv policy("ZEMTI_MSGBOX_POLICY", "yes");
  MessageBoxRequest request{"Continue?", "Question", MessageBoxButtons::YesNo,
                            MessageBoxIcon::Warning, std::nullopt};
  EXPECT_EQ(SdlMessageBoxHandler(request), MessageBoxResult::Yes);
  ScopedEnv safe("ZEMTI_MSGBOX_POLICY", "safe");
  EXPECT_EQ(SdlMessageBoxHandler(request), MessageBoxResult::No);
}

// The lines a wrapped text is made of.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  lines.push_back(text.substr(from));
  return lines;
}

// The system's box puts each line of its text on one line: a long text is
// broken into lines of the box's width, at blanks, in a long path after a
// "/", else anywhere; nothing of the text is lost but the blanks it broke
// at, and a character of several bytes is never cut.
TEST(SdlMessageBoxTest, LongTextsAreBrokenIntoLinesOfTheBoxsWidth) {
  const std::string path = "/home/player/.local/share/Hollowmere/Zemti - Trail Of The Ember Vale/Profiles/"
                           "A rather long player name for a file.prf";
  const std::string sentence = "The progress of Ranger could not be saved: " + path +
                               " cannot be written (File too large). The file keeps what was saved before.";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // empty: only the width is checked
  } cases[] = {
      {"short", "Saved.", {"Saved."}},
      {"exactly the width", std::string(72, 'a'), {std::string(72, 'a')}},
      {"blanks", "aaaa bbbb cccc dddd", {"aaaa bbbb", "cccc dddd"}},
      {"a path", "/abc/defgh/ijklm/no", {"/abc/", "defgh/", "ijklm/no"}},
      {"no place to break", "abcdefghijklmnopqrstu", {"abcdefghij", "klmnopqrst", "u"}},
      {"line breaks kept", "one\n\ntwo three four", {"one", "", "two three", "four"}},
      {"letters of two bytes", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC",
       {"\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", "\xC3\xBC"}},
      {"the save's box", sentence, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int columns = c.lines.empty() || c.text.size() == 72 ? kMessageBoxColumns : 10;
    const std::string wrapped = WrapMessageBoxText(c.text, columns);
    if (!c.lines.empty()) EXPECT_EQ(Lines(wrapped), c.lines);
    std::string joined;
    for (const std::string& line : Lines(wrapped)) {
      int characters = 0;
      for (unsigned char ch : line) characters += (ch & 0xC0) != 0x80;
      EXPECT_LE(characters, columns) << line;
      joined += line;
    }
    std::string withoutBreaks;
    for (char ch : c.text) {
      if (ch != ' ' && ch != '\n') withoutBreaks += ch;
    }
    std::erase(joined, ' ');
    EXPECT_EQ(joined, withoutBreaks);
  }
  EXPECT_GT(Lines(WrapMessageBoxText(sentence)).size(), 2u);
}

}  // namespace
}  // namespace tesk
