#include "engine/platform/profile/ProfileList.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/core/SafeWrite.h"
#include "engine/platform/profile/PlayerFile.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/platform/profile/ProfileText.h"

namespace tesk {
namespace {

constexpr std::uintmax_t kMaxListFileSize = 1u << 20;

}  // namespace

ProfileList::ProfileList(TeskPath folder, std::filesystem::path nativeFolder,
                         ProfileListHost* host)
    : m_folder(std::move(folder)), m_nativeFolder(std::move(nativeFolder)), m_host(host) {
  // Without a folder on disk the list lives in memory only.
  if (m_nativeFolder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(m_nativeFolder, ec);
  if (ec)
    ProfileLogError(ProfileFormat("Cannot create the profile folder %s: %s",
                                  m_folder.ToString().c_str(), ec.message().c_str()));
  if (!ec && !m_nativeFolder.empty()) {
    // The list's saves cut short by a crash; the complete list they were
    // meant to replace is untouched. (Those of the players' files are the
    // players' files' own.)
    RemoveLeftTemporaryFiles(m_nativeFolder / kListFileName);
    PlayerFile::FinishCutShortSaves(m_nativeFolder, m_folder,
                                    m_host ? m_host->ChunksOfASave() : std::vector<std::string>());
  }
  Load();
}

void ProfileList::Load() {
  m_names.clear();
  m_selected = NoCaseString();
  m_listSetAside.clear();
  m_listUnusable = false;
  m_listUnreadable.clear();
  if (m_nativeFolder.empty()) return;
  const std::filesystem::path file = m_nativeFolder / kListFileName;
  const std::string shown = GetProfileFilePath(kListFileName).ToString();
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
  if (!std::filesystem::exists(status)) return;  // no list yet
  // A list that cannot be used at all goes aside whole, so that the next
  // save cannot destroy it and has the place to itself.
  auto setAside = [&](const std::string& what) {
    std::string why;
    const std::filesystem::path aside = MoveAside(file, &why);
    if (aside.empty()) {
      m_listUnusable = true;
      ProfileLogError(ProfileFormat("%s %s; no players are listed; it could not be set aside (%s), "
                                    "so the list cannot be saved.",
                                    shown.c_str(), what.c_str(), why.c_str()));
      return;
    }
    m_listSetAside = aside;
    ProfileLogError(ProfileFormat("%s %s; no players are listed; it was set aside as %s.", shown.c_str(),
                                  what.c_str(), GetProfileFilePath(aside.filename().string()).ToString().c_str()));
  };
  if (std::filesystem::is_symlink(status) && !std::filesystem::exists(std::filesystem::status(file, ec))) {
    // A link to a place not there now (a disk not mounted): the list may
    // come back with it, so it stays as it is, and no save replaces it.
    std::error_code unread;
    const std::filesystem::path target = std::filesystem::read_symlink(file, unread);
    m_listUnreadable = ec == std::errc::no_such_file_or_directory
                           ? ProfileFormat("it is a link to %s, which is not there", target.string().c_str())
                           : ProfileFormat("it is a link to %s, which cannot be reached: %s", target.string().c_str(),
                                           ec.message().c_str());
    ProfileLogError(ProfileFormat("%s cannot be read (%s); no players are listed; it is left as it is and not "
                                  "saved over.",
                                  shown.c_str(), m_listUnreadable.c_str()));
    return;
  }
  if (std::filesystem::is_directory(status)) return setAside("is a folder, not a list of players");
  if (!std::filesystem::is_regular_file(std::filesystem::status(file, ec)))
    return setAside("is not a file");
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return setAside("cannot be read (" + ec.message() + ")");
  if (size > kMaxListFileSize)
    return setAside(ProfileFormat("is %ju bytes long, more than a player list can be", size));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  if (in) all << in.rdbuf();
  if (!in || in.bad()) return setAside("cannot be read");
  const std::string text = all.str();

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.empty()) return;

  bool damaged = false;
  // The names kept so far, for the duplicate check (a long list must not
  // be searched from the start for every name).
  std::set<NoCaseString> listed;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (CollapseProfileNameSpaces(lines[i]).empty()) continue;
    std::string name, problem;
    if (!CleanProfileName(lines[i], &name, &problem)) {
      ProfileLogError(ProfileFormat("%s line %zu: player name skipped: %s.", shown.c_str(), i + 1,
                                    problem.c_str()));
      damaged = true;
      continue;
    }
    NoCaseString key(std::move(name));
    if (listed.insert(key).second) m_names.push_back(std::move(key));
  }

  const std::string first = CollapseProfileNameSpaces(lines[0]);
  if (!first.empty() && CompareNoCase(first, kNoProfileSelected) != 0) {
    std::string selected, problem;
    if (CleanProfileName(first, &selected, &problem)) {
      const NoCaseString* listed = Find(selected);
      m_selected = listed ? *listed : NoCaseString(selected);
    } else {
      ProfileLogError(ProfileFormat("%s line 1: selected player ignored: %s.", shown.c_str(),
                                    problem.c_str()));
      damaged = true;
    }
  }
  if (!damaged) return;
  // The file as it was stays beside it, beside any earlier copy, and the
  // list is written again without the lines skipped above: the same damage
  // is not kept again at the next start.
  std::string why;
  const std::filesystem::path aside = KeepCopyAside(file, &why);
  if (aside.empty()) {
    ProfileLogError(ProfileFormat("Could not keep a copy of %s: %s.", shown.c_str(), why.c_str()));
    return;
  }
  ProfileLogError(ProfileFormat("A copy of %s as it was is kept as %s.", shown.c_str(),
                                GetProfileFilePath(aside.filename().string()).ToString().c_str()));
  Save();
}

