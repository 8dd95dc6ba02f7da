#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/app.hpp"
#include "app/build_info.hpp"
#include "app/console/console.hpp"
#include "app/session.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::app {
namespace {

// A script without --headless runs in a window, on the same fixed frame time
// as headless, so that it reaches the same state either way.
int run_any_script(std::istream& script, std::ostream& out, std::ostream& err, const RunOptions& o) {
  if (o.headless) return run_script(script, out, err, o);
  RunOptions fixed_time = o;
  fixed_time.headless = true;
  try {
    auto session = open_session(fixed_time);
    return run_windowed_script(*session, script, out, err, o);
  } catch (const DataDirBusy& e) {
    err << e.what() << '\n';
    show_error_box(e.message);
    return 2;
  } catch (const StartupError& e) {
    err << e.what() << '\n';
    return 2;
  }
}

}  // namespace

int main_entry(int argc, char** argv) {
  CommandLine cl = parse_command_line(argc, argv);
  if (cl.exit_code) {
    std::cout << cl.out;
    if (!cl.err.empty()) std::cerr << cl.err << '\n';
    return *cl.exit_code;
  }
  return run_program(cl.options, std::cin, std::cout, std::cerr);
}

int run_program(const RunOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  if (o.version) {
    out << version_line() << '\n';
    return 0;
  }
  apply_quiet_env();
  if (o.prefs) return print_prefs(o, out, err);
  if (auto why = check_run_options(o)) {
    err << *why << '\n';
    return 2;
  }
  if (o.script) {
    if (*o.script == "-") return run_any_script(in, out, err, o);
    // A directory opens as a stream that reads nothing: a script of no lines, and status 0.
    std::error_code ec;
    if (std::filesystem::is_directory(*o.script, ec)) {
      err << "nitrolane: cannot open the script " << *o.script << ": it is a directory\n";
      return 2;
    }
    std::ifstream file(*o.script);
    if (!file) {
      err << "nitrolane: cannot open the script " << *o.script << '\n';
      return 2;
    }
    return run_any_script(file, out, err, o);
  }
  try {
    if (o.replay) return o.headless ? run_headless_replay(o, out, err) : run_windowed_replay(o, out, err);
    if (o.autoplay && !o.headless) {
      // --fast: the fixed frame time of a headless run, drawn in the window.
      RunOptions timing = o;
      timing.headless = o.fast;
      auto session = open_session(timing);
      return run_windowed_autoplay(*session, o, out, err);
    }
    auto session = open_session(o);
    return o.headless ? run_headless(*session, o) : run_windowed(*session, o, err);
  } catch (const DataDirBusy& e) {
    err << e.what() << '\n';
    if (!o.headless) show_error_box(e.message);
    return 2;
  } catch (const StartupError& e) {
    err << e.what() << '\n';
    return 2;
  } catch (const LoadError& e) {
    // A scene the game asked for later; every scene was checked at start-up,
    // so only a file changed under a running game gets here.
    err << "nitrolane: " << e.what() << '\n';
    return 2;
  }
}

int run_script(std::istream& script, std::ostream& out, std::ostream& err, const RunOptions& o) {
  RunOptions headless = o;
  headless.headless = true;
  try {
    auto session = open_session(headless);
    console::ConsoleOptions options;
    options.screen = session->screen.get();
    return console::run_console(*session->engine, script, out, err, options);
  } catch (const StartupError& e) {
    err << e.what() << '\n';
    return 2;
  }
}

}  // namespace nl::app
