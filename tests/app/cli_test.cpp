// The command line's contract, by running the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app_test_util.hpp"
#include "platform/services/local_http_server.hpp"

namespace {

namespace fs = std::filesystem;
using nl::test::TempDir;
using nl::test::write_file;
using ::testing::HasSubstr;

// A status of -1 stands for a run that did not exit by itself, for example one ended by a signal.
// None of the tests expects it, so such a run fails.
struct Result {
  int status = -1;
  std::string out, err;
};

// Makes one shell word of any text. A quote inside closes the quoted part, adds an escaped quote
// and opens a new part: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that can't be opened gives an empty string, so logs can be read without first asking
// whether they exist.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// Runs nitrolane with `args` and extra environment `env` ("NAME=value").
Result run_nitrolane(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     const std::string& stdin_text = "") {
  // Holds the run's input and both outputs. It is removed on return, so the outputs are read into
  // the result before that.
  TempDir io;
  // Written even when empty: the program then reads end of file at once instead of waiting on the
  // terminal of whoever runs the tests.
  write_file(io / "in", stdin_text);
  // The env command adds the variables for this one run, and the test process keeps its own
  // environment unchanged.
  std::string cmd = "env";
  for (auto& e : env) cmd += " " + shell_quote(e);
  cmd += " " + shell_quote(NL_BINARY);
  for (auto& a : args) cmd += " " + shell_quote(a);
  cmd += " <" + shell_quote((io / "in").string()) + " >" + shell_quote((io / "out").string()) + " 2>" +
         shell_quote((io / "err").string());
  int raw = std::system(cmd.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(io / "out");
  r.err = slurp(io / "err");
  return r;
}

/// A content root with a one-scene build list.
void write_content(const fs::path& root, const std::string& scene) {
  // The scene's file is named relative to the content root, so the two paths written below have to
  // agree.
  write_file(root / "config.json", "{}");
  write_file(root / "scenes" / "build_list.json", R"([{"name": "Start", "file": "scenes/Start.json"}])");
  write_file(root / "scenes" / "Start.json", scene);
}

// The directories are new for each test but shared by the runs within one, which several tests use
// to see what an earlier run left behind.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two objects in all, Root and its Child, which is the count that print-scene reports in the
    // script test.
    write_content(good_.path(), R"({"objects": [{"name": "Root", "children": [{"name": "Child"}]}]})");
    // The error is placed deep on purpose: second object, first child, key "colour". The message
    // must give that place as /objects/1/children/0/colour, with indexes counted from 0.
    write_content(
        bad_.path(), R"({"objects": [{"name": "Root"}, {"name": "B", "children": [{"name": "C", "colour": [1, 0, 0]}]}]})");
  }
  // Replaces an argument only when the whole of it is a placeholder. "{data}/x" would pass through
  // unchanged, so tests that need a path below a directory build it themselves.
  std::vector<std::string> expand(std::vector<std::string> args) const {
    const std::map<std::string, std::string> vars = {{"{data}", data_.path()},
                                                     {"{empty}", empty_.path()},
                                                     {"{good}", good_.path()},
                                                     {"{bad}", bad_.path()},
                                                     {"{shot}", (data_ / "shot.png").string()}};
    for (auto& a : args)
      if (auto it = vars.find(a); it != vars.end()) a = it->second;
    return args;
  }
  TempDir data_, empty_, good_, bad_;
};

