/*
 * Runs the profile subsystem: Startup loads the player list, queues the list and missing-file
 * notices, opens the selected player's file, and then serves each
 * "OnSubsystemStartupProfileRequested" by applying defaults and reading that chunk. AfterPreload
 * marks unread chunks to be written back as stored and closes the file; later, LoadCurrentProfile
 * reads every subsystem at once. Saving walks the start order, copying held chunks and serialising
 * the rest, then appends held chunks of unknown subsystems. Every notice passes through Tell.
 * Methods touching shared state take a recursive mutex, so one locked method may call another.
 */
#include "engine/platform/profile/ProfileSystem.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/platform/profile/PlayerFile.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/platform/profile/ProfileText.h"
#include "engine/platform/profile/ProfileUIMediatorBase.h"

namespace tesk {
namespace {

// Used with an empty relative part to name the profile folder itself, for the list and for every
// PlayerFile.
constexpr char kProfileFolderAlias[] = "ProfileDataPath";

// The directory of the program-wide constructor: each call asks the subsystem manager again, so
// nothing is cached.
class ManagerDirectory : public ProfileSubsystemDirectory {
 public:
  std::vector<std::string> GetStartOrder() const override {
    std::vector<std::string> names;
    for (const SubsystemBaseParent* subsystem : GetSubsystemManager().GetStartList())
      names.push_back(subsystem->GetName());
    return names;
  }
  SubsystemImplementation* FindImplementation(std::string_view name) const override {
    return GetSubsystemManager().FindSubsystemByName(name);
  }
};

}  // namespace

// Declared only in the header, so the boost types stay in this file; each scoped_connection
// disconnects its handler when destroyed.
struct ProfileSystem::Connections {
  boost::signals2::scoped_connection saveProfile;
  boost::signals2::scoped_connection chunkRequested;
};

// m_subsystems may take m_ownDirectory.get() because members are initialised in declaration order
// and m_ownDirectory is declared first.
ProfileSystem::ProfileSystem()
    : m_ownDirectory(std::make_unique<ManagerDirectory>()),
      m_subsystems(m_ownDirectory.get()),
      m_creators(&GetProfileChunkCreators()),
      m_connections(std::make_unique<Connections>()) {
  // Registered at construction, before Startup: until then m_list is null and a "SaveProfile"
  // event makes SaveProfile return false.
  m_connections->saveProfile = EventSystem::Get().RegisterHandler(
      "SaveProfile", [this](const NamedParams&) { SaveCurrentProfile(); });
}

// Leaves m_ownDirectory empty and uses the caller's directory and creators; a non-empty
// nativeFolder keeps Startup from resolving the alias.
ProfileSystem::ProfileSystem(const ProfileSubsystemDirectory* subsystems,
                             const ProfileChunkCreators* creators,
                             std::filesystem::path nativeFolder)
    : m_subsystems(subsystems),
      m_creators(creators),
      m_nativeFolder(std::move(nativeFolder)),
      m_connections(std::make_unique<Connections>()) {
  m_connections->saveProfile = EventSystem::Get().RegisterHandler(
      "SaveProfile", [this](const NamedParams&) { SaveCurrentProfile(); });
}

ProfileSystem::~ProfileSystem() {
  // Handlers first, so no event reaches a half-destroyed system.
  m_connections.reset();
  // The mediator was built over m_list.get(), so it goes before the list.
  m_mediator.reset();
  m_list.reset();
  // m_reading points at an entry of m_files, so it is cleared before those files are destroyed.
  m_reading = nullptr;
  m_files.clear();
}

// Empty when there is no file system or no real path for the alias; Startup then logs, and reads
// and saves stop on the empty folder.
std::filesystem::path ProfileSystem::ResolveNativeFolder() const {
  PlatformFileSystem* files = GetFileSystem();
  if (!files) return {};
  return files->GetRealPath(TeskPath(kProfileFolderAlias, ""));
}

void ProfileSystem::Startup() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Resolves only when no folder was given to the constructor.
  if (m_nativeFolder.empty()) m_nativeFolder = ResolveNativeFolder();
  if (m_nativeFolder.empty())
    ProfileLogError("The profile folder (ProfileDataPath) has no place on disk; players "
                    "cannot be listed or saved.");
  m_list = std::make_unique<ProfileList>(TeskPath(kProfileFolderAlias, ""), m_nativeFolder, this);
  // At most one list notice is queued: set-aside comes before unusable, which comes before
  // unreadable.
  if (!m_list->GetListSetAside().empty())
    Tell({ProfileNotice::Kind::kListSetAside, "", m_list->GetListSetAside().string()});
  else if (m_list->IsListUnusable())
    Tell({ProfileNotice::Kind::kListUnusable, "", (m_nativeFolder / ProfileList::kListFileName).string()});
  else if (!m_list->GetListUnreadable().empty())
    Tell({ProfileNotice::Kind::kListUnreadable, "", (m_nativeFolder / ProfileList::kListFileName).string(),
          m_list->GetListUnreadable()});
  // Replaces any mediator given earlier through SetMediator.
  m_mediator = std::make_unique<ProfileUIMediatorBase>(m_list.get());
  TellMissingFiles();
  // The file is opened before the request handler exists, so every request the handler serves
  // finds the selected player's chunk headers already in place.
  ReadProfile(SelectedName());
  m_connections->chunkRequested = EventSystem::Get().RegisterHandler(
      "OnSubsystemStartupProfileRequested", [this](const NamedParams& params) {
        std::string name;
        // A request without a "Name" parameter is ignored.
        if (params.Get("Name", &name) != NamedParams::kFound) return;
        OnSubsystemStartupProfileRequested(name);
      });
}

