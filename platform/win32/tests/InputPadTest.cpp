// The pad device over a fake controller, the platform input system's device
// set, and channel references over the running input subsystem.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "compat/win32/Messages.h"
#include "compat/win32/VirtualKeys.h"
#include "compat/xinput/XInput.h"
#include "compat/xinput/tests/FakePadBackend.h"
#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputChannelRef.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputSubsystem.h"
#include "platform/win32/input/InputMessageHook.h"
#include "platform/win32/input/XInputController.h"

namespace tesk {
namespace {

using xinput_compat::FakePad;
using xinput_compat::FakePadBackend;

// A fake pad is installed as the XInput backend for each case, and every "InputDeviceLost" event's
// DeviceID is collected into lost. Controllers are built in the test bodies, after SetUp has put
// the backend in place.
class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pad.inEverySlot = true;  // a device takes the next slot in turn, whatever test made the last one
    xinput_compat::XInputSetBackend(std::make_unique<FakePadBackend>(&pad));
    // The 999 default shows up in lost only if the lookup fails, which the EXPECT reports. Cases
    // count the events by lost's size or contents.
    lostConnection = EventSystem::Get().RegisterHandler("InputDeviceLost", [this](const NamedParams& p) {
      unsigned int id = 999;
      EXPECT_EQ(p.Get("DeviceID", &id), NamedParams::kFound);  // stored as unsigned int
      lost.push_back(id);
    });
  }
  // The handler captures this, so it is disconnected before anything else. The backend, which
  // holds &pad, is cleared before pad is destroyed with the fixture.
  void TearDown() override {
    lostConnection.disconnect();
    xinput_compat::XInputSetBackend(nullptr);
  }

  FakePad pad;
  std::vector<unsigned int> lost;
  EventConnection lostConnection;
};

// Dereferences GetChannel without a check, so it is only used with codes the device has.
int Value(const InputDevice& d, int code) { return d.GetChannel(code)->currentValue; }

TEST_F(PadTest, ButtonsGiveEventsInTableOrderAndChannels) {
  XInputController controller(0);
  const int id = controller.GetDeviceId();
  // The first poll with nothing pressed gives no events.
  controller.Poll();
  EXPECT_TRUE(controller.GetChangedInputs().empty());

  // Every button at once: the events come in the pad table's order.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) pad.buttons[b] = true;
  controller.Poll();
  // Every button from 0 to SDL_CONTROLLER_BUTTON_MAX is set, yet only these fourteen events come
  // out. They follow the device's own table order (D-pad first), not SDL's enumeration, which
  // starts at A.
  const int order[] = {INPUT_PAD_DPAD_UP,       INPUT_PAD_DPAD_DOWN,      INPUT_PAD_DPAD_LEFT,
                       INPUT_PAD_DPAD_RIGHT,    INPUT_PAD_START,          INPUT_PAD_BACK,
                       INPUT_PAD_LEFT_THUMB,    INPUT_PAD_RIGHT_THUMB,    INPUT_PAD_LEFT_SHOULDER,
                       INPUT_PAD_RIGHT_SHOULDER, INPUT_PAD_BUTTON_A,      INPUT_PAD_BUTTON_B,
                       INPUT_PAD_BUTTON_X,      INPUT_PAD_BUTTON_Y};
  std::vector<InputEvent> expected;
  // Each event is {type, input code, device id}.
  for (int code : order) expected.push_back({INPUT_EVENT_PRESSED, code, id});
  EXPECT_EQ(controller.GetChangedInputs(), expected);
  for (int code : order) EXPECT_EQ(Value(controller, code), 1) << code;

  // One controller button at a time: the right input.
  const struct {
    int sdl;
    int code;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, INPUT_PAD_BUTTON_A},     {SDL_CONTROLLER_BUTTON_B, INPUT_PAD_BUTTON_B},
      {SDL_CONTROLLER_BUTTON_X, INPUT_PAD_BUTTON_X},     {SDL_CONTROLLER_BUTTON_Y, INPUT_PAD_BUTTON_Y},
      {SDL_CONTROLLER_BUTTON_BACK, INPUT_PAD_BACK},      {SDL_CONTROLLER_BUTTON_START, INPUT_PAD_START},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, INPUT_PAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, INPUT_PAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, INPUT_PAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, INPUT_PAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, INPUT_PAD_DPAD_UP}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, INPUT_PAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, INPUT_PAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, INPUT_PAD_DPAD_RIGHT},
  };
  // All buttons are released and polled, and that poll's fourteen releases are taken, so that each
  // case below sees only its own press and release.
  pad.buttons.clear();
  controller.Poll();
  controller.GetChangedInputs();
  // Each mapping is checked alone: one press event, then one release event, and the channel ends
  // back at 0.
  for (const auto& c : cases) {
    pad.buttons[c.sdl] = true;
    controller.Poll();
    EXPECT_EQ(controller.GetChangedInputs(), (std::vector<InputEvent>{{INPUT_EVENT_PRESSED, c.code, id}}));
    pad.buttons[c.sdl] = false;
    controller.Poll();
    EXPECT_EQ(controller.GetChangedInputs(), (std::vector<InputEvent>{{INPUT_EVENT_RELEASED, c.code, id}}));
    EXPECT_EQ(Value(controller, c.code), 0);
  }
}