TEST_F(Cli, Contract) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string out;      // exact stdout, when not empty
    std::string err_has;  // part of the one stderr line, when not empty
    std::vector<std::string> env = {};
  };
  // Status 2 marks a refused command line, script or content, and status 1 the autopilot run that
  // reaches its limit of one game second. Several values lie just past a limit: 4294967296 is 2 to
  // the power of 32, one more than an unsigned 32-bit number holds, and 10001 is one above the
  // highest frame rate. The rows with SDL's dummy driver can't get a real window, whatever display
  // the machine has.
  const std::vector<Row> rows = {
      {{"--prefs", "--data-dir", "{empty}"}, 0, "{}\n", ""},
      {{"--bogus"}, 2, "", "--bogus"},
      {{"--headless", "stray"}, 2, "", "stray"},
      {{"--env", "3"}, 2, "", "--env"},
      {{"--difficulty", "-1"}, 2, "", "--difficulty"},
      {{"--vehicle", "6"}, 2, "", "--vehicle"},
      {{"--level", "0"}, 2, "", "--level"},
      {{"--consent", "maybe"}, 2, "", "--consent"},
      {{"--ad-fill", "sometimes"}, 2, "", "--ad-fill"},
      {{"--frames", "5x"}, 2, "", "--frames"},
      {{"--memory-mb", "0"}, 2, "", "--memory-mb"},
      {{"--ad-latency", "nan"}, 2, "", "--ad-latency"},
      {{"--max-game-seconds", "-2"}, 2, "", "--max-game-seconds"},
      {{"--seed", "-1"}, 2, "", "--seed"},
      {{"--seed", "4294967296"}, 2, "", "--seed"},
      {{"--fast"}, 2, "", "--fast speeds up an --autoplay in the window"},
      {{"--headless", "--autoplay", "career", "--fast"}, 2, "", "--fast speeds up an --autoplay in the window"},
      {{"--headless", "--autoplay", "career", "--max-game-seconds", "1", "--data-dir", "{data}", "--content",
        NL_SOURCE_DIR "/data"},
       1,
       "",
       ""},
      {{"--headless", "--screenshot", "{shot}"}, 2, "", "--screenshot needs a window"},
      {{"--script", "-", "--data-dir", "{data}", "--content", "{good}"},
       2,
       "",
       "use --headless",
       {"SDL_VIDEODRIVER=dummy"}},
      {{"--windowed", "--fullscreen"}, 2, "", "cannot be used together"},
      {{"--headless", "--script", "{good}", "--data-dir", "{data}", "--content", "{good}"},
       2,
       "",
       "cannot open the script " + good_.path().string() + ": it is a directory"},
      {{"--size", "1280by720"}, 2, "", "--size"},
      {{"--frame-hz", "0"}, 2, "", "--frame-hz"},
      {{"--frame-hz", "60.5"}, 2, "", "--frame-hz"},
      {{"--max-fps", "-1"}, 2, "", "--max-fps: Value -1 is not a frame rate from 0 (no cap) to 10000"},
      {{"--max-fps", "30.5"}, 2, "", "--max-fps"},
      {{"--max-fps", "10001"}, 2, "", "--max-fps"},
      {{"--max-fps", "fast"}, 2, "", "--max-fps"},
      {{"--max-fps", ""}, 2, "", "--max-fps"},
      {{"--headless", "--max-fps", "30"}, 2, "", "--max-fps caps a game in a window"},
      {{"--script", "-", "--max-fps", "30"}, 2, "", "--max-fps caps a game in a window"},
      {{"--frame-hz", "144"}, 2, "", "a game in a window runs on the clock"},
      {{"--headless", "--frames", "5", "--data-dir", "{data}", "--content", "{good}"}, 0, "", ""},
      {{"--headless", "--max-game-seconds", "0.5", "--data-dir", "{data}", "--content", "{good}"}, 0, "", ""},
      {{"--headless", "--frames", "2", "--ad-fill", "off", "--ad-latency", "0.25", "--data-dir", "{data}", "--content",
        "{good}"},
       0,
       "",
       ""},
      {{"--headless", "--frames", "1", "--data-dir", "{data}", "--content", "{bad}"},
       2,
       "",
       "scenes/Start.json: /objects/1/children/0/colour: "},
      {{"--frames", "1", "--data-dir", "{data}", "--content", "{good}"},
       2,
       "",
       "use --headless",
       {"SDL_VIDEODRIVER=dummy"}},
  };
  for (const Row& row : rows) {
    auto args = expand(row.args);
    // Uses the arguments before expansion, so a failure names "{data}" and not a random temporary
    // path.
    std::string what = ::testing::PrintToString(row.args);
    Result r = run_nitrolane(args, row.env);
    EXPECT_EQ(r.status, row.status) << what << "\n" << r.err;
    // An empty expectation means that the output isn't compared, not that it has to be empty.
    if (!row.out.empty()) {
      EXPECT_EQ(r.out, row.out) << what;
    }
    if (!row.err_has.empty()) {
      EXPECT_THAT(r.err, HasSubstr(row.err_has)) << what;
      // One newline means one line: a refusal must come as a single message without a usage text
      // after it.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\n" << r.err;
    }
  }
  // Only the --prefs row uses this directory, so anything found in it was created by that run.
  EXPECT_TRUE(fs::is_empty(empty_.path())) << "--prefs created files in an empty data dir";
  EXPECT_TRUE(fs::exists(data_ / "prefs.sqlite3"));
  // Each run starts its own log: the runs that loaded a scene are among the last ones kept.
  std::string logs;
  for (const char* name : {"nitrolane.log", "nitrolane.log.1", "nitrolane.log.2", "nitrolane.log.3"})
    logs += slurp(data_ / name);
  EXPECT_THAT(logs, HasSubstr("scene Start loaded"));
}

