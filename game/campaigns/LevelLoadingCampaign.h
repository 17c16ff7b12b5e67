#pragma once
// LevelLoadingCampaign: the part the freeplay and puzzle campaigns share.
// Their six-state machine starts in Idle; LoadLevel starts a loader thread
// (CampaignLevelLoader) and waits in LoadingLevel, polling its loaded flag
// every frame and sleeping a little between polls; when the level is read
// the main thread builds its scene and session and it goes to Playing, where the level session plays it. EndCampaign returns
// to Idle, Finish (a campaign moving past its last level) to Finished, which
// is what IsFinished reports.
//
// A level that cannot be built (a mode without level data, a file that does
// not read, a reader that throws) logs why in red and finishes the campaign
// with kLevelLoadFailedText as its failure text, so the game goes back to
// the menus and tells the player.
//
// The campaign never goes while its loader runs: leaving LoadingLevel and
// the destructor wait for the loader's thread first.
//
//   class MyCampaign : public LevelLoadingCampaign {
//     LevelLoadRequest MakeLoadRequest() const override { return {"classic", "Vale01.lvl", "freeplay", "easy", {}, {}}; }
//     void Start() override { RaiseEvent(kLoadLevel); }
//     ...
//   };

#include <memory>
#include <string>

#include "engine/core/Mutex.h"
#include "engine/core/StateMachine.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/CampaignLevelLoader.h"

namespace tesk {

class Thread;

class LevelLoadingCampaign : public CampaignBase {
 public:
  enum State : int { kIdle = 0, kLoadingLevel = 1, kPlaying = 2, kFinished = 5, kStateCount = 6 };
  enum Event : int { kEndCampaign = 0, kLoadLevel = 2, kLevelLoaded = 3, kFinish = 7, kEventCount = 8 };
  using Machine = StateMachine<LevelLoadingCampaign, kStateCount, kEventCount>;

  static constexpr const char* kLevelLoadFailedText = "#LevelLoadFailed";
  // The main thread's pause between two looks at the loader.
  static constexpr unsigned int kLoadPollMilliseconds = 15;

  ~LevelLoadingCampaign() override;

  void Update() override { m_machine.Update(this); }
  void Draw() override;
  bool OnInput(const InputEvent& event) override;
  bool IsFinished() const override { return m_machine.GetCurrentState() == kFinished; }
  std::string GetFailureText() const override { return m_failureText; }

  int GetState() const { return m_machine.GetCurrentState(); }
  // True from the start of a load until LoadingLevel is left.
  bool IsLoaderStarted() const { return m_loaderStarted; }
  CampaignLevelSession* GetLevelSession() const;
  LevelData* GetLevelData() const;
  GameCampaignBehavior* GetBehavior() const;

 protected:
  // `releaseLevelOnLeavingPlay`: leaving Playing deletes the level at once
  // (otherwise it stays until the next load or the campaign goes).
  explicit LevelLoadingCampaign(bool releaseLevelOnLeavingPlay);

  void RaiseEvent(int event) { m_machine.HandleEvent(event, this); }

  // The level the next load builds (asked on the main thread; its scene
  // maker runs on the main thread too).
  virtual LevelLoadRequest MakeLoadRequest() const = 0;
  // How the level is named in messages ("'<this>' is not a valid level.").
  virtual std::string DescribeLevel() const = 0;

  // Waits for a running loader. The base's destructor does it too, but by
  // then a derived campaign's members are gone: one whose load request
  // refers to its own members calls this first in its destructor.
  void WaitForLoader() { JoinLoader(); }

  // Ends the campaign at once, with `text` for the player.
  void FinishWithFailure(const std::string& text);

  Machine& GetMachine() { return m_machine; }

 private:
  void LoadingLevel_Entry();
  void LoadingLevel_Update();
  void LoadingLevel_Exit();
  void Playing_Entry();
  void Playing_Update();
  void Playing_Exit();
  void OnLevelLoaderDone();
  bool IsLoaded();
  void JoinLoader();

  LevelLoadRequest m_request;  // of the load under way or the last one
  LoadedLevel m_level;
  std::unique_ptr<Mutex> m_mutex;
  bool m_loaded = false;         // under m_mutex
  bool m_loaderStarted = false;  // main thread only
  std::unique_ptr<Thread> m_loader;
  bool m_releaseLevelOnLeavingPlay;
  std::string m_failureText;
  Machine m_machine{kIdle, "<<Not Set>>"};
};

}  // namespace tesk