void ProfileSystem::AfterPreload() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Runs before CloseReadingFile because HoldUnread is only called while the reading file is open;
  // true logs each unread chunk.
  HoldUnreadChunks(true);
  CloseReadingFile();
  // From here on LoadCurrentProfile reads every chunk itself instead of waiting for requests.
  m_startupReadingFinished = true;
}

void ProfileSystem::HoldUnreadChunks(bool tell) {
  // ReadChunk sets read even for a chunk it then refuses, so only chunks no subsystem asked for
  // are held here.
  for (const auto& [name, header] : m_chunkHeaders) {
    if (header.read) continue;
    if (tell)
      ProfileLogWarning(ProfileFormat("Chunk data found for subsystem '%s' which was not read.", name.c_str()));
    // What no subsystem read goes back into the file as it was stored.
    if (m_reading && m_reading->IsOpen()) {
      m_reading->HoldUnread(name);
      if (tell)
        ProfileLogInfo(ProfileFormat("Profile '%s': the chunk '%s' is written back as it was stored.",
                                     m_reading->Player().c_str(), name.c_str()));
    }
  }
}

// Drops the UI and the list but keeps the reading file and m_files; SelectedName becomes empty, so
// later saves return false.
void ProfileSystem::BeginShutdown() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_mediator.reset();
  m_list.reset();
}

void ProfileSystem::Shutdown() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseReadingFile();
}

std::string ProfileSystem::SelectedName() const {
  return m_list ? m_list->GetSelectedProfileName() : std::string();
}

PlayerFile& ProfileSystem::FileOf(const std::string& name) {
  // Keyed without regard to case, so "ann" and "Ann" share one PlayerFile, built with the name
  // given on first use.
  std::unique_ptr<PlayerFile>& file = m_files[NoCaseString(name)];
  if (!file)
    file = std::make_unique<PlayerFile>(TeskPath(kProfileFolderAlias, ""), m_nativeFolder, name,
                                        [this](const ProfileNotice& notice) { Tell(notice); });
  return *file;
}

void ProfileSystem::CloseReadingFile() {
  // Only the file's bytes are closed; the PlayerFile stays in m_files with what it keeps for later
  // saves.
  if (m_reading) m_reading->Close();
  m_reading = nullptr;
}

bool ProfileSystem::IsReadingFileOpen() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_reading && m_reading->IsOpen();
}

std::map<std::string, ProfileChunkHeader> ProfileSystem::GetChunkHeaders() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_chunkHeaders;
}

// --- saving --------------------------------------------------------------------

bool ProfileSystem::WriteChunk(const std::string& name, const std::string& playerName,
                               ProfileFileBuilder& file) {
  // Without an implementation or a creator, nothing is written and the chunk is absent from this
  // save.
  SubsystemImplementation* implementation = m_subsystems->FindImplementation(name);
  if (!implementation) return false;
  std::unique_ptr<ProfileChunk> chunk = m_creators->Create(name);
  if (!chunk) return false;
  ProfileOutput data;
  // A throwing chunk loses only its own chunk; the rest of the save goes on.
  try {
    chunk->Write(implementation, data);
  } catch (const std::exception& e) {
    ProfileLogError(ProfileFormat("Profile '%s': writing the chunk of subsystem '%s' failed (%s); "
                                  "the chunk is left out of the file.",
                                  playerName.c_str(), name.c_str(), e.what()));
    return false;
  }
  // Only the finished buffer reaches the builder, so a chunk is added whole or not at all.
  if (!file.AddChunk(name, chunk->GetVersion(), data.Bytes())) {
    ProfileLogError(ProfileFormat("Profile '%s': the chunk of subsystem '%s' cannot be stored "
                                  "(name or size out of range); it is left out of the file.",
                                  playerName.c_str(), name.c_str()));
    return false;
  }
  return true;
}

