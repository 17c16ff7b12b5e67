// The pad stand-in over a fake controller: SDL's buttons and axes become the
// pad record's bits, trigger bytes and up-pointing sticks.

#include "compat/xinput/XInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

struct FakePad {
  bool openable = true;
  bool connected = true;
  std::map<int, bool> buttons;
  std::map<int, std::int16_t> axes;
  std::vector<std::pair<int, int>> rumbles;
};

class FakeBackend final : public xinput_compat::PadBackend {
 public:
  explicit FakeBackend(FakePad* pad) : m_pad(pad) {}
  bool Open() override { return m_pad->openable; }
  void Close() override {}
  bool IsConnected(std::uint32_t pad) override { return pad == 0 && m_pad->connected; }
  bool GetButton(std::uint32_t, int b) override { return m_pad->buttons[b]; }
  std::int16_t GetAxis(std::uint32_t, int a) override { return m_pad->axes[a]; }
  void Rumble(std::uint32_t, std::uint16_t lo, std::uint16_t hi) override {
    m_pad->rumbles.emplace_back(lo, hi);
  }

 private:
  FakePad* m_pad;
};

class XInputStandIn : public ::testing::Test {
 protected:
  void SetUp() override { xinput_compat::XInputSetBackend(std::make_unique<FakeBackend>(&pad)); }
  void TearDown() override { xinput_compat::XInputSetBackend(nullptr); }

  XINPUT_STATE Read() {
    XINPUT_STATE s{};
    EXPECT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
    return s;
  }

  FakePad pad;
};

TEST_F(XInputStandIn, EachControllerButtonSetsItsOwnBit) {
  const struct {
    int sdl;
    std::uint16_t bit;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
      {SDL_CONTROLLER_BUTTON_START, 0x0010},       {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
      {SDL_CONTROLLER_BUTTON_A, 0x1000},           {SDL_CONTROLLER_BUTTON_B, 0x2000},
      {SDL_CONTROLLER_BUTTON_X, 0x4000},           {SDL_CONTROLLER_BUTTON_Y, 0x8000},
      {SDL_CONTROLLER_BUTTON_GUIDE, 0x0000},
  };
  for (const auto& c : cases) {
    pad.buttons.clear();
    pad.buttons[c.sdl] = true;
    EXPECT_EQ(Read().Gamepad.wButtons, c.bit) << "SDL button " << c.sdl;
  }
}

TEST_F(XInputStandIn, SticksPointUpAndStayInTheSymmetricRange) {
  const struct {
    std::int16_t sdl;
    std::int16_t x, y;
  } cases[] = {
      {0, 0, 0},
      {32767, 32767, -32767},   // right / pushed down
      {-32768, -32767, 32767},  // left / pushed up: no overflow when flipped
      {-1000, -1000, 1000},
  };
  for (const auto& c : cases) {
    pad.axes[SDL_CONTROLLER_AXIS_LEFTX] = c.sdl;
    pad.axes[SDL_CONTROLLER_AXIS_LEFTY] = c.sdl;
    pad.axes[SDL_CONTROLLER_AXIS_RIGHTX] = c.sdl;
    pad.axes[SDL_CONTROLLER_AXIS_RIGHTY] = c.sdl;
    const XINPUT_GAMEPAD g = Read().Gamepad;
    EXPECT_EQ(g.sThumbLX, c.x) << c.sdl;
    EXPECT_EQ(g.sThumbRX, c.x) << c.sdl;
    EXPECT_EQ(g.sThumbLY, c.y) << c.sdl;
    EXPECT_EQ(g.sThumbRY, c.y) << c.sdl;
  }
}

TEST_F(XInputStandIn, TriggersScaleToAByte) {
  const struct {
    std::int16_t sdl;
    std::uint8_t byte;
  } cases[] = {{0, 0}, {32767, 255}, {16384, 128}, {-5, 0}, {128, 1}};
  for (const auto& c : cases) {
    pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = c.sdl;
    pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 0;
    const XINPUT_GAMEPAD g = Read().Gamepad;
    EXPECT_EQ(g.bLeftTrigger, c.byte) << c.sdl;
    EXPECT_EQ(g.bRightTrigger, 0);
  }
  pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 32767;
  EXPECT_EQ(Read().Gamepad.bRightTrigger, 255);
}

TEST_F(XInputStandIn, PacketNumberMovesOnlyWhenTheStateChanges) {
  const std::uint32_t first = Read().dwPacketNumber;
  EXPECT_EQ(Read().dwPacketNumber, first);
  pad.buttons[SDL_CONTROLLER_BUTTON_A] = true;
  EXPECT_NE(Read().dwPacketNumber, first);
}

TEST_F(XInputStandIn, LostPadAndBadIndexAreReportedAndLeaveTheRecordAlone) {
  XINPUT_STATE s{};
  s.Gamepad.wButtons = 0x1234;
  pad.connected = false;
  EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(s.Gamepad.wButtons, 0x1234);
  EXPECT_EQ(XInputGetState(XUSER_MAX_COUNT, &s), ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(XInputGetState(0, nullptr), ERROR_BAD_ARGUMENTS);
  pad.connected = true;
  EXPECT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, 0);
}

TEST_F(XInputStandIn, DisablingNeutralisesThePadAndPausesVibration) {
  pad.buttons[SDL_CONTROLLER_BUTTON_B] = true;
  XINPUT_VIBRATION v{1000, 2000};
  EXPECT_EQ(XInputSetState(0, &v), ERROR_SUCCESS);
  XInputEnable(false);
  EXPECT_EQ(Read().Gamepad.wButtons, 0);
  XINPUT_VIBRATION w{3000, 4000};
  XInputSetState(0, &w);  // remembered, not sent while disabled
  XInputEnable(true);
  EXPECT_EQ(Read().Gamepad.wButtons, XINPUT_GAMEPAD_B);
  const std::vector<std::pair<int, int>> expected = {{1000, 2000}, {0, 0}, {3000, 4000}};
  EXPECT_EQ(pad.rumbles, expected);
}

TEST_F(XInputStandIn, UnloadableLibraryIsReported) {
  pad.openable = false;
  EXPECT_FALSE(XInputLoadLibrary());
  pad.openable = true;
  EXPECT_TRUE(XInputLoadLibrary());
}

}  // namespace

namespace {

// The real controller source on a machine without a pad: pad 0 is simply
// absent, and releasing the library lets it be opened again.
TEST(XInputOverSdl, AbsentPadIsNotConnectedAndReleaseReopens) {
  xinput_compat::XInputSetBackend(nullptr);
  if (!XInputLoadLibrary()) GTEST_SKIP() << "no controller subsystem here";
  XINPUT_STATE s{};
  const std::uint32_t first = XInputGetState(0, &s);
  EXPECT_TRUE(first == ERROR_SUCCESS || first == ERROR_DEVICE_NOT_CONNECTED);
  XINPUT_VIBRATION v{100, 200};
  XInputSetState(0, &v);  // no crash with or without a pad
  XInputRelease();
  EXPECT_TRUE(XInputLoadLibrary());
  XInputRelease();
}

}  // namespace
