#pragma once
// A stage for the powerup effects' tests: a tape of the named events the
// effects post (each with the parameters that matter, as one line), a fake
// of the sounds they play and query, and a list of effects run frame by
// frame on a hand-moved clock as the scene runs its objects (finished ones
// deleted at the start of a frame, new ones updated from the next frame).

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/GameObject.h"
#include "game/powerups/PowerupEffect.h"

namespace tesk::powerupstest {

// The effects' events in posting order, as "Name Key=value ...".
class EventTape {
 public:
  EventTape() {
    for (const char* name :
         {"OnPowerupEffectTimeChange", "SetTrackReverse", "SetTrackSpeedModifier", "SetShooterSpeedModifier",
          "SetShooterNetEffect", "BeginHighlightOfPotentialMatches", "HighlightPotentialMatches",
          "ClearMatchHighlighting", "OnPowerupSandstormUpdate", "TrainBlockerStopBlinking",
          "SetTrainBlockerBlinkRate", "OnPowerupTrainBlockerExpire", "PlayEffect"}) {
      const std::string event = name;
      m_connections.emplace_back(
          EventSystem::Get().RegisterHandler(event, [this, event](const NamedParams& p) { Record(event, p); }));
    }
  }
  void Record(const std::string& event, const NamedParams& p) {
    std::string line = event;
    Text(p, "Name", line);
    Text(p, "EffectName", line);
    Number<double>(p, "Duration", line);
    Number<float>(p, "SpeedModifier", line);
    Number<float>(p, "TopPosition", line);
    Number<double>(p, "BlinkOnTime", line);
    Number<double>(p, "BlinkOffTime", line);
    bool flag = false;
    if (p.Get("Reverse", &flag) == NamedParams::kFound) line += flag ? " Reverse=1" : " Reverse=0";
    if (p.Get("Enabled", &flag) == NamedParams::kFound) line += flag ? " Enabled=1" : " Enabled=0";
    Players player = PLAYER_NONE;
    if (p.Get("Player", &player) == NamedParams::kFound) line += " P" + std::to_string(static_cast<int>(player));
    lines.push_back(line);
  }
  // The lines recorded since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }
  std::vector<std::string> lines;

 private:
  static void Text(const NamedParams& p, const char* key, std::string& line) {
    std::string text;
    if (p.Get(key, &text) == NamedParams::kFound) line += " " + text;
  }
  template <class T>
  static void Number(const NamedParams& p, const char* key, std::string& line) {
    T value{};
    if (p.Get(key, &value) != NamedParams::kFound) return;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %s=%g", key, static_cast<double>(value));
    line += buffer;
  }
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// The sounds: which are playing, and every play and stop on the tape.
class FakeSounds {
 public:
  explicit FakeSounds(std::vector<std::string>& tape) {
    PowerupEffectSounds& sounds = GetPowerupEffectSounds();
    sounds.isPlaying = [this](const std::string& name) { return playing.count(name) != 0; };
    sounds.play = [this, &tape](const std::string& name) {
      playing.insert(name);
      tape.push_back("PlaySound " + name);
    };
    sounds.stop = [this, &tape](const std::string& name) {
      playing.erase(name);
      tape.push_back("StopSound " + name);
    };
  }
  ~FakeSounds() { GetPowerupEffectSounds() = PowerupEffectSounds(); }
  std::set<std::string> playing;
};

// The scene's object list on a clock moved by hand.
class EffectRunner {
 public:
  GameObject* Add(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    m_pending.push_back(std::move(object));
    return raw;
  }
  // One frame of `step` seconds.
  void Frame(double step) {
    std::erase_if(m_objects, [](const std::unique_ptr<GameObject>& o) { return o->IsFinished(); });
    for (auto& object : m_pending) m_objects.push_back(std::move(object));
    m_pending.clear();
    now += step;
    for (auto& object : m_objects) object->Update(step);
  }
  // Frames of `step` until the clock reads `until` (within a rounding rest).
  void RunUntil(double until, double step) {
    while (now + 1e-9 < until) Frame(step);
  }
  std::size_t Count() const { return m_objects.size() + m_pending.size(); }
  void Clear() {
    m_objects.clear();
    m_pending.clear();
  }
  double now = 0.0;

 private:
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<std::unique_ptr<GameObject>> m_pending;
};

}  // namespace tesk::powerupstest
