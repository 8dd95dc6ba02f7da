#pragma once
// The command line, parsed once into RunOptions. Every option of the stable
// command line is accepted and validated here, including the ones whose
// feature is not built yet; check_run_options() says which of those a run
// cannot honour.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nl::app {

enum class AutoplayMode { Career, Race };

struct WindowSize {
  int width = 1280, height = 720;
};

struct RunOptions {
  bool version = false;
  /// Print the saved values as one JSON object and exit.
  bool prefs = false;
  bool headless = false;
  std::optional<std::filesystem::path> data_dir;
  /// Where controls.json is; without it the --data-dir given, else the
  /// config home (a run on a data dir of its own keeps its controls there too).
  std::optional<std::filesystem::path> config_dir;
  std::optional<std::filesystem::path> content;

  std::optional<AutoplayMode> autoplay;
  std::optional<int> level;       // >= 1
  std::optional<int> env;         // 0 forest, 1 desert, 2 snow
  std::optional<int> vehicle;     // 0..5
  std::optional<int> difficulty;  // 0 easy, 1 normal, 2 expert
  std::optional<bool> consent;
  /// Seeds the game's random numbers (traffic, opponents, the autopilot's
  /// driving), so a run repeats exactly; without it each run draws a seed.
  std::optional<std::uint32_t> seed;
  std::optional<double> max_game_seconds;  // >= 0

  std::optional<int> memory_mb;  // > 0
  std::optional<std::uint64_t> frames;
  /// Frames per second of a run on the fixed frame time (headless, scripts):
  /// each frame is 1/N s long instead of 1/60 s.
  std::optional<int> frame_hz;
  /// A script file, or "-" for standard input.
  std::optional<std::string> script;

  std::optional<bool> ad_fill;
  std::optional<double> ad_latency;  // >= 0
  /// A file, or "none" for no source at all.
  std::optional<std::string> remote_settings;
  std::optional<std::filesystem::path> screenshot;

  // The window (ignored headless): --windowed is the default, --fullscreen
  // covers the desktop, --size sets the windowed size.
  bool windowed = false;
  bool fullscreen = false;
  std::optional<WindowSize> window_size;
  bool no_vsync = false;
  /// The window's frame-rate cap: frames a second, 0 for none; without it,
  /// the display's refresh rate.
  std::optional<int> max_fps;
  /// An autoplay in the window at a fixed frame time, as fast as it draws
  /// (without it the window's autoplay runs in real time, to be watched).
  bool fast = false;
  /// Plays a recorded level back (replays/last.nlr, a best run, …).
  std::optional<std::filesystem::path> replay;
};

struct CommandLine {
  RunOptions options;
  /// Set when the program should stop at once: 0 after --help, 2 on bad usage.
  std::optional<int> exit_code;
  std::string out;  // for stdout (the help text)
  std::string err;  // one line for stderr (the reason)
  /// Every option the parser accepts ("--help", "--version", ...), from its own table.
  std::vector<std::string> accepted;
};

CommandLine parse_command_line(int argc, const char* const* argv);

/// Why these options cannot run together or cannot run yet (the text for
/// stderr), or nothing when they can.
std::optional<std::string> check_run_options(const RunOptions& o);

}  // namespace nl::app
