#include "engine/platform/profile/PlayerFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/SafeWrite.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/platform/profile/ProfileText.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The file named fileName in folder, or one whose name differs only in case.
fs::path FindNoCase(const fs::path& folder, const std::string& fileName) {
  std::error_code ec;
  fs::path exact = folder / fileName;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (candidate.size() == fileName.size() && CompareNoCase(candidate, fileName) == 0) return it->path();
  }
  return exact;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether name is the name of some player's copy ("<x>.prf.bad<digits>").
bool IsAnyCopy(const std::string& name) {
  const std::size_t mark = name.rfind(".prf.bad");
  if (mark == std::string::npos) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark) + 8, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads the file of `size` bytes (as measured) whole; false with the reason
// when it cannot be read, or holds other than `size` bytes now (it changed
// while it was read).
bool ReadAll(const fs::path& path, std::uintmax_t size, std::string* bytes, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  bytes->assign(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  char past = 0;
  ssize_t got = 0;
  // One byte past the size tells a file that grew.
  while (done <= bytes->size()) {
    got = done < bytes->size() ? ::read(fd, bytes->data() + done, bytes->size() - done) : ::read(fd, &past, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  const int error = errno;
  ::close(fd);
  if (got < 0) {
    *why = std::strerror(error);
    return false;
  }
  if (done != bytes->size()) {
    *why = ProfileFormat("it changed while it was read (%ju bytes, then %s)", size,
                         done < bytes->size() ? "fewer" : "more");
    return false;
  }
  return true;
}

fs::file_time_type WriteTime(const fs::path& path) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  return ec ? fs::file_time_type::min() : time;
}

}  // namespace

PlayerFile::PlayerFile(TeskPath folder, fs::path nativeFolder, std::string player, Tell tell)
    : m_folder(std::move(folder)),
      m_nativeFolder(std::move(nativeFolder)),
      m_player(std::move(player)),
      m_fileName(MakeProfileFileName(m_player)),
      m_tell(std::move(tell)) {}

fs::path PlayerFile::PathOf(const fs::path& nativeFolder, std::string_view player) {
  const std::string fileName = MakeProfileFileName(player);
  if (fileName.empty() || nativeFolder.empty()) return {};
  return FindNoCase(nativeFolder, fileName);
}

fs::path PlayerFile::Path() const {
  if (m_fileName.empty() || m_nativeFolder.empty()) return {};
  return FindNoCase(m_nativeFolder, m_fileName);
}

TeskPath PlayerFile::Join(const TeskPath& folder, std::string_view fileName) {
  while (!fileName.empty() && fileName.front() == '/') fileName.remove_prefix(1);
  std::string relative = folder.GetRelativePath();
  if (!relative.empty() && relative.back() != '/') relative += '/';
  relative += fileName;
  return TeskPath(folder.GetRootAlias(), relative);
}

TeskPath PlayerFile::ShownPath() const {
  const fs::path path = Path();
  return Join(m_folder, path.empty() ? m_fileName : path.filename().string());
}

std::string PlayerFile::ShownCopy(const fs::path& copy) const {
  return Join(m_folder, copy.filename().string()).ToString();
}

void PlayerFile::TellPlayer(ProfileNotice::Kind kind, const fs::path& place) const {
  ProfileNotice notice;
  notice.kind = kind;
  notice.place = place.string();
  TellPlayer(std::move(notice));
}

void PlayerFile::TellPlayer(ProfileNotice notice) const {
  notice.player = m_player;
  if (m_tell) m_tell(notice);
}

void PlayerFile::Unreadable(const fs::path& path, const std::string& why) {
  m_heldWhole = true;
  m_heldWholeWhy = "the file there cannot be read (" + why + "), so it is not saved over";
  ProfileLogError(ProfileFormat("Profile file %s cannot be read (%s); it is left as it is and not saved over.",
                                ShownPath().ToString().c_str(), why.c_str()));
  ProfileNotice notice;
  notice.kind = ProfileNotice::Kind::kUnreadable;
  notice.place = path.string();
  notice.why = why;
  TellPlayer(std::move(notice));
}

bool PlayerFile::KeepCopy(std::string_view bytes, fs::path* copy, std::string* why) const {
  *copy = KeepBytesAside(Path(), bytes, why);
  return !copy->empty();
}

// --- reading -----------------------------------------------------------------

void PlayerFile::Close() {
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_open = false;
}

bool PlayerFile::Open() {
  Close();
  m_layout = ProfileFileLayout();
  m_copyKept = false;
  // What is held belongs to the file as last read; it is read again now.
  m_heldChunks.clear();
  m_heldEnd.clear();
  m_heldWhole = false;
  m_heldWholeWhy.clear();
  if (m_nativeFolder.empty()) return false;
  const fs::path path = Path();
  if (path.empty()) {
    ProfileLogError(ProfileFormat("Profile '%s' cannot be read: not a usable player name.", m_player.c_str()));
    return false;
  }
  const std::string shown = ShownPath().ToString();
  std::error_code ec;
  const fs::file_status entry = fs::symlink_status(path, ec);
  if (entry.type() == fs::file_type::not_found) return false;  // no file for this player
  // A folder in its place is no player's file; the check before saving
  // tells that it cannot be written.
  if (fs::is_directory(fs::status(path, ec))) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    // There, but not to be read: a link to a place not there now (a disk
    // not mounted), a file of another user. Its progress is not lost to a
    // save of the defaults.
    std::error_code link;
    const fs::path target = fs::is_symlink(entry) ? fs::read_symlink(path, link) : fs::path();
    Unreadable(path, !target.empty() && ec == std::errc::no_such_file_or_directory
                         ? ProfileFormat("it is a link to %s, which is not there", target.string().c_str())
                         : ec.message());
    return false;
  }
  if (size > kMaxFileSize) {
    SetAsideWhole(ProfileFormat("is %ju bytes long, far more than a profile holds", size));
    return false;
  }
  std::string bytes;
  std::string unreadable;
  if (!ReadAll(path, size, &bytes, &unreadable)) {
    // What it holds is not known: it is not saved over.
    Unreadable(path, unreadable);
    return false;
  }

  m_layout = ParseProfileFile(bytes);
  m_bytes = std::move(bytes);
  m_open = true;
  if (!m_layout.hasVersion || m_layout.version != kProfileFileVersion) {
    ProfileLogWarning(ProfileFormat("Tried to read profile '%s' which is version '%u', current version is '%u'.",
                                    m_player.c_str(), m_layout.version, kProfileFileVersion));
    // Nothing of it can be read: it goes aside whole, so that no save of
    // this player destroys it.
    SetAsideWhole(m_layout.hasVersion ? ProfileFormat("is of version %u", m_layout.version)
                                      : ProfileFormat("is damaged (%s)", m_layout.damage.c_str()));
    return false;
  }
  for (const std::string& duplicate : m_layout.duplicates)
    ProfileLogError(ProfileFormat(
        "Duplicate profile chunk data for subsystem '%s' in profile '%s'; the first one is used.",
        duplicate.c_str(), m_player.c_str()));
  if (m_layout.damage.empty()) return true;

  // Damaged after its sound chunks. The file as it is gets copied aside
  // first; only then does its sound part take its place, so that a crash
  // between the two leaves the whole file under its own name.
  fs::path copy;
  std::string why;
  if (!KeepCopy(m_bytes, &copy, &why)) {
    m_heldEnd = m_bytes.substr(m_layout.soundSize);
    ProfileLogError(ProfileFormat("Profile file %s is damaged (%s); no copy of it could be kept (%s), so it is "
                                  "left as it was and every save writes its unreadable end back.",
                                  shown.c_str(), m_layout.damage.c_str(), why.c_str()));
    TellPlayer(ProfileNotice::Kind::kNoCopy, path);
    return true;
  }
  m_copyKept = true;
  ProfileLogError(ProfileFormat("Profile file %s is damaged (%s); a copy of it was set aside as %s and its sound "
                                "part is written back in its place.",
                                shown.c_str(), m_layout.damage.c_str(), ShownCopy(copy).c_str()));
  TellPlayer(ProfileNotice::Kind::kSetAside, copy);
  // The chunks before the damage go back as a sound file, so the player
  // keeps them even if nothing is saved before the program ends.
  if (!WriteFileAtomically(Path(), std::string_view(m_bytes).substr(0, m_layout.soundSize), &why))
    ProfileLogError(ProfileFormat("Could not write the sound part of %s back: %s", shown.c_str(), why.c_str()));
  return true;
}

