#pragma once
// The developer console: `nitrolane --headless --script FILE|-` runs a script
// of one command per line against the game. `#` outside quotes starts a
// comment; "double quotes" hold spaces (\" and \\ inside them).
//
//   scene NAME|INDEX        load a scene between frames, then run its first frame
//   frames N                run N frames
//   seconds S               run frames until S unscaled seconds have passed
//   game-seconds S          run frames until S game seconds have passed, at most
//                           ConsoleOptions::game_seconds_frame_cap frames (said on stderr)
//   pref-int KEY V, pref-float KEY V, pref-string KEY V, pref-delete KEY
//   call TARGET OP [ARG]    run an operation now ("op" or "Type.op"); ARG as the op takes it
//   press TARGET            click the target's Button, then run one frame
//   slide TARGET V          move the target's Slider to V, then run one frame
//   key NAME                the key goes down in the next frame, which runs
//   key-down NAME, key-up NAME
//                           the key goes down (and stays held) or up in the next frame, which runs
//   pad-axis AXIS V         the gamepad's left_x, left_y, right_x, right_y (-1..1) or
//                           left_trigger, right_trigger (0..1) stands at V from the next
//                           frame, which runs
//   enter TRIGGER OTHER, exit TRIGGER OTHER, contact BODY OTHER
//                           deliver a physics event now
//   set TARGET FIELD VALUE  VALUE is JSON ([1, 2, 3], true, 0.5, null) or one
//                           word or "quoted string"; a reference takes a path
//   print TARGET FIELD      {"target":T,"field":F,"value":V}  (FIELD may be name[i])
//   print-active TARGET     {"target":T,"active":B}  (active in the hierarchy)
//   print-drawn TARGET      {"target":T,"position":[x,y,z]}  (the world position
//                           the last frame drew it at: a moving body between its steps)
//   print-prefs             {"prefs":{KEY:VALUE,...}}
//   print-time              {"time_scale":…,"fixed_step":…,"frame":…,"game_time":…,"real_time":…}
//   print-log N             {"log":[the last N log lines]}
//   print-scene             {"scene":NAME,"index":I,"objects":N}
//   print-urls              {"urls":[every address opened this run]}
//   print-vibrations        {"vibrations":N}
//   print-quit              {"quit":B}  (whether the game asked to quit)
//   quality LEVEL           set the quality level 0..5 now, with that level's anti-aliasing
//   print-quality           {"level":L,"name":N,"anti_aliasing":A,"vsync_count":V}
//   print-focus             {"focus":PATH}  (the keyboard and gamepad focus; null: none)
//
// By screen position (window pixels, origin top left; the run's window is
// --size WxH, default 1280x720, headless too):
//   click X Y               press and release the pointer there, then run one frame
//   click TARGET            the same at the middle of where TARGET is drawn at this
//                           window's size: an object, or a part of the test ads as
//                           print-hit names it ("ad:interstitial:close", "ad:banner:UNIT"…);
//                           a bad line when it is not drawn (a countdown is no close button)
//   hold X Y, release X Y   the pointer goes down (stays down) / up there, then one frame
//   drag X1 Y1 X2 Y2 S      press at the first point, move to the second over S
//                           unscaled seconds (one move a frame), release, run one frame
//   wheel X Y N             N wheel notches (+ up, away from the player) there, then one frame
//   resize W H              the window becomes W x H pixels (a player's resize), then one frame
//   print-rect TARGET       {"target":T,"rect":[x,y,w,h]}: where the object is drawn,
//                           or "rect":null when it is not (inactive, zero size, clipped
//                           away or wholly outside the window)
//   print-hit X Y           {"hit":PATH}: what a press there reaches (the topmost
//                           target, the test ads included: "ad:interstitial:close",
//                           "ad:rewarded:screen", "ad:banner:UNIT"…), or "hit":null
//   print-layout-faults     {"size":[W,H],"faults":[…]}: every control that a player
//                           cannot reach (outside the window, of no size, covered)
//                           and every text that does not fit its rect; [] when none
//   screenshot FILE         write the last frame drawn as a PNG (in a window only;
//                           headless it is a bad line)
//   print-particles         {"particles":N,"centre":[x,y,z]}: the window's smoke, dust,
//                           flame and sparks (0 and null headless, or with none alive)
// A coordinate outside the window is a bad line.
//
// TARGET forms and field lookup: see target.hpp.
//
// Commands that act through a frame (`scene`, `press`, `slide`, `key`, `key-down`, `key-up`, `pad-axis`,
// `click`, `hold`, `release`, `drag`, `wheel`, `resize`) run exactly one frame after acting, so
// the bound operation has run when the next line starts. `call`, `set`, `enter`, `exit` and `contact` act at once,
// between frames, and run no frame. Frames keep running after the game asks
// to quit; the script decides when the run ends.
//
// A script that has not loaded a scene loads build index 0 (as `scene 0`
// would) before its first command that needs one; the pref commands and
// print-prefs, print-time, print-log, print-urls, print-vibrations and
// print-quit do not, so a script can set saved values before the game starts.
//
// A bad line (unknown command, target not found, bad value) writes
// "script:LINE: reason" to stderr and ends the run with status 2.
#include <cstdint>
#include <iosfwd>

namespace nl {
class Engine;
class Screen;
}

namespace nl::console {

struct ConsoleOptions {
  /// `game-seconds` gives up after this many frames (a frozen game's clock
  /// hardly moves), says so on stderr, and the script goes on.
  std::uint64_t game_seconds_frame_cap = 1'000'000;
  /// Where the pointer commands act: the window, or the headless run's
  /// screen. None: a headless screen of 1280x720 for the script's run.
  Screen* screen = nullptr;
};

/// Runs the script on `engine` (its prefs and build list already set).
/// Returns 0 when every line ran, 2 at the first bad line.
int run_console(Engine& engine, std::istream& script, std::ostream& out, std::ostream& err,
                const ConsoleOptions& options = {});

}  // namespace nl::console
