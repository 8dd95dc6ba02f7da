#pragma once
// Analytics: events appended as JSON lines to the analytics log in the data
// dir, one line per event:
//   {"time":"2026-12-22 19:50:13","event":"progress","params":{"percent":0.4}}
// The file name is config.json's "analytics_log" (default "analytics.jsonl"),
// a plain name inside the data dir; a name reaching outside it is refused and
// the default is used. A log that cannot be written is reported in the run's
// log once and the game goes on. With consent, each event also goes to the
// operator's collector (analytics_upload.hpp).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nl::analytics {

// The service's standard events and parameters.
inline constexpr const char* kEventLogin = "login";
inline constexpr const char* kEventPostScore = "post_score";
inline constexpr const char* kParameterScore = "score";
inline constexpr const char* kEventJoinGroup = "join_group";
inline constexpr const char* kParameterGroupId = "group_id";

/// The data dir the log goes into (the app sets the run's; until then the
/// default data dir). Lasts for the process.
void set_data_dir(std::filesystem::path dir);
/// The file events are appended to now.
std::filesystem::path log_path();

void log_event(std::string_view name);
void log_event(std::string_view name, std::string_view parameter, double value);
void log_event(std::string_view name, std::string_view parameter, std::int32_t value);
void log_event(std::string_view name, std::string_view parameter, std::string_view value);

}  // namespace nl::analytics
