#pragma once
// ProfileSystem: the subsystem "The Profile System". It owns the player list
// (ProfileList), the profile dialogs' mediator, and, during start-up, the
// selected player's profile file in memory, from which each subsystem that
// keeps player data has its chunk read when it fires
// "OnSubsystemStartupProfileRequested" with "Name" = its subsystem name
// (RequestStartupProfileChunk does that). After the preload phase the file
// is dropped and chunks nobody asked for are reported.
//
// Saving serialises every chunk in memory (subsystems in start order), keeps
// only complete chunks and replaces the player's file atomically: a failed
// save answers false and leaves the old file. Reading checks every length
// against the file; a damaged file is set aside as "<file>.bad" and the
// chunks found before the damage are written back as a sound file. A file
// of another version is set aside too, so no later save can destroy it.
// Each chunk reads from a view of exactly its stored bytes; a chunk that
// reads short or long, rejects its values or is of another version is
// logged and its subsystem keeps its defaults, and a copy of the file as it
// was is kept beside it ("<file>.bad"), since the next save writes those
// defaults. A copy never replaces an earlier one ("<file>.bad2", ...).
//
// What the player must learn (a file or part of it kept aside, a profile
// that cannot be saved, told once per place) is queued as a ProfileNotice;
// the game takes the queue with TakeNotices and shows it.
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

#include "engine/core/app/Subsystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileList.h"

namespace tesk {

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

struct ProfileNotice {
  enum class Kind {
    kSetAside,    // the player's file, or a part of it, could not be read; a copy is kept
    kCannotSave,  // the player's progress could not be written
    kListSetAside,  // the list of players could not be read; it is kept (place: the copy)
    kListUnusable,  // the list of players can be neither read nor replaced (place: the list)
  };
  Kind kind = Kind::kSetAside;
  std::string player;  // empty for the list's notices
  std::string place;  // the copy kept, or the file that could not be written (native path)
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

 private:
  struct Connections;

  std::string SelectedName() const;
  void CloseReadingFile();
  void ApplyDefaults(const std::string& name);
  void ReadChunk(const std::string& name);
  bool WriteChunk(const std::string& name, const std::string& playerName,
                  ProfileFileBuilder& file);
  bool SetAside(const std::filesystem::path& file, const std::string& shownName,
                const std::string& why);
  // Keeps the file being read, as it was read, beside the player's file
  // (once for each reading) and tells the player; answers a sentence for
  // the log, empty when a copy was kept already.
  std::string KeepCopyOfReadingFile();
  void Tell(ProfileNotice::Kind kind, const std::string& player, const std::filesystem::path& place);
  std::filesystem::path ResolveNativeFolder() const;

  std::map<std::string, ProfileChunkHeader> m_chunkHeaders;
  std::unique_ptr<ProfileList> m_list;
  std::unique_ptr<ProfileUIMediatorBase> m_mediator;
  std::string m_readingBytes;
  bool m_readingOpen = false;
  // The player and file the reading bytes came from; whether they are kept
  // aside already.
  std::string m_readingPlayer;
  std::filesystem::path m_readingPath;
  bool m_readingKeptAside = false;
  std::vector<ProfileNotice> m_notices;
  std::vector<std::filesystem::path> m_toldCannotSave;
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
