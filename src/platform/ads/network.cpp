// The network's run-wide state, its clock and the main-thread scheduling.
//
// Delayed work sits in a timer list that a closure posted to the engine
// drains at the input step of each frame while anything is pending. Windowed
// loads wait on a worker thread instead; the worker only moves finished work
// to a ready list, which the same posted closure runs, so nothing outside the
// main thread touches game state or the engine.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ads/network_state.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"

namespace nl::ads {
namespace {

// One delayed callback. due is on the engine's unscaled clock, and seq keeps callbacks with equal
// due times in the order they were scheduled.
struct Timer {
  double due;
  std::uint64_t seq;
  std::function<void()> fn;
};

/// Waits on the wall clock and hands finished work to the ready list.
class Worker {
 public:
  ~Worker() {
    {
      // stop_ is set under the mutex so the loop cannot miss it between testing the flag and
      // starting to wait. Work still queued is dropped, not run.
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void add(double seconds, std::function<void()> fn) {
    std::lock_guard lock(mu_);
    // The thread starts with the first job, so runs that do not use the worker never create one.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(seconds));
    queue_.emplace(due, std::move(fn));
    // The new job may be due before the one the loop is sleeping on, so the loop has to look
    // again.
    cv_.notify_all();
  }

  // Drops waiting and finished work. Closures already handed out by take_ready are out of reach
  // and rely on the generation checks.
  void clear() {
    std::lock_guard lock(mu_);
    queue_.clear();
    ready_.clear();
  }

  // Hands the closures out so they run without the mutex held; a callback that starts another load
  // calls add, which would otherwise deadlock.
  std::vector<std::function<void()>> take_ready() {
    std::lock_guard lock(mu_);
    return std::exchange(ready_, {});
  }

  // Finished work counts too, so the pump keeps being posted until it has collected it.
  bool busy() {
    std::lock_guard lock(mu_);
    return !queue_.empty() || !ready_.empty();
  }

 private:
  void loop() {
    std::unique_lock lock(mu_);
    while (!stop_) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      // The map is ordered by due time, so the first entry is the next to finish.
      auto first = queue_.begin();
      if (std::chrono::steady_clock::now() < first->first) {
        cv_.wait_until(lock, first->first);
        continue;
      }
      ready_.push_back(std::move(first->second));
      queue_.erase(first);
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> queue_;
  std::vector<std::function<void()>> ready_;
  bool stop_ = false;
  std::thread thread_;
};

struct Scheduler {
  std::vector<Timer> timers;
  std::uint64_t seq = 0;
  std::uint64_t generation = 1;  // work of an earlier run never runs
  // Keeps at most one pump posted per generation.
  bool pump_posted = false;
  Worker worker;
};

Scheduler& sched() {
  static Scheduler s;
  return s;
}

NetworkState& state_storage() {
  static NetworkState s;
  return s;
}

void ensure_pump();

// Runs the work that is due. Due timers leave the list before any callback runs, because a
// callback may call after() and grow the vector; what it adds waits for a later pump.
void pump(std::uint64_t generation) {
  Scheduler& s = sched();
  // A pump from before a reset must leave here, before it clears a pump_posted flag that now
  // belongs to the newer run.
  if (generation != s.generation) return;
  s.pump_posted = false;
  double t = detail::now();
  std::vector<Timer> due;
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    // The small tolerance keeps rounding in now() plus the delay from holding a timer back one
    // more frame.
    if (it->due <= t + 1e-9) {
      due.push_back(std::move(*it));
      it = s.timers.erase(it);
    } else {
      ++it;
    }
  }
  // Timers due at 2.0 (seq 7), 1.5 (seq 9) and 2.0 (seq 4) run as 9, 4, 7.
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  std::vector<std::function<void()>> work;
  for (auto& d : due) work.push_back(std::move(d.fn));
  for (auto& fn : s.worker.take_ready()) work.push_back(std::move(fn));
  for (auto& fn : work) {
    if (generation != s.generation) return;  // a callback started a new run
    try {
      // Caught one by one, so a callback that throws a standard exception does not cost the others
      // their turn.
      fn();
    } catch (const std::exception& e) {
      log::errorf("ad network callback failed: {}", e.what());
    }
  }
  // A callback may have posted a pump already; ensure_pump then does nothing.
  if (!s.timers.empty() || s.worker.busy()) ensure_pump();
}

void ensure_pump() {
  Scheduler& s = sched();
  if (s.pump_posted) return;
  Engine* e = Engine::current_or_null();
  // Without an engine the flag stays false, so a later call can still post.
  if (!e) return;
  s.pump_posted = true;
  std::uint64_t g = s.generation;
  e->post([g] { pump(g); });
}

// The new generation disarms pumps and worker closures that are already out. The fresh
// NetworkState also restores the random seed and drops the settings, which are read again at next
// use unless configure() comes first.
const StaticReset reset_network([] {
  Scheduler& s = sched();
  ++s.generation;
  s.timers.clear();
  s.pump_posted = false;
  s.worker.clear();
  NetworkState& st = state_storage();
  st = NetworkState{};
});

// An app that asked to pause while a full-screen ad covers it (the ad
// service does at start) stands still behind one: game time holds for every
// frame an interstitial or the rewarded video is up, while the ad's own
// countdown, on the real clock, goes on.
struct HoldGameTimeBehindAds {
  HoldGameTimeBehindAds() {
    Engine::game_time_hold() = [] {
      const NetworkState& st = state_storage();
      return st.pause_on_background && (st.fs_rewarded || !st.fs_interstitial.expired());
    };
  }
} const hold_game_time_behind_ads;

}  // namespace

NetworkState& NetworkState::get() { return state_storage(); }

const NetworkSettings& NetworkState::settings() {
  if (!configured) {
    configured_settings = NetworkSettings::from_config();
    configured = true;
  }
  return configured_settings;
}

namespace detail {

double now() {
  Engine* e = Engine::current_or_null();
  return e ? e->time().real_time() : 0.0;
}

void record(LogEntry::Kind kind, const std::string& unit, const char* what) {
  NetworkState::get().log.push_back({kind, unit, what, now()});
}

void record_request(LogEntry::Kind kind, const std::string& unit, const AdRequest& r) {
  NetworkState::get().requests.push_back({kind, unit, r});
  record(kind, unit, "request");
}

void after(double seconds, std::function<void()> fn) {
  Scheduler& s = sched();
  // Checked before the push: with no engine nothing would drain the list.
  if (!Engine::current_or_null()) {
    log::warn("ad network: no engine is running; a callback was dropped");
    return;
  }
  // At time 12.0 a delay of 0.5 is due at 12.5; a negative delay counts as zero.
  s.timers.push_back({now() + std::max(0.0, seconds), ++s.seq, std::move(fn)});
  ensure_pump();
}

// The outcome is fixed when the load is requested, so the draws follow the order of the loads and
// not of their answers. With fill off or a failure rate of 0, no draw is used up.
void answer_load(std::function<void(std::optional<AdError>)> done) {
  NetworkState& st = NetworkState::get();
  std::optional<AdError> outcome;
  if (!st.settings().fill) {
    outcome = AdError{"No fill"};
  } else if (st.settings().failure_rate > 0) {
    // xorshift64*: the same draws every run
    st.rng ^= st.rng >> 12;
    st.rng ^= st.rng << 25;
    st.rng ^= st.rng >> 27;
    // The shift leaves 53 bits, which a double holds exactly, and the division maps them to 0 up
    // to but not including 1. At a rate of 0.25 a draw of 0.2 fails and 0.25 passes; at a rate of
    // 1 every load fails.
    double u = static_cast<double>((st.rng * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
    if (u < st.settings().failure_rate) outcome = AdError{"Network error"};
  }
  auto answer = [done = std::move(done), outcome] { done(outcome); };
  if (!st.settings().use_worker_thread) {
    after(st.settings().latency, std::move(answer));
    return;
  }
  Scheduler& s = sched();
  std::uint64_t g = s.generation;
  // The worker only passes this closure on; it runs inside pump on the main thread, so it can read
  // the generation without a lock.
  s.worker.add(st.settings().latency, [g, answer = std::move(answer)] {
    if (g == sched().generation) answer();
  });
  // The worker cannot wake the engine, so the pump has to poll from now until the answer is ready.
  ensure_pump();
}

bool fullscreen_busy() {
  NetworkState& st = NetworkState::get();
  return st.fs_rewarded || !st.fs_interstitial.expired();
}

}  // namespace detail

// Settings and observation ------------------------------------------------------

void configure(const NetworkSettings& s) {
  // Loads already under way keep the outcome and latency they were given.
  NetworkState& st = NetworkState::get();
  st.configured_settings = s;
  st.configured = true;
}
const NetworkSettings& settings() { return NetworkState::get().settings(); }

void initialize(const std::string& id) {
  NetworkState& st = NetworkState::get();
  st.initialized = true;
  st.app_id = id;
  log::infof("ad network initialized for application {}", id);
}
bool initialized() { return NetworkState::get().initialized; }
const std::string& application_id() { return NetworkState::get().app_id; }
void set_app_pause_on_background(bool p) { NetworkState::get().pause_on_background = p; }
bool app_pause_on_background() { return NetworkState::get().pause_on_background; }
void set_mediation_consent(const MediationConsent& c) { NetworkState::get().mediation = c; }
const MediationConsent& mediation_consent() { return NetworkState::get().mediation; }

const std::vector<LogEntry>& log() { return NetworkState::get().log; }
const std::vector<ReceivedRequest>& requests() { return NetworkState::get().requests; }

std::vector<VisibleBanner> visible_banners() {
  std::vector<VisibleBanner> out;
  for (auto& w : NetworkState::get().banners)
    if (auto b = w.lock(); b && b->visible()) out.push_back({b->unit(), b->size(), b->position()});
  return out;
}

std::string fullscreen() {
  NetworkState& st = NetworkState::get();
  if (auto i = st.fs_interstitial.lock()) return "interstitial:" + i->unit();
  if (st.fs_rewarded) return "rewarded:" + st.rewarded->unit();
  return "";
}

double video_seconds_left() {
  NetworkState& st = NetworkState::get();
  // The countdown stays at 0 if the video is still up after its end: ending at 20 with the clock
  // at 21.5 gives 0, not -1.5.
  return st.fs_rewarded ? std::max(0.0, st.fs_video_ends - detail::now()) : 0.0;
}

bool video_finished() {
  NetworkState& st = NetworkState::get();
  return st.fs_rewarded && st.fs_video_done;
}

// Unlike the reset, this keeps NetworkState, so the log and the requests can still be read
// afterwards.
void shutdown() {
  sched().worker.clear();
  ++sched().generation;
  sched().timers.clear();
  sched().pump_posted = false;
}

const char* position_name(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top left";
    case AdPosition::TopRight: return "top right";
    case AdPosition::BottomLeft: return "bottom left";
    case AdPosition::BottomRight: return "bottom right";
    case AdPosition::Center: return "center";
  }
  return "top";
}

AdRequest& AdRequest::add_test_device(std::string id) {
  test_devices.push_back(std::move(id));
  return *this;
}
AdRequest& AdRequest::add_keyword(std::string k) {
  keywords.push_back(std::move(k));
  return *this;
}
AdRequest& AdRequest::add_extra(std::string key, std::string value) {
  // A repeated key replaces the earlier value, whereas test devices and keywords pile up.
  extras[std::move(key)] = std::move(value);
  return *this;
}

}  // namespace nl::ads
