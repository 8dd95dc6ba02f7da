#!/usr/bin/env bash
# Prints one table of the game's speed and memory figures, measured on the
# programs of a build.
#
#   bench/figures.sh [BUILD_DIR]      default: build/dev
#
# Without BUILD_DIR the dev preset is built first (a no-op when it is current),
# so a fresh clone needs nothing else; a given BUILD_DIR is measured as it is.
#
# Needs: /usr/bin/time (GNU time), xvfb-run and xauth, the Mesa software GL
# driver, valgrind (scripts/setup installs them). Every run uses a fresh data
# directory.
#
# The wall-clock figures move with the machine's load; the instruction counts
# (callgrind) repeat to well under 1 % and are compared with the committed
# bench/instructions.baseline. NL_FIGURES_COUNT=0 leaves the counts out (the
# drawn frames take some minutes under callgrind).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/dev}"
if [ $# -eq 0 ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$(nproc)" --target nitrolane level_drive_bench store_write_bench render_fps_bench >&2
fi
game="$build/nitrolane"
for exe in "$game" "$build/bench/level_drive_bench" "$build/bench/store_write_bench" "$build/bench/render_fps_bench"; do
  if [ ! -x "$exe" ]; then
    echo "figures: $exe is missing; build the nitrolane and bench targets in $build first" >&2
    exit 2
  fi
done
for tool in /usr/bin/time xvfb-run valgrind; do
  command -v "$tool" >/dev/null || { echo "figures: $tool is missing (run scripts/setup)" >&2; exit 2; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
xvfb=(xvfb-run -a -s '-screen 0 1280x720x24')
export NL_QUIET=1

fresh_dir() { mktemp -d "$scratch/data-XXXXXX"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "Maximum resident set size (kbytes): N" from GNU time, in MB.
peak_mb() { awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$1"; }

# 1 Whole-process autoplay: game seconds per wall second of the career level
#   (from the autopilot's own summary, menus included).
autoplay="$("$game" --headless --autoplay career --level 1 --data-dir "$(fresh_dir)")"
auto_game="$(grep -o '"game_seconds":[0-9.]*' <<<"$autoplay" | cut -d: -f2)"
auto_wall="$(grep -o '"wall_seconds":[0-9.]*' <<<"$autoplay" | cut -d: -f2)"
auto_speed="$(awk -v g="$auto_game" -v w="$auto_wall" 'BEGIN { printf "%.0fx (%.1f game s in %.2f wall s)", (w > 0 ? g / w : 0), g, w }')"

# 2 The same level autoplayed in-process, five seeded runs, with the frame
#   cost split at the physics world step.
drive="$("$build/bench/level_drive_bench" data)"
drive_speed="$(grep -o '= [0-9]*x' <<<"$drive" | tr -d '= ')"
step_us="$(sed -n 's/.*physics world step \([0-9.]*\) us.*/\1/p' <<<"$drive")"
rest_us="$(sed -n 's/.*everything else \([0-9.]*\) us.*/\1/p' <<<"$drive")"

# 3 Start-up: process start to the log line of the Main_Menu scene (the load
#   completes just before its first frame), headless, median of five runs.
startups=()
for _ in 1 2 3 4 5; do
  dir="$(fresh_dir)"
  start="$(date +%s.%N)"
  "$game" --headless --consent yes --frames 3 --data-dir "$dir" >/dev/null
  stamp="$(grep -m1 'scene Main_Menu loaded' "$dir/nitrolane.log" | grep -o '[0-9]\{4\}-[0-9-]*T[0-9:.]*Z' || true)"
  if [ -z "$stamp" ]; then
    echo "figures: the headless run never loaded Main_Menu (see $dir/nitrolane.log)" >&2
    exit 1
  fi
  loaded="$(date -d "$stamp" +%s.%N)"
  startups+=("$(awk -v a="$start" -v b="$loaded" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
done
startup_ms="$(printf '%s\n' "${startups[@]}" | median)"

# 4 Peak resident memory: the headless autoplayed level; the windowed game at
#   1280x720 under Xvfb (software GL) on the level for 600 frames (the
#   autopilot runs headless only, so a console script loads the level).
/usr/bin/time -v -o "$scratch/headless.time" "$game" --headless --autoplay career --level 1 \
  --data-dir "$(fresh_dir)" >/dev/null
printf 'scene Level1\nframes 600\n' >"$scratch/level.script"
"${xvfb[@]}" /usr/bin/time -v -o "$scratch/windowed.time" "$game" --windowed --size 1280x720 --consent yes \
  --script "$scratch/level.script" --data-dir "$(fresh_dir)" >/dev/null 2>&1 || true
rss_headless="$(peak_mb "$scratch/headless.time")"
rss_windowed="$(peak_mb "$scratch/windowed.time")"

# 5 One committed saved write to the file-backed store: median and p99.
store="$("$build/bench/store_write_bench" --benchmark_min_time=2 2>/dev/null)"
write_median="$(grep -o 'median_us=[0-9.]*[a-z]*' <<<"$store" | head -1 | cut -d= -f2)"
write_p99="$(grep -o 'p99_us=[0-9.]*[a-z]*' <<<"$store" | head -1 | cut -d= -f2)"

# 6 Windowed frame rate at 1280x720 while the autopilot drives the level, at
#   the two qualities a level starts with (offscreen and Xvfb, software GL):
#   its own table, printed after this one.
fps_out="$("$build/bench/render_fps_bench" --levels 1,3 2>&1 || true)"

# 7 Instructions (callgrind), the steady measure: one autoplayed career level
#   with its start-up (level_drive_bench, one run), and 600 frames drawn by the
#   windowed game on the level at 320x180 (offscreen, Mesa's rasterizer on the
#   game's own thread so the count repeats; a small window keeps it minutes).
count() {
  local out="$scratch/cg.$1" && shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$scratch/cg.log" || true
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" 2>/dev/null | head -1
}
baseline() { awk -v k="$1" '$1 == k { print $2 }' bench/instructions.baseline 2>/dev/null; }
versus() {  # "965.1 M (baseline 1063.3 M, -9.2 %)"
  awk -v n="$1" -v b="$2" 'BEGIN {
    if (n == "") { print "?"; exit }
    printf "%.1f M", n / 1e6
    if (b != "") printf " (baseline %.1f M, %+.1f %%)", b / 1e6, (n - b) / b * 100
  }'
}
if [ "${NL_FIGURES_COUNT:-1}" != 0 ]; then
  ir_level="$(count level "$build/bench/level_drive_bench" data 1)"
  printf 'scene Level1\nframes 600\n' >"$scratch/frames.script"
  ir_frames="$(SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 count frames "$game" --windowed --size 320x180 \
    --consent yes --script "$scratch/frames.script" --data-dir "$(fresh_dir)")"
fi

round() { awk -v v="$1" -v d="$2" 'BEGIN { if (v == "") print "?"; else printf "%.*f", d, v }'; }
row() { printf '| %-62s | %-34s |\n' "$1" "$2"; }
row "figure" "value"
printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..36})"
row "headless speed, autoplayed career level 1 (whole process)" "$auto_speed"
row "headless speed, career level 1 autoplayed in-process (5 runs)" "${drive_speed:-?} real time"
row "frame cost: physics world step" "${step_us:-?} us"
row "frame cost: everything else" "${rest_us:-?} us"
row "start-up to the Main_Menu scene, headless (median of 5)" "${startup_ms} ms"
row "peak resident memory, headless autoplayed level" "${rss_headless:-?} MB"
row "peak resident memory, windowed 1280x720 (Xvfb, software GL)" "${rss_windowed:-?} MB"
row "saved write, one committed upsert: median / p99" "$(round "$write_median" 1) / $(round "$write_p99" 1) us"
if [ "${NL_FIGURES_COUNT:-1}" != 0 ]; then
  row "instructions, autoplayed career level 1 with start-up" "$(versus "$ir_level" "$(baseline level)")"
  row "instructions, 600 drawn frames of the level at 320x180" "$(versus "$ir_frames" "$(baseline frames600)")"
fi
echo
echo "windowed frame rate while driving ($build/bench/render_fps_bench --levels 1,3):"
echo "$fps_out"
