/*
 * Tests ShooterControllerHuman against hand-made input channels served through
 * GetShooterServices(). The controller reads mouse, stick and trigger values that the tests write
 * straight into the channels, and each motor channel records into motors whatever the controller
 * writes to it. Each test feeds events through OnInputEvent, steps Update or fires named events,
 * then checks the shooter's x, the sink's shots and the rumble.
 */
#include <gtest/gtest.h>

#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterControllerHuman.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::FullSkin;
using shootertest::ShotList;

// Synthetic devices: device 0 a mouse, device 1 a pad, each with its own
// channels; the "any device" lookups answer the first that has the input.
class ShooterControllerHumanTest : public shootertest::ShooterFixture {
 protected:
  ShooterControllerHumanTest() {
    // Makes a readable channel with no write callback, holding the raw minimum and maximum the
    // controller is given for that input.
    auto channel = [](int code, int lo, int hi) {
      auto c = std::make_shared<InputChannel>(code, nullptr);
      c->minimum = lo;
      c->maximum = hi;
      return c;
    };
    mouseX = channel(INPUT_MOUSE_X, 0, 0);
    stick = channel(INPUT_PAD_LEFT_STICK_X, -32767, 32767);
    leftTrigger = channel(INPUT_PAD_LEFT_TRIGGER, 0, 255);
    rightTrigger = channel(INPUT_PAD_RIGHT_TRIGGER, 0, 255);
    for (int code : {INPUT_PAD_LEFT_MOTOR, INPUT_PAD_RIGHT_MOTOR}) {
      // Each motor callback stores the written value under its own code, captured by value so each
      // lambda keeps its own.
      auto motor = std::make_shared<InputChannel>(code, [this, code](int value) { motors[code] = value; });
      motor->maximum = 65535;
      (code == INPUT_PAD_LEFT_MOTOR ? leftMotor : rightMotor) = motor;
    }
    // Device -1 means any device: mouse X answers only device 0 or any, the pad channels only
    // device 1 or any, and every other code gets nullptr.
    GetShooterServices().findChannel = [this](int code, int device) -> InputChannelPtr {
      if (code == INPUT_MOUSE_X) return device == -1 || device == 0 ? mouseX : nullptr;
      if (device != -1 && device != 1) return nullptr;
      switch (code) {
        case INPUT_PAD_LEFT_STICK_X: return stick;
        case INPUT_PAD_LEFT_TRIGGER: return leftTrigger;
        case INPUT_PAD_RIGHT_TRIGGER: return rightTrigger;
        case INPUT_PAD_LEFT_MOTOR: return leftMotor;
        case INPUT_PAD_RIGHT_MOTOR: return rightMotor;
        default: return nullptr;
      }
    };
    // Starts at -1; only the lock test sets it, to 1, before LockControllerForPlay.
    GetShooterServices().lastInputDevice = [this] { return lastDevice; };
    shooter = std::make_unique<Shooter>(1, PLAYER_1, FullSkin());
    controller = std::make_unique<ShooterControllerHuman>();
    controller->Attach(shooter.get(), &sink);
  }

  static InputEvent Event(int type, int code, int device) { return InputEvent{type, code, device}; }
  float X() const { return shooter->GetPosition().x; }

  std::shared_ptr<InputChannel> mouseX, stick, leftTrigger, rightTrigger, leftMotor, rightMotor;
  std::map<int, int> motors;
  int lastDevice = -1;
  ShotList sink;
  std::unique_ptr<Shooter> shooter;
  std::unique_ptr<ShooterControllerHuman> controller;
};

