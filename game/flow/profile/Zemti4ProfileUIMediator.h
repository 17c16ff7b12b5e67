#pragma once
// Zemti4ProfileUIMediator: the game's profile-dialog mediator. Beside the
// interface's own (create, select, delete players), it runs the new-player
// flow: a name typed in the new-player box ("ProfileNameEntered" with
// "TextBoxContents"), a random name with its explanation when the box is
// left empty, the thank-you dialog ("ThankYouKindred"), then a new
// adventure at the chosen difficulty ("DifficultySelected" with "Params").
// It also answers the main menu's Play button ("PlayButtonClicked") and
// disables the main menu when the last player is deleted. A typed name whose
// file is still there, though the list does not hold it, asks "restore or
// reset" before anything is written.
//
//   profiles->SetMediator(new Zemti4ProfileUIMediator(profiles->GetProfileList()));
//   mediator->RefreshRandomNames();   // once the localized texts are read
//
// Typed names follow the player list's name rules (CleanProfileName): a
// name that cleans to nothing counts as empty, one the rules refuse is
// answered with "#ProfileErrorInvalidName". Localized texts only ever have
// their "%s" places filled (SafeTextFormat.h).

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/core/UnicodeString.h"
#include "engine/ui/ProfileUIMediator.h"

namespace tesk {

class Zemti4ProfileUIMediator : public ProfileUIMediator {
 public:
  // (name, explanation) -> used.
  using RandomNameTable = std::map<std::pair<UnicodeString, UnicodeString>, bool>;

  explicit Zemti4ProfileUIMediator(ProfileList* list);
  ~Zemti4ProfileUIMediator() override;

  void OnShow() override;
  void CloseDialog() override;
  void DeleteSelectedProfileConfirmed() override;
  // A player made with the players' screen's "New" is asked how hard their
  // adventure shall be ("difficultyAdventure"), as the new-player box asks;
  // its Cancel leaves the question for when the adventure starts.
  void OnProfileCreated() override;

  void RefreshRandomNames();
  void ProfileNameEntered(const NamedParams& params);
  void DestroyRandomNameExplanationMessageBox();
  void DestroyThankYouMessageBox();
  void PlayButtonClicked();
  void DifficultySelected(const NamedParams& params);
  // The answers to "restore or reset" for a typed name whose file is still
  // there ("NewPlayerReset", "NewPlayerRestore"): a fresh player in its
  // place (the saved file kept aside), with the new-player welcome; or the
  // saved player brought back and the new-player box closed. Enter at once
  // brings the saved player back.
  void ResetSavedPlayer();
  void RestoreSavedPlayer();

  const RandomNameTable& GetRandomNames() const { return m_randomNames; }
  const std::string& GetDifficulty() const { return m_difficulty; }
  const std::string& GetEnteredName() const { return m_enteredName; }
  bool IsMainMenuDisabled() const { return m_mainMenuDisabled; }

  // Answers whether the current player may play the puzzle campaign (the
  // campaign data knows; none: locked).
  void SetPuzzleUnlockQuery(std::function<bool()> query) { m_puzzleUnlocked = std::move(query); }
  // Called after the player list closed (the game rebuilds the freeplay and
  // puzzle selections for the player then).
  void SetPlayerChangedCallback(std::function<void()> callback) { m_onPlayerChanged = std::move(callback); }

 protected:
  // What the flow shows and runs; tests watch these. A box's text is shown
  // as given (its keys expanded already, a player's name in it as typed); a
  // choice's keys are expanded as it shows. A choice is a question whose
  // Cancel answer keeps what was asked about: Enter at once gives it.
  virtual void ShowBox(const UnicodeString& text, const std::string& okCommand);
  virtual void ShowChoice(const std::string& text, const std::string& okCommand, const std::string& cancelCommand,
                          const std::string& okText, const std::string& cancelText);
  virtual void PushDialog(const std::string& screen);
  virtual void GotoScreen(const std::string& screen);
  virtual void RunCommand(const std::string& line);
  virtual void PopOneDialog();

 private:
  void ThankYou();
  // After a player was made: the welcome (a random name's explanation, or
  // the thank-you dialog), then PlayerReady.
  void Welcome(bool random);
  // The main menu enabled and the player shown.
  void PlayerReady();
  void Fire(const char* name);

  ProfileList* m_profileList;
  bool m_mainMenuDisabled = false;
  std::string m_enteredName;
  bool m_enteredNameIsRandom = false;
  std::string m_explanation;
  std::string m_difficulty = "easy";
  RandomNameTable m_randomNames;
  std::function<bool()> m_puzzleUnlocked;
  std::function<void()> m_onPlayerChanged;
};

}  // namespace tesk
