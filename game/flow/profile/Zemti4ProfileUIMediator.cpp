/*
 * Runs the game's profile screens through events bound to this object in the constructor. A name
 * typed in the new-player box is cleaned first. A blank name draws an unused random name, a taken
 * name is refused, and a name whose file survives asks "restore or reset"; otherwise the player is
 * created and welcomed. The welcome chain runs from the random-name box to the thank-you dialog,
 * and closing that starts the adventure at m_difficulty. m_randomNames stays empty until
 * RefreshRandomNames runs, so until then every blank name is refused. Screen and box effects go
 * through virtual helpers.
 */
#include "game/flow/profile/Zemti4ProfileUIMediator.h"

#include <boost/bind/bind.hpp>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/Random.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIDialogs.h"
#include "game/flow/profile/SafeTextFormat.h"

namespace tesk {

namespace {

// Pairs of text keys, a name and its explanation. Each pair becomes one entry of m_randomNames
// once expanded.
const char* const kRandomNameKeys[][2] = {
    {"#SutenHamu", "#ExplainSutenHamu"}, {"#ShaiRefer", "#ExplainShaiRefer"}, {"#Metit", "#ExplainMetit"},
    {"#Mshai", "#ExplainMshai"},         {"#Akhom", "#ExplainAkhom"},         {"#Afrikaisi", "#ExplainAfrikaisi"}};

// Turns an event name into the command a box button runs, e.g. "event NewPlayerReset".
std::string EventLine(const char* name) { return std::string("event ") + name; }

}  // namespace

// Each event calls a member of this object; the events that carry data pass their NamedParams
// through _1.
Zemti4ProfileUIMediator::Zemti4ProfileUIMediator(ProfileList* list) : ProfileUIMediator(list), m_profileList(list) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterMainThreadHandler("ProfileNameEntered", boost::bind(&Zemti4ProfileUIMediator::ProfileNameEntered, this, _1));
  events.RegisterMainThreadHandler("DestroyRandomNameExplanationMessageBox",
                                   boost::bind(&Zemti4ProfileUIMediator::DestroyRandomNameExplanationMessageBox, this));
  events.RegisterMainThreadHandler("DestroyThankYouMessageBox",
                                   boost::bind(&Zemti4ProfileUIMediator::DestroyThankYouMessageBox, this));
  events.RegisterMainThreadHandler("PlayButtonClicked", boost::bind(&Zemti4ProfileUIMediator::PlayButtonClicked, this));
  events.RegisterMainThreadHandler("DifficultySelected", boost::bind(&Zemti4ProfileUIMediator::DifficultySelected, this, _1));
  events.RegisterMainThreadHandler("NewPlayerReset", boost::bind(&Zemti4ProfileUIMediator::ResetSavedPlayer, this));
  events.RegisterMainThreadHandler("NewPlayerRestore", boost::bind(&Zemti4ProfileUIMediator::RestoreSavedPlayer, this));
}

Zemti4ProfileUIMediator::~Zemti4ProfileUIMediator() = default;

void Zemti4ProfileUIMediator::Fire(const char* name) { EventSystem::Get().FireEvent(name); }

// A one-button box whose command runs on OK.
void Zemti4ProfileUIMediator::ShowBox(const UnicodeString& text, const std::string& okCommand) {
  SetMessageBox(tesk::ShowMessageBox(text, okCommand, "", "OK", ""));
}

void Zemti4ProfileUIMediator::ShowChoice(const std::string& text, const std::string& okCommand,
                                         const std::string& cancelCommand, const std::string& okText,
                                         const std::string& cancelText) {
  SetMessageBox(tesk::ShowMessageBoxCancelFirst(text, okCommand, cancelCommand, okText, cancelText));
}

void Zemti4ProfileUIMediator::PushDialog(const std::string& screen) {
  if (GameUI* ui = GetGameUI()) ui->PushDialog(screen);
}

void Zemti4ProfileUIMediator::GotoScreen(const std::string& screen) {
  if (GameUI* ui = GetGameUI()) ui->GotoScreen(screen, "", {}, true);
}

// Only the first word is looked up: "LoadCampaign adventure" checks for "LoadCampaign". When that
// command is absent, the line is logged and not run.
void Zemti4ProfileUIMediator::RunCommand(const std::string& line) {
  CommandSystem* commands = CommandSystem::Get();
  if (!commands) return;
  // A build without campaigns has no command to start one yet.
  const std::string name = line.substr(0, line.find(' '));
  if (!commands->FindCommand(name)) {
    LogSystem::Get().Log("No '%s' command in this build: '%s' not run.\n", name.c_str(), line.c_str());
    return;
  }
  commands->ExecuteTriggeredCommandString(line, "Players' screen command");
}

