// The level commands and the clock texts.

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "game/scenes/LevelCommands.h"
#include "game/scenes/TimeText.h"

namespace tesk {
namespace {

TEST(TimeTextTest, MinutesAndSecondsPadFromTheFirstMinuteOn) {
  struct Case {
    std::uint32_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},          {5, "0:05"},          {59, "0:59"},
               {60, "01:00"},        {75, "01:15"},        {3599, "59:59"},
               {3600, "01:00:00"},   {3725, "01:02:05"},   {360000, "100:00:00"},
               {4294967295u, "1193046:28:15"}};
  // Under a minute the text is "M:SS", from a minute on "MM:SS", and from an hour on "HH:MM:SS",
  // with hours allowed past two digits. For example, 4294967295 s is 1193046 h with 1695 s left,
  // which is 28 min 15 s.
  for (const Case& c : cases) EXPECT_EQ(FormatMinutesSeconds(c.seconds), c.text) << c.seconds;
  // 3725 s splits into 1 h (3600 s), 2 min (120 s) and 5 s.
  const SplitTime split = SplitSeconds(3725);
  EXPECT_EQ(split.hours, 1u);
  EXPECT_EQ(split.minutes, 2u);
  EXPECT_EQ(split.seconds, 5u);
}

struct EventRecorder : boost::signals2::trackable {
  std::vector<std::string> fired;
  void On(const NamedParams& params) {
    std::string name, type;
    params.Get("EventName", &name);
    // Pause events carry a ConfirmType, possibly empty, which is recorded in brackets. A plain
    // Pause is therefore recorded as "Pause[]".
    if (params.Get("ConfirmType", &type) == NamedParams::kFound) name += "[" + type + "]";
    // Only the event name is carried besides what the command sets.
    if (params.GetCount() > (name.find('[') == std::string::npos ? 1u : 2u)) name += "+extra";
    fired.push_back(name);
  }
};

class LevelCommandsTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Each handle is kept so TearDown can unregister the four commands registered here.
    LevelCommands::Register(handles);
    for (const char* name : {"Pause", "Unpause", "RestartLevel", "NextLevel"}) {
      EventSystem::Get().RegisterHandler(
          name, boost::bind(&EventRecorder::On, &recorder, boost::placeholders::_1));
    }
  }
  // Unregisters the commands from SetUp before the console base is torn down.
  void TearDown() override {
    UnregisterConsoleCommand(handles.pause);
    UnregisterConsoleCommand(handles.unpause);
    UnregisterConsoleCommand(handles.restartLevel);
    UnregisterConsoleCommand(handles.nextLevel);
    ConsoleTest::TearDown();
  }
  LevelCommands::Handles handles;
  EventRecorder recorder;
};

TEST_F(LevelCommandsTest, EachCommandFiresItsOwnEvent) {
  // Commands are separated by ';' and their names ignore case. Only the first argument of Pause
  // becomes the confirm type, and its quotes are removed. Extra words after NextLevel are ignored.
  commands->ExecuteCommandString(
      "Pause; Pause QuitWithWarning NoWarning; pause \"Paused\"; Unpause; restartlevel; "
      "NextLevel now");
  // A word whose quote never closes names no confirmation.
  LevelCommands::Pause("\"open");
  EXPECT_EQ(recorder.fired,
            (std::vector<std::string>{"Pause[]", "Pause[QuitWithWarning]", "Pause[Paused]",
                                      "Unpause", "RestartLevel", "NextLevel", "Pause[]"}));
  for (const char* name : {"Pause", "Unpause", "RestartLevel", "NextLevel"}) {
    const InternalCommand* command = commands->FindCommand(name);
    ASSERT_NE(command, nullptr) << name;
    // The level commands are registered with no help or usage text.
    EXPECT_EQ(command->help, "");
    EXPECT_EQ(command->usage, "");
  }
}

}  // namespace
}  // namespace tesk