TEST_F(PadTest, SticksPointUpAndTriggersScaleToTheirRanges) {
  XInputController controller(0);
  // -32768 reads -32767, so the stick channels keep the symmetric range of -32767 to 32767 checked
  // below.
  pad.axes[SDL_CONTROLLER_AXIS_LEFTX] = -32768;
  // SDL's Y grows downward and the channel's Y grows upward: -32768 (up) reads 32767, and 32767
  // (down) on the right stick reads -32767.
  pad.axes[SDL_CONTROLLER_AXIS_LEFTY] = -32768;  // pushed fully up
  pad.axes[SDL_CONTROLLER_AXIS_RIGHTX] = 12000;
  pad.axes[SDL_CONTROLLER_AXIS_RIGHTY] = 32767;  // pushed fully down
  // Triggers are scaled from 0..32767 to 0..255: 32767 reads 255 and 0 reads 0.
  pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = 32767;
  pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 0;
  controller.Poll();
  EXPECT_EQ(Value(controller, INPUT_PAD_LEFT_STICK_X), -32767);
  EXPECT_EQ(Value(controller, INPUT_PAD_LEFT_STICK_Y), 32767);
  EXPECT_EQ(Value(controller, INPUT_PAD_RIGHT_STICK_X), 12000);
  EXPECT_EQ(Value(controller, INPUT_PAD_RIGHT_STICK_Y), -32767);
  EXPECT_EQ(Value(controller, INPUT_PAD_LEFT_TRIGGER), 255);
  EXPECT_EQ(Value(controller, INPUT_PAD_RIGHT_TRIGGER), 0);
  // The channel pointer is held across the next poll, so previousValue and currentValue come from
  // consecutive polls.
  const InputChannelPtr& stick = controller.GetChannel(INPUT_PAD_LEFT_STICK_X);
  EXPECT_EQ(stick->minimum, -32767);
  EXPECT_EQ(stick->maximum, 32767);
  EXPECT_EQ(controller.GetChannel(INPUT_PAD_RIGHT_TRIGGER)->maximum, 255);
  // Axes are written at every poll: unchanged means no movement.
  controller.Poll();
  EXPECT_EQ(stick->currentValue - stick->previousValue, 0);
}

TEST_F(PadTest, LosingThePadFiresOneEventAndFreezesIt) {
  XInputController controller(0);
  pad.buttons[SDL_CONTROLLER_BUTTON_A] = true;
  pad.axes[SDL_CONTROLLER_AXIS_LEFTX] = 500;
  controller.Poll();
  controller.GetChangedInputs();

  // The pad drops out and A is released in the same poll. The device reports no event for the
  // release while it is absent.
  pad.connected = false;
  pad.buttons[SDL_CONTROLLER_BUTTON_A] = false;
  controller.Poll();
  EXPECT_FALSE(controller.IsConnected());
  EXPECT_TRUE(controller.GetChangedInputs().empty());
  controller.Poll();  // still gone: no second event
  // Two polls while disconnected give exactly one lost event, carrying this controller's id.
  EXPECT_EQ(lost, std::vector<unsigned int>{static_cast<unsigned int>(controller.GetDeviceId())});
  EXPECT_EQ(Value(controller, INPUT_PAD_LEFT_STICK_X), 500);  // last values kept
  EXPECT_EQ(Value(controller, INPUT_PAD_BUTTON_A), 1);

  // On reconnection the poll compares against the frozen values, so the release made while absent
  // comes out as one RELEASED event for A.
  pad.connected = true;
  controller.Poll();
  EXPECT_EQ(controller.GetChangedInputs(),
            (std::vector<InputEvent>{{INPUT_EVENT_RELEASED, INPUT_PAD_BUTTON_A, controller.GetDeviceId()}}));
}