void PlayerFile::SetAsideWhole(const std::string& problem) {
  const fs::path path = Path();
  const std::string shown = ShownPath().ToString();
  std::string why;
  const fs::path copy = MoveAside(path, &why);
  if (copy.empty()) {
    m_heldWhole = true;
    ProfileLogError(ProfileFormat("Profile file %s %s; it could not be set aside (%s), so it is left as it was "
                                  "and not saved over.",
                                  shown.c_str(), problem.c_str(), why.c_str()));
    ProfileNotice notice;
    notice.kind = ProfileNotice::Kind::kNoCopy;
    notice.place = path.string();
    notice.nothingKept = true;
    TellPlayer(std::move(notice));
    return;
  }
  m_copyKept = true;
  ProfileLogError(ProfileFormat("Profile file %s %s; it was set aside as %s.", shown.c_str(), problem.c_str(),
                                ShownCopy(copy).c_str()));
  TellPlayer(ProfileNotice::Kind::kSetAside, copy);
}

std::string PlayerFile::Refused(const std::string& chunk) {
  if (!m_open || m_copyKept) return {};
  fs::path copy;
  std::string why;
  if (KeepCopy(m_bytes, &copy, &why)) {
    m_copyKept = true;
    TellPlayer(ProfileNotice::Kind::kSetAside, copy);
    return ProfileFormat("A copy of the file as it was is kept as %s.", ShownCopy(copy).c_str());
  }
  if (auto it = m_layout.chunks.find(chunk); it != m_layout.chunks.end()) {
    const ProfileChunkHeader& header = it->second;
    m_heldChunks[chunk] = {header.version, std::string(std::string_view(m_bytes).substr(header.position, header.size))};
  }
  // Told for each such chunk: the session's progress in it is not kept
  // (the profile system tells them as one).
  ProfileNotice notice;
  notice.kind = ProfileNotice::Kind::kNoCopy;
  notice.place = Path().string();
  notice.unkeptParts = {chunk};
  TellPlayer(std::move(notice));
  return ProfileFormat("No copy of the file could be kept (%s); every save writes the chunk back as it was stored, "
                       "so the progress of this session in it is not kept.",
                       why.c_str());
}

