/*
 * Builds an animation's frame list. For each file entry it lists the picture files matching the
 * entry's name and asks the texture source for one texture per distinct name. It then maps a
 * playback time to a frame index, with looping, clamping and negative times. The constructor loads
 * the frames at once, and LoadFrames does nothing later unless the list is still empty. The
 * permanence and loading-channel calls act on whatever frames are loaded.
 */
#include "engine/fx/anim/AnimSequence.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/NoCaseString.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

// Used inside a regex alternation, so the extensions are separated by '|' and must contain no
// pattern metacharacters.
const char* const AnimSequence::kFrameExtensions = "png|jpg|jpeg|tga|dds";

// Without a texture source, the parameters keep their own defaults.
AnimSequence::Info::Info() {
  if (AnimTextureSource* source = GetAnimTextureSource()) textureParams = source->GetDefaultParams();
}

namespace {
// Every byte that means something to the expression is escaped, so a
// sequence name is only ever taken literally.
std::string EscapeForPattern(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // Example: "walk.v2" becomes "walk\.v2", so the dot matches only a dot.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}
}  // namespace

std::string MakeFramePattern(const std::string& stem) {
  // For the stem "walk" this gives (?i:walk[0-9]+\.(?:png|jpg|jpeg|tga|dds)). That matches
  // walk0001.PNG but not walk.png or walkA1.png.
  return "(?i:" + EscapeForPattern(stem) + "[0-9]+\\.(?:" + AnimSequence::kFrameExtensions + "))";
}

std::string MakePicturePattern(const std::string& stem) {
  return "(?i:" + EscapeForPattern(stem) + "\\.(?:" + AnimSequence::kFrameExtensions + "))";
}

namespace {
// A picture file of exactly that name (any picture extension) exists.
bool HasPictureFile(const TeskPath& path) {
  PlatformFileSystem* files = GetFileSystem();
  const std::string& relative = path.GetRelativePath();
  const std::size_t slash = relative.rfind('/');
  // The stem is the text after the last '/'. "anims/walk" gives "walk", and a path ending in '/'
  // gives an empty stem, which is rejected.
  const std::string stem = slash == std::string::npos ? relative : relative.substr(slash + 1);
  if (!files || stem.empty()) return false;
  return !files->GetFileList(path.GetDirectoryPath(), MakePicturePattern(stem), false, kListFiles).empty();
}
}  // namespace

AnimSequence::AnimSequence(const Info& info)
    : m_playbackRate(info.playbackRate),
      m_isLooping(info.isLooping),
      m_isSingleImage(info.isSingleImage),
      m_weight(info.weight),
      m_name(info.name),
      m_fileEntries(info.fileEntries),
      m_textureParams(info.textureParams) {
  // shouldLoadOnCreation is passed as the tagWithChannel flag; the frames themselves are loaded
  // here in every case.
  LoadFrames(info.shouldLoadOnCreation);
  if (info.alwaysLoad) SetFramesPermanent();
}

void AnimSequence::LoadFrames(bool tagWithChannel) {
  if (!m_frames.empty()) return;
  if (m_isSingleImage) {
    AnimTextureSource* source = GetAnimTextureSource();
    // A single image uses only the first file entry, and it is loaded only when a picture of
    // exactly that name is listed.
    if (!source || m_fileEntries.empty() || !HasPictureFile(m_fileEntries.front().path)) return;
    if (Texture* texture = source->GetTexture(m_fileEntries.front().path, m_textureParams, tagWithChannel)) {
      m_frames.push_back(texture);
    }
    return;
  }
  LoadFrameFiles(tagWithChannel);
}

bool AnimSequence::LoadFrameFiles(bool tagWithChannel) {
  for (const FileEntry& entry : m_fileEntries) {
    // Stops at the first entry that yields no frames, keeping the frames already appended from
    // earlier entries.
    if (!FindFrameFiles(entry.path, m_textureParams, entry.playBackwards, tagWithChannel)) return false;
  }
  return true;
}

bool AnimSequence::FindFrameFiles(const TeskPath& path, const TextureParams& params, bool backwards,
                                  bool tagWithChannel) {
  PlatformFileSystem* files = GetFileSystem();
  AnimTextureSource* source = GetAnimTextureSource();
  if (!files || !source) return false;
  const std::string& relative = path.GetRelativePath();
  const std::size_t slash = relative.rfind('/');
  const std::string stem = slash == std::string::npos ? relative : relative.substr(slash + 1);
  if (stem.empty()) return false;
  const std::set<TeskPath> listed =
      files->GetFileList(path.GetDirectoryPath(), MakeFramePattern(stem), false, kListFiles);
  if (listed.empty()) return false;

  // One frame per name: a frame kept in two picture formats is one frame.
  std::vector<Texture*> found;
  std::set<NoCaseString> seen;
  for (const TeskPath& file : listed) {
    std::string name = file.GetRelativePath();
    const std::size_t dot = name.rfind('.');
    // The extension is cut before de-duplication, so walk0001.png and walk0001.dds count once. The
    // texture is then requested by the extensionless name.
    if (dot != std::string::npos) name.erase(dot);
    if (!seen.insert(NoCaseString(name)).second) continue;
    if (Texture* texture = source->GetTexture(TeskPath(file.GetRootAlias(), name), params, tagWithChannel)) {
      found.push_back(texture);
    }
  }
  if (found.empty()) return false;
  // The reversal applies only to this entry's frames, before they are appended after those of
  // earlier entries.
  if (backwards) std::reverse(found.begin(), found.end());
  m_frames.insert(m_frames.end(), found.begin(), found.end());
  return true;
}

bool AnimSequence::IsPermanent() const {
  AnimTextureSource* source = GetAnimTextureSource();
  // Permanence is judged by the first frame alone.
  return !m_frames.empty() && source && source->IsPermanent(m_frames.front());
}

void AnimSequence::SetFramesPermanent() {
  if (AnimTextureSource* source = GetAnimTextureSource()) {
    for (Texture* frame : m_frames) source->SetPermanent(frame);
  }
}

void AnimSequence::TagFramesWithLoadingChannel() {
  if (AnimTextureSource* source = GetAnimTextureSource()) {
    for (Texture* frame : m_frames) source->TagWithLoadingChannel(frame);
  }
}

unsigned AnimSequence::GetFrameIndexAtTime(double time) const {
  const unsigned n = GetFrameCount();
  if (n == 0) return 0;
  // A time that is not a number (or a rate that makes none) shows the first
  // frame; a product too large for an index is taken modulo the frame count
  // in floating point.
  const long double product = std::fabs(static_cast<long double>(time)) * m_playbackRate;
  if (std::isnan(product)) return 0;
  unsigned i;
  if (product >= static_cast<long double>(n)) {
    if (!m_isLooping || std::isinf(product)) {
      i = m_isLooping ? 0 : n - 1;
    } else {
      i = static_cast<unsigned>(std::fmod(std::trunc(product), static_cast<long double>(n)));
    }
  } else {
    i = static_cast<unsigned>(product);
  }
  if (time < 0) return m_isLooping ? n - 1 - i : 0;
  return i;
}

Texture* AnimSequence::GetFrameAtTime(double time) const {
  if (m_frames.empty()) return nullptr;
  // The clamp keeps the index inside the vector, on top of GetFrameIndexAtTime's own limit of n-1.
  return m_frames[std::min<std::size_t>(GetFrameIndexAtTime(time), m_frames.size() - 1)];
}

bool AnimSequence::IsOnLastFrame(double time) const {
  if (m_isLooping) return false;
  return GetFrameIndexAtTime(time) + 1 >= GetFrameCount() || GetFrameCount() == 0;
}

bool AnimSequence::IsPastLastFrame(double time) const { return GetFrameIndexAtTime(time) >= GetFrameCount(); }

}  // namespace tesk