TEST_F(PadTest, FocusSwitchesThePadAndAnAbsentPadIsReportedAgain) {
  // The pad is absent before the controller is even built.
  pad.connected = false;
  XInputController controller(0);
  controller.Poll();  // absent from the start: one event
  controller.Deactivate();
  controller.Poll();  // not "connected" before: nothing new
  controller.Activate();
  controller.Poll();  // regained the focus, still absent: reported again
  // Two lost events in total: one from the first poll and one after Activate. The poll while
  // deactivated adds none.
  EXPECT_EQ(lost.size(), 2u);
}

// Every motor write sends both motor speeds together, and destroying the controller sends a stop.
TEST_F(PadTest, MotorWritesSendBothSpeedsAndStopOnDestruction) {
  {
    XInputController controller(0);
    // The right motor is still 0, so this write sends {40000, 0}. The next one sends {40000,
    // 1000}, and the 70000 write sends {65535, 1000}.
    controller.GetChannel(INPUT_PAD_LEFT_MOTOR)->SetValue(40000);
    controller.GetChannel(INPUT_PAD_RIGHT_MOTOR)->SetValue(1000);
    controller.GetChannel(INPUT_PAD_LEFT_MOTOR)->SetValue(70000);  // beyond 16 bits: held at the top
    EXPECT_EQ(controller.GetChannel(INPUT_PAD_RIGHT_MOTOR)->maximum, 65535);
  }
  // The final {0, 0} is sent by the controller's destructor at the end of the inner scope.
  const std::vector<std::pair<int, int>> expected = {{40000, 0}, {40000, 1000}, {65535, 1000}, {0, 0}};
  EXPECT_EQ(pad.rumbles, expected);
}

// The platform input system's devices and the channel references over the
// running subsystem object.
class RunningInput : public PadTest {
 protected:
  // The fake backend must be in place before StartupSubsystem so that the subsystem finds a pad
  // and builds its device.
  void SetUp() override {
    PadTest::SetUp();
    GetInputSubsystem().Create();
    GetInputSubsystem().StartupSubsystem();
    ASSERT_NE(GetInputSystem(), nullptr);
  }
  // Shut down in the reverse order: the subsystem stops before the backend is removed.
  void TearDown() override {
    GetInputSubsystem().ShutdownSubsystem();
    GetInputSubsystem().Destroy();
    PadTest::TearDown();
  }
  // The pad is expected at index 2, after the keyboard (0) and the mouse (1), as
  // KeyboardMouseAndPadInThatOrder checks.
  InputDevice& PadDevice() { return *GetInputSystem()->GetDevice(2); }
};

TEST_F(RunningInput, KeyboardMouseAndPadInThatOrder) {
  PlatformInputSystem& input = *GetInputSystem();
  ASSERT_EQ(input.GetDevices().size(), 3u);
  EXPECT_TRUE(input.GetDevice(0)->HasChannel(INPUT_KEY_ESCAPE));
  EXPECT_TRUE(input.GetDevice(1)->HasChannel(INPUT_MOUSE_X));
  EXPECT_FALSE(input.GetDevice(1)->HasChannel(INPUT_MOUSE_WHEEL));  // events only
  // A device argument of -1 finds the pad's trigger without naming the pad's device, and it is the
  // same channel object.
  EXPECT_EQ(input.FindChannel(INPUT_PAD_LEFT_TRIGGER, -1), PadDevice().GetChannel(INPUT_PAD_LEFT_TRIGGER));
  EXPECT_EQ(GetInputSubsystem().GetName(), "Input System");
  EXPECT_EQ(GetInputSubsystem().GetUpdatePriority(), 2);
}

