// Input dispatch: one frame's worth of events (1,000) offered to 50
// handlers spread over 10 keys. Goal: well under 1 ms per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"

namespace tesk {
namespace {

// Hands back a copy of queued on every call and never clears it, so each poll reports the same
// events again.
class QueueDevice : public InputDevice {
 public:
  void Poll() override {}
  std::vector<InputEvent> GetChangedInputs() override { return queued; }
  void Activate() override {}
  void Deactivate() override {}
  std::vector<InputEvent> queued;
};

// Adds a single QueueDevice and keeps a pointer to it so the benchmark can fill its queue while
// the system owns it.
class BenchInputSystem : public PlatformInputSystem {
 public:
  QueueDevice* device = nullptr;

 protected:
  void CreateDevices() override {
    auto d = std::make_unique<QueueDevice>();
    // The pointer is taken before the move hands ownership to the system.
    device = d.get();
    AddDevice(std::move(d));
  }
  void PlatformShutdown() override {}
};

constexpr int kEvents = 1000;
constexpr int kHandlers = 50;

// No handler takes the events, so each one visits all 50 handlers.
void SetUpHandlers(BenchInputSystem& input, int* calls) {
  for (int i = 0; i < kHandlers; ++i) {
    // Ten keys, 0x0000 to 0x9000, each shared by five of the 50 handlers.
    const std::uintptr_t key = static_cast<std::uintptr_t>(i % 10) * 0x1000;
    input.AddInputHandler(
        [calls](const InputEvent& e) {
          *calls += e.code & 1;
          return false;
        },
        key);
  }
}

void BM_DispatchThousandEventsFiftyHandlers(benchmark::State& state) {
  BenchInputSystem input;
  int calls = 0;
  SetUpHandlers(input, &calls);
  std::vector<InputEvent> events;
  // Codes cycle through 13 to 109, so half are odd and count toward calls.
  for (int i = 0; i < kEvents; ++i) events.push_back({INPUT_EVENT_PRESSED, 13 + i % 97, 0});
  for (auto _ : state) {
    for (const InputEvent& e : events) benchmark::DoNotOptimize(input.DispatchEvent(e));
  }
  benchmark::DoNotOptimize(calls);
  // Items are events, so the reported rate is per event.
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DispatchThousandEventsFiftyHandlers)->Unit(benchmark::kMicrosecond);

// The whole frame: poll, collect from the device and dispatch.
void BM_UpdateFrameThousandEventsFiftyHandlers(benchmark::State& state) {
  BenchInputSystem input;
  // device stays null until CreateDevices has run, and it is read only after Startup.
  input.Startup();
  int calls = 0;
  SetUpHandlers(input, &calls);
  for (int i = 0; i < kEvents; ++i) input.device->queued.push_back({INPUT_EVENT_PRESSED, 13 + i % 97, 0});
  // Each Update collects all 1,000 events again, since the queue is never emptied.
  for (auto _ : state) input.Update();
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UpdateFrameThousandEventsFiftyHandlers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
