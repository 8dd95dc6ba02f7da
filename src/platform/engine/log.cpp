/*
 * Every line goes through write, which cuts it to size and, under one mutex, passes it to a
 * bounded ring in memory, to the log file while one is open, and to stderr if its level is high
 * enough. All of this lives in one State built on first use. rotate_files takes no lock and works
 * on paths alone, so call it before open_file: an open stream would go on writing to the renamed
 * file.
 */
#include "platform/engine/log.hpp"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>

namespace nl::log {
namespace {

constexpr std::size_t kRecentLines = 2000;
constexpr std::size_t kMaxLineBytes = 2048;

struct State {
  std::mutex mu;  // workers may log (ad loads, remote fetches)
  std::deque<std::string> recent;
  std::ofstream file;
  LogLevel stderr_level = LogLevel::Warning;
};

State& state() {
  static State s;
  // Runs once, on the first call, so a later set_stderr_level still takes effect. 99 is above
  // Error, so no named level reaches the threshold.
  static const bool quiet_checked = [] {
    // ctest sets NL_QUIET so expected errors do not flood the test output.
    if (const char* q = std::getenv("NL_QUIET"); q && *q && *q != '0') s.stderr_level = static_cast<LogLevel>(99);
    return true;
  }();
  (void)quiet_checked;
  return s;
}

const char* level_name(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return fmt::format("{}.{:03}Z", buf, ms);
}

}  // namespace

void write(LogLevel level, std::string_view whole) {
  // Lines are cut at 2 KB: what gets logged is often outside input (addresses, names).
  std::string cut;
  std::string_view line = whole;
  if (whole.size() > kMaxLineBytes) {
    // UTF-8 continuation bytes look like 10xxxxxx, so the loop steps back to a lead byte. With a
    // two-byte character at offsets 2047 and 2048, keep becomes 2047 and the character is dropped
    // whole; a 3000-byte line then reports 953 bytes cut.
    std::size_t keep = kMaxLineBytes;
    while (keep > 0 && (static_cast<unsigned char>(whole[keep]) & 0xC0) == 0x80) --keep;  // not inside a character
    cut = fmt::format("{}... ({} bytes cut)", whole.substr(0, keep), whole.size() - keep);
    line = cut;
  }
  State& s = state();
  std::lock_guard lock(s.mu);
  s.recent.emplace_back(line);
  if (s.recent.size() > kRecentLines) s.recent.pop_front();
  if (s.file.is_open()) {
    s.file << timestamp() << ' ' << level_name(level) << ' ' << line << '\n';
    s.file.flush();
  }
  if (level >= s.stderr_level) {
    std::fprintf(stderr, "nitrolane: %s: %.*s\n", level_name(level),
                 static_cast<int>(line.size()), line.data());
  }
}

bool open_file(const std::filesystem::path& path) {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.file.is_open()) s.file.close();
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    std::fprintf(stderr, "nitrolane: warning: cannot open log file %s\n", path.c_str());
    return false;
  }
  return true;
}

void rotate_files(const std::filesystem::path& path, int keep) {
  namespace fs = std::filesystem;
  auto numbered = [&](int n) { return fs::path(path.string() + "." + std::to_string(n)); };
  std::error_code ec;
  if (keep < 1 || !fs::exists(path, ec)) return;
  fs::remove(numbered(keep), ec);
  // Goes from the oldest name down so that each target is free before a file moves in. With keep =
  // 3, .3 is removed, .2 becomes .3, .1 becomes .2 and path becomes .1; gaps are skipped.
  for (int n = keep; n >= 1; --n) {
    const fs::path from = n == 1 ? path : numbered(n - 1);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, numbered(n), ec);
    if (ec)
      std::fprintf(stderr, "nitrolane: warning: cannot move %s aside: %s\n", from.c_str(), ec.message().c_str());
  }
}

void close_file() {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.file.is_open()) s.file.close();
}

void set_stderr_level(LogLevel level) {
  State& s = state();
  std::lock_guard lock(s.mu);
  s.stderr_level = level;
}

std::vector<std::string> recent(std::size_t n) {
  State& s = state();
  std::lock_guard lock(s.mu);
  // Asking for more than is held gives everything; unclamped, the start iterator would fall before
  // begin().
  n = std::min(n, s.recent.size());
  return {s.recent.end() - static_cast<std::ptrdiff_t>(n), s.recent.end()};
}

void clear_recent() {
  State& s = state();
  std::lock_guard lock(s.mu);
  s.recent.clear();
}

}  // namespace nl::log
