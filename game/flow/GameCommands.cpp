// TheGame's console commands (registered once the start-up loading is done)
// and the developer debug keys. Most commands fire the events that play
// itself fires, so that progress can be granted or reset without playing;
// "Load" plays one level, "LoadCampaign" and "StartNewCampaign" a campaign
// file.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeGameVars.h"
#include "engine/platform/time/TimeSystem.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/WidgetStyle.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/flow/GameCommands.h"
#include "game/flow/TheGame.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/Players.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/SceneTrainLinks.h"

namespace tesk {

namespace {

// Starts on, so debug path sections are drawn until "TogglePathSections" flips this;
// IsPathSectionDrawingOn reads it.
bool g_drawPathSections = true;

// Serves twice: as the "Load" command's help text and as the red error logged when its arguments
// fail ReadLoadCommand.
const char* const kLoadUsage = "Load a level file. Syntax is load <levelName> [campaignName] [difficulty]";

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

// The params live only for this call, so the event carries exactly one key, set to the given
// value.
void FireWith(const char* event, const char* key, const std::string& value) {
  NamedParams params;
  params.Set(key, value);
  EventSystem::Get().FireEvent(event, &params);
}

// With no command system this does nothing; unlike RunLevelCommand it does not check that the name
// is registered before executing it.
void RunCommand(const std::string& name, const std::string& arguments) {
  if (CommandSystem* commands = CommandSystem::Get()) commands->Execute(name, arguments);
}

// The keys made for a level run the command its scene registers; before the
// first level was made (the menus of a fresh start) there is none, and the
// key does nothing rather than report an unknown command.
void RunLevelCommand(const std::string& name, const std::string& arguments) {
  CommandSystem* commands = CommandSystem::Get();
  if (commands && commands->FindCommand(NoCaseString(name))) commands->Execute(name, arguments);
}

}  // namespace

// Forwards to the same global switch that the "Powerups" console command flips.
bool ArePowerupsEnabled() { return IsPowerupSpawningOn(); }
bool IsPathSectionDrawingOn() { return g_drawPathSections; }

// Always returns exactly count words, and words past the end of the input are empty strings, so
// callers index [0] or [1] without checking the size; for example "Memphis" with count 2 gives
// {"Memphis", ""}, and words beyond count are ignored.
std::vector<std::string> ReadCommandWords(const std::string& arguments, std::size_t count) {
  std::vector<std::string> words;
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  for (std::size_t i = 0; i < count; ++i) {
    std::string word;
    try {
      if (!buffer.IsAtEnd()) word = buffer.ReadString();
    } catch (const SyntaxErrorException&) {
      // A quote that never closes ends the words.
      word.clear();
      // Keeps the words read before the bad quote and pads the rest with empty strings, so the
      // size rule holds on this path too.
      words.resize(count);
      return words;
    }
    words.push_back(word);
  }
  return words;
}

// Reads a base-10 integer and clamps it to int's range: "5000000000" gives INT_MAX, "12abc" gives
// 12, and empty or non-numeric text gives 0, which callers such as GivePoints treat as "no
// number".
int ReadCommandNumber(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Reads up to three words; any further words are ignored.
LoadCommandArguments ReadLoadCommand(const std::string& arguments) {
  LoadCommandArguments result;
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  try {
    if (!buffer.IsAtEnd()) result.level = buffer.ReadString();
    // The second word is taken as a difficulty if it names one and otherwise as the mode, so
    // "Vale01 hard" sets level and difficulty and leaves the mode empty, while "Vale01 classic
    // easy" fills all three.
    if (!buffer.IsAtEnd()) {
      const std::string word = buffer.ReadString();
      if (GameDifficulty::FindDifficultyByName(word) != GameDifficulty::kUndefined) {
        result.difficulty = word;
      } else {
        result.mode = word;
      }
    }
    // A third word that names no difficulty is kept in invalidDifficulty for the caller to report;
    // one that does overwrites a difficulty already taken from the second word.
    if (!buffer.IsAtEnd()) {
      const std::string word = buffer.ReadString();
      if (GameDifficulty::FindDifficultyByName(word) != GameDifficulty::kUndefined) {
        result.difficulty = word;
      } else {
        result.invalidDifficulty = word;
      }
    }
  } catch (const SyntaxErrorException&) {
    // An unclosed quote makes the whole command invalid, with whatever fields were read so far
    // left as they are.
    result.valid = false;
    return result;
  }
  // Names, not paths.
  result.valid = (result.level.empty() || IsPlainLevelName(result.level)) && IsPlainLevelName(result.mode);
  return result;
}

// Plays nothing when there is no debug emitter. Without an input system the effect plays wherever
// the emitter was last placed rather than at the mouse.
void TheGame::PlayDebugEffect(const std::string& name) {
  if (!m_debugEffectEmitter) return;
  if (PlatformInputSystem* input = GetInputSystem()) {
    m_debugEffectEmitter->SetPosition(input->GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y));
  }
  NamedParams params;
  // Every debug effect is tinted opaque magenta.
  params.Set("tint", Rgba(255, 0, 255, 255));
  m_debugEffectEmitter->PlayEffect(name, &params);
}

void TheGame::RegisterCommands() {
  // A non-empty handle list means the commands are already registered, so a second call returns at
  // once instead of registering each command twice.
  if (!m_commands.empty()) return;
  auto add = [this](const char* name, const char* help, std::function<void(const std::string&)> handler) {
    // Each handle is held through a unique_ptr, so its address stays the same when the vector
    // grows and moves its elements.
    m_commands.push_back(std::make_unique<CommandHandle>());
    RegisterConsoleCommand(*m_commands.back(), name, std::move(handler), nullptr, help, "");
  };
  // One word into one parameter of one event.
  auto addWordEvent = [&](const char* name, const char* help, const char* event, const char* key) {
    // Only the first word reaches the event: "GiveCity Memphis Tyre" fires CityReached with
    // CityName "Memphis", and no argument sends an empty name.
    add(name, help, [event, key](const std::string& args) { FireWith(event, key, ReadCommandWords(args, 1)[0]); });
  };
  auto addPlainEvent = [&](const char* name, const char* help, const char* event) {
    add(name, help, [event](const std::string&) { Fire(event); });
  };
  // "StartNewCampaign" passes onlyWhenReady as true and is ignored until the game is ready;
  // "LoadCampaign" passes false and runs at any time.
  auto loadCampaign = [this](const std::string& args, bool onlyWhenReady) {
    if (onlyWhenReady && !IsReady()) return;
    std::string name = args;
    while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
    std::unique_ptr<CampaignBase> campaign;
    try {
      campaign = CreateCampaignFromFile(TeskPath("GameDataPath", "levels/" + name + ".campaign"));
    } catch (const std::exception& error) {
      // The file's reader gave up: its report names the file and the line.
      LogSystem::Get().LogColored(Rgba::kRed, "%s\n", error.what());
      // A throwing reader leads to two logged lines: its own report here, then the general error
      // below.
      campaign.reset();
    }
    // Whether the file failed or yielded no campaign, the current campaign is left as it was.
    if (!campaign) {
      LogSystem::Get().LogColored(Rgba::kRed, "Error: Could not load campaign '%s'.\n", args.c_str());
      return;
    }
    SetCurrentCampaign(std::move(campaign));
  };

  add("TestEffect", "DEBUG - Play a test effect at the mouse cursor location.  Usage is: TestEffect <effectName>",
      [this](const std::string& args) { PlayDebugEffect(args); });
  add("SetDebugEffect", "DEBUG - Set the name of a test effect to play when 'O' os pressed",
      [this](const std::string& args) {
        LogSystem::Get().Log("Effect name is %s\n", args.c_str());
        m_debugEffectName = args;
      });
  add("Load", kLoadUsage, [this](const std::string& args) {
    // Loading is ignored until the game is ready.
    if (!IsReady()) return;
    const LoadCommandArguments load = ReadLoadCommand(args);
    if (!load.valid) {
      LogSystem::Get().LogColored(Rgba::kRed, "%s\n", kLoadUsage);
      return;
    }
    // An unknown difficulty does not stop the load: it is reported, and the level plays with the
    // difficulty that ReadLoadCommand kept.
    if (!load.invalidDifficulty.empty()) {
      LogSystem::Get().LogColored(Rgba::kRed, "Invalid level difficulty %s specified, defaulting to %s.\n",
                                  load.invalidDifficulty.c_str(), load.difficulty.c_str());
    }
    SetCurrentCampaign(std::make_unique<SingleLevelCampaign>(load.level, load.mode, load.difficulty));
  });
  add("Powerups", "Toggle powerups on or off.", [](const std::string&) {
    // The logged message is read after the toggle, so it reports the new state.
    SetPowerupSpawningOn(!IsPowerupSpawningOn());
    LogSystem::Get().Log(IsPowerupSpawningOn() ? "Powerups enabled\n" : "Powerups disabled\n");
  });
  add("GiveCoins", "Gives a number of ankh coins, Usage: GiveCoins <n>", [](const std::string& args) {
    NamedParams params;
    // The number is passed as parsed, so zero or a negative count reaches the event unchanged.
    params.Set("AnkhCoins", ReadCommandNumber(args));
    EventSystem::Get().FireEvent("AddToAnkhCoins", &params);
    // The coin display is refreshed after the event has been fired.
    GetBallSetAccount().DisplayAnkhCoinCount();
  });
  add("GivePoints", "Gives a number of points, Usage: GivePoints <n>", [](const std::string& args) {
    int points = ReadCommandNumber(args);
    // Zero, which includes no argument and non-numeric text, becomes 500 points.
    if (points == 0) points = 500;
    NamedParams params;
    params.Set("Score", points);
    params.Set("Tint", Rgba(255, 255, 255, 255));
    params.Set("Position", Vector2(400, 300));
    // Points always go to player 1 at the fixed screen position (400, 300) with a white tint.
    params.Set("Player", PLAYER_1);
    EventSystem::Get().FireEvent("AddToLevelScore", &params);
  });
  add("TogglePathSections", "Toggles the drawing of debug path sections (but not names)",
      [](const std::string&) { g_drawPathSections = !g_drawPathSections; });
  // "TogglePass" and "ToggleGroup" belong to the render queue, which
  // registers them itself.
  add("StartNewCampaign", "Starts a new campaign. Syntax is StartNewCampaign <campaignName>",
      [loadCampaign](const std::string& args) { loadCampaign(args, true); });
  // Unlike "StartNewCampaign", this loads even before the game is ready.
  add("LoadCampaign", "Loads a campaign. Syntax is LoadCampaign <campaignName>",
      [loadCampaign](const std::string& args) { loadCampaign(args, false); });
  add("RefreshCampaignMap", "Refreshes the Campaign Map display. Syntax is RefreshCampaignMap",
      [](const std::string&) {
        NamedParams params;
        params.Set("Restart", true);
        EventSystem::Get().FireEvent("RefreshCampaignMap", &params);
      });
  add("LoadCampaignMap", "Loads campaign map. Syntax is LoadCampaignMap", [this](const std::string&) {
    // The city is cleared before the restart; with no current campaign only the clear happens.
    Fire("ClearCurrentCity");
    if (m_currentCampaign) m_currentCampaign->Start();
  });
  add("ReloadOtherCampaignData",
      "Reloads freeplay and puzzle campaign data. Usage: ReloadOtherCampaignData <campaignName>",
      [this](const std::string& args) {
        const std::string word = ReadCommandWords(args, 1)[0];
        // Only "puzzle" or "freeplay", in any letter case, are accepted; any other word is ignored
        // without a message.
        if (NoCaseString(word) != NoCaseString("puzzle") && NoCaseString(word) != NoCaseString("freeplay")) return;
        // The stale flag is set before the event is fired, so it is already set while the handlers
        // run.
        m_otherCampaignDataStale = true;
        FireWith("ReloadOtherCampaignData", "Params", word);
      });
  addWordEvent("GiveCity",
               "Give the city of the given name as if it had already been visited. Usage: GiveCity name",
               "CityReached", "CityName");
  add("GiveAllCities", "Gives all the cities currently in Zemti: Trail of the Ember Vale. Usage: GiveAllCities",
      [](const std::string&) {
        // Cities are reset first, so afterwards exactly the 18 listed cities count as reached.
        Fire("ResetCities");
        static const char* const kCities[] = {"Zemti",   "Memphis",    "Tyre",   "Ugarit",    "Nineveh", "Babylon",
                                              "Rey",     "Persepolis", "Teyma",  "Zafar",     "Gerrah",  "Muscat",
                                              "Merv",    "Samarkand",  "Bactra", "Kashgar",   "Barbaricon", "Hotan"};
        NamedParams params;
        for (const char* city : kCities) {
          // One params object is reused, and CityName is overwritten on each pass through the
          // loop.
          params.Set("CityName", std::string(city));
          EventSystem::Get().FireEvent("CityReached", &params);
        }
        // Restart is added to the same params, so the refresh event also carries CityName "Hotan"
        // from the last pass through the loop.
        params.Set("Restart", true);
        EventSystem::Get().FireEvent("RefreshCampaignMap", &params);
      });
  addPlainEvent("ResetCities", "Reset all cities as if they had not been visited. Usage: ResetCities",
                "ResetCities");
  addWordEvent("GiveArtifact",
               "Give an artifact of a given name as if it had already been earned. Usage: GiveArtifact name",
               "GiveArtifact", "Name");
  addPlainEvent("ResetArtifacts", "Reset all artifacts as if they had not been earned. Usage: ResetArtifacts",
                "ResetArtifacts");
  addWordEvent("FindFragment", "Find an artifact fragment on the map. Usage: FindFragment name", "FindFragment",
               "Name");
  addWordEvent("GiveFragment",
               "Give an artifact fragment of a given name as if it had already been earned. Usage: GiveFragment "
               "name",
               "GiveFragment", "Name");
  addPlainEvent("ResetFragments", "Reset all fragments as if they had not been earned. Usage: ResetFragments",
                "ResetFragments");
  add("GiveSunDisc", "Awards the named Sun Disc to the player. Usage: GiveSunDisc sundiscname",
      [](const std::string& args) {
        NamedParams params;
        params.Set("SunDiscName", ReadCommandWords(args, 1)[0]);
        EventSystem::Get().FireEvent("FoundSunDisc", &params);
        // The same params go to FoundSunDisc and then GiveSunDisc, in that order.
        EventSystem::Get().FireEvent("GiveSunDisc", &params);
      });
  add("PlaceSunDisc",
      "Places the named Sun Disc on the map at the named city. Usage: PlaceSunDisc sundiscname cityname",
      [](const std::string& args) {
        NamedParams params;
        // The disc is always the first active one of the campaign data (held
        // and not disabled); none active places an empty name.
        const CampaignDataManager* data = GetCampaignDataManager();
        params.Set("SunDiscName", data ? data->GetFirstActiveSunDiscName() : std::string());
        // The city is the first word of the arguments.
        params.Set("CityName", ReadCommandWords(args, 1)[0]);
        EventSystem::Get().FireEvent("PlaceSunDisc", &params);
      });
  addWordEvent("DisableSunDisc",
               "Removes the named Sun Disc from the map and marks it as used. Usage: DisableSunDisc sundiscname",
               "DisableSunDisc", "SunDiscName");
  addPlainEvent("ResetSunDiscs", "Resets all Sun Discs and stats. Usage: ResetSunDiscs", "ResetSunDiscs");
  add("SetLevelsPlayed",
      "Sets the accumulated levels played counter to the number you specify. Usage: SetLevelsPlayed number",
      [](const std::string& args) {
        NamedParams params;
        // The first word is clamped to int's range, and non-numeric text sets the counter to 0.
        params.Set("LevelsPlayed", ReadCommandNumber(ReadCommandWords(args, 1)[0]));
        EventSystem::Get().FireEvent("SetLevelsPlayed", &params);
      });
  addWordEvent("PlaceThief", "Places the named thief automatically on the map. Usage: PlaceThief thiefname",
               "PlaceThief", "ThiefName");
  add("MoveThief", "Moves any thieves on the map automatically. Usage: MoveThief", [](const std::string&) {
    NamedParams params;
    // InitialPlacement is false, so this counts as a move of thieves already placed.
    params.Set("InitialPlacement", false);
    EventSystem::Get().FireEvent("MoveThief", &params);
  });
  addWordEvent("CaptureThief", "Captures the named thief. Usage: CaptureThief name", "CaptureThief", "ThiefName");
  addPlainEvent("ResetThieves",
                "Reset both discovered and captured thieves and their locations. Usage: ResetThieves",
                "ResetThieves");
  add("MovePlayer",
      "Moves the player to the named city if it is a legal move and moves thieves. Add 'chariot' to use chariot. "
      "Usage: MovePlayer city [chariot]",
      [](const std::string& args) {
        // Two words are read; with no second word, Chariot is sent as an empty string, and
        // "Memphis chariot" sends "chariot".
        const std::vector<std::string> words = ReadCommandWords(args, 2);
        NamedParams params;
        params.Set("CityName", words[0]);
        params.Set("Chariot", words[1]);
        EventSystem::Get().FireEvent("MovePlayer", &params);
      });
  addPlainEvent("ResetCanopicJars",
                "Reset all canopic jars as if they had not been earned. Usage: ResetCanopicJars", "ResetCanopicJars");
  addWordEvent("GiveCanopicJar",
               "Give a canopic jar of the given name as if it had already been awarded. Usage: GiveCanopicJar name",
               "ReceiveCanopicJar", "JarName");
}

// --- debug keys ------------------------------------------------------------------

bool TheGame::OnDebugEffectKey(const InputEvent& event) {
  // Only key presses in developer mode are handled; returning true marks the key as consumed, and
  // false lets other handlers see it.
  if (!Developer || event.type != INPUT_EVENT_PRESSED) return false;
  switch (event.code) {
    case INPUT_KEY_O:
      // Plays whatever name "SetDebugEffect" last stored.
      RunCommand("TestEffect", m_debugEffectName);
      return true;
    case INPUT_KEY_F:
      // GivePowerup belongs to a level's scene, so RunLevelCommand makes this key do nothing in
      // the menus before the first level.
      RunLevelCommand("GivePowerup", "fireball");
      return true;
    case INPUT_KEY_L:
      RunLevelCommand("GivePowerup", "lightningbolt");
      return true;
    case INPUT_KEY_COMMA:
    case INPUT_KEY_PERIOD:
      // Comma steps the timescale down by one and period steps it up by one; the key is consumed
      // even when there is no time system.
      if (PlatformTimeSystem* time = GetTimeSystem()) time->StepTimescale(event.code == INPUT_KEY_COMMA ? -1 : 1);
      return true;
    case INPUT_KEY_F1 + 5:
      RunCommand("ReloadEffects", "");
      return true;
    case INPUT_KEY_F1 + 6:
      Fire("CookAssets");
      // Widget styles are reloaded before the screens are rebuilt, so the rebuilt screens are
      // built after the styles are reloaded.
      LoadWidgetStyles("UIStyles.txt");
      if (GameUI* ui = GetGameUI()) ui->BuildScreens();
      return true;
    case INPUT_KEY_NUMPAD_MULTIPLY:
      LogFrameTimes = !LogFrameTimes;
      return true;
    default:
      return false;
  }
}

bool TheGame::OnDebugKey(const InputEvent& event) {
  if (!Developer || event.type != INPUT_EVENT_PRESSED) return false;
  switch (event.code) {
    case INPUT_KEY_F3:
      // Like the powerup keys, this does nothing before the first level has registered
      // "DestroyTrains".
      RunLevelCommand("DestroyTrains", "");
      return true;
    case INPUT_KEY_NUM_LOCK: {
      GameUI* ui = GetGameUI();
      // Num Lock is consumed only while the UI has a current ready screen; otherwise it passes on
      // to other handlers.
      return ui && ui->GetCurrentReadyScreen();
    }
    default:
      return false;
  }
}

}  // namespace tesk