TEST_F(ShooterControllerHumanTest, ButtonsFireAndSwapOnPressAndRepeatNeverOnRelease) {
  shooter->Reload(Ball("red"));
  shooter->Reload(Ball("blue"));
  struct Case {
    InputEvent event;
    bool used;
  };
  // Releases and an axis code sent as a press are unused. After the shot the primary place is
  // empty, so the later presses count as used yet add no shot.
  const Case cases[] = {
      {Event(INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_RIGHT, 0), false},
      {Event(INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_RIGHT, 0), true},   // swap: blue first
      {Event(INPUT_EVENT_PRESSED, INPUT_PAD_BUTTON_B, 1), true},        // swap back: red
      {Event(INPUT_EVENT_PRESSED, 136, 1), true},                       // swap: blue
      {Event(INPUT_EVENT_PRESSED, INPUT_MOUSE_X, 0), false},
      {Event(INPUT_EVENT_RELEASED, INPUT_MOUSE_BUTTON_LEFT, 0), false},
      {Event(INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0), true},   // fires blue
      {Event(INPUT_EVENT_REPEAT, INPUT_PAD_BUTTON_A, 1), true},         // inside the delay: nothing
      {Event(INPUT_EVENT_PRESSED, 137, 1), true},
  };
  // Streams the event code so a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(controller->OnInputEvent(c.event), c.used) << c.event.code;
  ASSERT_EQ(sink.shots.size(), 1u);
  EXPECT_EQ(sink.shots[0]->GetFlavor()->GetName(), "blue");
}

// The mouse writes its channel at every poll: the value where the pointer
// was left, then where it is now; the shooter moves by the difference.
TEST_F(ShooterControllerHumanTest, MouseMovesByTheChannelsChangeAtEachPoll) {
  // From x 455 each poll adds to minus from: 455 + 30 = 485, then 485 − 20 = 465, then 465 + 20 =
  // 485 after the recentre.
  struct Poll {
    int from, to;
    float x;
  } polls[] = {
      {500, 530, 485},  // 30 to the right
      {530, 530, 485},  // resting
      {530, 510, 465},
      // The pointer came near an edge and was put back at the centre: the
      // next poll counts from the centre, not from the last value read.
      {512, 532, 485},
      {532, 532, 485},
  };
  for (const Poll& poll : polls) {
    // Both values are set because the shooter moves by their difference, not by where the pointer
    // is.
    mouseX->previousValue = poll.from;
    mouseX->currentValue = poll.to;
    controller->Update(1.0 / 60);
    EXPECT_FLOAT_EQ(X(), poll.x) << poll.from << " -> " << poll.to;
  }
}

// 7800/32767 ≈ 0.238 falls inside the dead zone. Full deflection for 1/60 s gives 700/60 ≈ 11.67,
// truncated to 11. 8192 maps to 0.25, so 0.25·700·0.1 = 17.5 becomes 17. 16384 gives 35, so the
// value is not rescaled past the dead zone.
TEST_F(ShooterControllerHumanTest, StickHasADeadZoneAndMovesAtGamepadVelocity) {
  struct Case {
    int raw;
    double dt;
    float moved;
  };
  // Mapped to -1..1; inside ±0.24 reads 0; 700 units a second at full
  // deflection, truncated to whole units each frame.
  const Case cases[] = {
      {0, 1.0 / 60, 0},          {7800, 1.0 / 60, 0},       {-7800, 1.0 / 60, 0},   {32767, 1.0 / 60, 11},
      {-32767, 1.0 / 60, -11},   {16384, 0.1, 35},          {8192, 0.1, 17},        {32767, 0.001, 0},
  };
  for (const Case& c : cases) {
    // Recentring keeps each move measured from 455 and away from the edges.
    shooter->SetPosition(Vector2(455, shooter->GetPosition().y));
    stick->currentValue = c.raw;
    controller->Update(c.dt);
    EXPECT_FLOAT_EQ(X() - 455, c.moved) << c.raw << " for " << c.dt;
  }
  stick->currentValue = 0;
}

// 128 of 255 is about 0.502 of a full trigger's 200, about 100.4, hence the margin of 1.
TEST_F(ShooterControllerHumanTest, TriggersMoveLeftAndRightAndCancelOut) {
  struct Case {
    int left, right;
    float moved;
  };
  const Case cases[] = {{0, 0, 0}, {0, 255, 200}, {255, 0, -200}, {255, 255, 0}, {0, 128, 100}};
  for (const Case& c : cases) {
    shooter->SetPosition(Vector2(455, shooter->GetPosition().y));
    leftTrigger->currentValue = c.left;
    rightTrigger->currentValue = c.right;
    controller->Update(0.1);
    EXPECT_NEAR(X() - 455, c.moved, 1.0) << c.left << "/" << c.right;
  }
}