bool ProfileSystem::SaveProfile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Cleared first, so a save that succeeds or stops early leaves no old problem behind.
  m_lastSaveProblem = {};
  if (name.empty() || !m_list) return false;
  std::string problem;
  // CleanProfileName accepts "  Ann", but MakeProfileFileName refuses it because cleaning changes
  // it, so only names already in clean form are saved; in that case problem stays empty and the
  // generic text is logged.
  if (!CleanProfileName(name, nullptr, &problem) || MakeProfileFileName(name).empty()) {
    ProfileLogError(ProfileFormat("Cannot save profile '%s': %s.", name.c_str(),
                                  problem.empty() ? "not a usable player name" : problem.c_str()));
    return false;
  }
  // Without a folder the save fails quietly, with no log and no notice.
  if (m_nativeFolder.empty()) return false;
  PlayerFile& player = FileOf(name);
  ProfileFileBuilder file;
  // The same list is used again below to tell known subsystems from unknown ones.
  const std::vector<std::string> order = m_subsystems->GetStartOrder();
  for (const std::string& subsystem : order) {
    // A chunk read from the file but refused, with no copy of the file kept,
    // or one its subsystem never read: what was stored goes back, not the
    // values the subsystem plays with.
    if (const PlayerFile::StoredChunk* held = player.HeldChunk(subsystem))
      file.AddChunk(subsystem, held->version, held->data);
    else
      WriteChunk(subsystem, name, file);
  }
  // Then the chunks of subsystems this program does not have (a newer
  // game's), as they were stored.
  for (const auto& [chunk, held] : player.HeldChunks())
    if (std::find(order.begin(), order.end(), chunk) == order.end()) file.AddChunk(chunk, held.version, held.data);
  std::string why;
  // Every failure is logged and recorded in m_lastSaveProblem, but Tell lets the player learn of
  // it only once per place.
  if (!player.Save(file, &why)) {
    ProfileLogError(ProfileFormat("Could not save profile '%s' to %s: %s", name.c_str(),
                                  player.ShownPath().ToString().c_str(), why.c_str()));
    const std::filesystem::path target = player.Path();
    m_lastSaveProblem = {name, target.string(), why};
    Tell({ProfileNotice::Kind::kCannotSave, name, target.string()});
    return false;
  }
  return true;
}

bool ProfileSystem::SaveCurrentProfile() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Also what the "SaveProfile" event runs; with no selected player the empty name makes it return
  // false.
  return SaveProfile(SelectedName());
}

// --- reading -------------------------------------------------------------------

void ProfileSystem::Tell(const ProfileNotice& notice) {
  // kNoCopy notices for the same player and place fold into the one already queued: parts {"A"}
  // and then {"A","B"} leave one notice with {"A","B"}, and nothingKept is true if either was.
  if (notice.kind == ProfileNotice::Kind::kNoCopy) {
    // Each part written back as stored is told with the others of that
    // file: one notice.
    for (ProfileNotice& queued : m_notices) {
      if (queued.kind != notice.kind || queued.player != notice.player || queued.place != notice.place) continue;
      queued.nothingKept = queued.nothingKept || notice.nothingKept;
      for (const std::string& part : notice.unkeptParts)
        if (std::find(queued.unkeptParts.begin(), queued.unkeptParts.end(), part) == queued.unkeptParts.end())
          queued.unkeptParts.push_back(part);
      return;
    }
  }
  // m_toldCannotSave is never cleared, so a place is told once for the program's life, even after
  // TakeNotices has emptied the queue.
  if (notice.kind == ProfileNotice::Kind::kCannotSave) {
    // Once for each place: every later save there fails the same way.
    const std::filesystem::path place = notice.place;
    if (std::find(m_toldCannotSave.begin(), m_toldCannotSave.end(), place) != m_toldCannotSave.end())
      return;
    m_toldCannotSave.push_back(place);
  }
  m_notices.push_back(notice);
}