// The commit comes from the tree the binary was built from: HEAD, or one
// before it when a commit was made since the build; outside git "unknown".
TEST_F(Cli, VersionNamesTheCommitItWasBuiltFrom) {
  Result r = run_nitrolane({"--version"});
  EXPECT_EQ(r.status, 0);
  // Either twelve hexadecimal digits, with "-dirty" after them when the tree had changes, or the
  // word "unknown".
  EXPECT_THAT(r.out, ::testing::MatchesRegex("nitrolane " NL_VERSION " \\(commit [0-9a-f]{12}(-dirty)?\\)\n|"
                                              "nitrolane " NL_VERSION " \\(commit unknown\\)\n"));
  // The command succeeds only where git finds a HEAD commit, so an unpacked source archive takes
  // the "unknown" branch below.
  const bool in_git = std::system("git -C " NL_SOURCE_DIR " rev-parse -q --verify HEAD >/dev/null 2>&1") == 0;
  // Eight is the length of "(commit ", which puts the start on the first character of the commit.
  const auto start = r.out.find("(commit ") + 8;
  // Stops at the first '-' or ')' after the start, at twelve characters at most: "unknown)" gives
  // "unknown", and twelve digits followed by "-dirty)" give just the digits. The search begins at
  // the start so that a dash in the version can't end it early.
  const std::string commit = r.out.substr(start, std::min<std::size_t>(12, r.out.find_first_of("-)", start) - start));
  if (!in_git) {
    EXPECT_EQ(commit, "unknown");
    return;
  }
  // Git counts a commit as its own ancestor, so a fresh build passes as well as one made some
  // commits ago. A commit from another tree makes the command fail.
  const std::string ancestor =
      "git -C " NL_SOURCE_DIR " merge-base --is-ancestor " + shell_quote(commit) + " HEAD >/dev/null 2>&1";
  EXPECT_EQ(std::system(ancestor.c_str()), 0) << commit << " is not a commit of this tree";
}

