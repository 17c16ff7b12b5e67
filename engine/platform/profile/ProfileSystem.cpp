#include "engine/platform/profile/ProfileSystem.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/platform/profile/ProfileText.h"
#include "engine/platform/profile/ProfileUIMediatorBase.h"

namespace tesk {
namespace {

// No player's profile comes near this; a larger file is taken as damaged.
constexpr std::uintmax_t kMaxProfileFileSize = 16u << 20;
constexpr char kProfileFolderAlias[] = "ProfileDataPath";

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

// What follows the file's own name in its copy's name (".bad", ".bad2").
std::string AsideSuffix(const std::filesystem::path& file, const std::filesystem::path& aside) {
  const std::string whole = aside.string();
  const std::string base = file.string();
  return whole.size() > base.size() ? whole.substr(base.size()) : std::string(".bad");
}

}  // namespace

struct ProfileSystem::Connections {
  boost::signals2::scoped_connection saveProfile;
  boost::signals2::scoped_connection chunkRequested;
};

ProfileSystem::ProfileSystem()
    : m_ownDirectory(std::make_unique<ManagerDirectory>()),
      m_subsystems(m_ownDirectory.get()),
      m_creators(&GetProfileChunkCreators()),
      m_connections(std::make_unique<Connections>()) {
  m_connections->saveProfile = EventSystem::Get().RegisterHandler(
      "SaveProfile", [this](const NamedParams&) { SaveCurrentProfile(); });
}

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
  m_mediator.reset();
  m_list.reset();
}

std::filesystem::path ProfileSystem::ResolveNativeFolder() const {
  PlatformFileSystem* files = GetFileSystem();
  if (!files) return {};
  return files->GetRealPath(TeskPath(kProfileFolderAlias, ""));
}

void ProfileSystem::Startup() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_nativeFolder.empty()) m_nativeFolder = ResolveNativeFolder();
  if (m_nativeFolder.empty())
    ProfileLogError("The profile folder (ProfileDataPath) has no place on disk; players "
                    "cannot be listed or saved.");
  m_list = std::make_unique<ProfileList>(TeskPath(kProfileFolderAlias, ""), m_nativeFolder, this);
  if (!m_list->GetListSetAside().empty())
    Tell(ProfileNotice::Kind::kListSetAside, "", m_list->GetListSetAside());
  else if (m_list->IsListUnusable())
    Tell(ProfileNotice::Kind::kListUnusable, "", m_nativeFolder / ProfileList::kListFileName);
  m_mediator = std::make_unique<ProfileUIMediatorBase>(m_list.get());
  ReadProfile(SelectedName());
  m_connections->chunkRequested = EventSystem::Get().RegisterHandler(
      "OnSubsystemStartupProfileRequested", [this](const NamedParams& params) {
        std::string name;
        if (params.Get("Name", &name) != NamedParams::kFound) return;
        OnSubsystemStartupProfileRequested(name);
      });
}

void ProfileSystem::AfterPreload() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseReadingFile();
  for (const auto& [name, header] : m_chunkHeaders)
    if (!header.read)
      ProfileLogWarning(
          ProfileFormat("Chunk data found for subsystem '%s' which was not read.", name.c_str()));
  m_startupReadingFinished = true;
}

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

void ProfileSystem::CloseReadingFile() {
  m_readingBytes.clear();
  m_readingBytes.shrink_to_fit();
  m_readingOpen = false;
}

bool ProfileSystem::IsReadingFileOpen() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_readingOpen;
}

std::map<std::string, ProfileChunkHeader> ProfileSystem::GetChunkHeaders() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_chunkHeaders;
}

// --- saving --------------------------------------------------------------------

bool ProfileSystem::WriteChunk(const std::string& name, const std::string& playerName,
                               ProfileFileBuilder& file) {
  SubsystemImplementation* implementation = m_subsystems->FindImplementation(name);
  if (!implementation) return false;
  std::unique_ptr<ProfileChunk> chunk = m_creators->Create(name);
  if (!chunk) return false;
  ProfileOutput data;
  try {
    chunk->Write(implementation, data);
  } catch (const std::exception& e) {
    ProfileLogError(ProfileFormat("Profile '%s': writing the chunk of subsystem '%s' failed (%s); "
                                  "the chunk is left out of the file.",
                                  playerName.c_str(), name.c_str(), e.what()));
    return false;
  }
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
  if (name.empty() || !m_list) return false;
  std::string problem;
  if (!CleanProfileName(name, nullptr, &problem) || MakeProfileFileName(name).empty()) {
    ProfileLogError(ProfileFormat("Cannot save profile '%s': %s.", name.c_str(),
                                  problem.empty() ? "not a usable player name" : problem.c_str()));
    return false;
  }
  if (m_nativeFolder.empty()) return false;
  ProfileFileBuilder file;
  for (const std::string& subsystem : m_subsystems->GetStartOrder())
    WriteChunk(subsystem, name, file);
  const std::filesystem::path target = m_list->GetNativeProfilePath(name);
  std::string why;
  if (!WriteFileAtomically(target, file.Bytes(), &why)) {
    ProfileLogError(ProfileFormat("Could not save profile '%s' to %s: %s", name.c_str(),
                                  m_list->GetProfilePath(name).ToString().c_str(), why.c_str()));
    Tell(ProfileNotice::Kind::kCannotSave, name, target);
    return false;
  }
  return true;
}

