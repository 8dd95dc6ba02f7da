#pragma once
// Sending the analytics events to the operator's collector. Only when the
// config names one ("analytics_collector") and the player consented: each
// event logged is then also queued in a file in the data dir, and the queue
// is POSTed as JSON lines, one batch at a time, at most one batch every 30 s
// (the first one at start-up, so what an earlier run left goes first). A
// batch is taken off the queue only once the collector answered 2xx; a
// failed one is logged with its reason and tried again later. The queue is
// bounded: past its limit the oldest events are dropped. Nothing is queued or
// sent without consent; the local analytics log is written either way.
//
// The collector is an https:// address; http:// only to this machine
// (127.0.0.1, localhost, [::1]), where nothing crosses the network.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/services/http.hpp"

namespace nl::analytics {

struct UploadSettings {
  /// "" sends nothing.
  std::string collector;
  std::filesystem::path queue_file;
  std::size_t max_queue_bytes = 1 << 20;
  std::chrono::milliseconds min_interval{30'000};
  http::Limits limits = [] {
    http::Limits l;
    l.max_body = 4096;  // the collector's answer is not read
    return l;
  }();
  /// Whether the player agreed (read on the main thread when an event is
  /// queued and before each batch).
  std::function<bool()> consented = [] { return false; };
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

/// Whether `address` may be a collector: https://, or http:// to this machine.
inline bool collector_allowed(std::string_view address) {
  if (address.starts_with("https://")) return address.size() > 8;
  for (std::string_view local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (!address.starts_with(local)) continue;
    const std::string_view rest = address.substr(local.size());
    if (rest.empty() || rest[0] == ':' || rest[0] == '/') return true;
  }
  return false;
}
/// The queue file's name in the data dir.
inline constexpr const char* kQueueFile = "analytics-queue.jsonl";

/// Starts the run's uploads (waiting for a batch of the previous settings
/// first, as finish_upload does); sends what is queued when allowed.
void configure_upload(UploadSettings s);
/// Queues one event line (no newline) when sending is on and consented, and
/// sends a batch when one is due. Main thread.
void queue_event(std::string_view line);
/// Whether a batch is on its way to the collector.
bool upload_in_flight();
/// Waits up to `wait` for a batch in flight (the run is ending); one that is
/// still going stays queued and goes in a later run.
void finish_upload(std::chrono::milliseconds wait);

}  // namespace nl::analytics
