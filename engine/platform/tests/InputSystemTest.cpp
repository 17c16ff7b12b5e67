// The portable input system: handler order and removal, the frame's poll /
// collect / dispatch sequence over fake devices, channel lookups and writes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/TeskException.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"

namespace tesk {
namespace {

// Each device's channels are fixed by the constructor's code list. Poll writes the scripted
// values, GetChangedInputs hands out the queued events, and the optional log records polls and
// deletions by name.
class FakeDevice : public InputDevice {
 public:
  // The log pointer may be null, in which case nothing is recorded. The name is used only in log
  // lines.
  FakeDevice(std::vector<int> codes, std::vector<std::string>* log = nullptr, std::string name = "")
      : m_log(log), m_name(std::move(name)) {
    for (int code : codes) AddChannel(code);
  }
  // The deletion entry lets the lifecycle test check the order in which the system destroys its
  // devices.
  ~FakeDevice() override {
    if (m_log) m_log->push_back("delete " + m_name);
  }
  // The same pairs are written on every poll until the test replaces the vector. Two Updates with
  // unchanged values therefore leave a channel's delta at 0.
  void Poll() override {
    for (auto& [code, value] : pollValues) SetChannelValue(code, value);
    if (m_log) m_log->push_back("poll " + m_name);
  }
  // Swapping with an empty vector hands each queued batch out exactly once. A later Update then
  // sees no events unless the test queues more.
  std::vector<InputEvent> GetChangedInputs() override {
    std::vector<InputEvent> out;
    out.swap(queued);
    return out;
  }
  void Activate() override { active = true; }
  void Deactivate() override { active = false; }

  using InputDevice::SetChannelRange;
  // Each pair is (channel code, value to store on the next poll).
  std::vector<std::pair<int, int>> pollValues;
  std::vector<InputEvent> queued;
  // Flipped only by Activate/Deactivate. The focus test reads it to see which devices the system
  // switched.
  bool active = false;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

class TestInputSystem : public PlatformInputSystem {
 public:
  // The raw pointer is taken before ownership moves into the system. It stays usable for as long
  // as the system keeps the device.
  FakeDevice* Add(std::unique_ptr<FakeDevice> device) {
    FakeDevice* raw = device.get();
    AddDevice(std::move(device));
    return raw;
  }
  // Drained by CreateDevices. The lifecycle test fills it before Startup and finds both devices
  // afterwards.
  std::vector<std::unique_ptr<FakeDevice>> toCreate;
  int platformShutdowns = 0;
  int postUpdates = 0;

