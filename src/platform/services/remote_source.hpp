#pragma once
// Where the remote values come from, and the limits on what a source may
// hand over. A source is a function that reads the values on a worker thread;
// the service does not care how it gets them, so every transport (a local
// file, an http or https address) comes down to text handed to parse_source.
//
// What a source says is outside input: it is held to the content files'
// nesting limit, a size limit, and a time limit. A refusal is a failed fetch
// with its reason, never a crash or a hang.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services/http.hpp"

namespace nl::remote_settings {

/// At most this many bytes of a source are read.
inline constexpr std::size_t kMaxSourceBytes = 64 * 1024;
/// A fetch that has not answered by then is given up.
inline constexpr std::chrono::milliseconds kFetchTimeout{10'000};

/// What a source read gives: the remote values, or why there are none.
struct SourceResult {
  bool cancelled = false;
  std::optional<nlohmann::json> values;  // a JSON object when the read worked
  std::string error;
};
/// Reads the remote values; runs on a worker thread.
using Source = std::function<SourceResult()>;

/// A result with no values and `why` as its reason.
SourceResult failed(std::string why);

/// The values in `text`, which came from `name` (named in the reasons): a
/// JSON object of at most kMaxSourceBytes, nested no deeper than scenes may.
SourceResult parse_source(std::string_view text, const std::string& name);

/// A source reading a JSON object from `file`, which must be a regular file.
Source file_source(std::filesystem::path file);
/// A source fetching a JSON object from an http:// or https:// address (GET,
/// within `limits`; only a 2xx answer counts).
Source http_source(std::string url, http::Limits limits = {});
/// A source that always fails with `why` (no source configured).
Source no_source(std::string why);
/// `source`, given up after `limit`: the read may go on in the background,
/// but its answer is dropped and the fetch fails with the reason.
Source with_timeout(Source source, std::chrono::milliseconds limit);

/// The source at `location`, as the command line or the configuration names
/// it: an http:// or https:// address, else a file path.
Source source_at(const std::string& location);
/// The run's source: the command line's, else config.json's
/// "remote_settings_source" (an http(s) address, or a file under the content
/// root), else none.
Source configured_source();

/// The command line's --remote-settings value ("none": run with no source;
/// std::nullopt: the configured one). Lasts for the process.
void set_source_override(std::optional<std::string> location);
const std::optional<std::string>& source_override();

}  // namespace nl::remote_settings
