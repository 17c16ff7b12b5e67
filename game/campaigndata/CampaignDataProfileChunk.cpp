/*
 * Saves and restores the campaign manager's recent-level list as a profile chunk, and reads and
 * writes the list's binary form. A creator registered during static initialization gives the
 * profile system a new chunk object for the subsystem name. Write copies the manager's recent
 * levels into text pairs for WriteStringPairList. Read has ReadStringPairList check the whole
 * payload before any level reaches the manager, then appends the levels under the manager's lock.
 * SetDefaults empties the list, and an implementation that is not a CampaignDataManager makes Read
 * answer false and Write write nothing.
 */
#include "game/campaigndata/CampaignDataProfileChunk.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/campaigndata/CampaignDataManager.h"

namespace tesk {

namespace {

// The smallest entry: two empty texts, each its four-byte length.
constexpr std::size_t kSmallestEntry = 8;

// The bool is kept only so that the registration runs while the program's statics are initialized;
// the lambda builds a separate chunk for each request.
const bool s_registered = RegisterProfileChunkCreator(
    kCampaignDataSubsystemName, [] { return std::unique_ptr<ProfileChunk>(new CampaignDataManagerProfileChunk); });

// dynamic_cast on a pointer gives null both for a null implementation and for one of another type,
// and every caller checks for that.
CampaignDataManager* AsManager(SubsystemImplementation* implementation) {
  return dynamic_cast<CampaignDataManager*>(implementation);
}

// Lets each check fail in a single statement: the reason is stored only when the caller gave a
// place for it, and the answer is always false.
bool Refuse(std::string* problem, std::string why) {
  if (problem) *problem = std::move(why);
  return false;
}

// One length-prefixed text, bounded by the bytes left; a fresh string each time.
bool ReadText(ProfileInput& input, std::string& text, std::string* problem) {
  // The order of the checks matters: four bytes for the length first, then the length against the
  // string limit, then against the bytes left, so ReadBytes never runs past the payload. For
  // example, 5000 is refused as too long at once, and a length of 10 with 6 bytes left is refused
  // as "a level text of 10 bytes with 6 left".
  if (input.Remaining() < 4) return Refuse(problem, "an entry is cut short");
  const std::uint32_t length = input.ReadU32();
  if (length >= kMaxProfileStringLength)
    return Refuse(problem, "a level text of " + std::to_string(length) + " bytes");
  if (length > input.Remaining())
    return Refuse(problem, "a level text of " + std::to_string(length) + " bytes with " +
                               std::to_string(input.Remaining()) + " left");
  // The view points into the input's bytes, so it is copied into text at once by assign, which
  // also replaces whatever the reused string held before.
  const std::string_view bytes = input.ReadBytes(length);
  text.assign(bytes.data(), bytes.size());
  return true;
}

}  // namespace

// Moves the given levels onto the end of the list under m_recentLevelsLock; the entries already
// there stay in front and keep their order.
void CampaignDataManager::AppendRecentLevels(std::vector<LevelReference> levels) {
  std::lock_guard<std::mutex> guard(m_recentLevelsLock);
  m_recentLevels.insert(m_recentLevels.end(), std::make_move_iterator(levels.begin()),
                        std::make_move_iterator(levels.end()));
}

void WriteStringPairList(ProfileOutput& output, const StringPairList& list) {
  // A pair the reader would refuse is left out, so that a saved list always
  // reads back.
  const auto fits = [](const auto& pair) {
    return pair.first.size() < kMaxProfileStringLength && pair.second.size() < kMaxProfileStringLength;
  };
  // The count is written before the pairs, so it is taken in a separate pass with the same test as
  // the writing loop and always equals the number of pairs written: three pairs, one with a
  // 5000-byte name, give a count of 2 and then two pairs.
  std::uint32_t count = 0;
  for (const auto& pair : list) count += fits(pair) ? 1 : 0;
  output.WriteU32(count);
  for (const auto& pair : list) {
    if (!fits(pair)) continue;
    output.WriteString(pair.first);
    output.WriteString(pair.second);
  }
}

bool ReadStringPairList(ProfileInput& input, StringPairList& list, std::string* problem, std::size_t keep) {
  if (input.Remaining() < 4) return Refuse(problem, "no count of recent levels");
  const std::uint32_t count = input.ReadU32();
  // Every entry needs at least kSmallestEntry bytes, so a larger count cannot fit and is refused
  // before anything is reserved: 100 bytes left allow at most 12 entries, and a count of 13 fails
  // here.
  if (count > input.Remaining() / kSmallestEntry)
    return Refuse(problem, std::to_string(count) + " recent levels in " + std::to_string(input.Remaining()) +
                               " bytes");
  StringPairList read;
  // Reserves for no more than keep entries, so a large but possible count does not allocate room
  // for pairs that are then dropped.
  read.reserve(std::min<std::size_t>(count, keep));
  std::string type;
  std::string name;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Every entry is read and checked, including those past keep, so damage anywhere refuses the
    // whole payload. type and name are reused on each pass, and emplace_back copies them into the
    // list.
    if (!ReadText(input, type, problem) || !ReadText(input, name, problem)) return false;
    if (read.size() < keep) read.emplace_back(type, name);
  }
  // The list must take up the whole remaining input; leftover bytes mean the count and the payload
  // disagree, so the list is refused.
  if (input.Remaining() != 0)
    return Refuse(problem, std::to_string(input.Remaining()) + " bytes after the recent levels");
  // This line is reached only after every check has passed, so list changes only on success, and
  // the new pairs go behind what it already held.
  list.insert(list.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

void CampaignDataManagerProfileChunk::SetDefaults(SubsystemImplementation* implementation) {
  // Any other implementation is left as it is.
  if (CampaignDataManager* manager = AsManager(implementation)) manager->ClearRecentLevels();
}

bool CampaignDataManagerProfileChunk::Read(SubsystemImplementation* implementation, ProfileInput& input) {
  CampaignDataManager* manager = AsManager(implementation);
  if (!manager) return false;
  StringPairList stored;
  std::string problem;
  // A negative MaxRecentLevelCount means no limit: -1 keeps every stored entry, and 20 keeps the
  // first 20.
  const int limit = MaxRecentLevelCount.value;
  const std::size_t keep = limit < 0 ? SIZE_MAX : static_cast<std::size_t>(limit);
  // Peeks at the count through a copy, so input still stands at the count for ReadStringPairList.
  // The note is logged only for a count that would pass the size check, so a damaged count is
  // reported once, by the throw below.
  if (input.Remaining() >= 4) {
    ProfileInput ahead = input;
    const std::uint32_t count = ahead.ReadU32();
    if (count > keep && count <= input.Remaining() / kSmallestEntry)
      LogSystem::Get().Log("The player's %u recent levels are more than the %zu kept; the most recent are kept.\n",
                           count, keep);
  }
  // A damaged payload becomes an exception that carries the reason; nothing has been appended to
  // the manager by then.
  if (!ReadStringPairList(input, stored, &problem, keep)) throw std::runtime_error(problem);
  std::vector<LevelReference> levels;
  levels.reserve(stored.size());
  // The texts are moved out of stored, which is not used again.
  for (auto& [type, name] : stored) levels.push_back(LevelReference{std::move(type), std::move(name)});
  manager->AppendRecentLevels(std::move(levels));
  return true;
}

void CampaignDataManagerProfileChunk::Write(SubsystemImplementation* implementation, ProfileOutput& output) {
  CampaignDataManager* manager = AsManager(implementation);
  if (!manager) return;
  StringPairList list;
  // GetRecentLevels' order is written as it is, so the reader gets the levels back in the same
  // order; pairs with a text that is too long are dropped by WriteStringPairList.
  for (const LevelReference& level : manager->GetRecentLevels()) list.emplace_back(level.LevelType, level.LevelName);
  WriteStringPairList(output, list);
}

}  // namespace tesk
