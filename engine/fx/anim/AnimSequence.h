#pragma once
// AnimSequence: one animation, an ordered list of frame textures with a
// playback rate (frames per second) and a looping flag. Its frames are found
// among the picture files next to each file entry's name: the entry
// "anims/walk" takes anims/walk0001.png, anims/walk0002.png, ... in name
// order (the "_alpha" pictures belong to their colour picture and are not
// frames), or one picture when the sequence is a single image. The frame
// shown is a pure function of a time:
//
//   Texture* frame = sequence->GetFrameAtTime(playback->time);
//
// Sequences are made and owned by the animation registry (AnimSystem); the
// textures belong to the texture registry.
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimTextures.h"

namespace tesk {

class Texture;

class AnimSequence {
 public:
  struct FileEntry {
    TeskPath path;              // under "GameDataPath", without extension
    bool playBackwards = false;
  };

  // The parsed description of one sequence.
  struct Info {
    Info();
    std::vector<FileEntry> fileEntries;
    std::string name;
    float playbackRate = 24.0f;
    bool isLooping = false;
    bool isSingleImage = false;
    bool alwaysLoad = true;
    bool shouldLoadOnCreation = true;
    float weight = 1.0f;
    TextureParams textureParams;
  };

  // Copies the description and loads the frames (made permanent when
  // alwaysLoad is set).
  explicit AnimSequence(const Info& info);
  AnimSequence(const AnimSequence&) = delete;
  AnimSequence& operator=(const AnimSequence&) = delete;

  // Loads the frames when there are none yet.
  void LoadFrames(bool tagWithChannel);
  bool LoadFrameFiles(bool tagWithChannel);
  // Appends the frames found for one file entry; false when none.
  bool FindFrameFiles(const TeskPath& path, const TextureParams& params, bool backwards,
                      bool tagWithChannel);

  bool HasFrames() const { return !m_frames.empty(); }
  unsigned GetFrameCount() const { return static_cast<unsigned>(m_frames.size()); }
  bool IsPermanent() const;
  void SetFramesPermanent();
  void TagFramesWithLoadingChannel();

  unsigned GetFrameIndexAtTime(double time) const;
  // The frame at that time; null only for a sequence without frames.
  Texture* GetFrameAtTime(double time) const;
  bool IsOnLastFrame(double time) const;
  bool IsPastLastFrame(double time) const;

  float GetPlaybackRate() const { return m_playbackRate; }
  bool IsLooping() const { return m_isLooping; }
  bool IsSingleImage() const { return m_isSingleImage; }
  float GetWeight() const { return m_weight; }
  const std::string& GetName() const { return m_name; }
  const std::vector<FileEntry>& GetFileEntries() const { return m_fileEntries; }
  const std::vector<Texture*>& GetFrames() const { return m_frames; }

  // The picture-file extensions that frame discovery accepts.
  static const char* const kFrameExtensions;

 private:
  float m_playbackRate;
  bool m_isLooping;
  bool m_isSingleImage;
  float m_weight;
  std::string m_name;
  std::vector<FileEntry> m_fileEntries;
  std::vector<Texture*> m_frames;
  TextureParams m_textureParams;
};

// The whole-name pattern that frame discovery lists for a file entry whose
// last name component is `stem`: the stem taken literally, one or more
// digits, "." and a picture extension, ignoring case.
std::string MakeFramePattern(const std::string& stem);
// The pattern of one picture of exactly that name.
std::string MakePicturePattern(const std::string& stem);

}  // namespace tesk
