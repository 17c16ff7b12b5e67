#pragma once
// RenderQueue: one frame's list of draw commands of a level. Objects of the
// play field do not draw themselves; their EnqueueDraw appends commands to
// the queue. When everything is queued the scene drops what the developer
// switched off, sorts the rest by pass, depth and sequence (stable, so
// commands with equal keys run in the order they were queued), runs them and
// clears the queue:
//
//   RenderQueue queue;
//   queue.AddCall(this, &Reflector::Draw, ForegroundBalls, 0.0f, "Reflectors");
//   queue.Add(std::make_unique<MyCommand>(...));   // commands with their own code
//   queue.DrawAndClear(map.HasReflections());      // filters, sort, execute, clear
//
// The queue owns its commands from Add until they are removed or cleared.
// The debug switches (passes and groups switched off with "TogglePass" and
// "ToggleGroup") live in RenderQueueDebug.h.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/playfield/render/SceneRenderPass.h"

namespace tesk {

class RenderQueue {
 public:
  class RenderCommand {
   public:
    virtual ~RenderCommand() = default;
    // Draws.
    virtual void Execute() = 0;
    virtual SceneRenderPass GetPass() const { return BackgroundBelowBalls; }
    virtual float GetDepth() const = 0;
    // Orders commands of equal pass and depth; most answer 0.
    virtual std::uint32_t GetSequence() const { return 0; }
    // The draw group the command belongs to ("Pieces", "Reflectors", ...),
    // or null for none.
    virtual const char* GetGroup() const { return nullptr; }
  };

  // The common command: a member function called on an object, with its
  // pass, depth and group (empty for none).
  template <class T>
  class BoundCommand : public RenderCommand {
   public:
    using Method = void (T::*)();
    BoundCommand(T* object, Method method, SceneRenderPass pass, float depth, std::string group)
        : m_object(object), m_method(method), m_pass(pass), m_depth(depth),
          m_group(std::move(group)) {}
    void Execute() override { (m_object->*m_method)(); }
    SceneRenderPass GetPass() const override { return m_pass; }
    float GetDepth() const override { return m_depth; }
    const char* GetGroup() const override { return m_group.empty() ? nullptr : m_group.c_str(); }

   private:
    T* m_object;
    Method m_method;
    SceneRenderPass m_pass;
    float m_depth;
    std::string m_group;
  };

  RenderQueue() = default;
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Appends; the queue owns the command. A null command is ignored.
  void Add(std::unique_ptr<RenderCommand> command);
  template <class T>
  void AddCall(T* object, void (T::*method)(), SceneRenderPass pass, float depth,
               std::string group = {}) {
    Add(std::make_unique<BoundCommand<T>>(object, method, pass, depth, std::move(group)));
  }

  // Deletes every command of the pass; the others keep their order.
  void RemovePass(SceneRenderPass pass);
  // Deletes every command whose group equals the name ignoring case; the
  // others keep their order.
  void RemoveGroup(const std::string& name);
  // Removes the passes switched off, then the disabled groups in their
  // order (RenderQueueDebug.h).
  void ApplyDebugFilters();
  // Stable sort by pass, then depth, then sequence.
  void Sort();
  // Runs every command in list order.
  void Execute();
  // Deletes every command.
  void Clear();

  // A level's queue once everything is in it: without reflections the
  // Reflections pass is dropped; then the debug filters, the sort, the
  // commands and the clear.
  void DrawAndClear(bool showReflections);

  std::size_t GetCount() const { return m_commands.size(); }
  const std::vector<std::unique_ptr<RenderCommand>>& GetCommands() const { return m_commands; }

 private:
  std::vector<std::unique_ptr<RenderCommand>> m_commands;
};

}  // namespace tesk
