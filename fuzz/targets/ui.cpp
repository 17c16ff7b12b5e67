// Fuzz target: the interface's files and commands. The input is a screen
// file "UIScreens/fuzz.txt"; "=== name" sections are further files: more
// screen files ("UIScreens/*.txt", "*.uiscreen"), "UIScreenLayout.txt",
// the widget styles "UIStyles.txt", files they include, and
// "UICommands.txt": one console line per line, of which the interface's own
// commands ("GotoScreen", "PushDialog", "PopDialog", "PlayUIAnim", ...) run,
// each once the screens are built and then between frames.
// The interface is started and its screens built as at start-up, then the
// stack is updated and drawn for a number of frames (pictures under "gfx/"
// exist, animations whose names begin with "Anim" have three frames). The
// interface keeps its promises: the stack holds only screens it defines.
// The powerups' ring display ("PowerupDurationDisplay") is known, and while
// the frames run a scene's bookkeeper feeds it three powerups (one renewed,
// one of no time) so that whatever its keys say is drawn and blinks.
// The puzzle's queue ("PuzzleAmmoQueue") is known too: its display track is
// any file its "TrackPath" names (a section of the input), and while the
// frames run it is filled, popped past its pusher, dropped and filled again.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidgetTypes.h"
#include "engine/ui/WidgetStyle.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/powerups/PowerupEffectDurationDisplay.h"
#include "game/powerups/Powerups.h"
#include "game/powerups/UIPowerupDurationDisplay.h"
#include "game/shooter/PuzzleAmmoDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"

using namespace tesk;

// The platform's input subsystem is not linked here (the powerups' shooter
// code asks for it).
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

class Picture : public Texture {
 public:
  Picture() : Texture(Unregistered{}, TextureParams{}) { SetSize(32, 16, 32 * 16 * 4); }
  bool IsLoaded() const override { return true; }
  bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
  void ReleaseHardwareTexture() override {}
};

class Frames : public UIImageSequence {
 public:
  Frames(std::vector<Texture*> frames, bool looping) : m_frames(std::move(frames)), m_looping(looping) {}
  Texture* GetFrameAtTime(double seconds) const override {
    if (!(seconds >= 0.0)) seconds = 0.0;
    const double index = seconds * 10.0;
    const std::size_t last = m_frames.size() - 1;
    if (m_looping) return m_frames[static_cast<std::size_t>(std::fmod(index, double(m_frames.size())))];
    return m_frames[index >= double(last) ? last : static_cast<std::size_t>(index)];
  }
  bool IsLooping() const override { return m_looping; }
  bool IsOnLastFrame(double seconds) const override { return !m_looping && seconds * 10.0 + 1.0 >= double(m_frames.size()); }

 private:
  std::vector<Texture*> m_frames;
  bool m_looping;
};

class Pictures : public UIImageLibrary {
 public:
  Pictures()
      : m_picture(std::vector<Texture*>{&m_textures[0]}, true),
        m_animation(std::vector<Texture*>{&m_textures[0], &m_textures[1], &m_textures[2]}, false) {}
  UIImageSequence* GetImage(const TeskPath& path, bool, bool) override {
    return NoCaseString(path.GetRelativePath().substr(0, 4)) == NoCaseString("gfx/") ? &m_picture : nullptr;
  }
  UIImageSequence* GetAnimation(const std::string& name) override {
    return NoCaseString(name.substr(0, 4)) == NoCaseString("Anim") ? &m_animation : nullptr;
  }

 private:
  Picture m_textures[3];
  Frames m_picture;
  Frames m_animation;
};

const std::set<NoCaseString>& InterfaceCommands() {
  static const std::set<NoCaseString> names = {
      "SelectWidget",     "PushDialog",       "PopDialog",        "GotoScreen",
      "GotoScreenNoOuts", "PlayUIAnim",       "NewWidgetName",    "ShowScreenStack",
      "SetScreenInAnim",  "SetScreenOutAnim", "Event",            "SaveScreenStack",
      "TransitionToSavedScreenStack",          "ClearScreenStackBelow"};
  return names;
}