 protected:
  // Moves every pending device into the system in vector order, which fixes their indexes: the
  // first one pushed becomes device 0.
  void CreateDevices() override {
    for (auto& d : toCreate) AddDevice(std::move(d));
    toCreate.clear();
  }
  // Counts calls so the lifecycle test can check that Shutdown reaches the platform hook once.
  void PlatformShutdown() override { ++platformShutdowns; }
  // Counts calls so the frame test can check the hook runs once per Update.
  void PostUpdate() override { ++postUpdates; }
};

// The closure captures calls by reference, so the vector must outlive every registered handler.
// The name and answer are copied in.
InputHandler Recorder(std::vector<std::string>& calls, std::string name, bool takes) {
  return [&calls, name, takes](const InputEvent&) {
    calls.push_back(name);
    return takes;
  };
}

// Key 5 is registered first but runs last. In the last case every handler runs, and the result is
// still true because the final one takes the event.
TEST(InputDispatch, AscendingKeysThenRegistrationOrderUntilOneTakesIt) {
  // Two handlers under key 0 and one under key 5 (registered first); the
  // event stops at the first handler that answers true.
  const struct {
    bool firstTakes, secondTakes, laterTakes;
    std::vector<std::string> expected;
    bool taken;
  } cases[] = {
      {false, false, false, {"first", "second", "later"}, false},
      {true, false, false, {"first"}, true},
      {false, true, false, {"first", "second"}, true},
      {false, false, true, {"first", "second", "later"}, true},
  };
  // A new system per case keeps handlers from piling up across cases.
  for (const auto& c : cases) {
    TestInputSystem input;
    std::vector<std::string> calls;
    input.AddInputHandler(Recorder(calls, "later", c.laterTakes), 5);
    input.AddInputHandler(Recorder(calls, "first", c.firstTakes), 0);
    input.AddInputHandler(Recorder(calls, "second", c.secondTakes), 0);
    EXPECT_EQ(input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0}), c.taken);
    EXPECT_EQ(calls, c.expected);
  }
}

// Keys are full std::uintptr_t values compared as unsigned, so a key with the top bit set sorts
// after both 0 and 5.
TEST(InputDispatch, AddressKeysKeepAllTheirBitsAndSortAfterSmallKeys) {
  TestInputSystem input;
  std::vector<std::string> calls;
  // Would be the same key if an address were cut down to 32 bits.
  const std::uintptr_t high = (std::uintptr_t{1} << (sizeof(std::uintptr_t) * 8 - 1)) | 5u;
  input.AddInputHandler(Recorder(calls, "high", false), high);
  input.AddInputHandler(Recorder(calls, "five", false), 5);
  input.AddInputHandler(Recorder(calls, "zero", false), 0);
  // Removing key 5 must leave the "high" list alone even though its low bits are also 5.
  input.RemoveInputHandlers(5);
  input.RemoveInputHandlers(12345);  // no list: nothing changes
  input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"zero", "high"}));

  int object = 0;
  // The key for an object is its address as an integer, so distinct live objects get distinct
  // handler lists.
  EXPECT_EQ(InputKeyFor(&object), reinterpret_cast<std::uintptr_t>(&object));
}

// The remover answers false, so dispatch goes on past the removed lists. The whole dispatch
// returns false because no handler took the event.
TEST(InputDispatch, HandlersMayRemoveListsWhileAnEventIsDispatched) {
  TestInputSystem input;
  std::vector<std::string> calls;
  // Key 1's first handler removes its own list (so its second never runs)
  // and key 2's list; key 3 still gets the event.
  input.AddInputHandler(
      [&](const InputEvent&) {
        calls.push_back("self-remover");
        input.RemoveInputHandlers(1);
        input.RemoveInputHandlers(2);
        return false;
      },
      1);
  input.AddInputHandler(Recorder(calls, "removed sibling", false), 1);
  input.AddInputHandler(Recorder(calls, "removed later key", false), 2);
  input.AddInputHandler(Recorder(calls, "survivor", false), 3);
  EXPECT_FALSE(input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0}));
  EXPECT_EQ(calls, (std::vector<std::string>{"self-remover", "survivor"}));
  calls.clear();
  // The second dispatch shows the removals were permanent, not only skipped during the first
  // event.
  input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"survivor"}));
}

// Dispatch has already passed key 0 when "too early" is added, so it does not run in this event.
// The 32 same-key handlers run after the adder, and key 2 follows.
TEST(InputDispatch, HandlersAddedDuringADispatchUnderTheSameOrALaterKeyRunInIt) {
  TestInputSystem input;
  std::vector<std::string> calls;
  bool added = false;
  input.AddInputHandler(Recorder(calls, "earlier key", false), 0);
  input.AddInputHandler(
      [&](const InputEvent&) {
        calls.push_back("adder");
        if (!added) {
          added = true;
          // Enough to move the key's list in memory while its handler runs.
          for (int i = 0; i < 32; ++i) input.AddInputHandler(Recorder(calls, "same key", false), 1);
          input.AddInputHandler(Recorder(calls, "later key", false), 2);
          input.AddInputHandler(Recorder(calls, "too early", false), 0);
        }
        return false;
      },
      1);
  input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0});
  std::vector<std::string> expected = {"earlier key", "adder"};
  expected.insert(expected.end(), 32, "same key");
  expected.push_back("later key");
  EXPECT_EQ(calls, expected);
}

