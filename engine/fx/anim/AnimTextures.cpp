#include "engine/fx/anim/AnimTextures.h"

#include <atomic>

namespace tesk {
namespace {
std::atomic<AnimTextureSource*> g_source{nullptr};
}  // namespace

AnimTextureSource* GetAnimTextureSource() { return g_source.load(); }

AnimTextureSource* SetAnimTextureSource(AnimTextureSource* source) { return g_source.exchange(source); }

}  // namespace tesk
