// Fuzz target: console lines, the command line and script files. The first
// line of the input is a command line ("-Name arguments ..."), run the way
// the program runs its own; every further line of the first section is a
// console line. Later sections ("=== name") are files of the game data
// folder, which lines may run with "exec" (scripts expand their includes).
// Aliases, "Conditional", scripts and console variables of every kind are
// all reachable; "Crash" is not. The first line is also taken as program
// arguments (split at tabs, the byte 0x1E standing for a line break), joined
// into a command line and read back: every argument must survive. The
// powerups' "UpgradePowerup" and "SetPowerupLevel" (and the shop's events)
// run on sixteen rules of four levels, starting each input at level 0 with
// 1000 coins: every level must stay inside its rule's levels and the coins
// must never go below 0.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/data/ConfigFileLoader.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/playfield/BallSetShop.h"
#include "game/powerups/Powerups.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

// "-Echo" and the pieces of `line` as program arguments: joined and read
// back, they must give "Echo" and the pieces joined by single spaces.
void CheckArgumentsSurviveTheCommandLine(const std::string& line) {
  std::vector<std::string> arguments = {"-Echo"};
  std::string expected;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find('\t', start);
    if (end == std::string::npos) end = line.size();
    std::string piece = line.substr(start, end - start);
    start = end + 1;
    for (char& c : piece) {
      if (c == '\x1E') c = '\n';
    }
    // Empty arguments vanish, and one beginning with a hyphen is a command.
    if (piece.empty() || piece[0] == '-' || piece.find('\0') != std::string::npos) continue;
    if (!expected.empty()) expected += ' ';
    expected += piece;
    arguments.push_back(std::move(piece));
  }
  const std::string joined = JoinCommandLine(arguments);
  std::vector<std::string> parsed;
  try {
    parsed = ParseCommandLine(joined);
  } catch (const TeskException& error) {
    fuzz::Fail("joined arguments refused: %s\n%s", joined.c_str(), error.GetMessage().c_str());
  }
  if (parsed != std::vector<std::string>{"Echo", expected}) {
    fuzz::Fail("arguments changed on the way through the command line: %s", joined.c_str());
  }
}

// Variables the lines may read and set (their names are in the dictionary).
struct Variables {
  GameVarBool flag{"FuzzFlag", true, true};
  GameVarString text{"FuzzText", "text", true};
  GameVarStreamableType<int> integer{"FuzzInt", 1, true};
  GameVarStreamableType<unsigned int> count{"FuzzUnsigned", 1, true};
  GameVarStreamableType<float> single{"FuzzFloat", 1, true};
  GameVarStreamableType<double> number{"FuzzDouble", 1, true};
  GameVarStreamableType<IntVector2> cell{"FuzzIntVector", IntVector2(1, 2), true};
  GameVarStreamableType<Vector2> point{"FuzzVector", Vector2(1, 2), true};
  GameVarStreamableType<Rgba> colour{"FuzzColour", Rgba(1, 2, 3, 4), true};

  void Reset() {
    flag = true;
    text = "text";
    integer = 1;
    count = 1u;
    single = 1.0f;
    number = 1.0;
    cell = IntVector2(1, 2);
    point = Vector2(1, 2);
    colour = Rgba(1, 2, 3, 4);
  }
};

struct Console {
  Console() {
    fuzz::FuzzEnvironment::Get().StartConsole();
    loader.Startup();  // "exec"
    for (const auto& rule : powerups.GetRules().GetRules()) {
      for (int level = 0; level < 4; ++level) {
        auto made = std::make_unique<PowerupRuleLevel>();
        made->cost = level * 300;
        rule->AddLevel(std::move(made));
      }
    }
    powerups.Startup();  // "UpgradePowerup", "SetPowerupLevel"
  }
  void Reset() {
    vars.Reset();
    powerups.ResetPowerupLevels();
    GetLocalBallSetAccount().SetAnkhCoinCount(1000);
  }
  void Check() {
    for (const auto& rule : powerups.GetRules().GetRules()) {
      if (rule->GetCurrentLevel() < 0 || rule->GetCurrentLevel() >= rule->GetNumLevels())
        fuzz::Fail("the powerup %s is at level %d", rule->GetName(), rule->GetCurrentLevel());
    }
    if (GetBallSetAccount().GetAnkhCoinCount() < 0) fuzz::Fail("the upgrades charged more coins than there were");
  }
  ConfigFileLoader loader;
  Variables vars;
  Powerups powerups;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  static Console* console = new Console;  // kept for the life of the process
  CommandSystem& commands = *env.Commands();

  std::vector<fuzz::NamedFile> files = fuzz::SplitSections(fuzz::AsText(data, size), "console");
  const std::string lines = std::move(files.front().second);
  files.erase(files.begin());
  env.MountFiles("GameDataPath", files);

  // Every input starts from the same console.
  console->Reset();
  for (const auto& alias : std::vector(commands.GetAliases().begin(), commands.GetAliases().end())) {
    commands.RemoveAlias(alias.first);
  }

  std::size_t start = 0;
  bool first = true;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    if (first) {
      CheckArgumentsSurviveTheCommandLine(line);
      Absorb([&] {
        const std::vector<std::string> commandLine = ParseCommandLine(line);
        for (std::size_t i = 0; i < commandLine.size(); i += 2) {
          commands.Execute(commandLine[i], i + 1 < commandLine.size() ? commandLine[i + 1] : "");
        }
      });
      first = false;
    } else {
      Absorb([&] { commands.ExecuteCommandString(line); });
    }
    start = end + 1;
  }
  console->Check();
  return 0;
}