void CheckStack(GameUI& ui) {
  for (UIScreen* screen : ui.GetActiveStack()) {
    if (!screen || ui.FindScreen(screen->GetName()) != screen) {
      fuzz::Fail("the screen stack holds a screen the interface does not define");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.StartConsole();
  static RecordingRenderer* renderer = new RecordingRenderer;
  static Pictures* pictures = new Pictures;
  SetUIRenderer(renderer);
  SetUIImageLibrary(pictures);
  // The rules the ring display looks up (no rule file: one level each).
  static Powerups* powerups = new Powerups;
  (void)powerups;
  static const bool rings = RegisterUIWidgetType("PowerupDurationDisplay", [] {
    return static_cast<UIWidget*>(new UIPowerupDurationDisplay);
  });
  (void)rings;
  static const bool queue = RegisterUIWidgetType("PuzzleAmmoQueue", [] {
    return static_cast<UIWidget*>(new UIPuzzleAmmoQueue);
  });
  (void)queue;

  const std::vector<fuzz::NamedFile> files = fuzz::SplitSections(fuzz::AsText(data, size), "UIScreens/fuzz.txt");
  env.MountFiles("GameDataPath", files);
  std::vector<std::string> lines;
  for (const auto& [name, text] : files) {
    if (name != "UICommands.txt") continue;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && lines.size() < 64;) {
      const std::string word = line.substr(0, line.find_first_of(" \t"));
      if (InterfaceCommands().count(NoCaseString(word))) lines.push_back(line);
    }
  }

  ClearWidgetStyles();
  {
    GameUI ui;
    ui.Startup();
    fuzz::Absorb([&] { ui.Preload(); });
    CheckStack(ui);
    auto powerupTimes = std::make_unique<PowerupEffectDurationDisplay>();
    UIPowerupDurationDisplay::SetGameClock(ui.GetUIClock());
    UIPuzzleAmmoQueue::SetGameClock(ui.GetUIClock());
    for (int frame = 0; frame < 40; ++frame) {
      if (frame % 2 == 0 && static_cast<std::size_t>(frame / 2) < lines.size()) {
        fuzz::Absorb([&] { env.Commands()->ExecuteCommandString(lines[static_cast<std::size_t>(frame / 2)]); });
      }
      if (frame == 1) powerupTimes->OnEffectStarted("Slow", 4.0);
      if (frame == 3) powerupTimes->OnEffectStarted("Reverse", 0.0);
      if (frame == 5) powerupTimes->OnEffectStarted("Slow", 2.5);
      if (frame == 7 || frame == 17) {
        std::vector<PuzzleAmmoDisplay> shots(3);
        shots[0].kind = SceneShot::Kind::Fireball;
        shots[1].tint = Rgba(30, 200, 30, 255);
        NamedParams params;
        params.Set("AmmoQueue", shots);
        fuzz::Absorb([&] { EventSystem::Get().FireEvent("UIPushAmmoQueue", &params); });
      }
      if (frame >= 9 && frame <= 13) fuzz::Absorb([&] { EventSystem::Get().FireEvent("UIPopFrontAmmoFromQueue"); });
      if (frame == 15) fuzz::Absorb([&] { EventSystem::Get().FireEvent("BeginLoadingScene"); });
      fuzz::Absorb([&] { powerupTimes->Update(frame == 20 ? 2.0 : 0.05); });
      ui.GetUIClock()->Update(frame == 20 ? 2.0 : 0.05);
      fuzz::Absorb([&] { ui.Update(); });
      CheckStack(ui);
      fuzz::Absorb([&] { ui.Draw(); });
      renderer->ClearCalls();
    }
    powerupTimes.reset();
    UIPowerupDurationDisplay::SetGameClock(nullptr);
    UIPuzzleAmmoQueue::SetGameClock(nullptr);
    // Building again puts the stack back by name.
    fuzz::Absorb([&] { ui.BuildScreens(); });
    CheckStack(ui);
    ui.BeginShutdown();
    ui.Shutdown();
  }
  ClearWidgetStyles();
  SetUIImageLibrary(nullptr);
  SetUIRenderer(nullptr);
  return 0;
}
