/*
 * Writes the render window's profile settings as eight fields in a fixed order, reads them back
 * with length and range checks, and registers the chunk so the profile system can create it by
 * name. The chunk reaches the window only through RenderWindowProfileTarget, found by a cross-cast
 * from the subsystem implementation it is handed. Read passes settings on only after
 * ReadRenderWindowProfileSettings has accepted both the chunk's length and every checked value.
 */
#include "engine/platform/window/RenderWindowProfileChunk.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/app/Subsystem.h"

#include "engine/platform/profile/ProfileChunkCreators.h"
#include "engine/platform/profile/ProfileText.h"

namespace tesk {

// The field order must match ReadRenderWindowProfileSettings exactly; the sizes add up as
// 4+4+1+4+4+4+4+1 = 26 bytes.
void WriteRenderWindowProfileSettings(ProfileOutput& output,
                                      const RenderWindowProfileSettings& settings) {
  output.WriteU32(settings.width);
  output.WriteU32(settings.height);
  output.WriteBool(settings.fullscreen);
  output.WriteI32(settings.aspectClass);
  output.WriteFloat(settings.widescreenAspect);
  output.WriteFloat(settings.standardAspect);
  output.WriteFloat(settings.safeRegionZoom);
  output.WriteBool(settings.isWidescreen);
}

bool ValidateRenderWindowProfileSettings(const RenderWindowProfileSettings& s,
                                         std::string* problem) {
  // Stores the reason only when the caller asked for one, and returns false so that each check
  // below stays a single return.
  auto fail = [problem](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  // Size limits are checked before anything else: 1024x400 fails as too small and 20000x768 as too
  // large, whatever the other fields hold.
  if (s.width < kMinimumProfileWindowWidth || s.height < kMinimumProfileWindowHeight)
    return fail("window size below 640x480");
  if (s.width > kMaximumProfileWindowSide || s.height > kMaximumProfileWindowSide)
    return fail("window size above 16384");
  // The isfinite tests are needed because NaN compares false with <= 0 and would otherwise pass;
  // an infinite ratio would pass the sign test too.
  if (!std::isfinite(s.widescreenAspect) || !std::isfinite(s.standardAspect) ||
      s.widescreenAspect <= 0.0f || s.standardAspect <= 0.0f)
    return fail("aspect ratios not finite and positive");
  // The zoom only has to be finite. The aspect class and the two booleans are not checked at all.
  if (!std::isfinite(s.safeRegionZoom)) return fail("safe-region zoom not finite");
  return true;
}

bool ReadRenderWindowProfileSettings(ProfileInput& input, RenderWindowProfileSettings* settings,
                                     std::string* problem) {
  // Reading into a local keeps *settings untouched on every failure path.
  RenderWindowProfileSettings read;
  read.width = input.ReadU32();
  read.height = input.ReadU32();
  read.fullscreen = input.ReadBool();
  read.aspectClass = input.ReadI32();
  read.widescreenAspect = input.ReadFloat();
  read.standardAspect = input.ReadFloat();
  read.safeRegionZoom = input.ReadFloat();
  read.isWidescreen = input.ReadBool();
  // One test after all eight reads catches a short chunk. Remaining then catches trailing bytes,
  // so exactly 26 bytes pass.
  if (input.Failed()) {
    if (problem) *problem = "chunk shorter than 26 bytes";
    return false;
  }
  if (input.Remaining() != 0) {
    if (problem) *problem = "chunk longer than 26 bytes";
    return false;
  }
  if (!ValidateRenderWindowProfileSettings(read, problem)) return false;
  *settings = read;
  return true;
}

namespace {
// The bool exists only so that the registration call runs during static initialisation, before any
// profile is read.
const bool s_registered = RegisterProfileChunkCreator(kRenderWindowProfileChunkName, [] {
  return std::unique_ptr<ProfileChunk>(new GameRenderWindowProfileChunk);
});
}  // namespace

}  // namespace tesk

namespace tesk {

void GameRenderWindowProfileChunk::SetDefaults(SubsystemImplementation*) {}

bool GameRenderWindowProfileChunk::Read(SubsystemImplementation* implementation,
                                        ProfileInput& input) {
  // The implementation arrives as SubsystemImplementation, and RenderWindowProfileTarget is a
  // separate base of the window, so only a dynamic_cast can reach it.
  auto* window = dynamic_cast<RenderWindowProfileTarget*>(implementation);
  if (!window) return false;
  RenderWindowProfileSettings settings;
  std::string problem;
  if (!ReadRenderWindowProfileSettings(input, &settings, &problem)) {
    // A chunk of the wrong length is reported by the profile system; out of
    // range values are named here, since only the chunk knows them.
    if (!input.Failed() && input.Remaining() == 0)
      ProfileLogError(ProfileFormat("The stored window settings were refused: %s.",
                                    problem.c_str()));
    // Returning false leaves the window as it was; nothing read from this chunk is applied.
    return false;
  }
  // Reached only with validated values. The window may defer them to its next main-thread update.
  window->ApplyProfileSettings(settings);
  return true;
}

void GameRenderWindowProfileChunk::Write(SubsystemImplementation* implementation,
                                         ProfileOutput& output) {
  auto* window = dynamic_cast<RenderWindowProfileTarget*>(implementation);
  if (!window) throw std::runtime_error("the subsystem is not a render window");
  // Whatever the window reports is written with no validation, so a later read can refuse values
  // this call stored.
  WriteRenderWindowProfileSettings(output, window->GetProfileSettings());
}

}  // namespace tesk
