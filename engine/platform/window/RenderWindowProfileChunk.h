#pragma once
// The render window's part of a player profile: the chunk "GameRenderWindow",
// version 2, 26 bytes, little-endian, field by field:
//
//   offset size field
//     0     4  client width (u32)          13  4  widescreen reference aspect (float)
//     4     4  client height (u32)         17  4  standard reference aspect (float)
//     8     1  fullscreen (0/1)            21  4  "SafeRegionZoomParam" (float)
//     9     4  aspect class (i32)          25  1  widescreen presentation (0/1)
//
// The window implements RenderWindowProfileTarget: the chunk asks it for the
// values to store and hands it validated values read from a profile (the
// window then stores the console variables it owns, unless the command line
// set them, the aspect members, and updates its widescreen presentation).
// Values that fail validation never reach the window: the chunk answers false
// and the profile system logs it and keeps the defaults.

#include <cstdint>
#include <string>

#include "engine/platform/profile/ProfileChunk.h"

namespace tesk {

struct RenderWindowProfileSettings {
  std::uint32_t width = 1024;
  std::uint32_t height = 768;
  bool fullscreen = false;
  std::int32_t aspectClass = 0;
  float widescreenAspect = 16.0f / 9.0f;
  float standardAspect = 4.0f / 3.0f;
  float safeRegionZoom = 0.5f;
  bool isWidescreen = false;

  friend bool operator==(const RenderWindowProfileSettings&,
                         const RenderWindowProfileSettings&) = default;
};

inline constexpr char kRenderWindowProfileChunkName[] = "GameRenderWindow";
inline constexpr std::uint32_t kRenderWindowProfileChunkVersion = 2;
inline constexpr std::size_t kRenderWindowProfileChunkSize = 26;
inline constexpr std::uint32_t kMinimumProfileWindowWidth = 640;
inline constexpr std::uint32_t kMinimumProfileWindowHeight = 480;
inline constexpr std::uint32_t kMaximumProfileWindowSide = 16384;

// Appends exactly 26 bytes.
void WriteRenderWindowProfileSettings(ProfileOutput& output,
                                      const RenderWindowProfileSettings& settings);

// Reads the 26 bytes into *settings. False (with *settings untouched and, when
// problem is given, a reason in it) when the input is shorter or longer than
// 26 bytes or a value fails ValidateRenderWindowProfileSettings.
bool ReadRenderWindowProfileSettings(ProfileInput& input, RenderWindowProfileSettings* settings,
                                     std::string* problem = nullptr);

// Width 640..16384, height 480..16384, both reference aspects finite and
// positive, the zoom finite. The reason goes to problem when given.
bool ValidateRenderWindowProfileSettings(const RenderWindowProfileSettings& settings,
                                         std::string* problem = nullptr);

// Implemented by the render window (alongside its SubsystemImplementation).
class RenderWindowProfileTarget {
 public:
  // The values to store: client size and fullscreen flag of the window, its
  // aspect members, the current "SafeRegionZoomParam".
  virtual RenderWindowProfileSettings GetProfileSettings() const = 0;
  // Validated values read from the profile.
  virtual void ApplyProfileSettings(const RenderWindowProfileSettings& settings) = 0;

 protected:
  ~RenderWindowProfileTarget() = default;
};

// The chunk registered under "GameRenderWindow". SetDefaults does nothing
// (a missing chunk leaves the window as it is). With an implementation that
// is not a RenderWindowProfileTarget, Read rejects the chunk and Write throws
// (the profile system then leaves the chunk out of the file).
class GameRenderWindowProfileChunk : public ProfileChunk {
 public:
  void SetDefaults(SubsystemImplementation* implementation) override;
  bool Read(SubsystemImplementation* implementation, ProfileInput& input) override;
  void Write(SubsystemImplementation* implementation, ProfileOutput& output) override;
  std::uint32_t GetVersion() const override { return kRenderWindowProfileChunkVersion; }
};

}  // namespace tesk
