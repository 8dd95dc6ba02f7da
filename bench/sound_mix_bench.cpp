// Cost of mixing one frame's worth of sound (1/60 s at 44.1 kHz) with twelve
// cars audible around the listener: each an engine loop at its own pitch,
// placed and moving (panning, distance falloff, Doppler), four of them with
// squealing tyres. The mixer is the windowed game's, pulled by hand on this
// thread, as SDL's audio thread pulls it. Target: under 0.3 ms.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/audio/audio_backend.hpp"
#include "platform/scene_data/loader.hpp"

namespace {

constexpr int kCars = 12;
constexpr int kFrameSamples = 44100 / 60;

void BM_MixTwelveCars(benchmark::State& state) {
  auto mix = nl::audio::make_offline_mix(44100);
  if (!mix) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  const std::filesystem::path audio = nl::default_content_root() / "audio";
  mix->load(audio / "engine_loop.wav");
  mix->load(audio / "tyre_squeal.wav");
  std::vector<std::uint64_t> voices;
  for (int i = 0; i < kCars; ++i) {
    voices.push_back(mix->start(audio / "engine_loop.wav", true, 0.7f));
    if (i % 3 == 0) voices.push_back(mix->start(audio / "tyre_squeal.wav", true, 0.5f));
  }
  std::vector<std::int16_t> out(kFrameSamples * 2);
  float t = 0;
  for (auto _ : state) {
    // What the game does every frame: each car moves and revs.
    t += 1.0f / 60;
    for (std::size_t i = 0; i < voices.size(); ++i) {
      const float a = t * 0.3f + static_cast<float>(i);
      nl::audio::Placement p;
      p.position = {20 * std::sin(a), 0, 20 * std::cos(a) + 5 * static_cast<float>(i)};
      p.velocity = {6 * std::cos(a), 0, -6 * std::sin(a)};
      p.min_distance = 4;
      p.max_distance = 250;
      mix->place(voices[i], p);
      mix->set_pitch(voices[i], 0.8f + 0.5f * (0.5f + 0.5f * std::sin(a)));
    }
    mix->render(out.data(), kFrameSamples);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = static_cast<double>(voices.size());
}
BENCHMARK(BM_MixTwelveCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
