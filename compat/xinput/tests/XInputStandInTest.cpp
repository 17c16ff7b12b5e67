// The pad stand-in over a fake controller: SDL's buttons and axes become the
// pad record's bits, trigger bytes and up-pointing sticks.

#include "compat/xinput/XInput.h"
#include "compat/xinput/tests/FakePadBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using xinput_compat::FakePad;
using xinput_compat::FakePadBackend;

// Each test gets a fresh FakePad as the source of pad data, so its buttons and axes start empty
// and it starts connected in slot 0.
class XInputStandIn : public ::testing::Test {
 protected:
  // XInputSetBackend also resets the enable switch, packet numbers and remembered vibration, so no
  // test sees state left by another.
  void SetUp() override { xinput_compat::XInputSetBackend(std::make_unique<FakePadBackend>(&pad)); }
  // Back to SDL before `pad` is destroyed, because FakePadBackend keeps only a raw pointer to it.
  void TearDown() override { xinput_compat::XInputSetBackend(nullptr); }

  // A failed read is recorded as a test failure, but the zeroed record is still returned.
  XINPUT_STATE Read() {
    XINPUT_STATE s{};
    EXPECT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
    return s;
  }

  FakePad pad;
};

// Exactly one SDL button is pressed per case, and exactly its bit must appear; the guide button
// has no bit, so it must read 0.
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
    // Without clear() the previous case's button would stay true in the map and add its bit.
    pad.buttons.clear();
    pad.buttons[c.sdl] = true;
    EXPECT_EQ(Read().Gamepad.wButtons, c.bit) << "SDL button " << c.sdl;
  }
}

// SDL's Y points down and reaches -32768; the pad's Y points up within ±32767. For -32768, X
// becomes -32767, and Y flips to 32767 without overflowing int16. For 32767, Y becomes -32767.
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

// Traced through the cases: 32767 gives 255, 16384 gives 128, 128 gives 1, and a negative value
// gives 0. The right trigger is held at 0 so that the left one cannot leak into it.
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
  // The right trigger is checked on its own at full travel.
  pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 32767;
  EXPECT_EQ(Read().Gamepad.bRightTrigger, 255);
}

// Only equality and inequality are checked: a repeated read of an unchanged pad keeps its number,
// and pressing A moves it.
TEST_F(XInputStandIn, PacketNumberMovesOnlyWhenTheStateChanges) {
  const std::uint32_t first = Read().dwPacketNumber;
  EXPECT_EQ(Read().dwPacketNumber, first);
  pad.buttons[SDL_CONTROLLER_BUTTON_A] = true;
  EXPECT_NE(Read().dwPacketNumber, first);
}

// Every failing call must leave the caller's 0x1234 untouched. XUSER_MAX_COUNT is the first index
// out of range, and a null record is also a bad argument.
TEST_F(XInputStandIn, LostPadAndBadIndexAreReportedAndLeaveTheRecordAlone) {
  XINPUT_STATE s{};
  s.Gamepad.wButtons = 0x1234;
  pad.connected = false;
  EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(s.Gamepad.wButtons, 0x1234);
  EXPECT_EQ(XInputGetState(XUSER_MAX_COUNT, &s), ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(XInputGetState(0, nullptr), ERROR_BAD_ARGUMENTS);
  // After reconnecting, the same record is overwritten with the real, empty button set.
  pad.connected = true;
  EXPECT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, 0);
}

// Expected rumbles: the first speeds are sent, disabling sends {0, 0}, the speeds set while
// disabled are held back, and enabling sends them.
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

// Each call reflects the backend's Open() again, so a failure is not kept for later calls.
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
  // Restores SDL controllers and clears state left by the fixture tests.
  xinput_compat::XInputSetBackend(nullptr);
  if (!XInputLoadLibrary()) GTEST_SKIP() << "no controller subsystem here";
  XINPUT_STATE s{};
  const std::uint32_t first = XInputGetState(0, &s);
  // Either result is accepted because the machine may or may not have a pad.
  EXPECT_TRUE(first == ERROR_SUCCESS || first == ERROR_DEVICE_NOT_CONNECTED);
  XINPUT_VIBRATION v{100, 200};
  XInputSetState(0, &v);  // no crash with or without a pad
  // Opening again after a release must succeed. The last release leaves the subsystem closed for
  // later tests.
  XInputRelease();
  EXPECT_TRUE(XInputLoadLibrary());
  XInputRelease();
}

}  // namespace

namespace {

// The motor speeds SDL passes to the virtual controller, in call order.
std::vector<std::pair<int, int>> g_virtualRumbles;

// Returning 0 tells SDL the rumble succeeded.
int RecordVirtualRumble(void*, Uint16 low, Uint16 high) {
  g_virtualRumbles.emplace_back(low, high);
  return 0;
}

// A virtual controller attached to SDL: the real controller source reads its
// buttons, sticks and triggers, drives its motors and notices it going away.
TEST(XInputOverSdl, VirtualControllerIsReadDrivenAndLost) {
  xinput_compat::XInputSetBackend(nullptr);
  if (!XInputLoadLibrary()) GTEST_SKIP() << "no controller subsystem here";
  // Pad 0 would take a real controller first, so the test cannot tell which one it reads. The
  // subsystem is released before skipping.
  if (SDL_NumJoysticks() > 0) {
    XInputRelease();
    GTEST_SKIP() << "a real controller is attached; pad 0 might be it";
  }
  SDL_VirtualJoystickDesc desc;
  // SDL_zero leaves every field that is not set here, the userdata included, at zero.
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // The axis and button counts equal SDL's controller enums, so SDL_CONTROLLER_* values can index
  // them directly.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.Rumble = &RecordVirtualRumble;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  // Cleared after attaching, so only this test's rumbles are compared.
  g_virtualRumbles.clear();

  XINPUT_STATE s{};
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);  // pad 0 takes the controller
  EXPECT_EQ(s.Gamepad.wButtons, 0);
  EXPECT_EQ(XInputGetState(1, &s), ERROR_DEVICE_NOT_CONNECTED);  // and no other pad does

  // This lookup finds only an opened joystick, and reading pad 0 above is what opened it.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  // SDL -32768 (up) must come out as the pad's +32767.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_GameControllerUpdate();  // what the frame's event pump does
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT);
  EXPECT_EQ(s.Gamepad.sThumbLY, 32767);
  EXPECT_EQ(s.Gamepad.sThumbRX, 32767);
  EXPECT_EQ(s.Gamepad.bLeftTrigger, 255);
  EXPECT_EQ(s.Gamepad.bRightTrigger, 0);

  // 40000 is above the int16 range, which checks that speeds travel as unsigned 16-bit values.
  XINPUT_VIBRATION v{40000, 1000};
  EXPECT_EQ(XInputSetState(0, &v), ERROR_SUCCESS);
  XInputEnable(false);  // losing the focus stops the motors
  XInputEnable(true);   // and regaining it starts them again
  // The motors are sent the speeds, then stopped, then sent the remembered speeds again.
  EXPECT_EQ(g_virtualRumbles, (std::vector<std::pair<int, int>>{{40000, 1000}, {0, 0}, {40000, 1000}}));

  // After the detach and an update, pad 0 must report that it is gone.
  SDL_JoystickDetachVirtual(device);
  SDL_GameControllerUpdate();
  EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
  XInputRelease();
}

}  // namespace