TEST_F(Cli, PrefsOfAMissingDirCreateNothing) {
  // The directory itself doesn't exist yet. Asking for preferences is a read, so it must answer
  // with an empty object and leave the disk as it was.
  Result r = run_nitrolane({"--prefs", "--data-dir", (empty_ / "none").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{}\n");
  EXPECT_FALSE(fs::exists(empty_ / "none"));
}

TEST_F(Cli, BadContentStopsBeforeAnyFrame) {
  Result r = run_nitrolane(expand({"--headless", "--frames", "3", "--data-dir", "{data}", "--content", "{bad}"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr((bad_ / "scenes" / "Start.json").string()));
  // The scene's "loaded" line must not appear: the content is refused before the scene starts. An
  // absent log reads as empty and satisfies this too.
  EXPECT_THAT(slurp(data_ / "nitrolane.log"), ::testing::Not(HasSubstr("loaded")));
}

TEST_F(Cli, ScriptFromStdinSavesAndPrints) {
  // The dash makes the program read its script from standard input, which is the third argument of
  // the runs below.
  auto args = expand({"--headless", "--script", "-", "--data-dir", "{data}", "--content", "{good}"});
  Result r = run_nitrolane(args, {}, "pref-int Lives 3\npref-float Volume 0.08\nprint-prefs\nprint-scene\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // 0.08 has no exact binary value, so this also pins the short form of a printed float, where a
  // plain widening to double would give 0.07999999821186066.
  EXPECT_EQ(r.out, "{\"prefs\":{\"Lives\":3,\"Volume\":0.08}}\n{\"scene\":\"Start\",\"index\":0,\"objects\":2}\n");

  // A second process reads the values back, which shows that the script's changes reached the disk
  // and not only memory.
  Result prefs = run_nitrolane(expand({"--prefs", "--data-dir", "{data}"}));
  EXPECT_EQ(prefs.out, "{\"Lives\":3,\"Volume\":0.08}\n");

  Result bad = run_nitrolane(args, {}, "frames 1\nfly\nprint-prefs\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_THAT(bad.err, ::testing::StartsWith("script:2: unknown command \"fly\""));

  write_file(data_ / "script.txt", "print-scene\n");
  Result file = run_nitrolane(expand(
      {"--headless", "--script", (data_ / "script.txt").string(), "--content", "{good}", "--data-dir", "{data}"}));
  EXPECT_EQ(file.out, "{\"scene\":\"Start\",\"index\":0,\"objects\":2}\n");
}

// The shipped game fetches the operator's values from data/ unless told otherwise.
TEST_F(Cli, ShippedRemoteSourceTurnsTheAdsOnAndNoneRunsWithNoSource) {
  struct Case {
    std::vector<std::string> extra;
    std::string switch_json;  // how "RemoteConfigCheck" shows in --prefs ("" = never written)
    std::string logged;
  };
  const Case cases[] = {
      {{}, "\"RemoteConfigCheck\":1", "Fetch completed successfully!"},
      {{"--remote-settings", "none"}, "",
       "Remote settings fetch failed: no remote settings source (--remote-settings none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    // A new directory for each case: the first one stores the switch as 1, which would otherwise
    // still be there when the second expects no switch at all.
    TempDir data;
    // The consent answer is given in advance, so the first screen doesn't wait for a press during
    // the 30 frames.
    std::vector<std::string> args = {"--headless", "--frames",  "30", "--consent", "yes", "--data-dir",
                                     data.path(),  "--content", NL_SOURCE_DIR "/data"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Result r = run_nitrolane(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(slurp(data / "nitrolane.log"), HasSubstr(c.logged));
    Result prefs = run_nitrolane({"--prefs", "--data-dir", data.path()});
    // The key has to be absent, not 0: a failed fetch on a new data directory writes nothing.
    if (c.switch_json.empty())
      EXPECT_THAT(prefs.out, ::testing::Not(HasSubstr("RemoteConfigCheck")));
    else
      EXPECT_THAT(prefs.out, HasSubstr(c.switch_json));
  }
}

// From a server on 127.0.0.1: a good answer sets the ads' switch; a failed
// fetch is logged with its reason and leaves the stored switch as it was.
TEST_F(Cli, RemoteSettingsOverHttpSetTheSwitchAndAFailedFetchKeepsIt) {
  // The built program inherits this environment, and a proxy set on the machine could draw the
  // request away from the local server.
  for (const char* v : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
  nl::test::LocalHttpServer server([](const nl::test::HttpExchange& ex) {
    // Any other path answers 500 with a body that says true. If the body of a failed answer were
    // used, the switch would turn to 1 and the last comparison would notice.
    if (ex.path == "/off") return nl::test::HttpAnswer{.body = R"({"ShowAdsAndroid": false})"};
    return nl::test::HttpAnswer{.status = 500, .body = R"({"ShowAdsAndroid": true})"};
  });
  // Ends with an option that still needs its value, so the address has to be the next argument
  // added.
  const std::vector<std::string> run = {"--headless", "--frames",  "30", "--consent", "yes", "--data-dir",
                                        data_.path(), "--content", NL_SOURCE_DIR "/data", "--remote-settings"};
  auto with = [&](const std::string& url) {
    std::vector<std::string> args = run;
    args.push_back(url);
    return args;
  };
  ASSERT_EQ(run_nitrolane(with(server.url("/off"))).status, 0);
  EXPECT_THAT(run_nitrolane({"--prefs", "--data-dir", data_.path()}).out, HasSubstr("\"RemoteConfigCheck\":0"));
  // Runs on the same data directory, so the 0 stored by the first run is the value that has to
  // survive this failed one.
  ASSERT_EQ(run_nitrolane(with(server.url("/broken"))).status, 0);
  EXPECT_THAT(slurp(data_ / "nitrolane.log"),
              HasSubstr("Remote settings fetch failed: cannot fetch the remote settings source " +
                        server.url("/broken") + ": the server answered HTTP 500"));
  EXPECT_THAT(run_nitrolane({"--prefs", "--data-dir", data_.path()}).out, HasSubstr("\"RemoteConfigCheck\":0"));
  // One request for each run: the failed fetch isn't tried again within its 30 frames.
  EXPECT_EQ(server.seen().size(), 2u);
}

// The offscreen driver renders through EGL with no display at all.
TEST_F(Cli, WindowedRunWritesAScreenshotOfTheLastFrame) {
  // Leak detection is switched off for a build with the address sanitizer, because leaks reported
  // at exit, such as those of a graphics driver, would change the exit status checked next.
  Result r =
      run_nitrolane(expand({"--frames", "3", "--screenshot", "{shot}", "--data-dir", "{data}", "--content", "{good}"}),
                    {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, n = 0;
  // The final 3 asks for red, green and blue whatever the file holds, which fixes three bytes per
  // pixel for the offset below.
  unsigned char* px = stbi_load((data_ / "shot.png").c_str(), &w, &h, &n, 3);
  // Has to stop the test here, since the pixels are read through this pointer further down.
  ASSERT_NE(px, nullptr) << "no PNG written";
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Until the scene renderer draws, the frame is the dark backdrop.
  const unsigned char* centre = px + (static_cast<std::size_t>(h / 2) * w + w / 2) * 3;
  // The centre is pixel (640, 360), at byte (360 * 1280 + 640) * 3 = 1384320. A tolerance of 1
  // allows for rounding when the colour is turned into bytes.
  EXPECT_NEAR(centre[0], 13, 1);
  EXPECT_NEAR(centre[1], 15, 1);
  EXPECT_NEAR(centre[2], 20, 1);
  stbi_image_free(px);
}

}  // namespace

namespace {

TEST_F(Cli, EachRunStartsItsOwnLogAndTheLastThreeStayBeside) {
  // The run's number is also its frame count, so the "after N frames" line in a log tells which
  // run wrote it.
  for (int run = 1; run <= 5; ++run) {
    Result r = run_nitrolane(expand({"--headless", "--frames", std::to_string(run), "--data-dir", "{data}",
                                     "--content", "{good}"}));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Newest first: this run's, then runs 4, 3 and 2; run 1's is gone.
  const char* names[] = {"nitrolane.log", "nitrolane.log.1", "nitrolane.log.2", "nitrolane.log.3"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string text = slurp(data_ / names[i]);
    // i counts back in time: 0 is run 5 with 5 frames, and 3 is run 2 with 2 frames.
    EXPECT_THAT(text, HasSubstr("after " + std::to_string(5 - i) + " frames"));
    // The first and the last position differ as soon as the text occurs twice, which would mean
    // that a second run was appended to the same file.
    EXPECT_EQ(text.find(" starting; data dir "), text.rfind(" starting; data dir "));  // one run each
  }
  // Five runs are one more than the four names hold, so the oldest log must be dropped and not
  // moved on to a fifth name.
  EXPECT_FALSE(fs::exists(data_ / "nitrolane.log.4"));
}

}  // namespace
