// Cost of one frame while many routines wait on game time.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.hpp"

namespace {

// Holds `count` routines that never finish, so a frame can be timed while they are all waiting.
class Sleeper : public nl::Component {
 public:
  int count = 0;
  void on_start() override {
    for (int i = 0; i < count; ++i) start(sleep());
  }
  nl::Routine sleep() {
    // A wait of a billion game seconds never ends during the run, so the routines cost only their
    // waiting.
    for (;;) co_await nl::seconds(1e9);
  }
};

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  nl::Engine engine;
  auto& s = engine.create_object("Sleepers").add_component<Sleeper>();
  s.count = static_cast<int>(state.range(0));
  // Untimed, so starting the routines stays out of the measured frames.
  engine.run_frame();
  for (auto _ : state) engine.run_frame();
  state.counters["routines"] = static_cast<double>(engine.live_routine_count());
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(0)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
