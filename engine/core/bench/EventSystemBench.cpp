// Firing a named event to 10 handlers with a 3-entry parameter bag.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/math/Vector2.h"

namespace {

constexpr int kHandlers = 10;

struct Sink {
  double total = 0;
};

void RegisterHandlers(tesk::EventSystem& events, Sink& sink) {
  for (int i = 0; i < kHandlers; ++i) {
    events.RegisterHandlerWithPriority("OnBench", i % 3, [&sink](const tesk::NamedParams& params) {
      int count = 0;
      if (params.Get("Count", &count) == tesk::NamedParams::kFound) sink.total += count;
    });
  }
}

// The bag is built once; each firing stores "EventName" in it again.
void BM_FireEventTenHandlers(benchmark::State& state) {
  tesk::EventSystem events;
  Sink sink;
  RegisterHandlers(events, sink);
  for (int i = 0; i < 50; ++i) events.GetOrCreateEvent("Other" + std::to_string(i));

  tesk::NamedParams params;
  params.Set("Count", 3);
  params.Set("Text", std::string("a typical short text"));
  params.Set("Where", tesk::Vector2(1.0f, 2.0f));
  for (auto _ : state) {
    events.FireEvent("onbench", &params);
  }
  benchmark::DoNotOptimize(sink.total);
}
BENCHMARK(BM_FireEventTenHandlers);

// The firer builds its 3-entry bag for every firing, as callers do.
void BM_BuildBagAndFireEventTenHandlers(benchmark::State& state) {
  tesk::EventSystem events;
  Sink sink;
  RegisterHandlers(events, sink);
  for (int i = 0; i < 50; ++i) events.GetOrCreateEvent("Other" + std::to_string(i));

  for (auto _ : state) {
    tesk::NamedParams params;
    params.Set("Count", 3);
    params.Set("Text", std::string("a typical short text"));
    params.Set("Where", tesk::Vector2(1.0f, 2.0f));
    events.FireEvent("OnBench", &params);
  }
  benchmark::DoNotOptimize(sink.total);
}
BENCHMARK(BM_BuildBagAndFireEventTenHandlers);

}  // namespace
