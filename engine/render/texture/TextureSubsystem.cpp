// The texture registry's subsystem object, "Texture System" (update
// priority 4). It needs the thread system, the renderer and the file system,
// and starts when a subsystem that uses textures depends on it by name.
#include "engine/core/app/Subsystem.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {
namespace {
[[maybe_unused]] Subsystem<TextureManager> g_textureSystem(
    "Texture System", 4, {.dependencies = {"TheThreadSystem", "Renderer System", "FileSystem"}});
}  // namespace
}  // namespace tesk
