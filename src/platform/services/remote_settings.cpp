/*
 * Keeps three sets of values: defaults, fetched ones and active ones. fetch either reuses a recent
 * result, refuses because of throttling, or asks the source; each path goes through run_off_main,
 * whose worker posts a continuation to the engine. finish_fetch then stores the values,
 * activate_fetched makes them active, and the getters look in the active set before the defaults.
 * Workers leave the service's members alone, so these need no lock; only the gate and the thread
 * list have one.
 */
#include "platform/services/remote_settings.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"

namespace nl::remote_settings {

namespace fs = std::filesystem;

namespace {
std::unique_ptr<Service> g_service;
// Workers of every service, joined when their service stops: none outlives the engine it posts to.
std::mutex g_threads_mu;
std::vector<std::thread> g_threads;

// Destroying the service runs cancel_pending, which joins the workers; the next instance() call
// builds a new one.
const StaticReset kReset([] { g_service.reset(); });
}  // namespace

const char* status_name(DependencyStatus s) {
  // There is no default case, so a compiler can warn about an enumerator added without a name. The
  // return after the switch covers values outside the enum.
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

std::string format_time(Clock::time_point t) {
  std::time_t secs = Clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", utc);
}

Service& Service::instance() {
  if (!g_service) g_service = std::make_unique<Service>();
  return *g_service;
}

Service::~Service() { cancel_pending(); }

// Takes the list under the lock but joins without it, so the lock is not held for as long as a
// slow source runs. Finished threads also stay in the list until they are joined here.
void Service::wait_for_workers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(g_threads_mu);
    threads.swap(g_threads);
  }
  for (auto& t : threads) t.join();
}

// The engine is cleared before joining, so a worker still busy finds null and drops its
// continuation. The gate's lock must be released before the join, because workers need it to
// finish. Dropped continuations can no longer lower in_flight_, so it is reset here.
void Service::cancel_pending() {
  {
    std::lock_guard lock(gate_->mu);
    gate_->engine = nullptr;
  }
  gate_ = std::make_shared<Gate>();
  in_flight_ = 0;
  wait_for_workers();
}

// `work` runs on the worker and returns what the main thread is to run. The thread holds its own
// reference to the gate, which therefore outlives a replacement by cancel_pending.
template <class F>
void Service::run_off_main(Engine& engine, F work) {
  {
    std::lock_guard lock(gate_->mu);
    gate_->engine = &engine;
  }
  std::shared_ptr<Gate> gate = gate_;
  std::thread worker([gate, work = std::move(work)]() mutable {
    // Runs before the lock is taken; otherwise the main thread would wait for the whole fetch at
    // its next run_off_main.
    std::function<void()> continuation = work();
    // Held across both the check and the post, so the engine cannot be withdrawn between them.
    std::lock_guard lock(gate->mu);
    if (gate->engine) gate->engine->post(std::move(continuation));
  });
  std::lock_guard lock(g_threads_mu);
  g_threads.push_back(std::move(worker));
}

void Service::check_and_fix_dependencies(Engine& engine, std::function<void(DependencyStatus)> done) {
  // Read here so that the worker does not touch settings_.
  DependencyStatus status = settings_.dependencies;
  run_off_main(engine, [status, done = std::move(done)]() -> std::function<void()> {
    return [status, done] { done(status); };
  });
}

// Merges: keys given again are overwritten, earlier ones not named stay.
void Service::set_defaults(const std::map<std::string, nlohmann::json>& defaults) {
  for (const auto& [k, v] : defaults) defaults_[k] = v;
}

