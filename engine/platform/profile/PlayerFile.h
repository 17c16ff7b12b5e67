#pragma once
// PlayerFile: one player's file on disk, "<name>.prf" in the profile folder,
// and every step that touches it: reading it, saving it, the copies kept
// beside it, setting it aside, repairing it, and the checks at start-up. The
// profile system keeps one for each player it reads or saves; the player
// list asks it for paths, and for a copy of a saved player's file before a
// new player of that name replaces it.
//
// One rule holds at every moment: a whole file holds the player under its
// own name. Every write goes to a temporary file that is flushed and renamed
// over the old one (WriteFileAtomically). Copies lie beside the file as
// "<file>.bad", then "<file>.bad2", ... up to "<file>.bad1000"; a copy never
// replaces an earlier one, and with all of those names taken no copy can be
// kept.
//
// - A file of no use at all (far too long, no version, another version) is
//   renamed aside, and the player starts from the defaults.
// - A file damaged after sound chunks is copied aside first; only then is it
//   replaced by its sound part.
// - A chunk its subsystem refuses (Refused) leaves that subsystem with its
//   defaults, which the next save writes: a copy of the file as it was read
//   is kept first (once for each reading).
// - A chunk no subsystem read (HoldUnread) is written back by every save as
//   it was stored.
// Where no copy can be kept (a full disk, every name taken) nothing is lost
// instead: every save writes a refused chunk's stored bytes and a damaged
// file's unreadable end back as they were, and a file of no use that cannot
// be set aside is never saved over. Each case is told to the player through
// the notice callback (with what of the session's progress is not kept),
// and logged.
//
// A file that is there but cannot be read (a link to a place not there now,
// a file this user may not read) is never saved over, and the player is
// told. A link to a file elsewhere is read and saved through: the file it
// points to gets the progress, and the link stays.
//
//   PlayerFile file(TeskPath("ProfileDataPath", ""), folder, "Kim", tell);
//   if (file.Open()) { ... file.Bytes(), file.Layout() ... }
//   log(file.Refused("Stats system"));   // its subsystem keeps its defaults
//   file.Close();
//   ProfileFileBuilder chunks;            // a held chunk goes in as file.HeldChunk(name) holds it
//   if (!file.Save(chunks, &why)) ...
//
// At start-up, FinishCutShortSaves looks at the temporary files saves left
// behind, and CopiesOfMissingFiles finds the copies of the players whose
// files are gone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/SafeWrite.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileNotice.h"

namespace tesk {

class PlayerFile {
 public:
  using Tell = std::function<void(const ProfileNotice&)>;

  // No player's profile comes near this; a longer file is of no use.
  static constexpr std::uintmax_t kMaxFileSize = 16u << 20;
  // CopiesOfMissingFiles reads at most this much of the copies it looks at.
  static constexpr std::uintmax_t kMaxCopyBytesRead = 4 * kMaxFileSize;

  // folder: the profile folder as the engine names it (for messages);
  // nativeFolder: the same folder on disk (empty: no file at all).
  PlayerFile(TeskPath folder, std::filesystem::path nativeFolder, std::string player, Tell tell = {});

  const std::string& Player() const { return m_player; }
  // The player's file on disk, found ignoring case when the exact spelling
  // is missing; empty for a name that cannot be a file name.
  std::filesystem::path Path() const;
  static std::filesystem::path PathOf(const std::filesystem::path& nativeFolder, std::string_view player);
  // The file as the engine names it ("ProfileDataPath:/Kim.prf").
  TeskPath ShownPath() const;
  // fileName under folder, joined by one "/".
  static TeskPath Join(const TeskPath& folder, std::string_view fileName);

  // --- reading ----------------------------------------------------------------
  // Reads the file and finds its chunks; a damaged file is repaired (or, with
  // no copy kept, its end held). True when its chunks can be read. False
  // when it is missing or cannot be read, and for a file of no use, whose
  // bytes stay open without chunks (subsystems asking get their defaults).
  bool Open();
  bool IsOpen() const { return m_open; }
  std::string_view Bytes() const { return m_bytes; }
  const ProfileFileLayout& Layout() const { return m_layout; }
  // The bytes read go; what is held for the saves stays.
  void Close();
  // The open file's chunk `chunk` is refused by its subsystem, which keeps
  // its defaults: a copy of the file as read is kept (once for each
  // reading), or without one the chunk's stored bytes are held. Answers a
  // sentence for the log (empty when a copy was kept already).
  std::string Refused(const std::string& chunk);

