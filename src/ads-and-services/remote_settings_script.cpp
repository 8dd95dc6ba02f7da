/*
 * Works as a chain of callbacks: on_start checks the dependencies, InitializeRemoteSettings sets
 * defaults and starts a fetch, FetchComplete logs the outcome, and after a success DisplayData
 * writes the preference. A failed dependency check ends the chain with an error in the log.
 * on_destroy cancels whatever is still pending.
 */
#include "ads-and-services/remote_settings_script.hpp"

#include <chrono>
#include <optional>

#include "platform/engine/engine.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/reflect.hpp"

namespace rs = nl::remote_settings;

void RemoteSettingsScript::on_start() {
  // The callback captures a Ref instead of the bare pointer, because the answer may come after
  // this component is gone; the Ref then tests false and the answer is dropped.
  nl::Ref<RemoteSettingsScript> self(this);
  rs::Service::instance().check_and_fix_dependencies(engine(), [self](rs::DependencyStatus status) {
    if (!self) return;
    self->dependencyStatus = status;
    if (status == rs::DependencyStatus::Available) {
      self->InitializeRemoteSettings();
    } else {
      nl::log::error(std::string("Could not resolve all dependencies: ") + rs::status_name(status));
    }
  });
}

void RemoteSettingsScript::on_frame() {
  // Headless runs repeat exactly: an answer always arrives on the next frame.
  if (engine().settings().headless) rs::Service::instance().wait_for_workers();
}

void RemoteSettingsScript::on_destroy() {
  // Nothing may answer into a scene that is going away.
  rs::Service::instance().cancel_pending();
}

void RemoteSettingsScript::InitializeRemoteSettings() {
  // The defaults go in before the fetch starts. Of the three keys, this class reads only
  // ShowAdsAndroid.
  rs::Service::instance().set_defaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  DebugLog("RemoteConfig configured and ready!");
  // True means that the defaults are set and a fetch is about to start, not that remote values
  // have arrived.
  remoteSettingsInitialized = true;
  FetchDataAsync();
}

void RemoteSettingsScript::FetchDataAsync() {
  DebugLog("Fetching data...");
  nl::Ref<RemoteSettingsScript> self(this);
  // Cache expiration zero: no cached result is accepted.
  rs::Service::instance().fetch(engine(), std::chrono::seconds(0), [self](const rs::FetchTask& task) {
    if (self) self->FetchComplete(task);
  });
}

void RemoteSettingsScript::FetchComplete(const rs::FetchTask& fetchTask) {
  // These branches only write to the log. What happens next is decided by the service's own fetch
  // status in the switch below, not by the task's flags.
  if (fetchTask.cancelled) DebugLog("Fetch canceled.");
  else if (fetchTask.faulted) {
    DebugLog("Fetch encountered an error.");
    // The fixed lines never say why; an operator with a broken source needs to know.
    if (!fetchTask.error.empty()) DebugLog("Remote settings fetch failed: " + fetchTask.error);
  } else if (fetchTask.completed) DebugLog("Fetch completed successfully!");

  rs::Service& service = rs::Service::instance();
  const rs::FetchInfo& info = service.info();
  switch (info.last_fetch_status) {
    case rs::LastFetchStatus::Success:
      // Has to come before DisplayData, which reads its value back from the service.
      service.activate_fetched();
      DebugLog("Remote data loaded and ready (last fetch time " + rs::format_time(info.fetch_time) + ").");
      DisplayData();
      break;
    case rs::LastFetchStatus::Failure:
      switch (info.last_fetch_failure_reason) {
        case rs::FetchFailureReason::Error: DebugLog("Fetch failed for unknown reason"); break;
        case rs::FetchFailureReason::Throttled:
          DebugLog("Fetch throttled until " + rs::format_time(info.throttled_end_time));
          break;
        case rs::FetchFailureReason::Invalid: break;
      }
      break;
    case rs::LastFetchStatus::Pending: DebugLog("Latest Fetch call still pending."); break;
  }
}

// Despite its name this logs one heading and then stores the ad switch.
void RemoteSettingsScript::DisplayData() {
  DebugLog("Current Data:");
  const nlohmann::json* value = rs::Service::instance().get_value("ShowAdsAndroid");
  // A missing key counts as false and stores 0, while a value that as_bool cannot read leaves show
  // empty and the stored switch unchanged. Since show is empty only when value was found, the
  // warning below can dereference value.
  std::optional<bool> show = value ? rs::as_bool(*value) : std::optional<bool>(false);
  if (!show) {
    // A value that says neither on nor off switches nothing.
    nl::log::warn("remote value \"ShowAdsAndroid\" is not a boolean (got " + nl::short_dump(*value) +
                  "); \"RemoteConfigCheck\" keeps its stored value");
    return;
  }
  engine().prefs().set_int("RemoteConfigCheck", *show ? 1 : 0);
}

void RemoteSettingsScript::DebugLog(const std::string& s) { nl::log::info(s); }

NL_REGISTER_TYPE(RemoteSettingsScript) {
  t.field("remoteSettingsInitialized", &RemoteSettingsScript::remoteSettingsInitialized)
      .op("FetchDataAsync", &RemoteSettingsScript::FetchDataAsync)
      .op("DisplayData", &RemoteSettingsScript::DisplayData)
      .op("DebugLog", &RemoteSettingsScript::DebugLog);
}
