/*
 * Turns the program's arguments into a RunOptions and decides whether they can work together.
 * Parsing checks each value by itself, with small validators that answer with an empty string for
 * a good value and with the error text for a bad one. Values land in plain locals first and are
 * copied into the optional fields only for options that were given, so an absent option stays
 * distinct from a zero. Help and bad usage end in an exit code and text for the caller to print.
 * Combinations are judged afterwards, by a separate check on the finished RunOptions.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app/keys_help.hpp"

namespace nl::app {
namespace {

// CLI11's own NonNegativeNumber lets "nan" through.
const CLI::Validator kSeconds(
    [](std::string& s) -> std::string {
      // std::stod throws both on text that is no number and on one out of range; swallowing the
      // exception lets either reach the message below.
      try {
        std::size_t used = 0;
        double d = std::stod(s, &used);
        // The number must use up the whole text: "5s" stops after one of two characters and is
        // refused. std::stod also reads "nan" and "inf", hence the isfinite test.
        if (used == s.size() && std::isfinite(d) && d >= 0) return {};
      } catch (const std::exception&) {
      }
      return "Value " + s + " is not a number of seconds >= 0";
    },
    "", "seconds");

// Whole numbers from `min` to `max`, with a message that says so (CLI11's
// ranges print doubles).
template <class N>
CLI::Validator whole(N min, N max, const std::string& what) {
  // The bounds and the text are captured by copy, because the option keeps the validator after
  // this call has returned.
  return CLI::Validator(
      [min, max, what](std::string& s) -> std::string {
        N v{};
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // std::from_chars reports overflow through ec and stops at the first character it cannot
        // use, so for an int both "2147483648" and "12a" fail here instead of being wrapped or cut
        // short.
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty() && v >= min && v <= max) return {};
        return "Value " + s + " is not " + what;
      },
      "", what);
}

// "WxH", each from 1 to 16384 pixels.
std::optional<WindowSize> parse_size(const std::string& s) {
  // Splits at the first x: in "1280x720" it is at index 4, so the width is read from the four
  // characters before it and the height from index 5 on.
  const auto x = s.find('x');
  if (x == std::string::npos) return std::nullopt;
  WindowSize w;
  auto read = [](const char* b, const char* e, int& v) {
    auto [p, ec] = std::from_chars(b, e, v);
    // Requiring p == e makes each side a number and nothing else. "1280x720x2" fails because the
    // height's read stops at the second x, and "x720" because its width is empty.
    return ec == std::errc() && p == e && b != e && v >= 1 && v <= 16384;
  };
  if (!read(s.data(), s.data() + x, w.width) || !read(s.data() + x + 1, s.data() + s.size(), w.height))
    return std::nullopt;
  return w;
}

// Only tests the text; the parsed size is dropped here and read again once the whole command line
// has been accepted.
const CLI::Validator kSize(
    [](std::string& s) -> std::string {
      return parse_size(s) ? std::string() : "Value " + s + " is not a size WxH (e.g. 1280x720)";
    },
    "", "WxH");

const CLI::Validator kNotEmpty([](std::string& s) { return s.empty() ? std::string("an empty path") : std::string(); },
                               "", "not empty");

// Keeps the parser's message to the single line that CommandLine::err promises, whatever follows
// the first line break.
std::string first_line(std::string s) {
  if (auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
  return s;
}

}  // namespace

// Never prints or exits itself. When exit_code is set the options must not be used, since parsing
// stopped before the values were copied into them.
CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  RunOptions& o = cl.options;
  CLI::App app{"Nitro Lane, an arcade driving game", "nitrolane"};

  // The parser holds references to these locals and writes to them during parse(), so they must
  // live until then. Their initial values do not reach RunOptions.
  std::string data_dir, config_dir, content, autoplay, consent, script, ad_fill, remote, screenshot, size;
  int level = 0, env = 0, vehicle = 0, difficulty = 0, memory_mb = 0, frame_hz = 0, max_fps = 0;
  double max_game_seconds = 0, ad_latency = 0;
  std::uint64_t frames = 0;
  std::uint32_t seed = 0;

  // Flags are bound straight to their fields: false already means "not given", so they need no
  // copying step later.
  app.add_flag("--version", o.version, "print the version and exit");
  app.add_flag("--prefs", o.prefs, "print every saved value as one JSON object and exit");
  app.add_flag("--headless", o.headless, "no window, no sound device, fixed frame time");
  auto* data_dir_opt = app.add_option("--data-dir", data_dir, "saves and logs")->check(kNotEmpty)->type_name("DIR");
  auto* config_dir_opt =
      app.add_option("--config-dir", config_dir, "controls.json (default: the --data-dir given, else $XDG_CONFIG_HOME/nitrolane)")
          ->check(kNotEmpty)
          ->type_name("DIR");
  auto* content_opt =
      app.add_option("--content", content, "scenes, prefabs, config and assets")->check(kNotEmpty)->type_name("DIR");
  // The emptied description keeps the validator from adding its own list of members to the type
  // name in the help.
  auto* autoplay_opt = app.add_option("--autoplay", autoplay, "the autopilot plays through the menus and a level")
                           ->check(CLI::IsMember({"career", "race"}).description(""))
                           ->type_name("career|race");
  constexpr int kIntMax = std::numeric_limits<int>::max();
  auto* level_opt = app.add_option("--level", level, "level number (1 and up)")
                        ->check(whole(1, kIntMax, "a level number >= 1"))
                        ->type_name("N");
  auto* env_opt =
      app.add_option("--env", env, "0 forest, 1 desert, 2 snow")->check(whole(0, 2, "0, 1 or 2"))->type_name("0|1|2");
  auto* vehicle_opt = app.add_option("--vehicle", vehicle, "vehicle index 0..5")
                          ->check(whole(0, 5, "a vehicle index from 0 to 5"))
                          ->type_name("I");
  auto* difficulty_opt = app.add_option("--difficulty", difficulty, "0 easy, 1 normal, 2 expert")
                             ->check(whole(0, 2, "0, 1 or 2"))
                             ->type_name("0|1|2");
  auto* consent_opt = app.add_option("--consent", consent, "answer to the consent question")
                          ->check(CLI::IsMember({"yes", "no"}).description(""))
                          ->type_name("yes|no");
  // The type is spelled out because 0 and UINT32_MAX have different types, from which the template
  // could not deduce one N.
  auto* seed_opt = app.add_option("--seed", seed, "seed the random numbers, so a run repeats exactly")
                      ->check(whole<std::uint32_t>(0, UINT32_MAX, "a whole number from 0 to 4294967295"))
                      ->type_name("N");
  auto* max_gs_opt = app.add_option("--max-game-seconds", max_game_seconds, "give up after S seconds of game time")
                         ->check(kSeconds)
                         ->type_name("S");
  auto* memory_opt = app.add_option("--memory-mb", memory_mb, "pretend the device has M MB")
                         ->check(whole(1, kIntMax, "a number of MB >= 1"))
                         ->type_name("M");
  auto* frames_opt = app.add_option("--frames", frames, "run N frames and exit")
                         ->check(whole<std::uint64_t>(0, UINT64_MAX, "a whole number >= 0"))
                         ->type_name("N");
  auto* frame_hz_opt = app.add_option("--frame-hz", frame_hz, "headless and scripts: frames of 1/N s (default 60)")
                           ->check(whole(1, 10000, "a frame rate from 1 to 10000"))
                           ->type_name("N");
  auto* script_opt = app.add_option("--script", script, "run a console script (- reads it from stdin)")
                         ->check(kNotEmpty)
                         ->type_name("FILE|-");
  auto* ad_fill_opt = app.add_option("--ad-fill", ad_fill, "the simulated ad network's fill")
                          ->check(CLI::IsMember({"on", "off"}).description(""))
                          ->type_name("on|off");
  auto* ad_latency_opt = app.add_option("--ad-latency", ad_latency, "the simulated ad network's load latency")
                             ->check(kSeconds)
                             ->type_name("S");
  auto* remote_opt = app.add_option("--remote-settings", remote, "the remote settings source (JSON): a file, an http(s) address, or none")
                         ->check(kNotEmpty)
                         ->type_name("FILE|URL|none");
  auto* screenshot_opt = app.add_option("--screenshot", screenshot, "windowed: write a PNG of the last frame")
                             ->check(kNotEmpty)
                             ->type_name("FILE");

  std::string replay;
  auto* replay_opt = app.add_option("--replay", replay, "play a recorded level back (headless: print its summary)")
                         ->check(kNotEmpty)
                         ->type_name("FILE");

  app.add_flag("--windowed", o.windowed, "play in a window (default: as the last run left it, at first windowed)");
  app.add_flag("--fullscreen", o.fullscreen, "play full screen at the desktop's size");
  auto* size_opt = app.add_option("--size", size, "the window's size (default: as the last run left it, at first 1280x720)")->check(kSize)->type_name("WxH");
  app.add_flag("--no-vsync", o.no_vsync, "draw frames as fast as possible: no vertical sync, and no cap unless --max-fps");
  auto* max_fps_opt =
      app.add_option("--max-fps", max_fps, "in a window: at most N frames a second, 0 for none (default: the display's refresh rate)")
          ->check(whole(0, 10000, "a frame rate from 0 (no cap) to 10000"))
          ->type_name("N");
  app.add_flag("--fast", o.fast, "an autoplay in the window: every frame one fixed frame time, drawn as fast as it can");

  app.footer(keys_help());
  // Has to come after the last option is added, or the list would miss some. The names come
  // without their dashes, which are put back here.
  for (const CLI::Option* opt : app.get_options())
    for (const std::string& name : opt->get_lnames()) cl.accepted.push_back("--" + name);

  try {
    // Throws on the first problem, validators' refusals included, so the code after the try block
    // sees only checked values.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    cl.out = app.help();
    cl.exit_code = 0;
    return cl;
  } catch (const CLI::ParseError& e) {
    cl.err = "nitrolane: " + first_line(e.what());
    cl.exit_code = 2;
    return cl;
  }

  // Counts occurrences rather than looking at the value, so "--frames 0" sets frames to 0 while
  // leaving the option out keeps it empty.
  auto given = [](const CLI::Option* opt) { return opt->count() > 0; };
  if (given(data_dir_opt)) o.data_dir = data_dir;
  if (given(config_dir_opt)) o.config_dir = config_dir;
  if (given(content_opt)) o.content = content;
  // The validator let through only "career" and "race", so anything but the first is the second; a
  // new mode needs a change in both places.
  if (given(autoplay_opt)) o.autoplay = autoplay == "career" ? AutoplayMode::Career : AutoplayMode::Race;
  if (given(level_opt)) o.level = level;
  if (given(env_opt)) o.env = env;
  if (given(vehicle_opt)) o.vehicle = vehicle;
  if (given(difficulty_opt)) o.difficulty = difficulty;
  if (given(consent_opt)) o.consent = consent == "yes";
  if (given(seed_opt)) o.seed = seed;
  if (given(max_gs_opt)) o.max_game_seconds = max_game_seconds;
  if (given(memory_opt)) o.memory_mb = memory_mb;
  if (given(frames_opt)) o.frames = frames;
  if (given(frame_hz_opt)) o.frame_hz = frame_hz;
  if (given(script_opt)) o.script = script;
  if (given(ad_fill_opt)) o.ad_fill = ad_fill == "on";
  if (given(ad_latency_opt)) o.ad_latency = ad_latency;
  if (given(remote_opt)) o.remote_settings = remote;
  if (given(screenshot_opt)) o.screenshot = screenshot;
  // Cannot come back empty for a given option, as kSize has already run the same function on this
  // text.
  if (given(size_opt)) o.window_size = parse_size(size);
  if (given(max_fps_opt)) o.max_fps = max_fps;
  if (given(replay_opt)) o.replay = replay;
  return cl;
}

// Returns the first conflict found, so a command line with several reports just one. Optional
// fields are tested for being given, not for their value.
std::optional<std::string> check_run_options(const RunOptions& o) {
  if (o.fast && (!o.autoplay || o.headless))
    return std::string("nitrolane: --fast speeds up an --autoplay in the window (headless runs are always fast)");
  if (o.autoplay && o.script) return std::string("nitrolane: --autoplay cannot be used with --script");
  if (o.screenshot && o.headless) return std::string("nitrolane: --screenshot needs a window; drop --headless");
  if (o.windowed && o.fullscreen) return std::string("nitrolane: --windowed and --fullscreen cannot be used together");
  if (o.headless && (o.windowed || o.fullscreen))
    return std::string("nitrolane: --windowed and --fullscreen need a window; drop --headless");
  // Scripts count even without --headless, because run_any_script opens their session on the fixed
  // frame time too; --fast does the same for an autoplay.
  if (o.frame_hz && !o.headless && !o.script && !o.fast)
    return std::string(
        "nitrolane: --frame-hz sets the fixed frame time of --headless runs and scripts; a game in a window runs on "
        "the clock");
  // Tests presence, so "--max-fps 0" is refused here as well, although it asks for no cap.
  if (o.max_fps && (o.headless || o.script || o.fast))
    return std::string(
        "nitrolane: --max-fps caps a game in a window; headless runs, scripts and --fast run as fast as they can");
  if (o.replay && (o.autoplay || o.script))
    return std::string("nitrolane: --replay cannot be used with --autoplay or --script");
  if (o.script && o.frames)
    return std::string("nitrolane: --frames cannot be used with --script (the script runs its own frames)");
  return std::nullopt;
}

}  // namespace nl::app
