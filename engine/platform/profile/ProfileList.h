#pragma once
// ProfileList: the player names and the selected player, kept in the text
// file "Profiles.dat" of the profile folder: the selected name (or
// "NOPROFILESELECTED" when none is selected but there are players), then one
// name per line; empty when there are no players. The file is read once at
// construction and rewritten (atomically) after every change.
//
// Names compare ignoring case; every name is cleaned and checked by
// CleanProfileName (ProfileNames.h) on creation and when read back, so a
// name always makes a safe file name "<name>.prf" in the same folder. A
// list file with lines that are no names is reported, a copy of it kept as
// "Profiles.dat.bad", and the list written again without them (the same
// damage is kept once). A list that cannot be read at all (a folder in its
// place, too long, unreadable) is set aside whole under that name, and no
// players are listed (GetListSetAside says where it went). An earlier copy
// is never replaced: later ones are ".bad2", ".bad3", ... A link to a place
// not there now (a disk not mounted) is left as it is and never saved over
// (GetListUnreadable says why), as a player's file is.
//
// A new player whose name has a saved file on disk (a player who left the
// list) starts afresh only once a copy of that file is kept beside it
// (PlayerFile::KeepAsideForNewPlayer).
//
// The list reaches the profiles through its host (the profile system):
// changing the selection saves the old player's profile and loads the new
// one; a switch whose load fails goes back to the previous player without
// writing either file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class ProfileListHost {
 public:
  virtual bool SaveCurrentProfile() = 0;
  virtual bool LoadCurrentProfile() = 0;
  virtual bool ApplyDefaultsToAllAndSave() = 0;
  // The chunks every save of a player writes: a save cut short that lacks
  // one is no whole player (PlayerFile::FinishCutShortSaves).
  virtual std::vector<std::string> ChunksOfASave() const { return {}; }
  // Why the last save of a player failed (empty when not known).
  virtual std::string WhyNotSaved() const { return {}; }

 protected:
  ~ProfileListHost() = default;
};

class ProfileList {
 public:
  static constexpr char kListFileName[] = "Profiles.dat";

  // folder: the profile folder as the engine names it (alias
  // "ProfileDataPath"); nativeFolder: the same folder on disk. Creates the
  // folder when missing, then loads "Profiles.dat". host may be null (then
  // profile saves and loads are taken as done).
  ProfileList(TeskPath folder, std::filesystem::path nativeFolder, ProfileListHost* host);

  void Load();
  bool Save() const;

  std::string GetSelectedProfileName() const { return m_selected.str(); }
  const std::vector<NoCaseString>& GetNames() const { return m_names; }
  bool Contains(std::string_view name) const;

  TeskPath GetProfileFilePath(std::string_view fileName) const;
  TeskPath GetProfilePath(std::string_view name) const;
  // The player's file on disk (found ignoring case when the exact spelling
  // is missing); empty for a name that cannot be a file name.
  std::filesystem::path GetNativeProfilePath(std::string_view name) const;
  const std::filesystem::path& GetNativeFolder() const { return m_nativeFolder; }

  // Where the list found at the last Load went because it could not be
  // read at all; empty when it did not.
  const std::filesystem::path& GetListSetAside() const { return m_listSetAside; }
  // True when such a list could not be set aside either: it stands in the
  // list's place, and the list cannot be saved.
  bool IsListUnusable() const { return m_listUnusable; }
  // Why the list found at the last Load cannot be read while it stays in
  // its place (a link to a place not there now); empty when it can.
  const std::string& GetListUnreadable() const { return m_listUnreadable; }

  bool HasRestorableProfile(std::string_view name) const;
  bool CreateProfile(std::string_view name);
  // Why the last CreateProfile failed, in the system's own words ("No space
  // left on device"); empty when that is not known.
  const std::string& GetCreateFailure() const { return m_createFailure; }
  bool AddProfile(std::string_view name);
  bool SelectProfile(std::string_view name);
  bool DeleteProfile(std::string_view name, bool deleteFile);
  bool DeleteSelectedProfile(bool deleteFile);

 private:
  // The list's own spelling of name, or null.
  const NoCaseString* Find(std::string_view name) const;
  void RemoveName(std::string_view name);
  void RemoveProfileFile(std::string_view name) const;
  bool SaveCurrent();
  bool LoadCurrent();

  TeskPath m_folder;
  std::filesystem::path m_nativeFolder;
  ProfileListHost* m_host = nullptr;
  std::vector<NoCaseString> m_names;
  NoCaseString m_selected;
  std::filesystem::path m_listSetAside;
  bool m_listUnusable = false;
  std::string m_listUnreadable;
  std::string m_createFailure;
};

}  // namespace tesk
