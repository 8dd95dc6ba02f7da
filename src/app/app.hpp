#pragma once
// The program's ways of running. main() only calls main_entry(); tests call
// the rest in-process.
#include <iosfwd>
#include <string>

#include "app/options.hpp"

namespace nl::app {

struct Session;

/// Parses the command line and runs; returns the exit status.
int main_entry(int argc, char** argv);

/// Runs with options already parsed. `in` is the script for `--script -`.
int run_program(const RunOptions& o, std::istream& in, std::ostream& out, std::ostream& err);

/// `--prefs`: every saved value in the data dir as one JSON object. A data
/// dir without a store prints {}; a damaged store, or a dir that cannot be
/// entered, is status 2 with the reason. The data dir is left as it was.
int print_prefs(const RunOptions& o, std::ostream& out, std::ostream& err);

/// Sets up a headless run as the program does (data dir, store, log,
/// checked content) and runs the console script read from `script`.
int run_script(std::istream& script, std::ostream& out, std::ostream& err, const RunOptions& o);

/// Runs frames without a window until --frames have run, --max-game-seconds
/// of game time have passed, or the game quits.
int run_headless(Session& s, const RunOptions& o);

/// Opens the window and runs until it is closed, the game quits or a
/// --frames / --max-game-seconds limit is reached. Exits 2 when no window
/// can be opened.
int run_windowed(Session& s, const RunOptions& o, std::ostream& err);

/// A player who started the game from a menu sees no stderr: `text` in a
/// message box, when a display is there to show one.
void show_error_box(const std::string& text);

/// The autopilot in a window, through events pushed into the window's queue
/// only: in real time, or with --fast at a fixed frame time as fast as it
/// draws. Exits 2 when no window can be opened.
int run_windowed_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err);

/// Runs a console script in a window; with --screenshot, the last frame the
/// script ran is written when it ends. Exits 2 when no window can be opened.
int run_windowed_script(Session& s, std::istream& script, std::ostream& out, std::ostream& err,
                        const RunOptions& o);

/// --replay with --headless: plays the recorded level at full speed and
/// prints its summary line; 0 when it played as recorded, 1 when it did not
/// (the reason on stderr), 2 for a file that is refused.
int run_headless_replay(const RunOptions& o, std::ostream& out, std::ostream& err);

/// --replay in the window: the chase camera, pause (Space), speeds ½× to 4×
/// (Up and Down), the camera button (C). Exits 2 for a refused file.
int run_windowed_replay(const RunOptions& o, std::ostream& out, std::ostream& err);

}  // namespace nl::app