void Zemti4ProfileUIMediator::PopOneDialog() {
  if (GameUI* ui = GetGameUI()) ui->PopDialogs(1);
}

// Rebuilds the table with every name unused, then marks a name used when an existing player
// matches its expanded text without regard to case. This way a random name a player already holds
// is not handed out again.
void Zemti4ProfileUIMediator::RefreshRandomNames() {
  m_randomNames.clear();
  for (const auto& keys : kRandomNameKeys)
    m_randomNames[{ExpandLocalizedText(keys[0]), ExpandLocalizedText(keys[1])}] = false;
  if (!m_profileList) return;
  for (const NoCaseString& profile : m_profileList->GetNames()) {
    for (const auto& keys : kRandomNameKeys) {
      const UnicodeString name = ExpandLocalizedText(keys[0]);
      if (CompareNoCase(profile.str(), UnicodeToUtf8(name)) != 0) continue;
      m_randomNames[{name, ExpandLocalizedText(keys[1])}] = true;
      break;
    }
  }
}

// Without "TextBoxContents" nothing is created, and the main menu is simply re-enabled.
void Zemti4ProfileUIMediator::ProfileNameEntered(const NamedParams& params) {
  std::string typed;
  if (params.Get("TextBoxContents", &typed) != NamedParams::kFound) {
    PlayerReady();
    return;
  }
  {
    std::string name, problem;
    const bool acceptable = CleanProfileName(typed, &name, &problem);
    m_enteredName = name;
    bool random = false;
    // Blankness is judged on the typed text with its spaces collapsed, so a name of only spaces
    // draws a random name.
    if (CollapseProfileNameSpaces(typed).empty()) {
      std::vector<RandomNameTable::iterator> free;
      for (auto it = m_randomNames.begin(); it != m_randomNames.end(); ++it)
        if (!it->second) free.push_back(it);
      if (free.empty()) {
        ShowBox(ExpandLocalizedText("#ProfileErrorBlankName"), EventLine("DestroyMessageBoxDialog"));
        return;
      }
      // The picked name is marked used at once and stays marked until the next RefreshRandomNames,
      // even if creating the player then fails.
      auto picked = free[static_cast<std::size_t>(Random()) % free.size()];
      picked->second = true;
      m_enteredName = UnicodeToUtf8(picked->first.first);
      m_explanation = UnicodeToUtf8(picked->first.second);
      random = true;
    } else if (!acceptable) {
      Fire("UIClearProfileNameTextBox");
      LogSystem::Get().Log("Player name refused: %s\n", problem.c_str());
      ShowBox(ExpandLocalizedText("#ProfileErrorInvalidName"), EventLine("DestroyMessageBoxDialog"));
      return;
    }
    Fire("UIClearProfileNameTextBox");
    // Checks the cleaned or randomly picked name, not the raw typed text.
    if (m_profileList && m_profileList->Contains(m_enteredName)) {
      ShowBox(ExpandLocalizedText("#ProfileErrorExistingName"), EventLine("DestroyMessageBoxDialog"));
      return;
    }
    if (m_profileList && m_profileList->HasRestorableProfile(m_enteredName)) {
      // The player's file is still there (the list of players was lost):
      // the player chooses, as on the players' screen.
      m_enteredNameIsRandom = random;
      // Reset is the OK answer and restore is the cancel answer. m_enteredNameIsRandom is kept so
      // ResetSavedPlayer can give the matching welcome.
      ShowChoice("#ProfileExistingWantToRestore", EventLine("NewPlayerReset"), EventLine("NewPlayerRestore"),
                 "#ProfileReset", "#ProfileRestore");
      return;
    }
    // Having no profile list counts as a failed create.
    if (!m_profileList || !m_profileList->CreateProfile(m_enteredName)) {
      ShowBox(CreateFailedText(), EventLine("DestroyMessageBoxDialog"));
      return;
    }
    Welcome(random);
  }
}

// A random name shows its explanation first; that box's OK leads through
// DestroyRandomNameExplanationMessageBox to the thank-you dialog. PlayerReady runs as soon as
// either is shown, not after it closes.
void Zemti4ProfileUIMediator::Welcome(bool random) {
  if (random) {
    const UnicodeString text = SubstituteText(ExpandLocalizedText("#ProfileAssignRandomName"),
                                              {Utf8ToUnicode(m_enteredName), Utf8ToUnicode(m_explanation)});
    ShowBox(text, EventLine("DestroyRandomNameExplanationMessageBox"));
  } else {
    ThankYou();
  }
  PlayerReady();
}

void Zemti4ProfileUIMediator::PlayerReady() {
  Fire("UIEnableMainMenuButtons");
  m_mainMenuDisabled = false;
  DisplaySelectedProfile();
  DisplayAvailableProfiles();
}