bool ProfileSystem::SaveCurrentProfile() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return SaveProfile(SelectedName());
}

// --- reading -------------------------------------------------------------------

bool ProfileSystem::SetAside(const std::filesystem::path& file, const std::string& shownName,
                             const std::string& why) {
  const std::filesystem::path aside = FreeAsidePath(file);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    ProfileLogError(ProfileFormat("Profile file %s %s; it could not be set aside: %s.",
                                  shownName.c_str(), why.c_str(), ec.message().c_str()));
    return false;
  }
  ProfileLogError(ProfileFormat("Profile file %s %s; it was set aside as %s%s.", shownName.c_str(),
                                why.c_str(), shownName.c_str(), AsideSuffix(file, aside).c_str()));
  if (file == m_readingPath) m_readingKeptAside = true;
  Tell(ProfileNotice::Kind::kSetAside, m_readingPlayer, aside);
  return true;
}

std::string ProfileSystem::KeepCopyOfReadingFile() {
  if (m_readingKeptAside || m_readingPath.empty() || !m_readingOpen) return {};
  const std::string shown =
      m_list ? m_list->GetProfilePath(m_readingPlayer).ToString() : m_readingPath.string();
  const std::filesystem::path aside = FreeAsidePath(m_readingPath);
  std::string error;
  if (!WriteFileAtomically(aside, m_readingBytes, &error))
    return ProfileFormat("No copy of the file could be kept: %s", error.c_str());
  m_readingKeptAside = true;
  Tell(ProfileNotice::Kind::kSetAside, m_readingPlayer, aside);
  return ProfileFormat("A copy of the file as it was is kept as %s%s.", shown.c_str(),
                       AsideSuffix(m_readingPath, aside).c_str());
}

void ProfileSystem::Tell(ProfileNotice::Kind kind, const std::string& player,
                         const std::filesystem::path& place) {
  if (kind == ProfileNotice::Kind::kCannotSave) {
    // Once for each place: every later save there fails the same way.
    if (std::find(m_toldCannotSave.begin(), m_toldCannotSave.end(), place) != m_toldCannotSave.end())
      return;
    m_toldCannotSave.push_back(place);
  }
  m_notices.push_back({kind, player, place.string()});
}

bool ProfileSystem::CheckCanSave() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const std::string name = SelectedName();
  if (name.empty() || !m_list || m_nativeFolder.empty()) return true;
  const std::filesystem::path target = m_list->GetNativeProfilePath(name);
  if (target.empty()) return true;
  std::error_code ec;
  std::string why;
  if (std::filesystem::is_directory(target, ec)) {
    why = "a folder stands in its place";
  } else {
    // A small file beside it shows whether the folder takes new files (a
    // save writes a new file and renames it over the old one).
    if (!CanWriteBeside(target, &why) && why.empty()) why = "the folder takes no new file";
  }
  if (why.empty()) return true;
  ProfileLogError(ProfileFormat("Profile '%s' cannot be saved to %s: %s", name.c_str(),
                                target.string().c_str(), why.c_str()));
  Tell(ProfileNotice::Kind::kCannotSave, name, target);
  return false;
}

std::vector<ProfileNotice> ProfileSystem::TakeNotices() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return std::exchange(m_notices, {});
}