void ProfileSystem::TellMissingFiles() {
  if (!m_list || m_nativeFolder.empty()) return;
  std::vector<std::string> players;
  players.reserve(m_list->GetNames().size());
  // The list keeps names without regard to case; PlayerFile takes plain strings.
  for (const NoCaseString& name : m_list->GetNames()) players.push_back(name.str());
  const TeskPath folder(kProfileFolderAlias, "");
  for (const auto& [name, copy] : PlayerFile::CopiesOfMissingFiles(m_nativeFolder, players, ChunksOfASave())) {
    ProfileLogError(ProfileFormat("The profile of '%s' (%s) is missing; a copy of it lies at %s.", name.c_str(),
                                  PlayerFile::Join(folder, MakeProfileFileName(name)).ToString().c_str(),
                                  copy.string().c_str()));
    Tell({ProfileNotice::Kind::kMissing, name, copy.string()});
  }
}

// Empty when either the directory or the creators is missing; otherwise only subsystems that have
// both a creator and an implementation.
std::vector<std::string> ProfileSystem::ChunksOfASave() const {
  std::vector<std::string> chunks;
  if (!m_subsystems || !m_creators) return chunks;
  for (const std::string& subsystem : m_subsystems->GetStartOrder())
    if (m_creators->Has(subsystem) && m_subsystems->FindImplementation(subsystem)) chunks.push_back(subsystem);
  return chunks;
}

bool ProfileSystem::CheckCanSave() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const std::string name = SelectedName();
  // True whenever there is nothing to check, so no player, no list or no folder counts as savable.
  if (name.empty() || !m_list || m_nativeFolder.empty()) return true;
  PlayerFile& file = FileOf(name);
  std::string why;
  if (file.CheckWritable(&why)) return true;
  const std::filesystem::path target = file.Path();
  ProfileLogError(ProfileFormat("Profile '%s' cannot be saved to %s: %s", name.c_str(),
                                target.string().c_str(), why.c_str()));
  // Uses the same once-per-place rule as a failed save, so checking and then failing at one place
  // tells the player once.
  Tell({ProfileNotice::Kind::kCannotSave, name, target.string()});
  return false;
}

std::vector<ProfileNotice> ProfileSystem::TakeNotices() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Hands over the queue and leaves it empty in one locked step, so no notice is lost or shown
  // twice.
  return std::exchange(m_notices, {});
}

ProfileSaveProblem ProfileSystem::GetLastSaveProblem() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_lastSaveProblem;
}

std::string ProfileSystem::WhyNotSaved() const { return GetLastSaveProblem().why; }

bool ProfileSystem::ReadProfile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Closed and cleared first, so a failed read leaves no old headers for ReadChunk.
  CloseReadingFile();
  m_chunkHeaders.clear();
  if (name.empty() || !m_list || m_nativeFolder.empty()) return false;
  PlayerFile& file = FileOf(name);
  // Set before Open, so when Open fails the headers stay empty and each ReadChunk finds nothing to
  // read.
  m_reading = &file;
  // A file of another version stays open without chunks: subsystems asking
  // during start-up get their defaults.
  const bool read = file.Open();
  // The headers are copied, so their read flags belong to this system.
  if (read) m_chunkHeaders = file.Layout().chunks;
  return read;
}

// Makes a fresh chunk object per call, as WriteChunk does; an exception is logged and not passed
// on.
void ProfileSystem::ApplyDefaults(const std::string& name) {
  SubsystemImplementation* implementation = m_subsystems->FindImplementation(name);
  if (!implementation) return;
  std::unique_ptr<ProfileChunk> chunk = m_creators->Create(name);
  if (!chunk) return;
  try {
    chunk->SetDefaults(implementation);
  } catch (const std::exception& e) {
    ProfileLogError(ProfileFormat("Setting the profile defaults of subsystem '%s' failed (%s).",
                                  name.c_str(), e.what()));
  }
}

