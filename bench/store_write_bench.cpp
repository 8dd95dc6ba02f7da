// Cost of one saved write: a set_int upsert committed on its own to a
// file-backed store, as the game makes it. Reports the median and p99 of
// single writes beside benchmark's mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/data_dir.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;

void BM_SavedWrite(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "nl-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const fs::path dir = tmpl;
  std::vector<double> micros;
  {
    auto store = nl::SqlitePrefs::open(nl::prefs_file(dir));
    if (store->in_memory()) {
      state.SkipWithError("no file-backed store");
      return;
    }
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int32_t xp = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      store->set_int("XP", ++xp);
      auto t1 = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_SavedWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