bool ProfileSystem::ReadProfile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseReadingFile();
  m_chunkHeaders.clear();
  m_readingPlayer = name;
  m_readingPath.clear();
  m_readingKeptAside = false;
  if (name.empty() || !m_list || m_nativeFolder.empty()) return false;
  const std::filesystem::path path = m_list->GetNativeProfilePath(name);
  m_readingPath = path;
  if (path.empty()) {
    ProfileLogError(ProfileFormat("Profile '%s' cannot be read: not a usable player name.",
                                  name.c_str()));
    return false;
  }
  const std::string shown = m_list->GetProfilePath(name).ToString();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;  // no file for this player
  if (size > kMaxProfileFileSize) {
    SetAside(path, shown, ProfileFormat("is %ju bytes long, far more than a profile holds", size));
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    ProfileLogError(ProfileFormat("Could not read profile file %s.", shown.c_str()));
    return false;
  }
  in.close();

  ProfileFileLayout layout = ParseProfileFile(bytes);
  m_readingBytes = std::move(bytes);
  m_readingOpen = true;
  if (!layout.hasVersion || layout.version != kProfileFileVersion) {
    ProfileLogWarning(
        ProfileFormat("Tried to read profile '%s' which is version '%u', current version is '%u'.",
                      name.c_str(), layout.version, kProfileFileVersion));
    // Kept apart so that the next save of this player cannot destroy it.
    SetAside(path, shown,
             layout.hasVersion ? ProfileFormat("is of version %u", layout.version)
                               : ProfileFormat("is damaged (%s)", layout.damage.c_str()));
    return false;
  }
  for (const std::string& duplicate : layout.duplicates)
    ProfileLogError(ProfileFormat(
        "Duplicate profile chunk data for subsystem '%s' in profile '%s'; the first one is used.",
        duplicate.c_str(), name.c_str()));
  m_chunkHeaders = std::move(layout.chunks);
  if (!layout.damage.empty() &&
      SetAside(path, shown, ProfileFormat("is damaged (%s)", layout.damage.c_str()))) {
    // The chunks before the damage go back into a sound file, so the player
    // keeps them even if nothing is saved before the program ends.
    ProfileFileBuilder repaired;
    std::vector<std::pair<std::size_t, std::string>> inFileOrder;
    for (const auto& [chunkName, header] : m_chunkHeaders)
      inFileOrder.emplace_back(header.position, chunkName);
    std::sort(inFileOrder.begin(), inFileOrder.end());
    for (const auto& [position, chunkName] : inFileOrder) {
      const ProfileChunkHeader& header = m_chunkHeaders.at(chunkName);
      repaired.AddChunk(chunkName, header.version,
                        std::string_view(m_readingBytes).substr(header.position, header.size));
    }
    std::string why;
    if (!WriteFileAtomically(path, repaired.Bytes(), &why))
      ProfileLogError(ProfileFormat("Could not write the sound part of %s back: %s", shown.c_str(),
                                    why.c_str()));
  }
  return true;
}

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
  auto it = m_chunkHeaders.find(name);
  if (it == m_chunkHeaders.end()) return;
  ProfileChunkHeader& header = it->second;
  header.read = true;
  const std::string player = SelectedName();
  if (chunk->GetVersion() != header.version) {
    ProfileLogWarning(ProfileFormat("Profile '%s' had old version of profile data for subsystem "
                                    "profile chunk '%s', skipping read.",
                                    player.c_str(), name.c_str()));
    // The next save writes the defaults over that chunk.
    const std::string copy = KeepCopyOfReadingFile();
    if (!copy.empty())
      ProfileLogError(ProfileFormat("Profile '%s': the chunk of subsystem '%s' is of version %u, "
                                    "not %u. %s",
                                    player.c_str(), name.c_str(), header.version,
                                    chunk->GetVersion(), copy.c_str()));
    return;
  }
  ProfileInput input(std::string_view(m_readingBytes).substr(header.position, header.size));
  bool accepted = false;
  std::string problem;
  try {
    accepted = chunk->Read(implementation, input);
  } catch (const std::exception& e) {
    problem = ProfileFormat("reading failed: %s", e.what());
  }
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
  // The next save writes the defaults over that chunk.
  const std::string copy = KeepCopyOfReadingFile();
  ProfileLogError(ProfileFormat("Profile '%s': the chunk of subsystem '%s' could not be read (%s); "
                                "the subsystem keeps its defaults.%s%s",
                                player.c_str(), name.c_str(), problem.c_str(),
                                copy.empty() ? "" : " ", copy.c_str()));
  ApplyDefaults(name);
}

void ProfileSystem::OnSubsystemStartupProfileRequested(const std::string& subsystemName) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (subsystemName.empty()) return;
  const std::string player = SelectedName();
  if (player.empty()) return;
  if (!m_readingOpen) {
    ProfileLogError(ProfileFormat("Subsystem '%s' asked for profile chunk (current profile is "
                                  "'%s'), but the file is not open for reading.",
                                  subsystemName.c_str(), player.c_str()));
    return;
  }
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
  if (m_startupReadingFinished) {
    for (const std::string& subsystem : m_subsystems->GetStartOrder()) {
      ApplyDefaults(subsystem);
      ReadChunk(subsystem);
    }
    CloseReadingFile();
  }
  return true;
}

bool ProfileSystem::ApplyDefaultsToAllAndSave() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const std::string& subsystem : m_subsystems->GetStartOrder())
    if (m_creators->Has(subsystem)) ApplyDefaults(subsystem);
  return SaveCurrentProfile();
}

// --- mediator ------------------------------------------------------------------

void ProfileSystem::SetMediator(ProfileUIMediatorBase* mediator) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_mediator.reset(mediator);
}

void ProfileSystem::StartProfileUI() {
  if (m_mediator) m_mediator->OnShow();
}

// --- program wiring ----------------------------------------------------------

void RequestStartupProfileChunk(const std::string& subsystemName) {
  NamedParams params;
  params.Set("Name", subsystemName);
  EventSystem::Get().FireEvent("OnSubsystemStartupProfileRequested", &params);
}

}  // namespace tesk
