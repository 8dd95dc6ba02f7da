#include "platform/services/remote_settings.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::remote_settings {

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> g_source_file;
std::unique_ptr<Service> g_service;
// Workers of every service, joined when their service stops: none outlives the engine it posts to.
std::mutex g_threads_mu;
std::vector<std::thread> g_threads;

const StaticReset kReset([] { g_service.reset(); });

SourceResult failed(std::string why) {
  SourceResult r;
  r.error = std::move(why);
  return r;
}
}  // namespace

const char* status_name(DependencyStatus s) {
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

Source file_source(fs::path file) {
  return [file = std::move(file)]() -> SourceResult {
    std::ifstream in(file, std::ios::binary);
    if (!in) return failed("cannot read the remote settings source " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return failed("the remote settings source " + file.string() + " is not valid JSON");
    if (!doc.is_object()) return failed("the remote settings source " + file.string() + " is not a JSON object");
    SourceResult r;
    r.values = std::move(doc);
    return r;
  };
}

Source configured_source() {
  if (g_source_file) return file_source(*g_source_file);
  std::string configured = config_string("remote_settings_source");
  const Content* content = current_content();
  if (configured.empty() || !content) return [] { return failed("no remote settings source is configured"); };
  // The operator names a file under the content root; nothing outside it.
  fs::path rel = fs::path(configured).lexically_normal();
  if (rel.is_absolute() || (!rel.empty() && *rel.begin() == ".."))
    return [configured] { return failed("the remote settings source \"" + configured + "\" is outside the content root"); };
  return file_source(content->root() / rel);
}

void set_source_file(std::optional<fs::path> file) {
  if (file && file->empty()) file.reset();
  g_source_file = std::move(file);
}
const std::optional<fs::path>& source_file() { return g_source_file; }

Service& Service::instance() {
  if (!g_service) g_service = std::make_unique<Service>();
  return *g_service;
}

Service::~Service() { cancel_pending(); }

void Service::wait_for_workers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(g_threads_mu);
    threads.swap(g_threads);
  }
  for (auto& t : threads) t.join();
}

void Service::cancel_pending() {
  {
    std::lock_guard lock(gate_->mu);
    gate_->engine = nullptr;
  }
  gate_ = std::make_shared<Gate>();
  in_flight_ = 0;
  wait_for_workers();
}

template <class F>
void Service::run_off_main(Engine& engine, F work) {
  {
    std::lock_guard lock(gate_->mu);
    gate_->engine = &engine;
  }
  std::shared_ptr<Gate> gate = gate_;
  std::thread worker([gate, work = std::move(work)]() mutable {
    std::function<void()> continuation = work();
    std::lock_guard lock(gate->mu);
    if (gate->engine) gate->engine->post(std::move(continuation));
  });
  std::lock_guard lock(g_threads_mu);
  g_threads.push_back(std::move(worker));
}

void Service::check_and_fix_dependencies(Engine& engine, std::function<void(DependencyStatus)> done) {
  DependencyStatus status = settings_.dependencies;
  run_off_main(engine, [status, done = std::move(done)]() -> std::function<void()> {
    return [status, done] { done(status); };
  });
}

void Service::set_defaults(const std::map<std::string, nlohmann::json>& defaults) {
  for (const auto& [k, v] : defaults) defaults_[k] = v;
}

void Service::fetch(Engine& engine, std::chrono::seconds cache_expiration, std::function<void(const FetchTask&)> done) {
  const Clock::time_point now = settings_.clock();
  ++in_flight_;
  info_.last_fetch_status = LastFetchStatus::Pending;

  if (cache_expiration.count() > 0 && last_success_ && now - *last_success_ < cache_expiration) {
    // A young enough result is reused without asking the source.
    SourceResult cached;
    cached.values = nlohmann::json(fetched_);
    run_off_main(engine, [this, cached, now, done = std::move(done)]() -> std::function<void()> {
      return [this, cached, now, done] { finish_fetch(cached, now, done); };
    });
    return;
  }

  std::erase_if(recent_fetches_, [&](Clock::time_point t) { return now - t >= settings_.throttle_window; });
  if (static_cast<int>(recent_fetches_.size()) >= std::max(0, settings_.fetches_per_window)) {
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

  Source source = source_ ? source_ : configured_source();
  run_off_main(engine, [this, source = std::move(source), now, done = std::move(done)]() -> std::function<void()> {
    SourceResult r;
    try {
      r = source();
    } catch (const std::exception& e) {
      r = failed(e.what());
    }
    return [this, r = std::move(r), now, done] { finish_fetch(r, now, done); };
  });
}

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
  info_.last_fetch_status = in_flight_ > 0 ? LastFetchStatus::Pending : status;
  done(t);
}

bool Service::activate_fetched() {
  if (!fetched_pending_activation_) return false;
  active_ = fetched_;
  fetched_pending_activation_ = false;
  return true;
}

bool Service::get_bool(const std::string& key, bool def) const {
  for (const auto* values : {&active_, &defaults_}) {
    auto it = values->find(key);
    if (it != values->end() && it->second.is_boolean()) return it->second.get<bool>();
  }
  return def;
}

}  // namespace nl::remote_settings
