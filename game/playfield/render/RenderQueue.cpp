#include "game/playfield/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NoCaseString.h"
#include "game/playfield/render/RenderQueueDebug.h"

namespace tesk {
namespace {

// A command's sort keys, read once per sort.
struct SortKey {
  std::int32_t pass;
  float depth;
  std::uint32_t sequence;
  std::size_t index;
};

// Depth order; a depth that is not a number sorts after every number so the
// order stays consistent whatever a command answers.
bool DepthLess(float a, float b) {
  const bool aNan = std::isnan(a), bNan = std::isnan(b);
  if (aNan || bNan) return !aNan && bNan;
  return a < b;
}

bool KeyLess(const SortKey& a, const SortKey& b) {
  if (a.pass != b.pass) return a.pass < b.pass;
  if (DepthLess(a.depth, b.depth)) return true;
  if (DepthLess(b.depth, a.depth)) return false;
  return a.sequence < b.sequence;
}

bool GroupEquals(const char* group, const std::string& name) {
  if (!group) return false;
  const std::string_view text(group);
  return text.size() == name.size() && CompareNoCase(text, name) == 0;
}

}  // namespace

void RenderQueue::Add(std::unique_ptr<RenderCommand> command) {
  if (command) m_commands.push_back(std::move(command));
}

void RenderQueue::RemovePass(SceneRenderPass pass) {
  std::erase_if(m_commands, [pass](const std::unique_ptr<RenderCommand>& command) {
    return command->GetPass() == pass;
  });
}

void RenderQueue::RemoveGroup(const std::string& name) {
  std::erase_if(m_commands, [&name](const std::unique_ptr<RenderCommand>& command) {
    return GroupEquals(command->GetGroup(), name);
  });
}

void RenderQueue::ApplyDebugFilters() {
  for (int pass = 0; pass < kNumSceneRenderPasses; ++pass) {
    const auto p = static_cast<SceneRenderPass>(pass);
    if (!RenderQueueDebug::IsPassEnabled(p)) RemovePass(p);
  }
  for (const std::string& group : RenderQueueDebug::GetDisabledGroups()) RemoveGroup(group);
}

void RenderQueue::Sort() {
  std::vector<SortKey> keys;
  keys.reserve(m_commands.size());
  for (std::size_t i = 0; i < m_commands.size(); ++i) {
    const RenderCommand& command = *m_commands[i];
    keys.push_back({command.GetPass(), command.GetDepth(), command.GetSequence(), i});
  }
  std::stable_sort(keys.begin(), keys.end(), KeyLess);
  std::vector<std::unique_ptr<RenderCommand>> sorted;
  sorted.reserve(m_commands.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(m_commands[key.index]));
  m_commands = std::move(sorted);
}

void RenderQueue::Execute() {
  // A command may not add to the queue while it runs; index access keeps a
  // misbehaving one from invalidating the walk.
  for (std::size_t i = 0; i < m_commands.size(); ++i) m_commands[i]->Execute();
}

void RenderQueue::Clear() { m_commands.clear(); }

void RenderQueue::DrawAndClear(bool showReflections) {
  if (!showReflections) RemovePass(Reflections);
  ApplyDebugFilters();
  Sort();
  Execute();
  Clear();
}

}  // namespace tesk
