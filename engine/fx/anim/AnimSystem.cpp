/*
 * Keeps a case-insensitive map from each sequence name to its weighted variants. The map is filled
 * from sequence definition files and one-picture registrations. The system owns every playback it
 * hands out and advances them in Update. Each public operation takes m_lock, and several call
 * others that take it again, so the lock must be re-entrant. FindSequence picks a variant by
 * weight on each call, and while registration is on it also tags the variants' frames with the
 * loading channel.
 */
#include "engine/fx/anim/AnimSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/fx/anim/AnimPlayback.h"

namespace tesk {
namespace {

// Registered under "Animation System", with "Texture System" as a dependency and "Time System"
// linked.
Subsystem<AnimSystem> g_animSubsystem("Animation System", 4,
                                      {.dependencies = {"Texture System"}, .linked = {"Time System"}});

// Each constructor sets it. The destructor clears it only while it still points at the object
// being destroyed, so destroying an older system leaves a newer one reachable.
std::atomic<AnimSystem*> g_latest{nullptr};

constexpr Rgba kErrorColor(255, 0, 0, 255);

// Leading slashes go: names in the files are relative to the data folder.
std::string StripLeadingSlashes(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == '/' || text[first] == '\\')) ++first;
  return text.substr(first);
}

void ParseFileName(ParseBuffer& buffer, AnimSequence::Info& info, bool backwards) {
  std::string text;
  ReadDataValue(buffer, text);
  // Each fileName or fileNamePlayBackwards block appends one entry, so the entries keep the file's
  // order.
  info.fileEntries.push_back({TeskPath("GameDataPath", StripLeadingSlashes(text)), backwards});
}

}  // namespace

AnimSystem* GetAnimSystem() {
  if (AnimSystem* implementation = g_animSubsystem.Get()) return implementation;
  return g_latest.load();
}

AnimSystem::AnimSystem() { g_latest.store(this); }

AnimSystem::~AnimSystem() {
  AnimSystem* self = this;
  g_latest.compare_exchange_strong(self, nullptr);
}

AnimSequence* AnimSystem::FindSequence(const std::string& name) {
  ScopedLock lock(m_lock);
  auto it = m_registry.find(NoCaseString(name));
  if (it == m_registry.end()) return nullptr;
  SequenceEntry& entry = it->second;
  // Weighted choice: variants weighted 1 and 3 give a total of 4. An r of 2.5 passes the first
  // (sum 1) and returns the second (sum 4).
  const float r = static_cast<float>(Random()) / static_cast<float>(kRandomMax) * entry.totalWeight;
  if (m_registering) {
    // Every variant's frames are tagged, not only those of the variant returned.
    for (auto& variant : entry.variants) variant->TagFramesWithLoadingChannel();
  }
  float sum = 0.0f;
  for (auto& variant : entry.variants) {
    sum += variant->GetWeight();
    if (sum >= r) return variant.get();
  }
  return nullptr;
}

AnimSystem::SequenceEntry* AnimSystem::FindSequenceEntry(const std::string& name) {
  ScopedLock lock(m_lock);
  auto it = m_registry.find(NoCaseString(name));
  return it == m_registry.end() ? nullptr : &it->second;
}

void AnimSystem::LoadSequence(const std::string& name) {
  // Loader threads call this while the main thread plays: the frame lists
  // change only under the lock.
  ScopedLock lock(m_lock);
  // FindSequenceEntry takes the same lock again, which works because the lock is re-entrant.
  SequenceEntry* entry = FindSequenceEntry(name);
  if (!entry) return;
  for (auto& variant : entry->variants) variant->SetFramesPermanent();
  for (auto& variant : entry->variants) variant->LoadFrames(true);
}