void PlayerFile::HoldUnread(const std::string& chunk) {
  if (!m_open) return;
  if (auto it = m_layout.chunks.find(chunk); it != m_layout.chunks.end()) {
    const ProfileChunkHeader& header = it->second;
    m_heldChunks[chunk] = {header.version, std::string(std::string_view(m_bytes).substr(header.position, header.size))};
  }
}

// --- saving ------------------------------------------------------------------

const PlayerFile::StoredChunk* PlayerFile::HeldChunk(const std::string& chunk) const {
  auto it = m_heldChunks.find(chunk);
  return it == m_heldChunks.end() ? nullptr : &it->second;
}

bool PlayerFile::Save(const ProfileFileBuilder& chunks, std::string* why) {
  const fs::path path = Path();
  if (path.empty()) {
    *why = "not a usable player name";
    return false;
  }
  if (m_heldWhole) {
    *why = m_heldWholeWhy.empty()
               ? "the file there could not be read and no copy of it could be kept, so it is not saved over"
               : m_heldWholeWhy;
    return false;
  }
  // Through a link, the file it points to gets the progress: the link stays.
  const fs::path target = Path();
  if (m_heldEnd.empty()) return WriteFileAtomically(target, chunks.Bytes(), why);
  return WriteFileAtomically(target, chunks.Bytes() + m_heldEnd, why);
}

void PlayerFile::StartAfresh() {
  Close();
  m_layout = ProfileFileLayout();
  m_heldChunks.clear();
  m_heldEnd.clear();
  m_heldWhole = false;
  m_heldWholeWhy.clear();
}