TEST_F(RunningInput, AFrameHandsOutKeyboardThenMouseThenPadEventsWhateverTheirArrival) {
  PlatformInputSystem& input = *GetInputSystem();
  std::vector<InputEvent> seen;
  input.AddInputHandler(
      [&](const InputEvent& e) {
        seen.push_back(e);
        return false;
      },
      0);
  const int keyboardId = input.GetDevice(0)->GetDeviceId();
  const int mouseId = input.GetDevice(1)->GetDeviceId();
  const int padId = PadDevice().GetDeviceId();
  // The pad button is set before Update, which polls the pad along with handling the offered
  // messages.
  pad.buttons[SDL_CONTROLLER_BUTTON_START] = true;
  // The mouse message is offered first, yet its event is handed out after the keyboard's. Delivery
  // is grouped by device, not by arrival.
  EXPECT_TRUE(InputMessageHook::OfferMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0));
  EXPECT_TRUE(InputMessageHook::OfferMessage(WM_KEYDOWN, 'A', 1));
  EXPECT_TRUE(InputMessageHook::OfferMessage(WM_CHAR, 'a', 1));
  EXPECT_FALSE(InputMessageHook::OfferMessage(WM_MOUSEMOVE, 0, 0));  // the default processing's
  // One frame: the handler sees the queued message events and the pad's press, in the order below.
  input.Update();
  const std::vector<InputEvent> expected = {
      {INPUT_EVENT_PRESSED, INPUT_KEY_A, keyboardId},
      {INPUT_EVENT_CHARACTER, 'a', keyboardId},
      {INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, mouseId},
      {INPUT_EVENT_PRESSED, INPUT_PAD_START, padId},
  };
  EXPECT_EQ(seen, expected);

  // A key's channel changes only on its messages: after more frames its
  // delta still shows the press. The pad's buttons are written every frame.
  input.Update();
  // Two more frames with no new messages and the pad unchanged.
  input.Update();
  // The key and the mouse button still show a delta of 1, because their previous values were last
  // written before the press.
  EXPECT_EQ(input.GetInputDeltaPair(INPUT_KEY_A, INPUT_MOUSE_BUTTON_LEFT), std::make_pair(1, 1));
  // The pad's START was rewritten with the same value at each poll, so its delta is 0. KEY_B was
  // never pressed, so it is 0 as well.
  EXPECT_EQ(input.GetInputDeltaPair(INPUT_PAD_START, INPUT_KEY_B), std::make_pair(0, 0));
  EXPECT_EQ(input.GetInputPair(INPUT_PAD_START, INPUT_KEY_A), std::make_pair(1, 1));
}

// The pad library cannot open, so only the keyboard and mouse devices exist. The subsystem and
// backend are started and stopped by hand, in the same order as RunningInput.
TEST(InputWithoutPadLibrary, HasNoPadChannels) {
  FakePad pad;
  pad.openable = false;
  xinput_compat::XInputSetBackend(std::make_unique<FakePadBackend>(&pad));
  GetInputSubsystem().Create();
  GetInputSubsystem().StartupSubsystem();
  EXPECT_EQ(GetInputSystem()->GetDevices().size(), 2u);
  EXPECT_EQ(GetInputSystem()->FindChannel(INPUT_PAD_LEFT_TRIGGER, -1), nullptr);
  // The reference is built with (code, output minimum, output maximum). With no pad channel
  // anywhere it stays unbound.
  InputChannelRef trigger(INPUT_PAD_LEFT_TRIGGER, 0.0f, 1.0f);
  EXPECT_FALSE(trigger.IsBound());
  EXPECT_EQ(trigger.GetValue(), 0.0f);
  trigger.SetOutput(1.0f);  // nothing to write to
  GetInputSubsystem().ShutdownSubsystem();
  GetInputSubsystem().Destroy();
  xinput_compat::XInputSetBackend(nullptr);
}