// The empty handler is not stored, or is skipped, so the dispatch has nothing to call and must not
// throw.
TEST(InputDispatch, EmptyHandlerIsRefused) {
  TestInputSystem input;
  input.AddInputHandler(InputHandler(), 0);
  EXPECT_NO_THROW(input.DispatchEvent({INPUT_EVENT_PRESSED, INPUT_KEY_A, 0}));
}

// Each device's events come out in its own queue order, and devices are visited in the order they
// were added. So the keyboard's two events come first and the pad's one event comes last.
TEST(InputFrame, PollsFirstThenDispatchesEventsInDeviceOrder) {
  TestInputSystem input;
  FakeDevice* keyboard = input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_KEY_A}));
  FakeDevice* mouse = input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_MOUSE_X}));
  FakeDevice* pad = input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_PAD_LEFT_TRIGGER}));
  pad->queued = {{INPUT_EVENT_PRESSED, INPUT_PAD_BUTTON_A, pad->GetDeviceId()}};
  mouse->queued = {{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, mouse->GetDeviceId()},
                   {INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, mouse->GetDeviceId()}};
  keyboard->queued = {{INPUT_EVENT_PRESSED, INPUT_KEY_A, keyboard->GetDeviceId()},
                      {INPUT_EVENT_CHARACTER, 'a', keyboard->GetDeviceId()}};
  mouse->pollValues = {{INPUT_MOUSE_X, 40}};

  std::vector<InputEvent> seen;
  std::vector<int> pointerSeen;
  input.AddInputHandler(
      [&](const InputEvent& e) {
        seen.push_back(e);
        pointerSeen.push_back(input.GetInputPair(INPUT_MOUSE_X, INPUT_MOUSE_Y).first);
        return false;
      },
      0);
  // Update polls every device, collects and dispatches their events, then calls PostUpdate once.
  input.Update();
  const std::vector<InputEvent> expected = {
      {INPUT_EVENT_PRESSED, INPUT_KEY_A, keyboard->GetDeviceId()},
      {INPUT_EVENT_CHARACTER, 'a', keyboard->GetDeviceId()},
      {INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, mouse->GetDeviceId()},
      {INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, mouse->GetDeviceId()},
      {INPUT_EVENT_PRESSED, INPUT_PAD_BUTTON_A, pad->GetDeviceId()},
  };
  EXPECT_EQ(seen, expected);
  // Five events give five reads, and each one shows mouse X as 40. So every device was polled
  // before the first handler ran.
  EXPECT_EQ(pointerSeen, std::vector<int>(5, 40));  // channels polled before any handler
  EXPECT_EQ(input.postUpdates, 1);

  // Events are not kept beyond their frame.
  seen.clear();
  // The devices' queues were emptied by the first Update, so this frame dispatches nothing.
  input.Update();
  EXPECT_TRUE(seen.empty());
}

// Ids come from a counter shared by all devices. Only the relative step of +1 is checked, since
// earlier tests have already used ids.
TEST(InputFrame, DeviceIdsFollowConstructionOrder) {
  FakeDevice a({INPUT_KEY_A});
  FakeDevice b({INPUT_KEY_A});
  EXPECT_EQ(b.GetDeviceId(), a.GetDeviceId() + 1);
}