bool ProfileList::Save() const {
  if (m_nativeFolder.empty()) return false;
  std::string text;
  if (!m_selected.empty())
    text = m_selected.str() + "\n";
  else if (!m_names.empty())
    text = std::string(kNoProfileSelected) + "\n";
  for (const NoCaseString& name : m_names) text += name.str() + "\n";
  std::string why;
  if (!WriteFileAtomically(m_nativeFolder / kListFileName, text, &why)) {
    ProfileLogError(ProfileFormat("Could not write %s: %s",
                                  GetProfileFilePath(kListFileName).ToString().c_str(),
                                  why.c_str()));
    return false;
  }
  return true;
}

const NoCaseString* ProfileList::Find(std::string_view name) const {
  const NoCaseString key(name);
  for (const NoCaseString& listed : m_names)
    if (listed == key) return &listed;
  return nullptr;
}

bool ProfileList::Contains(std::string_view name) const { return Find(name) != nullptr; }

void ProfileList::RemoveName(std::string_view name) {
  const NoCaseString key(name);
  for (auto it = m_names.begin(); it != m_names.end(); ++it) {
    if (*it == key) {
      m_names.erase(it);
      return;
    }
  }
}

TeskPath ProfileList::GetProfileFilePath(std::string_view fileName) const {
  return PlayerFile::Join(m_folder, fileName);
}

TeskPath ProfileList::GetProfilePath(std::string_view name) const {
  return GetProfileFilePath(MakeProfileFileName(name));
}

std::filesystem::path ProfileList::GetNativeProfilePath(std::string_view name) const {
  return PlayerFile::PathOf(m_nativeFolder, name);
}

bool ProfileList::HasRestorableProfile(std::string_view name) const {
  if (Contains(name)) return false;
  const std::filesystem::path file = GetNativeProfilePath(name);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool ProfileList::SaveCurrent() { return m_host ? m_host->SaveCurrentProfile() : true; }
bool ProfileList::LoadCurrent() { return m_host ? m_host->LoadCurrentProfile() : true; }

bool ProfileList::CreateProfile(std::string_view text) {
  m_createFailure.clear();
  // The system's own words end a reason ("...: No space left on device"):
  // the box that tells it has room for few words.
  auto failed = [this](const std::string& why) {
    const std::size_t words = why.rfind(": ");
    m_createFailure = words == std::string::npos ? why : why.substr(words + 2);
    return false;
  };
  std::string name, problem;
  if (!CleanProfileName(text, &name, &problem)) {
    ProfileLogError(ProfileFormat("Cannot create player '%.*s': %s.", static_cast<int>(text.size()),
                                  text.data(), problem.c_str()));
    return failed(problem);
  }
  if (Contains(name)) return failed("a player of that name is listed");
  // A saved player's file still there (the player left the list) is kept
  // aside before the new player's file takes its name; without a copy
  // nothing is replaced.
  std::string why;
  if (!PlayerFile(m_folder, m_nativeFolder, name).KeepAsideForNewPlayer(&why)) return failed(why);
  const NoCaseString previous = m_selected;
  SaveCurrent();
  m_selected = NoCaseString(name);
  if (m_host && !m_host->ApplyDefaultsToAllAndSave()) {
    // Back to the previous player, whose profile was saved just above.
    m_selected = previous;
    if (!previous.empty()) LoadCurrent();
    return failed(m_host->WhyNotSaved());
  }
  m_names.emplace_back(std::move(name));
  Save();
  return true;
}

bool ProfileList::AddProfile(std::string_view text) {
  std::string name;
  if (!CleanProfileName(text, &name)) return false;
  if (Contains(name)) return false;
  m_names.emplace_back(name);
  if (!SelectProfile(name)) {
    RemoveName(name);
    return false;
  }
  // Selecting the player that was already selected (a selection the list
  // did not hold) writes nothing itself.
  Save();
  return true;
}

bool ProfileList::SelectProfile(std::string_view name) {
  const NoCaseString* listed = Find(name);
  if (!listed) return false;
  if (*listed == m_selected) return true;
  const NoCaseString previous = m_selected;
  SaveCurrent();
  m_selected = *listed;
  if (!LoadCurrent()) {
    // The players' values were left as they were: only the selection goes
    // back, and nothing is saved over either player's file.
    m_selected = previous;
    return false;
  }
  Save();
  return true;
}

void ProfileList::RemoveProfileFile(std::string_view name) const {
  const std::filesystem::path file = GetNativeProfilePath(name);
  std::string why;
  if (!file.empty() && !RemoveFile(file, &why))
    ProfileLogError(ProfileFormat("Could not remove %s: %s", GetProfilePath(name).ToString().c_str(), why.c_str()));
}

bool ProfileList::DeleteProfile(std::string_view name, bool deleteFile) {
  if (!m_selected.empty() && NoCaseString(name) == m_selected)
    return DeleteSelectedProfile(deleteFile);
  const NoCaseString* listed = Find(name);
  if (!listed) return false;
  const std::string spelled = listed->str();
  RemoveName(spelled);
  Save();
  if (deleteFile) RemoveProfileFile(spelled);
  return true;
}

bool ProfileList::DeleteSelectedProfile(bool deleteFile) {
  if (m_selected.empty()) return false;
  RemoveName(m_selected.str());
  if (deleteFile)
    RemoveProfileFile(m_selected.str());
  else
    SaveCurrent();
  m_selected = NoCaseString();
  if (!m_names.empty()) {
    const NoCaseString first = m_names.front();
    SelectProfile(first.str());
  }
  Save();
  return true;
}

}  // namespace tesk
