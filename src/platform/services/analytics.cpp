/*
 * Turns each event into one line of JSON, appends it to a local log and hands the same text to the
 * upload queue. The log_event overloads differ only in the parameter they wrap; append does the
 * work. The path is worked out anew for each event, so a changed data dir or file name applies
 * from the next one.
 */
#include "platform/services/analytics.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/analytics_upload.hpp"
#include "platform/store/data_dir.hpp"

namespace nl::analytics {

namespace fs = std::filesystem;

namespace {
constexpr const char* kDefaultFile = "analytics.jsonl";
std::optional<fs::path> g_data_dir;
bool g_reported_failure = false;

std::string now_text() {
  std::time_t secs = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // gmtime_r fills the caller's struct, where gmtime would share one buffer between threads. The
  // time is UTC.
  gmtime_r(&secs, &utc);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", utc);
}

std::string file_name() {
  std::string configured = config_string("analytics_log", kDefaultFile);
  // "logs/a.jsonl" and "../a.jsonl" have a parent path and are refused; "." and ".." have none, so
  // they are compared by name.
  fs::path p(configured);
  // Only a plain file name: config must not point the log elsewhere.
  if (configured.empty() || p.has_parent_path() || p.is_absolute() || p == "." || p == "..") {
    if (!configured.empty()) log::warnf("analytics_log \"{}\" is not a plain file name; using {}", configured, kDefaultFile);
    return kDefaultFile;
  }
  return configured;
}

void append(std::string_view name, nlohmann::json params) {
  nlohmann::json line = {{"time", now_text()}, {"event", std::string(name)}};
  // Null marks an event without a parameter, and its line then has no "params" key at all.
  if (!params.is_null()) line["params"] = std::move(params);
  fs::path path = log_path();
  std::error_code ec;
  // The error code is not looked at: if the directory could not be made, opening the file fails
  // and is reported below.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Names and values come from code, but dump() escapes whatever they hold.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (out) out << text << '\n';
  if (!out && !g_reported_failure) {
    g_reported_failure = true;
    log::errorf("cannot write the analytics log {}", path.string());
  }
  // Queued even when the local log could not be written.
  queue_event(text);
}
}  // namespace

void set_data_dir(fs::path dir) {
  g_data_dir = std::move(dir);
  // A new directory may fail for its own reasons, so its first failure is reported again.
  g_reported_failure = false;
}

fs::path log_path() { return (g_data_dir ? *g_data_dir : default_data_dir()) / file_name(); }

void log_event(std::string_view name) { append(name, nullptr); }
void log_event(std::string_view name, std::string_view parameter, double value) {
  // A list of one pair whose first item is a string becomes a JSON object, such as
  // {"percent":0.4}.
  append(name, {{std::string(parameter), value}});
}
void log_event(std::string_view name, std::string_view parameter, std::int32_t value) {
  append(name, {{std::string(parameter), value}});
}
void log_event(std::string_view name, std::string_view parameter, std::string_view value) {
  append(name, {{std::string(parameter), std::string(value)}});
}

}  // namespace nl::analytics