bool PlayerFile::KeepAsideForNewPlayer(std::string* why) {
  StartAfresh();
  const fs::path path = Path();
  std::error_code ec;
  if (!path.empty() && fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec))) {
    // What it points to may come back (a disk not mounted now): no new
    // player's file takes its place.
    *why = "it is a link to a place that is not there";
    ProfileLogError(ProfileFormat("The saved player '%s' (%s) cannot be read (%s); no new player of that name "
                                  "replaces it.",
                                  m_player.c_str(), ShownPath().ToString().c_str(), why->c_str()));
    return false;
  }
  if (path.empty() || !fs::is_regular_file(path, ec)) return true;
  const std::string shown = ShownPath().ToString();
  const std::uintmax_t size = fs::file_size(path, ec);
  fs::path copy;
  if (!ec && size <= kMaxFileSize) {
    std::string bytes;
    if (ReadAll(path, size, &bytes, why)) copy = KeepBytesAside(path, bytes, why);
  } else {
    // Too long to copy in memory: moved aside whole (the new player's file
    // takes its name next).
    copy = MoveAside(path, why);
  }
  const bool kept = !copy.empty();
  if (!kept) {
    ProfileLogError(ProfileFormat("The saved player '%s' (%s) could not be kept aside (%s); no new player of that "
                                  "name replaces it.",
                                  m_player.c_str(), shown.c_str(), why->c_str()));
    return false;
  }
  ProfileLogInfo(ProfileFormat("The saved player '%s' is kept as %s; a new player of that name starts afresh.",
                               m_player.c_str(), ShownCopy(copy).c_str()));
  return true;
}

bool PlayerFile::CheckWritable(std::string* why) const {
  const fs::path target = Path();
  why->clear();
  if (target.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    *why = "a folder stands in its place";
  } else {
    // A small file of a name of its own beside it shows whether the folder
    // takes new files (a save writes a new file and renames it over the old
    // one).
    if (!CanWriteBeside(target, why) && why->empty()) *why = "the folder takes no new file";
  }
  return why->empty();
}

// --- start-up ----------------------------------------------------------------

bool PlayerFile::IsWhole(std::string_view bytes, const std::vector<std::string>& chunks,
                         std::vector<std::string>* missing) {
  const ProfileFileLayout layout = ParseProfileFile(bytes);
  if (!layout.hasVersion || layout.version != kProfileFileVersion || !layout.damage.empty()) return false;
  bool whole = true;
  for (const std::string& chunk : chunks) {
    if (layout.chunks.count(chunk)) continue;
    whole = false;
    if (missing) missing->push_back(chunk);
  }
  return whole;
}