// Timeline: matches at 0 s and 0.2 s, and a catch at 0.3 s for 0.3 s. The largest active strength
// is reported and written to both motors as a share of 65535, truncated. Fireball and bolt
// together read 1.0 until 0.75 s have passed.
TEST_F(ShooterControllerHumanTest, TheStrongestRumbleDrivesBothMotorsUntilItEnds) {
  EventSystem::Get().FireEvent("OnShotMatch");
  EXPECT_EQ(motors[INPUT_PAD_LEFT_MOTOR], static_cast<int>(65535 * 0.25f));
  controller->Update(0.2);
  EventSystem::Get().FireEvent("OnShotMatch");  // 0.25 until 0.4 s from now
  controller->Update(0.1);
  EventSystem::Get().FireEvent("CatchableCaught");  // 0.4 for 0.3 s
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 0.4f);
  EXPECT_EQ(motors[INPUT_PAD_RIGHT_MOTOR], static_cast<int>(65535 * 0.4f));
  controller->Update(0.3);  // the catch ends, the second match runs on
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 0.25f);
  EXPECT_EQ(motors[INPUT_PAD_LEFT_MOTOR], static_cast<int>(65535 * 0.25f));
  controller->Update(0.01);
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 0.0f);
  EXPECT_EQ(motors[INPUT_PAD_LEFT_MOTOR], 0);
  EventSystem::Get().FireEvent("OnPowerupFireballHit");
  EventSystem::Get().FireEvent("OnShootLightningBolt");
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 1.0f);
  controller->Update(0.5);
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 1.0f);  // the fireball's 0.75 s
  controller->Update(0.25);
  EXPECT_FLOAT_EQ(controller->GetRumbleStrength(), 0.0f);
}

// With lastDevice 1 the lock takes the pad. Mouse presses from device 0 and a 40-unit mouse change
// do nothing, and only losing device 1 issues pause.
TEST_F(ShooterControllerHumanTest, LockedToAPadTheMouseNoLongerCountsAndLosingThePadPauses) {
  shooter->Reload(Ball("red"));
  lastDevice = 1;
  EventSystem::Get().FireEvent("LockControllerForPlay");
  EXPECT_EQ(controller->GetDevice(), 1);
  EXPECT_FALSE(controller->OnInputEvent(Event(INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0)));
  EXPECT_TRUE(sink.shots.empty());
  mouseX->currentValue += 40;
  controller->Update(1.0 / 60);
  EXPECT_FLOAT_EQ(X(), 455);
  EXPECT_TRUE(controller->OnInputEvent(Event(INPUT_EVENT_PRESSED, INPUT_PAD_BUTTON_A, 1)));
  EXPECT_EQ(sink.shots.size(), 1u);

  int paused = 0;
  GetShooterServices().executeCommand = [&paused](const std::string& name) { paused += name == "pause"; };
  NamedParams lost;
  lost.Set("DeviceID", 0u);
  EventSystem::Get().FireEvent("InputDeviceLost", &lost);
  EXPECT_EQ(paused, 0);
  lost.Set("DeviceID", 1u);
  EventSystem::Get().FireEvent("InputDeviceLost", &lost);
  EXPECT_EQ(paused, 1);
}

// Unlocked, a lost device never pauses. With a null sink the left press is still reported used,
// but the primary ball stays in the shooter.
TEST_F(ShooterControllerHumanTest, AnUnlockedControllerNeverPausesAndNothingFiresWithoutAScene) {
  int paused = 0;
  GetShooterServices().executeCommand = [&paused](const std::string& name) { paused += name == "pause"; };
  NamedParams lost;
  lost.Set("DeviceID", 0u);
  EventSystem::Get().FireEvent("InputDeviceLost", &lost);
  EXPECT_EQ(paused, 0);

  shooter->Reload(Ball("red"));
  controller->Attach(shooter.get(), nullptr);
  EXPECT_TRUE(controller->OnInputEvent(Event(INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0)));
  EXPECT_NE(shooter->GetPrimaryAmmo(), nullptr);
}

}  // namespace
}  // namespace tesk
