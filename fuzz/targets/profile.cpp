// Fuzz target: a player's profile file ("<player>.prf"). The input is the
// file. Its chunks are found as the profile system finds them; every chunk
// must lie inside the file; the render window's chunk is read as the window
// reads it, and every chunk through a bounded input. The chunks found are
// then written again and must read back the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "engine/platform/window/RenderWindowProfileChunk.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment::Get();
  const std::string_view bytes = fuzz::AsText(data, size);
  const ProfileFileLayout layout = ParseProfileFile(bytes);

  ProfileFileBuilder builder;
  for (const auto& [name, chunk] : layout.chunks) {
    if (chunk.position > size || chunk.size > size - chunk.position) {
      fuzz::Fail("chunk '%s' at %zu + %u lies outside a %zu-byte file", name.c_str(),
                 chunk.position, chunk.size, size);
    }
    const std::string_view stored = bytes.substr(chunk.position, chunk.size);
    ProfileInput input(stored);
    if (name == "GameRenderWindow") {
      RenderWindowProfileSettings settings;
      std::string problem;
      ReadRenderWindowProfileSettings(input, &settings, &problem);
    } else {
      while (!input.AtEnd()) {
        input.ReadU32();
        input.ReadFloat();
        input.ReadBytes(input.ReadU8());
      }
    }
    if (input.Position() > stored.size()) fuzz::Fail("chunk input read past its end");
    if (!builder.AddChunk(name, chunk.version, stored)) {
      fuzz::Fail("chunk '%s' was read but cannot be written", name.c_str());
    }
  }

  if (layout.version != kProfileFileVersion) return 0;
  const ProfileFileLayout again = ParseProfileFile(builder.Bytes());
  if (!again.damage.empty() || again.chunks.size() != layout.chunks.size()) {
    fuzz::Fail("the chunks found do not read back (%s)", again.damage.c_str());
  }
  for (const auto& [name, chunk] : again.chunks) {
    const auto original = layout.chunks.find(name);
    if (original == layout.chunks.end() || original->second.version != chunk.version ||
        bytes.substr(original->second.position, original->second.size) !=
            std::string_view(builder.Bytes()).substr(chunk.position, chunk.size)) {
      fuzz::Fail("chunk '%s' reads back differently", name.c_str());
    }
  }
  return 0;
}