bool AnimSystem::RegisterSequence(const TeskPath& path, bool temporary, const TextureParams& params,
                                  bool tagWithChannel) {
  // Held for the lookup and the addition together, so that two threads
  // registering one name end with one sequence.
  ScopedLock lock(m_lock);
  // The registered name is the path's relative path, so registering the same path again returns
  // true without loading anything.
  if (m_registry.count(NoCaseString(path.GetRelativePath()))) return true;
  AnimSequence::Info info;
  info.name = path.GetRelativePath();
  info.fileEntries.push_back({path, false});
  // A rate of 0 keeps the frame index at 0 for every time, and looping keeps IsOnLastFrame false,
  // so the playback never stops itself.
  info.playbackRate = 0.0f;
  info.isLooping = true;
  info.isSingleImage = true;
  info.weight = 1.0f;
  // Temporary registrations are not made permanent. shouldLoadOnCreation here carries
  // tagWithChannel into the constructor's frame load.
  info.alwaysLoad = !temporary;
  info.shouldLoadOnCreation = tagWithChannel;
  info.textureParams = params;
  return AddSequence(info);
}

bool AnimSystem::AddSequence(const AnimSequence::Info& info) {
  ScopedLock lock(m_lock);
  auto sequence = std::make_unique<AnimSequence>(info);
  // The frames are loaded when the sequence is built, so a sequence without any picture is
  // rejected before its name enters the registry.
  if (!sequence->HasFrames()) {
    LogSystem::Get().LogColored(kErrorColor, "Could not load animations for sequence '%s'\n", info.name.c_str());
    return false;
  }
  SequenceEntry& entry = m_registry[NoCaseString(info.name)];
  if (!sequence->GetFileEntries().empty()) {
    const TeskPath& first = sequence->GetFileEntries().front().path;
    for (const auto& variant : entry.variants) {
      // Variants of one name are told apart by their first file path; a repeat is dropped and
      // false is returned.
      if (!variant->GetFileEntries().empty() && variant->GetFileEntries().front().path == first) return false;
    }
  }
  entry.totalWeight += sequence->GetWeight();
  entry.variants.push_back(std::move(sequence));
  return true;
}

AnimPlayback* AnimSystem::CreateAnimInstance(const std::string& name, Clock* clock) {
  ScopedLock lock(m_lock);
  AnimSequence* sequence = FindSequence(name);
  if (!sequence) return nullptr;
  return NewAnimInstance(sequence, clock);
}

AnimPlayback* AnimSystem::NewAnimInstance(AnimSequence* sequence, Clock* clock) {
  ScopedLock lock(m_lock);
  m_instances.push_back(std::make_unique<AnimPlayback>(sequence, clock));
  // The index map lets DestroyAnimInstance find a playback without scanning the vector.
  m_instanceIndex[m_instances.back().get()] = m_instances.size() - 1;
  return m_instances.back().get();
}

void AnimSystem::DestroyAnimInstance(AnimPlayback*& playback) {
  if (!playback) return;
  ScopedLock lock(m_lock);
  // Only a playback still listed is deleted: after Shutdown the list is
  // empty and the caller's pointer is merely forgotten (it is never read).
  // The last playback takes the freed place, so that releasing any number
  // of them is linear.
  auto found = m_instanceIndex.find(playback);
  if (found != m_instanceIndex.end()) {
    const std::size_t index = found->second;
    m_instanceIndex.erase(found);
    // Example: with [A, B, C], destroying A moves C into slot 0, sets C's index to 0 and pops,
    // leaving [C, B].
    if (index + 1 != m_instances.size()) {
      m_instances[index] = std::move(m_instances.back());
      m_instanceIndex[m_instances[index].get()] = index;
    }
    m_instances.pop_back();
  }
  playback = nullptr;
}

