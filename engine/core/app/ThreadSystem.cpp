/*
 * Keeps a list of owned worker threads. StartThread makes each one through the
 * ThreadImplementation factory, which Startup creates (or the first start, if that comes earlier).
 * Update drops threads whose runnable has ended. StopAllThreads, run at the start of shutdown and
 * again in the destructor, asks every worker to stop before joining each one. IsMainThread and
 * Sleep forward to the factory, or to a temporary one before start-up.
 */
#include "engine/core/app/ThreadSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"

namespace tesk {

namespace {
// The single ThreadSystem subsystem object that GetThreadSubsystem and GetThreadSystem hand out.
AutoRegisteringSubsystem<ThreadSystem> g_threadSubsystem("TheThreadSystem", 4);
}  // namespace

AutoRegisteringSubsystem<ThreadSystem>& GetThreadSubsystem() { return g_threadSubsystem; }
ThreadSystem* GetThreadSystem() { return g_threadSubsystem.Get(); }

ThreadSystem::ThreadSystem() = default;

ThreadSystem::~ThreadSystem() { StopAllThreads(); }

void ThreadSystem::Startup() { m_factory = std::make_unique<ThreadImplementation>(); }

void ThreadSystem::BeginShutdown() { StopAllThreads(); }

void ThreadSystem::Update() {
  // Thread objects of ended bodies are deleted; the rest keep their order.
  m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                 [](const std::unique_ptr<Thread>& thread) {
                                   const ThreadRunnable* runnable = thread->GetRunnable();
                                   return runnable == nullptr || !runnable->IsRunning();
                                 }),
                  m_threads.end());
}

bool ThreadSystem::StartThread(ThreadRunnable* runnable, int enginePriority,
                               std::function<void()> completion, const std::string& name) {
  // The factory is created here when Startup has not run yet, so a thread can be started earlier.
  if (!m_factory) m_factory = std::make_unique<ThreadImplementation>();
  // The raw runnable goes straight into a unique_ptr, so it must be a new'd object that nothing
  // else owns. The thread is listed before Start, so one that fails to start is still dropped by
  // the next Update.
  m_threads.push_back(m_factory->CreateOwnedThread(std::unique_ptr<ThreadRunnable>(runnable),
                                                   std::move(completion), name));
  Thread& thread = *m_threads.back();
  thread.SetPriority(enginePriority);
  return thread.Start();
}

void ThreadSystem::StopAllThreads(int waitMilliseconds) {
  if (m_threads.empty()) return;
  // Every stop request goes out before the first wait, so the workers wind down together instead
  // of one after another.
  for (auto& thread : m_threads) thread->RequestStop();
  for (auto& thread : m_threads) {
    if (!thread->Wait(waitMilliseconds)) {
      // Left running, it would go on using the subsystems shut down after
      // this: it is waited for (a loader stops at its next entry).
      LogSystem::Get().LogColored(Rgba::kYellow,
                                  "Thread '%s' did not stop within %d ms; waiting for it to finish.\n",
                                  thread->GetName().c_str(), waitMilliseconds);
      thread->Wait(-1);
    }
  }
  m_threads.clear();
}

// With no factory yet (before Startup), the caller is treated as the main thread.
bool ThreadSystem::IsMainThread() const { return !m_factory || m_factory->IsMainThread(); }

void ThreadSystem::Sleep(unsigned int milliseconds) const {
  if (m_factory) {
    m_factory->Sleep(milliseconds);
  } else {
    ThreadImplementation().Sleep(milliseconds);
  }
}

}  // namespace tesk