// The raw range maps linearly onto the output range: 51 over 0..255 gives 0.2, and an output range
// of 0 to -1 reverses the trigger, so 255 gives -1.
TEST_F(RunningInput, ReferencesMapChannelRangesToFloats) {
  const struct {
    int code;
    float outMin, outMax;
    int raw;
    float expected;
  } cases[] = {
      {INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f, 32767, 1.0f},
      {INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f, -32767, -1.0f},
      {INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f, 0, 0.0f},
      {INPUT_PAD_LEFT_TRIGGER, 0.0f, -1.0f, 255, -1.0f},
      {INPUT_PAD_LEFT_TRIGGER, 0.0f, -1.0f, 0, 0.0f},
      {INPUT_PAD_LEFT_TRIGGER, 0.0f, 1.0f, 51, 0.2f},
      // No range (a button): the output minimum, never a division by zero.
      {INPUT_PAD_BUTTON_A, 0.25f, 1.0f, 1, 0.25f},
      {INPUT_PAD_BUTTON_A, 0.25f, 1.0f, 0, 0.25f},
  };
  for (const auto& c : cases) {
    InputChannelRef ref(c.code, c.outMin, c.outMax);
    ASSERT_TRUE(ref.IsBound()) << c.code;
    // The raw value is written straight into the pad's channel, which the reference reads since it
    // is bound to that same channel.
    PadDevice().SetChannelValue(c.code, c.raw);
    EXPECT_FLOAT_EQ(ref.GetValue(), c.expected) << c.code << " raw " << c.raw;
  }
  // A dead zone reads 0 inside and the mapped value outside.
  InputChannelRef stick(INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f);
  // The dead zone is in output units.
  stick.deadZoneLow = -0.1f;
  stick.deadZoneHigh = 0.1f;
  // 3000 / 32767 ≈ 0.092, inside -0.1..0.1, so it reads 0.
  PadDevice().SetChannelValue(INPUT_PAD_LEFT_STICK_X, 3000);
  EXPECT_EQ(stick.GetValue(), 0.0f);
  // 16384 / 32767 ≈ 0.50002, and the mapped value comes out as is rather than rescaled from the
  // dead zone's edge.
  PadDevice().SetChannelValue(INPUT_PAD_LEFT_STICK_X, 16384);
  EXPECT_NEAR(stick.GetValue(), 0.5f, 1e-4);
}

TEST_F(RunningInput, OutputsAreScaledAndKeptInsideTheMotorRange) {
  const struct {
    float x;
    int written;
  } cases[] = {{0.5f, 32767}, {1.0f, 65535}, {0.0f, 0}, {2.0f, 65535}, {-1.0f, 0}};
  InputChannelRef motor(INPUT_PAD_LEFT_MOTOR, 0.0f, 1.0f);
  for (const auto& c : cases) {
    // Cleared each time so that the check below sees only this write's rumble.
    pad.rumbles.clear();
    motor.SetOutput(c.x);
    EXPECT_EQ(motor.GetChannel()->currentValue, c.written) << c.x;
    // Exactly one rumble per SetOutput.
    ASSERT_EQ(pad.rumbles.size(), 1u);
    EXPECT_EQ(pad.rumbles[0].first, c.written);
  }
  // Inputs ignore writes.
  InputChannelRef trigger(INPUT_PAD_LEFT_TRIGGER, 0.0f, 1.0f);
  // A write through a reference to an input channel leaves it at 0.
  trigger.SetOutput(1.0f);
  EXPECT_EQ(trigger.GetChannel()->currentValue, 0);
  // A write through the input system to an input button is ignored as well.
  GetInputSystem()->SetInputValue(INPUT_PAD_BUTTON_A, 1);
  EXPECT_EQ(PadDevice().GetChannel(INPUT_PAD_BUTTON_A)->currentValue, 0);
}

// A reference is rebound when its device changes. It keeps its input code only while the new
// device has that channel.
TEST_F(RunningInput, ReferencesFollowOrLoseTheirInputAcrossDevices) {
  InputChannelRef ref(INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f);
  // Device 2 is the pad, so the reference takes the pad's own stick channel.
  ref.SetDevice(2);
  EXPECT_EQ(ref.GetChannel(), PadDevice().GetChannel(INPUT_PAD_LEFT_STICK_X));
  ref.SetDevice(1);  // the mouse has no stick
  EXPECT_FALSE(ref.IsBound());
  ref.SetDevice(2);  // an unbound reference has forgotten its input
  EXPECT_FALSE(ref.IsBound());
  InputChannelRef elsewhere(INPUT_PAD_LEFT_STICK_X, -1.0f, 1.0f, 7);  // no such device
  EXPECT_FALSE(elsewhere.IsBound());
}

}  // namespace
}  // namespace tesk
