#pragma once
// ProfileSystem: the subsystem "The Profile System". It owns the player list
// (ProfileList), the profile dialogs' mediator, and, during start-up, the
// selected player's profile file in memory, from which each subsystem that
// keeps player data has its chunk read when it fires
// "OnSubsystemStartupProfileRequested" with "Name" = its subsystem name
// (RequestStartupProfileChunk does that). After the preload phase the file
// is dropped; chunks nobody asked for (of a subsystem that did not ask, or
// of none this program has) are reported, and every save writes them back
// as they were stored.
//
// Saving serialises every chunk in memory (subsystems in start order) and
// keeps only complete chunks; each player's file on disk is a PlayerFile
// (PlayerFile.h), which reads it, writes it atomically (a failed save
// answers false and leaves the old file), keeps its copies and repairs it.
// Each chunk reads from a view of exactly its stored bytes; a chunk that
// reads short or long, rejects its values or is of another version is
// logged and its subsystem keeps its defaults, and the player's file keeps
// a copy of itself as it was (or, without room for one, that chunk's stored
// bytes for every save).
//
// What the player must learn (a file or part of it kept aside or left
// alone, a missing file with a copy beside it, a profile that cannot be
// saved, told once per place) is queued as a ProfileNotice; the game takes
// the queue with TakeNotices and shows it.
//
//   ProfileSystem* profiles = GetProfileSystem();
//   if (profiles) profiles->SaveCurrentProfile();
//   EventSystem::Get().FireEvent("SaveProfile");   // the same, loosely

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileNotice.h"

namespace tesk {

class PlayerFile;
class ProfileChunkCreators;
class ProfileUIMediatorBase;

// How the profile system sees the rest of the program: the subsystems in
// start order and their implementations. The default one asks the subsystem
// manager.
class ProfileSubsystemDirectory {
 public:
  virtual ~ProfileSubsystemDirectory() = default;
  virtual std::vector<std::string> GetStartOrder() const = 0;
  virtual SubsystemImplementation* FindImplementation(std::string_view name) const = 0;
};

// A save that failed: whose, where, and why.
struct ProfileSaveProblem {
  std::string player;
  std::string place;  // the player's file (native path)
  std::string why;
};

class ProfileSystem : public SubsystemImplementation, public ProfileListHost {
 public:
  // The program's profile system: subsystems from the subsystem manager,
  // the global chunk creators, the folder behind "ProfileDataPath".
  ProfileSystem();
  // A profile system over the given subsystems, creators and native profile
  // folder (tests, tools). The pointers must outlive it.
  ProfileSystem(const ProfileSubsystemDirectory* subsystems, const ProfileChunkCreators* creators,
                std::filesystem::path nativeFolder);
  ~ProfileSystem() override;

  // --- subsystem steps ------------------------------------------------------
  void Startup() override;
  void Preload() override {}
  void AfterPreload() override;
  void BeginShutdown() override;
  void Shutdown() override;
  void Update() override {}

  // --- profiles -------------------------------------------------------------
  bool SaveProfile(const std::string& name);
  bool SaveCurrentProfile() override;
  // Opens the player's file and finds its chunks. False when the file is
  // missing, unreadable, too short or of another version.
  bool ReadProfile(const std::string& name);
  // Reads the selected player's profile into every subsystem (after
  // start-up; during start-up only the chunks are found). On failure no
  // subsystem is touched.
  bool LoadCurrentProfile() override;
  bool ApplyDefaultsToAllAndSave() override;
  // The subsystems in start order that keep a chunk.
  std::vector<std::string> ChunksOfASave() const override;
  std::string WhyNotSaved() const override;

  // The handler of "OnSubsystemStartupProfileRequested".
  void OnSubsystemStartupProfileRequested(const std::string& subsystemName);

  // Takes ownership of mediator, deleting the current one.
  void SetMediator(ProfileUIMediatorBase* mediator);
  ProfileUIMediatorBase* GetMediator() const { return m_mediator.get(); }
  void StartProfileUI();

  ProfileList* GetProfileList() const { return m_list.get(); }
  bool IsReadingFileOpen() const;
  bool HasStartupReadingFinished() const { return m_startupReadingFinished; }
  // The chunks found in the file being read, by exact name.
  std::map<std::string, ProfileChunkHeader> GetChunkHeaders() const;

  // Whether the selected player's file can be written where it lies (not a
  // folder, in a folder that takes a new file); when not, the player is told
  // (once for that place). True without a selected player.
  bool CheckCanSave();
  // What the player must be told, oldest first; the queue is emptied.
  // Any thread.
  std::vector<ProfileNotice> TakeNotices();
  // The last save, when it failed (empty player otherwise).
  ProfileSaveProblem GetLastSaveProblem() const;

 private:
  struct Connections;

  std::string SelectedName() const;
  // The player's file, made on first use; it keeps what it holds for the
  // saves while the program runs.
  PlayerFile& FileOf(const std::string& name);
  void CloseReadingFile();
  void ApplyDefaults(const std::string& name);
  void ReadChunk(const std::string& name);
  // The chunks of the file being read that no subsystem read are written
  // back as stored by every save; `tell` logs each.
  void HoldUnreadChunks(bool tell);
  bool WriteChunk(const std::string& name, const std::string& playerName,
                  ProfileFileBuilder& file);
  void Tell(const ProfileNotice& notice);
  // Tells each listed player whose file is missing while a copy of it lies
  // beside it (one walk of the folder for them all).
  void TellMissingFiles();
  std::filesystem::path ResolveNativeFolder() const;

  std::map<std::string, ProfileChunkHeader> m_chunkHeaders;
  std::unique_ptr<ProfileList> m_list;
  std::unique_ptr<ProfileUIMediatorBase> m_mediator;
  std::map<NoCaseString, std::unique_ptr<PlayerFile>> m_files;
  // The file being read (its bytes open), or null.
  PlayerFile* m_reading = nullptr;
  std::vector<ProfileNotice> m_notices;
  std::vector<std::filesystem::path> m_toldCannotSave;
  ProfileSaveProblem m_lastSaveProblem;
  bool m_startupReadingFinished = false;

  std::unique_ptr<ProfileSubsystemDirectory> m_ownDirectory;
  const ProfileSubsystemDirectory* m_subsystems = nullptr;
  const ProfileChunkCreators* m_creators = nullptr;
  std::filesystem::path m_nativeFolder;
  mutable std::recursive_mutex m_lock;
  std::unique_ptr<Connections> m_connections;
};

// The running profile system (the subsystem's implementation), or null.
ProfileSystem* GetProfileSystem();

// Fires "OnSubsystemStartupProfileRequested" with "Name" = subsystemName; a
// subsystem with a profile chunk calls it from its start-up or preload step.
void RequestStartupProfileChunk(const std::string& subsystemName);

}  // namespace tesk