void PlayerFile::FinishCutShortSaves(const fs::path& nativeFolder, const TeskPath& folder,
                                     const std::vector<std::string>& chunks) {
  // A copy of the program that may not write there leaves them alone: they
  // may be another copy's saves in flight.
  if (nativeFolder.empty() || !MayWrite(nativeFolder)) return;
  std::error_code ec;
  // "<target>.tmpXXXXXX": the six characters are letters and digits.
  std::map<std::string, std::vector<fs::path>> saves;  // by the player's file name
  std::vector<fs::path> dropped;
  std::vector<fs::path> links;  // players' files kept elsewhere
  for (fs::directory_iterator it(nativeFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (EndsWith(name, ".prf") && it->is_symlink(kind)) links.push_back(it->path());
    const std::size_t mark = name.rfind(".tmp");
    if (mark == std::string::npos || name.size() != mark + 4 + 6) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark) + 4, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    // A player's own file always ends in ".prf" and is never taken.
    const std::string target = name.substr(0, mark);
    if (EndsWith(target, ".prf"))
      saves[target].push_back(it->path());
    else if (IsAnyCopy(target))
      dropped.push_back(it->path());  // a copy being made; the file it copies is still there
  }
  for (auto& [target, temporaries] : saves) {
    const fs::path file = nativeFolder / target;
    const std::string shownFile = Join(folder, target).ToString();
    if (Exists(file)) {
      // The file is the last save that finished; these never took its place.
      for (const fs::path& path : temporaries) dropped.push_back(path);
      continue;
    }
    // No file: each is read, newest first, and the first whole profile
    // (every chunk a save writes is there) takes the file's place. A save
    // cut short at the end of a chunk parses without damage but lacks the
    // chunks after it: it is no player's whole file, and is kept as a copy
    // (the newest whole copy is what the player is told of). The others
    // hold an older save or no whole chunk.
    std::sort(temporaries.begin(), temporaries.end(),
              [](const fs::path& a, const fs::path& b) { return WriteTime(a) > WriteTime(b); });
    bool placed = false;
    for (const fs::path& path : temporaries) {
      const std::string shown = Join(folder, path.filename().string()).ToString();
      std::string bytes;
      const std::uintmax_t size = fs::file_size(path, ec);
      std::string unread;
      const bool read = !ec && size <= kMaxFileSize && ReadAll(path, size, &bytes, &unread);
      std::vector<std::string> missing;
      if (!placed && read && IsWhole(bytes, chunks, &missing)) {
        placed = MoveFile(path, file);
        if (placed) {
          ProfileLogError(ProfileFormat("%s was missing; the save left in %s takes its place.", shownFile.c_str(),
                                        shown.c_str()));
          continue;
        }
      }
      const ProfileFileLayout layout = read ? ParseProfileFile(bytes) : ProfileFileLayout();
      if (!placed && !missing.empty() && !layout.chunks.empty()) {
        const fs::path copy = MoveAside(file, nullptr, path);
        if (!copy.empty()) {
          std::string names;
          for (const std::string& chunk : missing) names += (names.empty() ? "'" : ", '") + chunk + "'";
          ProfileLogError(ProfileFormat("%s is missing; the save left in %s lacks the chunks %s, so it does not take "
                                        "its place and is kept as %s.",
                                        shownFile.c_str(), shown.c_str(), names.c_str(),
                                        Join(folder, copy.filename().string()).ToString().c_str()));
          continue;
        }
      }
      dropped.push_back(path);
    }
  }
  for (const fs::path& path : dropped) RemoveFile(path);
  // A save through a link is written beside the file the link leads to.
  for (const fs::path& link : links) RemoveLeftTemporaryFiles(link);
}

std::vector<std::pair<std::string, fs::path>> PlayerFile::CopiesOfMissingFiles(
    const fs::path& nativeFolder, const std::vector<std::string>& players, const std::vector<std::string>& chunks) {
  std::vector<std::pair<std::string, fs::path>> found;
  if (nativeFolder.empty()) return found;
  // One walk of the folder for every player: the names there (any case),
  // and the copies of each file ("<file>.bad<digits>") by the file's name.
  auto key = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::vector<fs::path>> copies;
  std::error_code ec;
  for (fs::directory_iterator it(nativeFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    names.insert(key(name));
    if (IsAnyCopy(name)) copies[key(name.substr(0, name.rfind(".prf.bad") + 4))].push_back(it->path());
  }
  // What the start reads of the copies in all: past it, the newest copy
  // of each player is offered as it is.
  std::uintmax_t budget = kMaxCopyBytesRead;
  for (const std::string& player : players) {
    const std::string fileName = MakeProfileFileName(player);
    if (fileName.empty() || names.count(key(fileName))) continue;
    auto it = copies.find(key(fileName));
    if (it == copies.end()) continue;
    // The newest whole copy; without one, the newest.
    std::vector<fs::path>& list = it->second;
    std::sort(list.begin(), list.end(), [](const fs::path& a, const fs::path& b) { return WriteTime(a) > WriteTime(b); });
    fs::path offered = list.front();
    if (list.size() > 1) {
      for (const fs::path& copy : list) {
        std::string bytes, unread;
        const std::uintmax_t size = fs::file_size(copy, ec);
        if (ec || size > kMaxFileSize || size > budget) continue;
        budget -= size;
        if (ReadAll(copy, size, &bytes, &unread) && IsWhole(bytes, chunks)) {
          offered = copy;
          break;
        }
      }
    }
    found.emplace_back(player, offered);
  }
  return found;
}

}  // namespace tesk
