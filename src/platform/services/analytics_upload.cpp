/*
 * Keeps events in a queue file and sends the whole file to the collector from a detached thread,
 * one batch at a time. queue_event adds a line and configure_upload replaces the settings; both
 * then call start_batch. After a successful send the worker cuts the sent bytes off the front of
 * the file; after a failure they stay for a later batch. File and flags are guarded by the mutex
 * in State, which the worker shares.
 */
#include "platform/services/analytics_upload.hpp"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/engine/log.hpp"

namespace nl::analytics {

namespace fs = std::filesystem;

namespace {

// Shared with the batch's worker, which may outlive a run that stopped
// waiting for it; the worker then leaves the queue and the log alone.
struct State {
  std::mutex mu;  // the queue file and every field below
  std::condition_variable cv;
  bool in_flight = false;
  bool abandoned = false;
  std::size_t trimmed = 0;  // bytes dropped from the queue's front while a batch was out
  bool reported_write_failure = false;
};

struct Uploader {
  UploadSettings settings;
  // Shared ownership lets a late worker keep using its old State after finish_upload has put a new
  // one here.
  std::shared_ptr<State> state = std::make_shared<State>();
  std::optional<std::chrono::steady_clock::time_point> last_batch;
};

Uploader& uploader() {
  static Uploader u;
  return u;
}

// A file that cannot be opened reads as empty, which start_batch takes as nothing to send.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaced whole, so a run killed in the middle leaves the old queue or the new.
bool write_whole(const fs::path& p, const std::string& text) {
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the rename, so a failed write leaves the old queue in place.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

std::size_t count_lines(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

void report_write_failure(State& s, const fs::path& p) {
  if (s.reported_write_failure) return;
  s.reported_write_failure = true;
  log::errorf("cannot write the analytics queue {}; events are not kept for the collector", p.string());
}

bool sending_allowed(const UploadSettings& s) { return !s.collector.empty() && s.consented(); }

void start_batch() {
  Uploader& u = uploader();
  const UploadSettings& s = u.settings;
  if (!sending_allowed(s)) return;
  const auto now = s.clock();
  // Events inside the interval just stay queued; no timer is set, so a later call has to send
  // them.
  if (u.last_batch && now - *u.last_batch < s.min_interval) return;
  std::string batch;
  {
    std::lock_guard lock(u.state->mu);
    if (u.state->in_flight) return;
    batch = read_all(s.queue_file);
    if (batch.empty()) return;
    u.state->in_flight = true;
    u.state->trimmed = 0;
  }
  u.last_batch = now;
  http::Request request{.url = s.collector, .body = batch, .content_type = "application/x-ndjson", .limits = s.limits};
  // Captures copies and the shared State, not the Uploader, whose settings may change while the
  // thread runs.
  auto work = [state = u.state, request = std::move(request), queue = s.queue_file] {
    // Done without the lock, so events can still be queued during a slow request.
    const http::Response r = http::perform(request);
    const std::size_t events = count_lines(request.body);
    std::lock_guard lock(state->mu);
    if (!state->abandoned) {
      if (r.error.empty()) {
        // What was dropped from the front meanwhile was part of this batch.
        const std::size_t sent = request.body.size() - std::min(state->trimmed, request.body.size());
        // With a 1000-byte batch and 300 bytes trimmed meanwhile, 700 are erased; events added
        // since then follow them and are kept.
        std::string rest = read_all(queue);
        rest.erase(0, std::min(sent, rest.size()));
        if (!write_whole(queue, rest)) report_write_failure(*state, queue);
        log::infof("analytics: {} events sent to {}", events, http::printable(request.url));
      } else {
        log::warnf("analytics: {} events not sent, kept for later: {}", events, r.error);
      }
    }
    state->in_flight = false;
    state->cv.notify_all();
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& e) {
    std::lock_guard lock(u.state->mu);
    // No worker exists to clear the flag, and left set it would block all later batches.
    u.state->in_flight = false;
    log::warnf("analytics: cannot start sending a batch: {}", e.what());
  }
}

}  // namespace

void configure_upload(UploadSettings s) {
  // The old batch must be finished or abandoned before the settings it was started under are
  // replaced.
  finish_upload(s.limits.total);
  if (!s.collector.empty() && !collector_allowed(s.collector)) {
    log::warnf("analytics_collector \"{}\" is neither https:// nor this machine; nothing is sent",
               http::printable(s.collector));
    s.collector.clear();
  }
  uploader().settings = std::move(s);
  start_batch();
}

void queue_event(std::string_view line) {
  Uploader& u = uploader();
  const UploadSettings& s = u.settings;
  if (!sending_allowed(s)) return;
  {
    std::lock_guard lock(u.state->mu);
    State& st = *u.state;
    const std::size_t add = line.size() + 1;
    // An event larger than the whole queue is dropped, rather than emptying the queue for nothing.
    if (add > s.max_queue_bytes) return;
    std::error_code ec;
    const auto size = fs::file_size(s.queue_file, ec);
    if (!ec && size + add > s.max_queue_bytes) {
      // Full: the oldest events make room.
      std::string text = read_all(s.queue_file);
      std::size_t drop = 0;
      // Drops whole lines only. With a limit of 100, three 30-byte lines and 25 to add, 115 is too
      // much; dropping one line gives 85.
      while (drop < text.size() && text.size() - drop + add > s.max_queue_bytes) {
        const auto nl = text.find('\n', drop);
        drop = nl == std::string::npos ? text.size() : nl + 1;
      }
      text.erase(0, drop);
      if (st.in_flight) st.trimmed += drop;
      if (!write_whole(s.queue_file, text)) report_write_failure(st, s.queue_file);
    }
    std::ofstream out(s.queue_file, std::ios::binary | std::ios::app);
    out << line << '\n';
    if (!out.flush()) report_write_failure(st, s.queue_file);
  }
  start_batch();
}

bool upload_in_flight() {
  Uploader& u = uploader();
  std::lock_guard lock(u.state->mu);
  return u.state->in_flight;
}

void finish_upload(std::chrono::milliseconds wait) {
  Uploader& u = uploader();
  {
    std::unique_lock lock(u.state->mu);
    // On timeout the flag is set under the lock, so the worker sees it before touching the queue.
    if (!u.state->cv.wait_for(lock, wait, [&] { return !u.state->in_flight; })) u.state->abandoned = true;
  }
  // The new State has its own mutex and clear flags, so an abandoned worker does not hold up the
  // next batch.
  u.state = std::make_shared<State>();
  u.last_batch.reset();
}

}  // namespace nl::analytics
