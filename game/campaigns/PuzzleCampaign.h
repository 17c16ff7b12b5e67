#pragma once
// PuzzleCampaign ("puzzle"): plays the puzzle levels one after another in
// the order of the campaign data's puzzle list, starting at the level the
// player picked on the puzzle level-select screen (the first one for an
// empty or unknown name), with the "puzzle" behaviour at "easy". Each level
// is built on a loader thread (LevelLoadingCampaign) and let go when its
// play ends.
//
// Events it answers while a level is played (the end-of-level screen's
// buttons, and the console's "RestartLevel"):
//   "NextPuzzleLevel": the next puzzle; "LevelAdvanced" with "LevelNum"
//                      (unsigned 32 bits) is fired and the profile saved
//                      first. Past the last puzzle the campaign finishes;
//                      at a shut one (PuzzleLocks.h), reached all the same,
//                      it finishes with what opens it as its failure text.
//   "RestartLevel":    the same puzzle again, from its file.
//   "EndPuzzleMode":   back to the main menu ("QuitToMainMenu"), which
//                      ends the campaign.
// With no puzzles at all it finishes at once with kNoPuzzlesText. The
// puzzle that is the last one unsolved, in whatever order the others were
// solved, completes the campaign when it is won: its session fires
// "puzzleCampaignComplete" with "Difficulty". Once every puzzle is solved no
// replay completes it again, so a player completes it once.
//
//   game.SetCurrentCampaign(std::make_unique<PuzzleCampaign>("Vale02"));

#include <string>

#include "engine/core/EventSystem.h"
#include "game/campaigns/LevelLoadingCampaign.h"

namespace tesk {

class PuzzleCampaign : public LevelLoadingCampaign {
 public:
  static constexpr const char* kNoPuzzlesText = "#NoPuzzleLevels";

  explicit PuzzleCampaign(std::string levelName);
  ~PuzzleCampaign() override;

  void Start() override;
  void End() override { RaiseEvent(kEndCampaign); }
  std::string GetName() const override { return "puzzle"; }

  void GotoLevel(int position);
  void NextPuzzleLevel();
  void RestartLevel();
  void EndPuzzleMode();

  const std::string& GetLevelName() const { return m_levelName; }
  int GetLevelIndex() const { return m_levelIndex; }
  int GetLevelCount() const { return m_levelCount; }

 protected:
  LevelLoadRequest MakeLoadRequest() const override;
  std::string DescribeLevel() const override { return m_levelName + " puzzle"; }

 private:
  static std::string NameAt(int position);

  std::string m_levelName;
  int m_levelIndex = 0;
  int m_levelCount = 0;
  EventConnection m_nextConnection;
  EventConnection m_restartConnection;
  EventConnection m_endConnection;
};

}  // namespace tesk