// With -1, FindChannel searches devices in list order and returns the first match. With an index,
// it looks only at that device, and any index not naming a device gives nullptr.
TEST(InputChannels, LookupsBySearchAndByIndex) {
  TestInputSystem input;
  FakeDevice* first = input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_KEY_A}));
  FakeDevice* second =
      input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_KEY_A, INPUT_PAD_LEFT_TRIGGER}));
  // Both devices have key A, so the search stops at the first.
  EXPECT_EQ(input.FindChannel(INPUT_KEY_A, -1), first->GetChannel(INPUT_KEY_A));
  EXPECT_EQ(input.FindChannel(INPUT_KEY_A, 1), second->GetChannel(INPUT_KEY_A));
  EXPECT_EQ(input.FindChannel(INPUT_PAD_LEFT_TRIGGER, -1), second->GetChannel(INPUT_PAD_LEFT_TRIGGER));
  EXPECT_EQ(input.FindChannel(INPUT_PAD_LEFT_TRIGGER, 0), nullptr);
  EXPECT_EQ(input.FindChannel(INPUT_PAD_LEFT_TRIGGER, 2), nullptr);   // no such device
  EXPECT_EQ(input.FindChannel(INPUT_PAD_LEFT_TRIGGER, -7), nullptr);
  EXPECT_EQ(input.FindChannel(INPUT_PAD_RIGHT_TRIGGER, -1), nullptr);  // no device has it
}

// Traced through: X goes from 10 to 13 for a delta of 3, and Y from 20 to 18 for a delta of -2. A
// code no device has reads 0 in whichever slot it fills.
TEST(InputChannels, PairsAndDeltasReadZeroForMissingCodes) {
  TestInputSystem input;
  FakeDevice* mouse =
      input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_MOUSE_X, INPUT_MOUSE_Y}));
  mouse->pollValues = {{INPUT_MOUSE_X, 10}, {INPUT_MOUSE_Y, 20}};
  input.Update();
  mouse->pollValues = {{INPUT_MOUSE_X, 13}, {INPUT_MOUSE_Y, 18}};
  input.Update();
  EXPECT_EQ(input.GetInputPair(INPUT_MOUSE_X, INPUT_MOUSE_Y), std::make_pair(13, 18));
  EXPECT_EQ(input.GetInputDeltaPair(INPUT_MOUSE_X, INPUT_MOUSE_Y), std::make_pair(3, -2));
  EXPECT_EQ(input.GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y), Vector2(13.0f, 18.0f));
  EXPECT_EQ(input.GetInputPair(INPUT_MOUSE_X, INPUT_PAD_LEFT_STICK_X), std::make_pair(13, 0));
  EXPECT_EQ(input.GetInputDeltaPair(INPUT_PAD_LEFT_STICK_X, INPUT_MOUSE_Y), std::make_pair(0, -2));
  // Polled again without a change: the delta is 0.
  input.Update();
  EXPECT_EQ(input.GetInputDeltaPair(INPUT_MOUSE_X, INPUT_MOUSE_Y), std::make_pair(0, 0));
}

// Writes reach only channels built with an onChange callback. A button without one ignores the
// write and keeps 0.
TEST(InputChannels, OnlyChannelsWithACallbackAcceptWrites) {
  TestInputSystem input;
  FakeDevice* pad = input.Add(std::make_unique<FakeDevice>(std::vector<int>{INPUT_PAD_BUTTON_A}));
  std::vector<std::pair<int, int>> sent;  // (new value, value stored when the callback ran)
  pad->AddChannel(INPUT_PAD_LEFT_MOTOR, [&](int v) {
    sent.emplace_back(v, pad->GetChannel(INPUT_PAD_LEFT_MOTOR)->currentValue);
  });
  input.SetInputValue(INPUT_PAD_BUTTON_A, 1);
  EXPECT_EQ(pad->GetChannel(INPUT_PAD_BUTTON_A)->currentValue, 0);
  input.SetInputValue(INPUT_PAD_LEFT_MOTOR, 300);
  input.SetInputValue(INPUT_PAD_LEFT_MOTOR, 500);
  // The callback runs before the value is stored, so it sees the old value: 300 arrives while 0 is
  // stored, and 500 while 300 is stored.
  EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{300, 0}, {500, 300}}));
  const InputChannelPtr& motor = pad->GetChannel(INPUT_PAD_LEFT_MOTOR);
  EXPECT_EQ(motor->currentValue, 500);
  EXPECT_EQ(motor->previousValue, 300);
  input.SetInputValue(INPUT_PAD_RIGHT_MOTOR, 7);  // no channel: nothing happens
}