void ProfileSystem::ReadChunk(const std::string& name) {
  SubsystemImplementation* implementation = m_subsystems->FindImplementation(name);
  if (!implementation) return;
  std::unique_ptr<ProfileChunk> chunk = m_creators->Create(name);
  if (!chunk) return;
  // With no header or no open file, the subsystem keeps what ApplyDefaults gave it, since both
  // callers apply defaults first.
  auto it = m_chunkHeaders.find(name);
  if (it == m_chunkHeaders.end() || !m_reading || !m_reading->IsOpen()) return;
  ProfileChunkHeader& header = it->second;
  // Marked before any check, so a refused or failing chunk is not also held by HoldUnreadChunks;
  // Refused deals with it.
  header.read = true;
  const std::string player = SelectedName();
  // Any version difference skips the read; the caller has already applied the defaults.
  if (chunk->GetVersion() != header.version) {
    ProfileLogWarning(ProfileFormat("Profile '%s' had old version of profile data for subsystem "
                                    "profile chunk '%s', skipping read.",
                                    player.c_str(), name.c_str()));
    // The next save would write the defaults over that chunk: the file keeps
    // a copy of itself first, or the chunk as stored.
    const std::string copy = m_reading->Refused(name);
    if (!copy.empty())
      ProfileLogError(ProfileFormat("Profile '%s': the chunk of subsystem '%s' is of version %u, "
                                    "not %u. %s",
                                    player.c_str(), name.c_str(), header.version,
                                    chunk->GetVersion(), copy.c_str()));
    return;
  }
  // The input sees exactly the stored bytes: position 40 and size 12 give bytes 40..51, so reading
  // a thirteenth byte fails instead of running into the next chunk.
  ProfileInput input(m_reading->Bytes().substr(header.position, header.size));
  bool accepted = false;
  std::string problem;
  try {
    accepted = chunk->Read(implementation, input);
  } catch (const std::exception& e) {
    problem = ProfileFormat("reading failed: %s", e.what());
  }
  // Checked in order: overrun, then leftover bytes, then rejection. A chunk that reads 10 of its
  // 12 bytes is reported as leaving 2 unread, even when Read returned true.
  if (problem.empty()) {
    if (input.Failed())
      problem = ProfileFormat("it reads past its %u stored bytes", header.size);
    else if (input.Remaining() != 0)
      problem = ProfileFormat("it leaves %zu of its %u stored bytes unread", input.Remaining(),
                              header.size);
    else if (!accepted)
      problem = "its values were rejected";
  }
  if (problem.empty()) return;
  // The next save would write the defaults over that chunk: the file keeps a
  // copy of itself first, or the chunk as stored.
  const std::string copy = m_reading->Refused(name);
  ProfileLogError(ProfileFormat("Profile '%s': the chunk of subsystem '%s' could not be read (%s); "
                                "the subsystem keeps its defaults.%s%s",
                                player.c_str(), name.c_str(), problem.c_str(),
                                copy.empty() ? "" : " ", copy.c_str()));
  // Applied again because Read may have changed part of the subsystem before it failed or was
  // refused.
  ApplyDefaults(name);
}

void ProfileSystem::OnSubsystemStartupProfileRequested(const std::string& subsystemName) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (subsystemName.empty()) return;
  const std::string player = SelectedName();
  if (player.empty()) return;
  // IsReadingFileOpen locks again; the mutex is recursive, so this works inside the lock.
  if (!IsReadingFileOpen()) {
    ProfileLogError(ProfileFormat("Subsystem '%s' asked for profile chunk (current profile is "
                                  "'%s'), but the file is not open for reading.",
                                  subsystemName.c_str(), player.c_str()));
    return;
  }
  // Defaults come first, so a chunk that is absent or refused leaves the subsystem at its
  // defaults.
  ApplyDefaults(subsystemName);
  ReadChunk(subsystemName);
}

bool ProfileSystem::LoadCurrentProfile() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!ReadProfile(SelectedName())) {
    // A file of another version stays in memory only while start-up reading
    // still serves subsystems from it.
    if (m_startupReadingFinished) CloseReadingFile();
    return false;
  }
  // Before AfterPreload the subsystems read their chunks by request, so only the headers are found
  // here.
  if (m_startupReadingFinished) {
    for (const std::string& subsystem : m_subsystems->GetStartOrder()) {
      ApplyDefaults(subsystem);
      ReadChunk(subsystem);
    }
    // false: a reload logs nothing, but chunks still unread are held again for the saves.
    HoldUnreadChunks(false);
    CloseReadingFile();
  }
  return true;
}

bool ProfileSystem::ApplyDefaultsToAllAndSave() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A new player: nothing of an earlier file of that name is written back.
  if (const std::string name = SelectedName(); !name.empty()) FileOf(name).StartAfresh();
  for (const std::string& subsystem : m_subsystems->GetStartOrder())
    if (m_creators->Has(subsystem)) ApplyDefaults(subsystem);
  return SaveCurrentProfile();
}

// --- mediator ------------------------------------------------------------------

void ProfileSystem::SetMediator(ProfileUIMediatorBase* mediator) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The reset deletes the previous mediator, including the one Startup made.
  m_mediator.reset(mediator);
}

void ProfileSystem::StartProfileUI() {
  // Takes no lock, unlike SetMediator.
  if (m_mediator) m_mediator->OnShow();
}

// --- program wiring ----------------------------------------------------------

void RequestStartupProfileChunk(const std::string& subsystemName) {
  // Goes through the event system, so it reaches the profile system only after Startup has
  // registered the handler; earlier requests go unanswered.
  NamedParams params;
  params.Set("Name", subsystemName);
  EventSystem::Get().FireEvent("OnSubsystemStartupProfileRequested", &params);
}

}  // namespace tesk
