// Where the window opens: the saved geometry kept on today's displays, the
// command line over it, and what a run leaves saved for the next start.
#include "app/window_geometry.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/app_test_util.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::app {
namespace {

// The displays lie side by side, with the second one starting where the primary ends at x = 1920.
// Their sizes differ, so a result also shows which display's limits were applied.
const ScreenRect kPrimary{0, 0, 1920, 1080};
const ScreenRect kRight{1920, 0, 1280, 1024};

TEST(WindowGeometry, ASavedWindowIsKeptOnADisplay) {
  struct Case {
    const char* what;
    int x, y, w, h;
    int want_x, want_y, want_w, want_h;
  };
  // The middle of the primary is ((1920 - 800) / 2, (1080 - 600) / 2) = (560, 240). The window
  // hanging off the bottom moves up to y = 1080 - 600 = 480. The one at x = 1800 has 120 columns
  // on the primary and 680 on the second display, so it goes to the second's left edge.
  const Case cases[] = {
      {"on the primary: as saved", 100, 50, 800, 600, 100, 50, 800, 600},
      {"on the second display: as saved", 2000, 100, 1000, 700, 2000, 100, 1000, 700},
      {"off every display: the middle of the primary", 5000, -3000, 800, 600, 560, 240, 800, 600},
      {"far off, at the int limits", INT_MAX, INT_MIN, 800, 600, 560, 240, 800, 600},
      {"below the minimum: raised to it", 10, 10, 200, 0, 10, 10, 640, 360},
      {"a negative size: the minimum", 10, 10, -50, -50, 10, 10, 640, 360},
      {"larger than its display: shrunk to fit", 1950, 0, 4000, 3000, 1920, 0, 1280, 1024},
      {"hanging off an edge: moved onto its display", -200, 900, 800, 600, 0, 480, 800, 600},
      {"mostly on the second display: goes there", 1800, 100, 800, 600, 1920, 100, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowGeometry g;
    g.x = c.x;
    g.y = c.y;
    g.width = c.w;
    g.height = c.h;
    const WindowGeometry fit = fit_to_displays(g, {kPrimary, kRight});
    EXPECT_EQ(fit.x, c.want_x);
    EXPECT_EQ(fit.y, c.want_y);
    EXPECT_EQ(fit.width, c.want_w);
    EXPECT_EQ(fit.height, c.want_h);
  }
}

TEST(WindowGeometry, TheCommandLineWinsOverWhatWasSaved) {
  auto prefs = SqlitePrefs::open(":memory:");
  RunOptions o;
  WindowGeometry first = window_to_open(prefs.get(), o, {kPrimary});
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.height, 720);
  EXPECT_FALSE(first.x) << "a first start opens centred";
  EXPECT_FALSE(first.fullscreen);

  WindowGeometry saved;
  saved.x = 300;
  saved.y = 200;
  saved.width = 3000;  // from a bigger display, since unplugged
  saved.height = 900;
  saved.fullscreen = true;
  save_window(*prefs, saved);
  // The width is cut to 1920, which leaves only x = 0. The height fits, but 200 + 900 = 1100
  // passes the bottom edge, so y becomes 1080 - 900 = 180.
  const WindowGeometry again = window_to_open(prefs.get(), o, {kPrimary});
  EXPECT_EQ(again.width, 1920);
  EXPECT_EQ(again.height, 900);
  EXPECT_EQ(again.x, 0);
  EXPECT_EQ(again.y, 180);
  EXPECT_TRUE(again.fullscreen);

  // The store still holds 3000x900 and full screen, so both the size and the windowed state below
  // must come from the options.
  o.window_size = WindowSize{640, 400};
  o.windowed = true;
  const WindowGeometry given = window_to_open(prefs.get(), o, {kPrimary});
  EXPECT_EQ(given.width, 640);
  EXPECT_EQ(given.height, 400);
  EXPECT_FALSE(given.fullscreen);
}

// The whole program in an offscreen window (one display of 1024x768): F11
// in one run, the next run opens full screen; F11 again gives the windowed
// size back; a saved window off the display comes back onto it.
TEST(WindowGeometry, RememberedFromOneRunToTheNext) {
  using nl::test::Outcome;
  using nl::test::run_binary;
  nl::test::TempDir dir;
  const std::string data = (dir / "data").string(), shot = (dir / "shot.png").string();
  nl::test::write_file(dir / "f11", "frames 2\nkey f11\nframes 2\n");
  nl::test::write_file(dir / "two", "frames 2\n");
  const std::string env = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";
  // Each call is a separate process, so only the data dir carries state to the next. All calls
  // share one screenshot path, so shot_size() has to be read before another run replaces the
  // picture.
  auto run = [&](const std::string& script, const std::string& args = "") {
    return run_binary("--script '" + (dir / script).string() + "' --data-dir '" + data + "' --screenshot '" + shot +
                          "' " + args,
                      env);
  };
  auto prefs = [&] { return nlohmann::json::parse(run_binary("--prefs --data-dir '" + data + "'").out); };
  auto shot_size = [&] {
    // The PNG header's width and height.
    std::ifstream in(shot, std::ios::binary);
    // Zeroed so that a missing file reads as 0x0 and not as stray memory. Both numbers are
    // big-endian, at bytes 16 and 20: the bytes 0, 0, 4, 0 give 4 << 8 = 1024.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return std::to_string(be(16)) + "x" + std::to_string(be(20));
  };

  Outcome r = run("f11", "--size 800x500");
  if (r.status == 2) GTEST_SKIP() << "no window here";
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(shot_size(), "1024x768");
  nlohmann::json p = prefs();
  EXPECT_EQ(p["WindowFullScreen"], 1);
  // The windowed size is what gets saved, not the 1024x768 on screen, because the later F11 run
  // needs it to return to.
  EXPECT_EQ(p["WindowWidth"], 800);
  EXPECT_EQ(p["WindowHeight"], 500);

  ASSERT_EQ(run("two").status, 0);
  EXPECT_EQ(shot_size(), "1024x768") << "the next start is full screen";
  // This run starts full screen, so the same single key press now leaves it.
  ASSERT_EQ(run("f11").status, 0);
  EXPECT_EQ(shot_size(), "800x500") << "F11 gives the window its size back";
  EXPECT_EQ(prefs()["WindowFullScreen"], 0);

  ASSERT_EQ(run("two", "--size 700x400").status, 0);
  EXPECT_EQ(shot_size(), "700x400") << "--size wins";

  nl::test::write_file(dir / "far", "pref-int WindowX 9000\npref-int WindowY -9000\npref-int WindowWidth 5000\n"
                                    "pref-int WindowHeight 100\n");
  ASSERT_EQ(run_binary("--headless --script '" + (dir / "far").string() + "' --data-dir '" + data + "'").status, 0);
  ASSERT_EQ(run("two").status, 0);
  // The width is cut to 1024 and the height raised to the minimum of 360. The planted position is
  // off the display, so the window is centred at y = (768 - 360) / 2 = 204, and the run saves the
  // fitted position over the planted one.
  EXPECT_EQ(shot_size(), "1024x360");
  p = prefs();
  EXPECT_EQ(p["WindowX"], 0);
  EXPECT_EQ(p["WindowY"], 204);
}

}  // namespace
}  // namespace nl::app