// Code 0 is refused through the assertion exception, whose full message is matched word for word.
TEST(InputChannels, AddChannelRefusesCodeZeroAndKeepsAnExistingChannel) {
  FakeDevice device({});
  try {
    device.AddChannel(UNKNOWN_INPUT_DESCRIPTION);
    ADD_FAILURE() << "code 0 was accepted";
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage(),
              "ASSERTION FAILURE:\nInputDevice(56):  (ALL BUILDS)\n"
              "Expression was: ( inputDescription != UNKNOWN_INPUT_DESCRIPTION )\n\n"
              "   Trying to set input channel support for an unkown input channel\n");
  }
  EXPECT_FALSE(device.HasChannel(UNKNOWN_INPUT_DESCRIPTION));
  device.AddChannel(INPUT_PAD_LEFT_MOTOR, [](int) {});
  const InputChannelPtr original = device.GetChannel(INPUT_PAD_LEFT_MOTOR);
  // Adding a code a second time without a callback keeps the first channel object, and with it its
  // callback.
  device.AddChannel(INPUT_PAD_LEFT_MOTOR);
  EXPECT_EQ(device.GetChannel(INPUT_PAD_LEFT_MOTOR), original);
  EXPECT_TRUE(static_cast<bool>(original->onChange));
  EXPECT_FALSE(device.HasChannel(INPUT_KEY_A));
  EXPECT_EQ(device.GetChannel(INPUT_KEY_A), nullptr);
}

// Channels are shared pointers, so one can outlive its device. Once the device is gone, writes are
// dropped and neither the callback nor the stored value changes.
TEST(InputChannels, ChannelsOutliveTheirDeviceWhileSharedButStopReachingIt) {
  InputChannelPtr kept;
  int written = 0;
  {
    FakeDevice device({});
    device.AddChannel(INPUT_PAD_LEFT_MOTOR, [&written](int v) { written = v; });
    kept = device.GetChannel(INPUT_PAD_LEFT_MOTOR);
    kept->SetValue(5);
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->code, INPUT_PAD_LEFT_MOTOR);
  kept->SetValue(9);  // the device is gone: nothing is called or stored
  EXPECT_EQ(written, 5);
  EXPECT_EQ(kept->currentValue, 5);
}

// Startup fills the device list through CreateDevices. The focus events reach every device,
// Shutdown calls the platform hook but keeps the devices, and destruction deletes them first to
// last.
TEST(InputLifecycle, FocusEventsSwitchEveryDeviceAndDevicesDieInListOrder) {
  std::vector<std::string> log;
  {
    TestInputSystem input;
    input.toCreate.push_back(std::make_unique<FakeDevice>(std::vector<int>{INPUT_KEY_A}, &log, "keyboard"));
    input.toCreate.push_back(std::make_unique<FakeDevice>(std::vector<int>{INPUT_MOUSE_X}, &log, "mouse"));
    input.Startup();
    ASSERT_EQ(input.GetDevices().size(), 2u);
    auto* keyboard = static_cast<FakeDevice*>(input.GetDevice(0));
    auto* mouse = static_cast<FakeDevice*>(input.GetDevice(1));
    EventSystem::Get().FireEvent("OnAppGainFocus");
    EXPECT_TRUE(keyboard->active && mouse->active);
    EventSystem::Get().FireEvent("OnAppLoseFocus");
    EXPECT_FALSE(keyboard->active || mouse->active);
    input.Shutdown();
    EXPECT_EQ(input.platformShutdowns, 1);
    EXPECT_EQ(input.GetDevices().size(), 2u);  // devices live until destruction
  }
  EXPECT_EQ(log, (std::vector<std::string>{"delete keyboard", "delete mouse"}));
  // The destroyed system's focus handlers are gone.
  EXPECT_NO_THROW(EventSystem::Get().FireEvent("OnAppGainFocus"));
}

}  // namespace
}  // namespace tesk