void AnimSystem::ParseSequenceFile(const TeskPath& path) {
  PlatformFileSystem* files = GetFileSystem();
  if (!files || !files->DoesFileExist(path)) return;
  LogSystem::Get().Log("Parsing sequence in file '%s'\n", path.GetRelativePath().c_str());
  GameDataParser parser(path);
  parser.AddBlockHandler("Sequence", [this](ParseBuffer& buffer) {
    AnimSequence::Info info;
    GameDataParser block(buffer);
    block.AddRequiredKey<std::string>("name", info.name, [](const std::string& name) {
      if (name.empty()) throw GameDataParser::ValidationError("No sequence name specified for a sequence, skipping it.");
    });
    block.AddBlockHandler("fileName", [&info](ParseBuffer& b) { ParseFileName(b, info, false); });
    block.AddBlockHandler("fileNamePlayBackwards", [&info](ParseBuffer& b) { ParseFileName(b, info, true); });
    block.AddOptionalKey("playbackRate", info.playbackRate);
    block.AddOptionalKey("isLooping", info.isLooping);
    block.AddOptionalKey("weight", info.weight);
    block.AddBlockHandler("alwaysLoad", [&info](ParseBuffer&) { info.alwaysLoad = true; });
    block.AddOptionalKey("shouldLoadOnCreation", info.shouldLoadOnCreation);
    block.ParseBlock();
    // A missing or empty name has been reported by the block's reader.
    if (info.name.empty()) return;
    if (info.fileEntries.empty()) {
      throw GameDataParser::ValidationError("No file name(s) specified for sequence '" + info.name +
                                            "', skipping it.");
    }
    // A weight that is not a positive number would upset the choice among
    // variants; it counts as no chance at all.
    if (!(info.weight > 0.0f) || !std::isfinite(info.weight)) info.weight = 0.0f;
    // The result is ignored; AddSequence itself logs a sequence that has no frames.
    AddSequence(info);
  });
  parser.Parse();
}

void AnimSystem::LoadAnimDefs() {
  ScopedLock lock(m_lock);
  std::vector<TeskPath> paths{TeskPath("GameDataPath", "AnimDefs.txt")};
  if (PlatformFileSystem* files = GetFileSystem()) {
    // AnimDefs.txt is read first, then each listed .animset file in the order the listing returns.
    for (const TeskPath& path : files->GetFileList(TeskPath("GameDataPath", "anims"), "(?i:.+\\.animset)", true,
                                                   kListFiles)) {
      paths.push_back(path);
    }
  }
  for (const TeskPath& path : paths) {
    try {
      ParseSequenceFile(path);
    } catch (const TeskException& error) {
      // The reader has reported the error with its file and line; the rest
      // of this file is left and the next file is read.
      LogSystem::Get().LogColored(kErrorColor, "Skipped the rest of sequence file '%s': %s\n",
                                  path.GetRelativePath().c_str(), error.GetMessage().c_str());
    }
  }
  // Set even when some files failed, so Update starts working after the first full pass.
  m_loaded = true;
}

void AnimSystem::BeginRegistration() {
  ScopedLock lock(m_lock);
  for (const auto& playback : m_instances) {
    // Playbacks whose sequence's first frame is not permanent are only reported; nothing is
    // changed.
    if (playback->sequence && !playback->sequence->IsPermanent()) {
      LogSystem::Get().LogColored(
          kErrorColor, "BEGIN REGISTRATION: Anim instance exists for sequence '%s' that should not alway be in memory.\n",
          playback->sequence->GetName().c_str());
    }
  }
  // From here until EndRegistration, FindSequence tags frames with the loading channel.
  m_registering = true;
}

void AnimSystem::EndRegistration() {
  ScopedLock lock(m_lock);
  m_registering = false;
}

void AnimSystem::Update() {
  // m_loaded is atomic, so this check is made before the lock is taken.
  if (!m_loaded) return;
  ScopedLock lock(m_lock);
  for (const auto& playback : m_instances) {
    AnimSequence* sequence = playback->sequence;
    // A playing, looping playback may be moved to a freshly chosen variant of the same name and
    // restarted at time 0 before it is advanced.
    if (sequence && playback->playing && sequence->IsLooping() && sequence->IsPastLastFrame(playback->time)) {
      if (AnimSequence* other = FindSequence(sequence->GetName())) {
        playback->sequence = other;
        playback->time = 0.0;
      }
    }
    playback->Update();
  }
}

void AnimSystem::Shutdown() {
  ScopedLock lock(m_lock);
  // The playbacks and their index map are emptied together, so no index is left for a deleted
  // playback; the registered sequences go afterwards.
  m_instances.clear();
  m_instanceIndex.clear();
  m_registry.clear();
}

std::size_t AnimSystem::GetInstanceCount() {
  ScopedLock lock(m_lock);
  return m_instances.size();
}

std::size_t AnimSystem::GetSequenceNameCount() {
  ScopedLock lock(m_lock);
  return m_registry.size();
}

}  // namespace tesk
