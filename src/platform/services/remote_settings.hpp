#pragma once
// Remote settings: values set by the operator outside the game, with
// defaults registered by the game, fetched from a source and activated.
//
// The source is a JSON object of remote values ({"ShowAdsAndroid": false});
// remote_source.hpp says where it comes from and what is refused. A missing,
// unreadable, oversized, slow or malformed source is a failed fetch with its
// reason, never a crash or a hang.
//
// The dependency check and the fetch run on a worker thread; their
// continuations come back to the main thread through Engine::post, and all
// state below is read and written on the main thread only. Fetch and
// throttling times are UTC wall-clock times, written "YYYY-MM-DD HH:MM:SS".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/remote_source.hpp"

namespace nl {
class Engine;
}

namespace nl::remote_settings {

using Clock = std::chrono::system_clock;

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* status_name(DependencyStatus s);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

/// What the last finished fetch left behind (the service's "info").
struct FetchInfo {
  LastFetchStatus last_fetch_status = LastFetchStatus::Failure;
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Invalid;
  /// The last successful fetch (epoch while none has succeeded).
  Clock::time_point fetch_time{};
  /// While a throttled fetch is refused: when fetching is allowed again.
  Clock::time_point throttled_end_time{};
};

/// A finished fetch as its continuation sees it.
struct FetchTask {
  bool cancelled = false;
  bool faulted = false;
  bool completed = false;  // ran to the end, whatever the result
  std::string error;       // why it faulted
};

struct ServiceSettings {
  /// Fetches allowed in one throttling window; further ones are refused.
  int fetches_per_window = 5;
  std::chrono::seconds throttle_window{3600};
  /// The wall clock (tests set their own).
  std::function<Clock::time_point()> clock = [] { return Clock::now(); };
  /// What the dependency check reports (an outside service may lack pieces;
  /// ours has everything it needs, so only tests change it).
  DependencyStatus dependencies = DependencyStatus::Available;
  /// A source that has not answered by then fails the fetch.
  std::chrono::milliseconds fetch_timeout = kFetchTimeout;
};

/// A remote value read as a boolean: true/false, the numbers 1/0, or the
/// strings "true"/"false"/"1"/"0" in any case (services deliver text as often
/// as JSON booleans). Anything else is no boolean.
std::optional<bool> as_bool(const nlohmann::json& value);

class Service {
 public:
  /// The run's service (the run-wide reset starts it afresh).
  static Service& instance();

  void configure(ServiceSettings s) { settings_ = std::move(s); }
  /// Replaces the run's source (tests); nullptr returns to configured_source().
  void set_source(Source s) { source_ = std::move(s); }

  /// Checks (and would fix) the service's dependencies on a worker thread;
  /// `done` runs on the main thread of `engine`.
  void check_and_fix_dependencies(Engine& engine, std::function<void(DependencyStatus)> done);

  void set_defaults(const std::map<std::string, nlohmann::json>& defaults);
  /// Fetches unless a successful fetch is younger than `cache_expiration`
  /// (zero: always fetch). `done` runs on the main thread of `engine`.
  void fetch(Engine& engine, std::chrono::seconds cache_expiration, std::function<void(const FetchTask&)> done);
  /// Makes the values of the last successful fetch the active ones.
  /// Returns false when there was nothing new to activate.
  bool activate_fetched();

  /// The active value, else the default, else `def`; a value that as_bool
  /// does not read counts as missing.
  bool get_bool(const std::string& key, bool def = false) const;
  /// The active value, else the default; nullptr when neither is set.
  const nlohmann::json* get_value(const std::string& key) const;
  const FetchInfo& info() const { return info_; }
  int fetches_in_flight() const { return in_flight_; }

  /// Waits until every worker has handed its continuation to the engine
  /// (headless runs call it each frame so that they repeat exactly).
  void wait_for_workers();
  /// Drops every pending continuation (the engine that would run it goes away).
  void cancel_pending();
  ~Service();

 private:
  struct Gate {
    std::mutex mu;
    Engine* engine = nullptr;
  };
  template <class F>
  void run_off_main(Engine& engine, F work);
  void finish_fetch(const SourceResult& r, Clock::time_point started, const std::function<void(const FetchTask&)>& done);

  ServiceSettings settings_;
  Source source_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::map<std::string, nlohmann::json> defaults_, active_, fetched_;
  bool fetched_pending_activation_ = false;
  FetchInfo info_;
  std::optional<Clock::time_point> last_success_;
  std::vector<Clock::time_point> recent_fetches_;  // within the throttling window
  int in_flight_ = 0;
};

/// "YYYY-MM-DD HH:MM:SS" (UTC), as the log lines write times.
std::string format_time(Clock::time_point t);

}  // namespace nl::remote_settings
