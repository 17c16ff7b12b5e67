// A session that saves all the time, for the test that kills the game at
// random moments: the whole game started headless in this process with its
// user data in the folder given, which survives the run. On start it says
// what it read back (the player list, the first player's coins, a saved
// variable, a key binding), after checking that the player list and every
// profile on disk are whole and that nothing was set aside as damaged:
//
//   FOUND players=Bench,Churn4 coins=12 var=1012 bind=12
//
// then it saves step after step, each step announced with the state it
// writes before it starts and confirmed once every file is written:
//
//   BEGIN 13 players=Bench,Churn4,Churn12 coins=13 var=1013 bind=13
//   SAVED 13
//
// Each step gives a coin and saves the profile, sets the variable and saves
// the settings, binds a key and saves the bindings, and every fourth step
// adds a player (then selects the first one again) or removes the oldest
// added one. It runs until killed, or for the steps given.
//
//   zemti_savechurn <user-folder> [steps]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InProcessGame.h"
#include "app/tests/soak/SoakChecks.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/platform/input/BindSystem.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/playfield/BallSetShop.h"

namespace {

using namespace tesk;

constexpr const char* kVariable = "GoldenScarabPointValue";
constexpr int kVariableBase = 1000;
constexpr const char* kFirstPlayer = "Bench";

ProfileList* Players() {
  ProfileSystem* profiles = GetProfileSystem();
  return profiles ? profiles->GetProfileList() : nullptr;
}

std::string PlayerNames() {
  std::vector<std::string> names;
  if (ProfileList* list = Players())
    for (const NoCaseString& name : list->GetNames()) names.push_back(name.str());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

int VariableValue() {
  GameVarManager* vars = GameVarManager::Get();
  GameVar* var = vars ? vars->FindGameVar(NoCaseString(kVariable)) : nullptr;
  return var ? std::atoi(var->GetValueString().c_str()) : -1;
}

// The step number the F9 binding names ("Echo churn <n>"), -1 without one.
int BoundStep() {
  BindSystem* binds = GetBindSystem();
  if (!binds) return -1;
  const std::string command = binds->GetBindingCommand(binds->GetInputCodeByName("F9"));
  const std::string prefix = "Echo churn ";
  if (command.rfind(prefix, 0) != 0) return -1;
  return std::atoi(command.c_str() + prefix.size());
}

std::string State() {
  return "players=" + PlayerNames() + " coins=" + std::to_string(GetBallSetAccount().GetAnkhCoinCount()) +
         " var=" + std::to_string(VariableValue()) + " bind=" + std::to_string(BoundStep());
}

// Files the game set aside as damaged, anywhere in the user folder.
std::string SetAsideFiles(const std::filesystem::path& folder) {
  std::string found;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".bad") found += " " + it->path().filename().string();
  }
  return found;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zemti_savechurn <user-folder> [steps]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const long steps = argc > 2 ? std::atol(argv[2]) : -1;

  InProcessGame game(folder);
  if (!game.Started()) {
    Say("FAILED the game did not start");
    return 1;
  }
  if (const std::string aside = SetAsideFiles(folder); !aside.empty()) {
    Say("FAILED set aside as damaged:" + aside);
    return 1;
  }
  if (const std::string why = CheckProfilesOnDisk(); !why.empty()) {
    Say("FAILED " + why);
    return 1;
  }
  const bool hadPlayers = Players() && !Players()->GetNames().empty();
  if (!game.ReachMainMenu()) {
    std::string stack;
    for (const std::string& name : game.Stack()) stack += " " + name;
    Say("FAILED the main menu was not reached; the screens:" + stack);
    return 1;
  }
  // A kill between adding a player and choosing the first one again leaves
  // the added one selected: the first player's own file is what is checked.
  if (ProfileList* list = Players(); list && list->Contains(kFirstPlayer)) list->SelectProfile(kFirstPlayer);
  if (hadPlayers) Say("FOUND " + State());
  Say("READY");

  const int found = VariableValue();
  long step = found > kVariableBase ? found - kVariableBase : 0;
  for (long done = 0; steps < 0 || done < steps; ++done) {
    ++step;
    ProfileList* list = Players();
    if (!list) {
      Say("FAILED no player list");
      return 1;
    }
    // What this step will write, worked out before any of it is.
    std::vector<std::string> players;
    for (const NoCaseString& name : list->GetNames()) players.push_back(name.str());
    std::string added, removed;
    if (step % 4 == 0) {
      std::vector<std::string> churned;
      for (const std::string& name : players)
        if (name.rfind("Churn", 0) == 0) churned.push_back(name);
      if (churned.size() >= 3) {
        removed = churned.front();
        players.erase(std::find(players.begin(), players.end(), removed));
      } else {
        added = "Churn" + std::to_string(step);
        players.push_back(added);
      }
    }
    std::sort(players.begin(), players.end());
    std::string names;
    for (const std::string& name : players) names += (names.empty() ? "" : ",") + name;
    const int coins = GetBallSetAccount().GetAnkhCoinCount() + 1;
    Say("BEGIN " + std::to_string(step) + " players=" + names + " coins=" + std::to_string(coins) +
        " var=" + std::to_string(kVariableBase + step) + " bind=" + std::to_string(step));

    game.Execute("GiveCoins", "1");
    game.Execute("Event", "SaveProfile");
    game.Execute(kVariable, std::to_string(kVariableBase + step));
    if (GameVarManager* vars = GameVarManager::Get()) vars->SaveGameVars();
    game.Execute("bind", "F9 \"Echo churn " + std::to_string(step) + "\"");
    if (BindSystem* binds = GetBindSystem()) binds->SaveForExit();
    if (!added.empty()) {
      list->CreateProfile(added);
      list->SelectProfile(kFirstPlayer);
    }
    if (!removed.empty()) list->DeleteProfile(removed, true);
    for (int i = 0; i < 3; ++i) game.PumpAndFrame();
    Say("SAVED " + std::to_string(step) + " " + State());
  }
  return 0;
}