  // --- saving -----------------------------------------------------------------
  struct StoredChunk {
    std::uint32_t version = 0;
    std::string data;
  };
  // The stored chunk every save writes back in place of its subsystem's, or
  // null.
  const StoredChunk* HeldChunk(const std::string& chunk) const;
  // Every chunk held, by name (those of no subsystem of this program too).
  const std::map<std::string, StoredChunk>& HeldChunks() const { return m_heldChunks; }
  // The open file's chunk `chunk` was read by no subsystem (its subsystem
  // did not ask, or this program has none of that name): every save writes
  // it back as it was stored.
  void HoldUnread(const std::string& chunk);
  // Replaces the file with `chunks` and the damaged end held, if any. False
  // (with the reason) when it cannot be written or is not to be saved over.
  bool Save(const ProfileFileBuilder& chunks, std::string* why);
  // A new player of this name: nothing held of an earlier file.
  void StartAfresh();
  // Before a new player of this name replaces the file on disk, a copy of
  // it is kept. True when one is kept or there is no file; false (the file
  // untouched, the reason given) when no copy can be kept.
  bool KeepAsideForNewPlayer(std::string* why);
  // Whether the file can be written where it lies (not a folder, in a
  // folder that takes a new file); the reason when not.
  bool CheckWritable(std::string* why) const;

  // --- start-up ---------------------------------------------------------------
  // Whether bytes hold a whole profile: the current version, no damage, and
  // every chunk named in `chunks` (those a save of this program writes);
  // the ones lacking are added to *missing.
  static bool IsWhole(std::string_view bytes, const std::vector<std::string>& chunks,
                      std::vector<std::string>* missing = nullptr);
  // The temporary files of saves cut short in the profile folder. One beside
  // a player's file is dropped (the file is the last save that finished).
  // Where the file itself is missing they are read, newest first, and the
  // first that is a whole profile (IsWhole with `chunks`) takes its place; a
  // save cut short at a chunk's end is kept as a copy, and the others hold
  // an older save or no whole chunk and are dropped. Those of copies being
  // made are dropped too (the file they copy is still there).
  static void FinishCutShortSaves(const std::filesystem::path& nativeFolder, const TeskPath& folder,
                                  const std::vector<std::string>& chunks = {});
  // Each of `players` whose file is missing while copies of it lie beside
  // it, with the copy to offer: the newest whole one, else the newest. One
  // walk of the folder serves them all, in their order, and at most
  // kMaxCopyBytesRead of the copies are read in all (then the newest is
  // offered).
  static std::vector<std::pair<std::string, std::filesystem::path>> CopiesOfMissingFiles(
      const std::filesystem::path& nativeFolder, const std::vector<std::string>& players,
      const std::vector<std::string>& chunks);

 private:
  void TellPlayer(ProfileNotice::Kind kind, const std::filesystem::path& place) const;
  void TellPlayer(ProfileNotice notice) const;
  // The file cannot be read (why): it is held whole, never saved over, and
  // the player is told.
  void Unreadable(const std::filesystem::path& path, const std::string& why);
  // Keeps bytes as the next free copy of the file.
  bool KeepCopy(std::string_view bytes, std::filesystem::path* copy, std::string* why) const;
  // Renames the whole file to the next free copy; when it cannot be, the file
  // is never saved over.
  void SetAsideWhole(const std::string& problem);
  // What follows the file's own name in a copy's name (".bad", ".bad2").
  std::string ShownCopy(const std::filesystem::path& copy) const;

  TeskPath m_folder;
  std::filesystem::path m_nativeFolder;
  std::string m_player;
  std::string m_fileName;  // empty when the name makes no file name
  Tell m_tell;

  std::string m_bytes;
  ProfileFileLayout m_layout;
  bool m_open = false;
  bool m_copyKept = false;    // of this reading

  std::map<std::string, StoredChunk> m_heldChunks;
  std::string m_heldEnd;
  bool m_heldWhole = false;
  std::string m_heldWholeWhy;  // why it is not saved over
};

}  // namespace tesk
