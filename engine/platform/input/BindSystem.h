#pragma once
// The bind subsystem, "Bind System": names for every input code, bindings of
// inputs to console command lines, and the file "Binds.cfg" in the user data
// folder that keeps the bindings meant to last.
//
// Bindings are made with console commands (from the console, the command
// line, scripts or "Binds.cfg", which is itself a list of "bind" lines run
// at start-up):
//   bind F1 "Echo hi; Echo there"   archived: written to Binds.cfg at shutdown
//   bindunarchive F2 Quit           lasts until exit
//   binddev F3 Screenshot           runs only while `Developer` is true
//   bind F1                         removes F1's binding
//   bind ? F1                       shows F1's command line
// Input names are case-sensitive ("A", "Enter", "MouseButtonLeft",
// "GamepadButtonA"). A bound input's command line runs when the input is
// pressed or repeats; the game registers OnInputEvent as an input handler:
//
//   GetInputSystem()->AddInputHandler(
//       [](const InputEvent& e) { BindSystem* b = GetBindSystem(); return b && b->OnInputEvent(e); }, 0);
//
// In "Binds.cfg" a command line is written between double quotes with \"
// for a double quote and \\ for a backslash (the tokenizer's escapes); a
// '/' or '*' right after a '/' starts a quoted part of its own ("a/""/b"),
// so that script comment removal leaves it alone. "bind" joins quoted parts
// that touch, so every command line reads back exactly as it was bound.

#include <map>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputEvent.h"

namespace tesk {

class ParseBuffer;

class BindSystem : public SubsystemImplementation {
 public:
  // The values bound into the three commands.
  enum Flags : int {
    kNotArchived = 0,
    kArchived = 1,
    kNormalMode = 2,
    kDeveloperMode = 3,
  };

  struct Binding {
    std::string commandLine;
    bool archived = false;
    bool developerOnly = false;
  };

  // Registers "bind", "bindunarchive" and "binddev".
  BindSystem();
  ~BindSystem() override;

  // Builds the name tables, then runs "Binds.cfg" (a missing file runs
  // nothing) as a script of the player's (RunUserScript: a file too long
  // goes aside unread).
  void Startup() override;
  void Preload() override {}
  // Writes the archived bindings to "Binds.cfg".
  void Shutdown() override;
  // Writes the bindings file.
  void SaveForExit() override;
  void Update() override {}

  void BuildInputDescriptionTable();
  // 0 when the name is not an input's (names are case-sensitive).
  int GetInputCodeByName(const std::string& name) const;
  // The name that sorts last among the code's names; "" when it has none.
  std::string GetInputName(int code) const;
  // Every name beginning with the text (ignoring case), in bytewise order;
  // none when the text holds a blank.
  std::vector<std::string> CompleteInputName(const std::string& text) const;

  // The handler of the three commands.
  void BindCommand(const std::string& arguments, int archive, int mode);
  void CreateBinding(const std::string& name, const std::string& commandLine, int archive,
                     int mode);
  // An empty command line removes the code's binding. An archived binding
  // that would take "Binds.cfg" past kMaxUserScriptSize (the next start
  // reads no longer file) is refused with a red line.
  void AddBinding(int code, const std::string& commandLine, int archive, int mode);
  // The code's command line; "" when unbound or developer-only while
  // `Developer` is false.
  std::string GetBindingCommand(int code) const;
  void PrintBinding(const std::string& name) const;
  void PrintUsage() const;

  // Runs the command line bound to a pressed or repeating input; true when
  // one ran (the event is taken).
  bool OnInputEvent(const InputEvent& event);

  // Writes every archived binding (ascending code) to the native path,
  // replacing the file atomically. Nothing is written while there are no
  // bindings, unless the file read at start-up held bindings (removing the
  // last binding must stick). False when the write failed; the old file
  // stays.
  bool SaveBinds(const std::string& nativePath);
  // The text SaveBinds writes.
  std::string FormatBinds() const;

  const std::map<int, Binding>& GetBindings() const { return m_bindings; }

  // Where "Binds.cfg" is read from and written to. By default the user data
  // folder's file ("UserDataPath:/Binds.cfg"); tests point it elsewhere.
  // scriptPath is what the command system runs, nativePath what is written.
  void SetBindsFile(TeskPath scriptPath, std::string nativePath);

 private:
  std::string NativeBindsPath() const;
  std::string FormatBindings(const std::map<int, Binding>& bindings) const;

  std::map<int, Binding> m_bindings;
  std::map<std::string, int> m_names;
  std::map<int, std::string> m_reverseNames;
  CommandHandle m_bind, m_bindUnarchive, m_bindDev;
  TeskPath m_scriptPath;
  std::string m_nativePath;
  bool m_bindsFileHadBindings = false;
  // The bindings file was there at start-up but could not be run whole:
  // before it is first replaced, it is kept as "<file>.bad" (".bad2", ...
  // when earlier copies stand there).
  bool m_bindsFileUnread = false;
  // Bindings refused because the file would pass its bound.
  int m_refusedForRoom = 0;
};

// The subsystem object ("Bind System", priority 4).
SubsystemBase<BindSystem>& GetBindSubsystem();
// The running bind system, or null.
BindSystem* GetBindSystem();

// The text to put between the double quotes of a written "bind" line.
std::string EscapeBindText(const std::string& commandLine);
// Reads a quoted command line (after white space) and the quoted parts
// that directly follow it, joined.
std::string ReadBindCommandLine(ParseBuffer& buffer);

}  // namespace tesk
