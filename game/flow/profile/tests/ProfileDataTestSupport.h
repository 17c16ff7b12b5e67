/*
 * A fake host stands in for the sound system, window and screens. It reads and writes plain fields
 * of a FakeHostState that the test owns and inspects, and its confirmation boxes count their
 * closes and deletions in that same state. EventRecorder keeps scoped connections to named events
 * on the global event system and records each event's "EventName" and params as it arrives.
 * ProfileDataFixture builds the data over such a host and starts it. The global DetailLevel is set
 * to its default before the data starts and again after it shuts down.
 */
#pragma once
// Support of the game profile data tests: a host standing in for the sound
// system, the window and the screens, and a recorder of named events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/flow/profile/ProfileGameVars.h"
#include "game/flow/profile/ProfileOptionsHost.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk::profiledatatest {

struct FakeHostState {
  // These host values become the profile defaults the tests expect: volumes 0.7 and 0.3,
  // resolution 1024x768, windowed.
  float effects = 0.7f, music = 0.3f;
  unsigned width = 1024, height = 768;
  bool fullscreen = false, widescreen = false;
  bool refuseModeChange = false;
  std::string readyScreen;
  std::string topScreen = "Resolutions";
  std::vector<std::string> resolutions = {"800x600", "1024x768", "1280x800"};
  int pops = 0;
  int boxesOpened = 0, boxesClosed = 0, boxesDeleted = 0;
  ConfirmationBoxParams lastBox;
  std::vector<std::string> modeChanges;
};

class FakeBox : public ProfileConfirmationBox {
 public:
  explicit FakeBox(FakeHostState* state) : m_state(state) {}
  ~FakeBox() override { ++m_state->boxesDeleted; }
  void Close() override { ++m_state->boxesClosed; }

 private:
  FakeHostState* m_state;
};

class FakeHost : public ProfileOptionsHost {
 public:
  explicit FakeHost(FakeHostState* state) : s(state) {}
  float GetSoundEffectsVolume() const override { return s->effects; }
  float GetMusicVolume() const override { return s->music; }
  unsigned GetWidth() const override { return s->width; }
  unsigned GetHeight() const override { return s->height; }
  bool IsFullscreen() const override { return s->fullscreen; }
  bool IsWidescreen() const override { return s->widescreen; }
  void UpdateWidescreen(bool flag) override {
    // Wide when width over height is at least 1.6, whatever the flag. 1280/800 = 1.6 forces it on,
    // while 1024/768 ≈ 1.33 leaves it to the flag.
    s->widescreen = (static_cast<float>(s->width) / static_cast<float>(s->height) >= 1.6f) || flag;
  }
  void ChangeMode(unsigned width, unsigned height, bool fullscreen) override {
    s->modeChanges.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : ""));
    NamedParams params;
    // Fired before the new size is stored. Handlers that read the host during the event see the
    // previous mode, and a refused change still fires it.
    EventSystem::Get().FireEvent("GameRenderWindowChangeResolution", &params);
    if (s->refuseModeChange) return;
    s->width = width;
    s->height = height;
    s->fullscreen = fullscreen;
  }
  std::vector<std::string> GetResolutionList() const override { return s->resolutions; }
  void PopDialogs(unsigned count) override { s->pops += static_cast<int>(count); }
  std::string GetCurrentReadyScreenName() const override { return s->readyScreen; }
  std::string GetTopScreenName() const override { return s->topScreen; }
  std::unique_ptr<ProfileConfirmationBox> OpenConfirmationBox(const ConfirmationBoxParams& params) override {
    ++s->boxesOpened;
    s->lastBox = params;
    // Each box shares the host state, so closing and deleting are counted apart. Tests can then
    // tell a closed box from a destroyed one.
    return std::make_unique<FakeBox>(s);
  }

 private:
  FakeHostState* s;
};

// Records the named events it listens to, in order.
class EventRecorder {
 public:
  explicit EventRecorder(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this](const NamedParams& p) {
        std::string event;
        p.Get("EventName", &event);
        m_seen.push_back(event);
        m_params.push_back(p);
      }));
  }
  const std::vector<std::string>& Seen() const { return m_seen; }
  const std::vector<NamedParams>& Params() const { return m_params; }
  int Count(const std::string& name) const {
    int n = 0;
    // Counts matches among the recorded "EventName" values, so a repeated event counts each time.
    for (const std::string& s : m_seen) n += (s == name);
    return n;
  }
  void Clear() {
    m_seen.clear();
    m_params.clear();
  }

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::vector<std::string> m_seen;
  std::vector<NamedParams> m_params;
};

// A started profile data over a fake host, with "DetailLevel" (which a
// profile's options set, and the reset reads) at a fresh game's value
// before and after.
class ProfileDataFixture : public ::testing::Test {
 protected:
  ProfileDataFixture() : data(std::make_unique<FakeHost>(&host)) {
    // DetailLevel is global, so it is reset before Startup and after Shutdown. Without this, one
    // test's detail change would reach the next.
    DetailLevel.value = DetailLevel.GetDefault();
    data.Startup();
  }
  ~ProfileDataFixture() override {
    data.Shutdown();
    DetailLevel.value = DetailLevel.GetDefault();
  }

  void Fire(const char* name) { EventSystem::Get().FireEvent(name); }
  void FireString(const char* name, const char* key, const std::string& value) {
    NamedParams p;
    p.Set(key, value);
    EventSystem::Get().FireEvent(name, &p);
  }
  void FireFloat(const char* name, float value) {
    NamedParams p;
    p.Set("Value", value);
    EventSystem::Get().FireEvent(name, &p);
  }

  FakeHostState host;
  Zemti4ProfileData data;
};

}  // namespace tesk::profiledatatest