void Zemti4ProfileUIMediator::ResetSavedPlayer() {
  CloseMessageBox();
  // The answer arrives after the box, so the name is checked again. If it was cleared or the
  // player now exists, nothing happens.
  if (m_enteredName.empty() || !m_profileList || m_profileList->Contains(m_enteredName)) return;
  // The player chose to start afresh: the saved file is kept aside and a
  // new one takes its name (with no room for the copy, nothing is replaced).
  if (!m_profileList->CreateProfile(m_enteredName)) {
    ShowBox(CreateFailedText(), EventLine("DestroyMessageBoxDialog"));
    return;
  }
  Welcome(m_enteredNameIsRandom);
}

void Zemti4ProfileUIMediator::RestoreSavedPlayer() {
  CloseMessageBox();
  if (m_enteredName.empty() || !m_profileList || m_profileList->Contains(m_enteredName)) return;
  if (!m_profileList->AddProfile(m_enteredName)) {
    // Unreadable (it is set aside then): the box stays for another name.
    ShowBox(ExpandLocalizedText("#ProfileRestoreFailed"), EventLine("DestroyMessageBoxDialog"));
    return;
  }
  // The saved player goes on where they were: no new adventure. (The box
  // is still leaving; the main menu replaces both at once.)
  GotoScreen("MainMenu");
  PlayerReady();
}

void Zemti4ProfileUIMediator::ThankYou() {
  // The name as typed: a "#" in it is no text key.
  const UnicodeString text = SubstituteText(ExpandLocalizedText("#ProfileCreateSuccess"), {Utf8ToUnicode(m_enteredName)});
  NamedParams params;
  params.Set("Text", text);
  EventSystem::Get().FireEvent("UISetThankYouKindredText", &params);
  PushDialog("ThankYouKindred");
}

void Zemti4ProfileUIMediator::DestroyRandomNameExplanationMessageBox() {
  CloseMessageBox();
  ThankYou();
}

// The event carries the chosen difficulty ("easy" unless DifficultySelected changed it). The
// campaign command then runs only if this build has it.
void Zemti4ProfileUIMediator::DestroyThankYouMessageBox() {
  CloseMessageBox();
  NamedParams params;
  params.Set("Params", m_difficulty);
  EventSystem::Get().FireEvent("StartNewAdventure", &params);
  RunCommand("LoadCampaign adventure");
}

// With players, Play goes to mode select. Without any, the intro plays, a campaign is requested,
// and both profile displays refresh.
void Zemti4ProfileUIMediator::PlayButtonClicked() {
  if (HasProfiles()) {
    GotoScreen("ModeSelect");
    return;
  }
  Fire("DisableMainMenuItems");
  Fire("DoPlayCinematics");
  Fire("CampaignRequested");
  DisplayAvailableProfiles();
  DisplaySelectedProfile();
}

void Zemti4ProfileUIMediator::DifficultySelected(const NamedParams& params) {
  std::string difficulty;
  // A missing "Params" keeps the previous difficulty.
  if (params.Get("Params", &difficulty) == NamedParams::kFound) m_difficulty = difficulty;
}

void Zemti4ProfileUIMediator::OnShow() {
  if (!HasProfiles()) {
    Fire("DisableMainMenuItems");
    Fire("DoPlayCinematics");
    // The game plays the intro, then asks the new player's name.
    Fire("CampaignRequested");
  }
  // Game vars are saved every time this screen shows.
  if (GameVarManager* vars = GameVarManager::Get()) vars->SaveGameVars();
  DisplayAvailableProfiles();
  DisplaySelectedProfile();
}

void Zemti4ProfileUIMediator::CloseDialog() {
  // With no query set, the puzzle campaign shows as locked. The lock state and the callback both
  // come before the dialog is popped.
  Fire(m_puzzleUnlocked && m_puzzleUnlocked() ? "UIUnlockPuzzleCampaign" : "UILockPuzzleCampaign");
  // The freeplay and puzzle selections follow the player.
  if (m_onPlayerChanged) m_onPlayerChanged();
  PopOneDialog();
}

void Zemti4ProfileUIMediator::OnProfileCreated() { PushDialog("difficultyAdventure"); }

void Zemti4ProfileUIMediator::DeleteSelectedProfileConfirmed() {
  CloseMessageBox();
  if (m_profileList) m_profileList->DeleteProfile(GetSelectedEntry(), false);
  DisplayAvailableProfiles();
  // The player playing may have been the one deleted.
  DisplaySelectedProfile();
  // Freeing the random names after the delete makes a deleted player's random name available
  // again. Deleting the last player also disables the main menu.
  RefreshRandomNames();
  if (!HasProfiles()) {
    Fire("UIDisableMainMenuButtons");
    m_mainMenuDisabled = true;
  }
}

}  // namespace tesk
