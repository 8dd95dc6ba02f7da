#pragma once
// The run's log: every line goes to a ring of recent lines (the console's
// print-log), to the log file in the data dir when one is open, and to stderr
// at or above the stderr threshold. A line over 2 KB is cut there, saying how
// much was left out.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace nl {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {

void write(LogLevel level, std::string_view line);

/// Opens (appending) the log file; an error opening it is reported on stderr.
bool open_file(const std::filesystem::path& path);
/// Moves `path` to `path.1`, `path.1` to `path.2` and so on, keeping `keep`
/// earlier files; what cannot be moved is said on stderr and left.
void rotate_files(const std::filesystem::path& path, int keep);
void close_file();
void set_stderr_level(LogLevel level);
/// The last `n` lines (oldest first), without level prefixes.
std::vector<std::string> recent(std::size_t n);
/// Forgets the recent lines (the run-wide reset does this).
void clear_recent();

inline void debug(std::string_view s) { write(LogLevel::Debug, s); }
inline void info(std::string_view s) { write(LogLevel::Info, s); }
inline void warn(std::string_view s) { write(LogLevel::Warning, s); }
inline void error(std::string_view s) { write(LogLevel::Error, s); }

template <class... A>
void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void warnf(fmt::format_string<A...> f, A&&... a) { warn(fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }

}  // namespace log
}  // namespace nl
