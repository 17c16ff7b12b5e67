#include "engine/platform/window/RenderWindowProfileChunk.h"

#include <cmath>

#include "engine/platform/profile/ProfileChunkCreators.h"

namespace tesk {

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
  auto fail = [problem](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  if (s.width < kMinimumProfileWindowWidth || s.height < kMinimumProfileWindowHeight)
    return fail("window size below 640x480");
  if (s.width > kMaximumProfileWindowSide || s.height > kMaximumProfileWindowSide)
    return fail("window size above 16384");
  if (!std::isfinite(s.widescreenAspect) || !std::isfinite(s.standardAspect) ||
      s.widescreenAspect <= 0.0f || s.standardAspect <= 0.0f)
    return fail("aspect ratios not finite and positive");
  if (!std::isfinite(s.safeRegionZoom)) return fail("safe-region zoom not finite");
  return true;
}

bool ReadRenderWindowProfileSettings(ProfileInput& input, RenderWindowProfileSettings* settings,
                                     std::string* problem) {
  RenderWindowProfileSettings read;
  read.width = input.ReadU32();
  read.height = input.ReadU32();
  read.fullscreen = input.ReadBool();
  read.aspectClass = input.ReadI32();
  read.widescreenAspect = input.ReadFloat();
  read.standardAspect = input.ReadFloat();
  read.safeRegionZoom = input.ReadFloat();
  read.isWidescreen = input.ReadBool();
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
const bool s_registered = RegisterProfileChunkCreator(kRenderWindowProfileChunkName, [] {
  return std::unique_ptr<ProfileChunk>(new GameRenderWindowProfileChunk);
});
}  // namespace

}  // namespace tesk

// Until the subsystem framework is in place the chunk cannot reach its window.
namespace tesk {
void GameRenderWindowProfileChunk::SetDefaults(SubsystemImplementation*) {}
bool GameRenderWindowProfileChunk::Read(SubsystemImplementation*, ProfileInput&) { return false; }
void GameRenderWindowProfileChunk::Write(SubsystemImplementation*, ProfileOutput&) {}
}  // namespace tesk
