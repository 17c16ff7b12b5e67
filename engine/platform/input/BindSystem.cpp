/*
 * Maps input names to codes and keeps one console command line per input code. That line runs when
 * the input is pressed or repeats. The archived bindings are written back as "bind" lines to a
 * script that the next start-up runs again. The constructor builds the name tables and registers
 * "bind", "bindunarchive" and "binddev", which all pass through BindCommand, CreateBinding and
 * AddBinding. Startup runs the binds file and notes whether it was read whole, and SaveBinds keeps
 * an unread file aside before replacing it. AddBinding refuses an archived binding that would make
 * the written file longer than kMaxUserScriptSize.
 */
#include "engine/platform/input/BindSystem.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/data/UserScript.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputCodes.h"

namespace tesk {
namespace {

// Update priority 4. It depends on the command system and lists the .cfg file loader as an
// optional dependency.
Subsystem<BindSystem> g_bindSubsystem("Bind System", 4,
                                      {.dependencies = {"CommandSystem"},
                                       .optionalDependencies = {"GameVar/Command .cfg file loader"},
                                       .linked = {}});

struct NameEntry {
  int code;
  const char* name;
};

// Every input's names; a code may have several.
constexpr NameEntry kInputNames[] = {
    {1, "MouseX"}, {2, "MouseY"}, {3, "MouseZ"}, {4, "MouseWheel"},
    {5, "MouseButton0"}, {5, "MouseButtonLeft"},
    {6, "MouseButton1"}, {6, "MouseButtonRight"},
    {7, "MouseButton2"}, {7, "MouseButtonMiddle"},
    {8, "MouseButton3"}, {9, "MouseButton4"}, {10, "MouseButton5"}, {11, "MouseButton6"},
    {12, "MouseButton7"},
    {13, "~"}, {13, "`"}, {13, "Tilde"},
    {14, "Esc"}, {14, "Escape"},
    {15, "1"}, {16, "2"}, {17, "3"}, {18, "4"}, {19, "5"}, {20, "6"}, {21, "7"}, {22, "8"},
    {23, "9"}, {24, "0"},
    {25, "-"}, {26, "="}, {27, "Back"}, {28, "Tab"},
    {29, "Q"}, {30, "W"}, {31, "E"}, {32, "R"}, {33, "T"}, {34, "Y"}, {35, "U"}, {36, "I"},
    {37, "O"}, {38, "P"},
    {39, "["}, {40, "]"},
    {41, "Return"}, {41, "Enter"},
    {42, "A"}, {43, "S"}, {44, "D"}, {45, "F"}, {46, "G"}, {47, "H"}, {48, "J"}, {49, "K"},
    {50, "L"},
    {51, ";"}, {52, "'"}, {53, "\\"},
    {54, "Z"}, {55, "X"}, {56, "C"}, {57, "V"}, {58, "B"}, {59, "N"}, {60, "M"},
    {61, ","}, {62, "."}, {63, "/"}, {64, "Space"},
    {65, "Caps"}, {65, "CapsLock"},
    {66, "F1"}, {67, "F2"}, {68, "F3"}, {69, "F4"}, {70, "F5"}, {71, "F6"}, {72, "F7"},
    {73, "F8"}, {74, "F9"}, {75, "F10"}, {76, "F11"}, {77, "F12"},
    {78, "Num"}, {78, "NumLock"},
    {79, "Scroll"}, {79, "ScrollLock"},
    {80, "Numpad7"}, {81, "Numpad8"}, {82, "Numpad9"},
    {83, "Numpad*"}, {84, "Numpad-"}, {85, "Numpad4"}, {86, "Numpad5"}, {87, "Numpad6"},
    {88, "Numpad+"},
    {89, "Numpad1"}, {90, "Numpad2"}, {91, "Numpad3"}, {92, "Numpad0"}, {93, "Numpad."},
    {94, "NumpadEnter"}, {95, "Numpad/"},
    {96, "Up"}, {97, "Left"}, {98, "Right"}, {99, "Down"},
    {100, "Pause"}, {101, "Home"}, {102, "End"}, {103, "PageUp"}, {104, "PageDown"},
    {105, "Insert"}, {106, "Delete"},
    {107, "Shift"}, {108, "Control"}, {108, "Ctrl"}, {109, "Alt"},
    {110, "DPadUp"}, {111, "DPadDown"}, {112, "DPadLeft"}, {113, "DPadRight"},
    {114, "FrontLeftTop"}, {114, "LeftShoulder"},
    {115, "FrontLeftBottom"}, {115, "LeftTrigger"},
    {116, "FrontRightTop"}, {116, "RightShoulder"},
    {117, "FrontRightBottom"}, {117, "RightTrigger"},
    {118, "ButtonLeftThumb"}, {119, "ButtonRightThumb"},
    {120, "LeftStickXAxis"}, {121, "LeftStickYAxis"}, {122, "RightStickXAxis"},
    {123, "RightStickYAxis"},
    {124, "GamepadButton0"}, {124, "GamepadButtonX"},
    {125, "GamepadButton1"}, {125, "GamepadButtonY"}, {125, "GamepadButtonSquare"},
    {126, "GamepadButton2"}, {126, "GamepadButtonA"}, {126, "GamepadButtonTriangle"},
    {127, "GamepadButton3"}, {127, "GamepadButtonB"}, {127, "GamepadButtonCircle"},
    {130, "GamepadButtonSelect"}, {130, "GamepadButtonBack"},
    {131, "GamepadButtonStart"},
};

// A name goes into a written "bind" line bare unless a console line would
// split or misread it there.
std::string FormatName(const std::string& name) {
  // Only ';' and '"' force quoting: ";" is written as ";" inside double quotes, while "'" stays
  // bare.
  if (name.find_first_of(";\"") == std::string::npos) return name;
  return "\"" + EscapeBindText(name) + "\"";
}

std::string ToUpperAscii(std::string text) {
  // The unsigned char cast keeps std::toupper defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

SubsystemBase<BindSystem>& GetBindSubsystem() { return g_bindSubsystem; }
BindSystem* GetBindSystem() { return g_bindSubsystem.Get(); }

// Inside double quotes the tokenizer reads \" as a double quote and \\ as
// a backslash. A '/' or '*' right after a '/' is put in a quoted part of its
// own ("a/""/b"), so that script comment removal does not see "//" or "/*";
// so is the "include" of an "#include" ("#""include"), which the script
// reader would expand wherever it stands; the reader joins quoted parts
// that touch.
std::string EscapeBindText(const std::string& commandLine) {
  static const std::string kIncludeWord = "include";
  std::string out;
  out.reserve(commandLine.size() + 8);
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    // Both checks look at the input's previous character, not at what was last written.
    const bool afterSlash = i > 0 && commandLine[i - 1] == '/';
    const bool afterHash = i > 0 && commandLine[i - 1] == '#';
    // For "a//b" the second slash gets "" put before it, giving a/""/b; "#include" gives
    // #""include.
    if ((afterSlash && (c == '/' || c == '*')) ||
        (afterHash && commandLine.compare(i, kIncludeWord.size(), kIncludeWord) == 0))
      out += "\"\"";
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ReadBindCommandLine(ParseBuffer& buffer) {
  // Reads the first quoted part, then appends each further quoted part that starts right where the
  // last one ended, undoing the splits EscapeBindText makes. Any other character after a part, a
  // blank included, ends the line.
  std::string line = buffer.ReadQuotedString(false);
  for (;;) {
    const std::string& text = buffer.GetText();
    const auto pos = static_cast<std::size_t>(buffer.GetPosition());
    if (pos >= text.size() || text[pos] != '"') return line;
    line += buffer.ReadQuotedString(false);
  }
}

BindSystem::BindSystem()
    : m_scriptPath("UserDataPath", "Binds.cfg") {
  // Scripts that run before this subsystem starts (the start-up
  // configuration) may already bind inputs by name.
  BuildInputDescriptionTable();
  auto complete = [this](const std::string& text) { return CompleteInputName(text); };
  // The three commands differ only in the archive flag and the mode they pass on.
  RegisterConsoleCommand(
      m_bind, "bind", [this](const std::string& a) { BindCommand(a, kArchived, kNormalMode); },
      complete, "Bind a key to a console command (archives to bind file).", "");
  RegisterConsoleCommand(
      m_bindUnarchive, "bindunarchive",
      [this](const std::string& a) { BindCommand(a, kNotArchived, kNormalMode); }, complete,
      "Bind a key to a console command (does not archive to bind file).", "");
  RegisterConsoleCommand(
      m_bindDev, "binddev",
      [this](const std::string& a) { BindCommand(a, kNotArchived, kDeveloperMode); }, complete,
      "Bind a key to a console command that only works when in developer mode (does not "
      "archive to bind file).",
      "");
}

// Undoes the constructor's registrations.
BindSystem::~BindSystem() {
  UnregisterConsoleCommand(m_bind);
  UnregisterConsoleCommand(m_bindUnarchive);
  UnregisterConsoleCommand(m_bindDev);
}

// Replaces both the script run at start-up and the native file that NativeBindsPath reports.
void BindSystem::SetBindsFile(TeskPath scriptPath, std::string nativePath) {
  m_scriptPath = std::move(scriptPath);
  m_nativePath = std::move(nativePath);
}

std::string BindSystem::NativeBindsPath() const {
  // A path given by SetBindsFile wins. Otherwise it is the file system's real path of UserDataPath
  // Binds.cfg, or "" when there is no file system, in which case SaveForExit writes nothing.
  if (!m_nativePath.empty()) return m_nativePath;
  const PlatformFileSystem* fs = GetFileSystem();
  return fs ? fs->GetRealPath(TeskPath("UserDataPath", "Binds.cfg")) : std::string();
}

void BindSystem::Startup() {
  BuildInputDescriptionTable();
  // Refusals counted during the run show that the file held more than could be written back.
  const int refusedBefore = m_refusedForRoom;
  const UserScriptRun run = RunUserScript(m_scriptPath, NativeBindsPath());
  // A binding of the file refused (written with the others, the file would
  // pass the bound) is kept with the file, as a part not run is.
  m_bindsFileUnread = run == UserScriptRun::kNotRun || run == UserScriptRun::kRunInPart ||
                      (run == UserScriptRun::kRun && m_refusedForRoom != refusedBefore);
  // Any archived binding present after the run, whether from the file or an earlier script, marks
  // the file as holding bindings, so removing them all later still rewrites it.
  for (const auto& [code, binding] : m_bindings) {
    if (binding.archived) m_bindsFileHadBindings = true;
  }
}

void BindSystem::Shutdown() { SaveForExit(); }

void BindSystem::SaveForExit() {
  const std::string path = NativeBindsPath();
  if (!path.empty()) SaveBinds(path);
}

void BindSystem::BuildInputDescriptionTable() {
  // Cleared first, so building again, as Startup does, gives the same tables.
  m_names.clear();
  m_reverseNames.clear();
  for (const NameEntry& e : kInputNames) m_names.emplace(e.name, e.code);
  // For a code with several names, the name iterated last becomes the one written to the file.
  for (const auto& [name, code] : m_names) m_reverseNames[code] = name;
}

int BindSystem::GetInputCodeByName(const std::string& name) const {
  auto it = m_names.find(name);
  return it == m_names.end() ? UNKNOWN_INPUT_DESCRIPTION : it->second;
}

std::string BindSystem::GetInputName(int code) const {
  auto it = m_reverseNames.find(code);
  return it == m_reverseNames.end() ? std::string() : it->second;
}

std::vector<std::string> BindSystem::CompleteInputName(const std::string& text) const {
  std::vector<std::string> out;
  // A space means the input name is finished and the command is being typed, so nothing is
  // offered.
  if (text.find(' ') != std::string::npos) return out;
  const std::string prefix = ToUpperAscii(text);
  for (const auto& [name, code] : m_names) {
    // Case-insensitive prefix match: "mouseb" offers every MouseButton name, and an empty text
    // offers all names.
    if (name.size() >= prefix.size() && ToUpperAscii(name.substr(0, prefix.size())) == prefix) {
      out.push_back(name);
    }
  }
  return out;
}

void BindSystem::BindCommand(const std::string& arguments, int archive, int mode) {
  ParseBuffer buffer(arguments, "unnamed");
  if (buffer.IsAtEnd()) {
    PrintUsage();
    return;
  }
  const std::string first = buffer.ReadString();
  // "bind ? A" prints A's command and binds nothing.
  if (first == "?") {
    PrintBinding(buffer.ReadString());
    return;
  }
  std::string commandLine;
  // A quoted command is read with its touching quoted parts joined; otherwise the rest of the line
  // is taken as it is.
  if (buffer.PeekChar() == '"') {
    commandLine = ReadBindCommandLine(buffer);
  } else {
    commandLine = buffer.ReadLine();
  }
  // An empty command line removes the input's binding.
  CreateBinding(first, commandLine, archive, mode);
}

void BindSystem::CreateBinding(const std::string& name, const std::string& commandLine,
                               int archive, int mode) {
  const int code = GetInputCodeByName(name);
  if (code == UNKNOWN_INPUT_DESCRIPTION) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Unknown input description '%s', unable to create binding.\n",
                                name.c_str());
    return;
  }
  AddBinding(code, commandLine, archive, mode);
}

void BindSystem::AddBinding(int code, const std::string& commandLine, int archive, int mode) {
  // Clearing skips the size check and ignores the archive flag and the mode.
  if (commandLine.empty()) {
    m_bindings.erase(code);
    return;
  }
  const Binding binding{commandLine, archive == kArchived, mode == kDeveloperMode};
  if (binding.archived) {
    // The size is measured on a copy with the new binding in place, exactly as the file would be
    // written; unarchived bindings add nothing to it.
    std::map<int, Binding> with = m_bindings;
    with[code] = binding;
    const std::size_t size = FormatBindings(with).size();
    if (size > kMaxUserScriptSize) {
      // Written, the file would be too long for the next start to read:
      // every binding would be lost.
      ++m_refusedForRoom;
      // On refusal, the input's earlier binding, if it had one, stays.
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "ERROR: binding of %s refused: its command line of %zu characters would take Binds.cfg "
                                  "past the %ju bytes the next start reads.\n",
                                  GetInputName(code).c_str(), commandLine.size(), kMaxUserScriptSize);
      return;
    }
  }
  m_bindings[code] = binding;
}

std::string BindSystem::GetBindingCommand(int code) const {
  auto it = m_bindings.find(code);
  if (it == m_bindings.end()) return {};
  // A developer-only binding acts as unbound while the Developer game variable is off.
  if (it->second.developerOnly && !Developer.value) return {};
  return it->second.commandLine;
}

void BindSystem::PrintBinding(const std::string& name) const {
  // Nothing is printed for an input that has no binding.
  const std::string command = GetBindingCommand(GetInputCodeByName(name));
  if (!command.empty()) LogSystem::Get().Log(">> %s\n", command.c_str());
}

void BindSystem::PrintUsage() const {
  LogSystem& log = LogSystem::Get();
  log.Log("Usage:\n");
  log.Log(">> bind [?] <inputStringDescription> <consoleCommand>\n");
  log.Log(">>>> where <inputStringDescription> is a string describing the input key, i.e. 'A', "
          "'LeftMouseButton'\n");
  log.Log(">>>> where <consoleCommand> is a valid console command with as many args as you "
          "want, or empty to clear the binding\n");
  log.Log(">>>> use '?' to query the value of a binding\n");
}

bool BindSystem::OnInputEvent(const InputEvent& event) {
  // Releases and every other event kind are left unhandled.
  if (event.type != INPUT_EVENT_PRESSED && event.type != INPUT_EVENT_REPEAT) return false;
  const std::string command = GetBindingCommand(event.code);
  if (command.empty()) return false;
  if (CommandSystem* commands = CommandSystem::Get()) {
    // A bound line comes from the user's file: a bad one is reported, and
    // the frame goes on.
    try {
      // The label names the input, for example "Binding of A".
      commands->ExecuteTriggeredCommandString(command, "Binding of " + GetInputName(event.code));
    } catch (const TeskException& e) {
      LogSystem::Get().LogColored(Rgba::kRed, "ERROR: binding of %s: %s\n",
                                  GetInputName(event.code).c_str(), e.GetMessage().c_str());
    }
  }
  // Returns true once a command is bound, even when no command system ran it or it failed.
  return true;
}

std::string BindSystem::FormatBinds() const { return FormatBindings(m_bindings); }

std::string BindSystem::FormatBindings(const std::map<int, Binding>& bindings) const {
  std::string text;
  for (const auto& [code, binding] : bindings) {
    const std::string name = GetInputName(code);
    // Unarchived bindings and codes without a name are left out of the file.
    if (!binding.archived || name.empty()) continue;
    // One line per binding: A bound to say "hi" is written as bind A "say \"hi\"".
    text += "bind " + FormatName(name) + " \"" + EscapeBindText(binding.commandLine) +
            "\"" + TeskFile::LineEnd();
  }
  return text;
}

bool BindSystem::SaveBinds(const std::string& nativePath) {
  // Nothing is bound now and the file held nothing before, so the file is left untouched.
  if (m_bindings.empty() && !m_bindsFileHadBindings) return true;
  if (m_bindsFileUnread) {
    // Its bindings never loaded, or not all of them: replaced now, the
    // player would lose them. Earlier copies stay as they are.
    std::string why;
    // An empty result means no copy was kept, and why then carries the reason that is logged.
    const std::string aside = KeepCopyAside(nativePath, &why).string();
    std::error_code ec;
    // symlink_status counts even a dangling link as present. The save is refused only when
    // something exists at the path that could not be kept aside; with nothing there, there is
    // nothing to lose.
    if (aside.empty() && std::filesystem::exists(std::filesystem::symlink_status(nativePath, ec))) {
      LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s could not be read whole and could not be kept aside (%s); it is "
                                  "not replaced.\n", nativePath.c_str(), why.c_str());
      return false;
    }
    if (!aside.empty())
      LogSystem::Get().LogColored(Rgba::kRed, "%s could not be read whole at start-up; it is kept as %s.\n",
                                  nativePath.c_str(), aside.c_str());
    // Cleared so that later saves in this run replace the file directly.
    m_bindsFileUnread = false;
  }
  const std::string text = FormatBinds();
  std::string why;
  // A failed write is logged and returns false, leaving m_bindsFileHadBindings as it was.
  if (!WriteFileAtomically(nativePath, text, &why)) {
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: Could not write the key bindings to '%s': %s\n", nativePath.c_str(),
                                why.c_str());
    return false;
  }
  // The file now holds what was written: emptied, it need not be written
  // again; with bindings, removing them later must reach it.
  m_bindsFileHadBindings = !text.empty();
  return true;
}

}  // namespace tesk