// `done` is not called from inside this function, even when the result is reused or refused; it
// comes through the engine in each case.
void Service::fetch(Engine& engine, std::chrono::seconds cache_expiration, std::function<void(const FetchTask&)> done) {
  const Clock::time_point now = settings_.clock();
  ++in_flight_;
  info_.last_fetch_status = LastFetchStatus::Pending;

  if (cache_expiration.count() > 0 && last_success_ && now - *last_success_ < cache_expiration) {
    // A young enough result is reused without asking the source.
    SourceResult cached;
    // Turns the map into a JSON object, the shape finish_fetch expects from a source.
    cached.values = nlohmann::json(fetched_);
    run_off_main(engine, [this, cached, now, done = std::move(done)]() -> std::function<void()> {
      return [this, cached, now, done] { finish_fetch(cached, now, done); };
    });
    return;
  }

  // A sliding window: with 5 per 3600 s and fetches at 0, 10, 20, 30 and 40 s, one at 100 s is
  // refused until 3600 s, when the oldest drops out. Reused and refused fetches are not counted,
  // failed ones are.
  std::erase_if(recent_fetches_, [&](Clock::time_point t) { return now - t >= settings_.throttle_window; });
  if (static_cast<int>(recent_fetches_.size()) >= std::max(0, settings_.fetches_per_window)) {
    // The list can be empty here when the limit is 0 or less; the end is then counted from now.
    Clock::time_point end = (recent_fetches_.empty() ? now : recent_fetches_.front()) + settings_.throttle_window;
    run_off_main(engine, [this, end, done = std::move(done)]() -> std::function<void()> {
      return [this, end, done] {
        in_flight_ = std::max(0, in_flight_ - 1);
        info_.last_fetch_status = in_flight_ > 0 ? LastFetchStatus::Pending : LastFetchStatus::Failure;
        info_.last_fetch_failure_reason = FetchFailureReason::Throttled;
        info_.throttled_end_time = end;
        FetchTask t;
        t.faulted = true;
        t.error = "fetch throttled";
        done(t);
      };
    });
    return;
  }
  recent_fetches_.push_back(now);

  // Chosen on the main thread and moved into the worker, so a later set_source does not affect a
  // fetch under way.
  Source source = with_timeout(source_ ? source_ : configured_source(), settings_.fetch_timeout);
  run_off_main(engine, [this, source = std::move(source), now, done = std::move(done)]() -> std::function<void()> {
    SourceResult r;
    try {
      r = source();
    } catch (const std::exception& e) {
      // An exception leaving the thread function would end the process, so it becomes a failed
      // result.
      r = failed(e.what());
    }
    return [this, r = std::move(r), now, done] { finish_fetch(r, now, done); };
  });
}

// A cancelled or failed result leaves fetched_ as it was, so earlier values can still be
// activated. A good one replaces the whole map, so keys the source no longer sends disappear.
void Service::finish_fetch(const SourceResult& r, Clock::time_point started, const std::function<void(const FetchTask&)>& done) {
  in_flight_ = std::max(0, in_flight_ - 1);
  FetchTask t;
  LastFetchStatus status;
  if (r.cancelled) {
    t.cancelled = true;
    status = LastFetchStatus::Failure;
    info_.last_fetch_failure_reason = FetchFailureReason::Invalid;
  } else if (!r.values || !r.values->is_object()) {
    t.faulted = true;
    t.error = r.error.empty() ? "no remote values" : r.error;
    status = LastFetchStatus::Failure;
    info_.last_fetch_failure_reason = FetchFailureReason::Error;
  } else {
    t.completed = true;
    fetched_.clear();
    for (const auto& [k, v] : r.values->items()) fetched_[k] = v;
    fetched_pending_activation_ = true;
    last_success_ = started;
    info_.fetch_time = started;
    status = LastFetchStatus::Success;
  }
  // While other fetches are under way the status stays Pending, whatever this one's result.
  info_.last_fetch_status = in_flight_ > 0 ? LastFetchStatus::Pending : status;
  done(t);
}

bool Service::activate_fetched() {
  if (!fetched_pending_activation_) return false;
  // Copied, not moved: fetch reuses fetched_ while it is young enough.
  active_ = fetched_;
  fetched_pending_activation_ = false;
  return true;
}

std::optional<bool> as_bool(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value == 0) return false;
    if (value == 1) return true;
    return std::nullopt;
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (d == 0.0) return false;
    if (d == 1.0) return true;
    return std::nullopt;
  }
  if (value.is_string()) {
    std::string s = value.get<std::string>();
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
  }
  return std::nullopt;
}

// The pointer leads into the service's own maps; do not keep it across activate_fetched, which
// replaces the active one.
const nlohmann::json* Service::get_value(const std::string& key) const {
  for (const auto* values : {&active_, &defaults_}) {
    auto it = values->find(key);
    if (it != values->end()) return &it->second;
  }
  return nullptr;
}

// Unlike get_value, an active value such as "maybe" is passed over and the default is tried next.
bool Service::get_bool(const std::string& key, bool def) const {
  for (const auto* values : {&active_, &defaults_}) {
    auto it = values->find(key);
    if (it == values->end()) continue;
    if (auto b = as_bool(it->second)) return *b;
  }
  return def;
}

}  // namespace nl::remote_settings
