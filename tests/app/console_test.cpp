// The developer console against the fixture content in tests/fixtures/console,
// whose scene wires buttons and a slider to the probe behaviour below.
#include "app/console/console.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/app.hpp"
#include "app_test_util.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace {

/// Records what reaches it, so a script can print it.
class ConsoleProbe : public nl::Behaviour {
 public:
  // The fixture scene overrides this default: the first print of the long script below expects 1.
  std::int32_t count = 0;
  float speed = 0;
  std::string label;
  // The references let scripts follow a path from the component to another object, as in
  // @ConsoleProbe.dialog, and are printed as the path of the object they refer to.
  nl::Ref<nl::SceneObject> dialog;
  nl::Ref<nl::Text> caption;
  // An array cannot be followed as a whole; a path has to name an element, such as screens[1].
  std::vector<nl::Ref<nl::SceneObject>> screens;
  std::int32_t backs = 0;
  std::int32_t contacts = 0;

  // The operations cover the argument kinds the console must convert: a whole number, none, a
  // float and a string. Each leaves its result in a field that print can read.
  void add(std::int32_t n) { count += n; }
  void bump() { ++count; }
  void scale(float v) { speed = v; }
  void say(std::string s) { label = std::move(s); }
  // This scales game time only. Real time runs on, which is how game-seconds comes to need more
  // frames than seconds does.
  void slow(float s) { engine().time().set_scale(s); }

  // The key is polled once a frame, so the console's key command has to run a frame for the press
  // to be counted.
  void on_frame() override {
    if (engine().input().key_down(nl::Key::Back)) ++backs;
  }
  // This replaces whatever say stored in the label before, so a script must print the label before
  // it sends an enter.
  void on_trigger_enter(nl::SceneObject& other) override { label = "enter " + other.name; }
  void on_contact(nl::SceneObject&) override { ++contacts; }
};

// Scripts see the names given here, not the C++ members: print and set look up fields, call looks
// up operations, and @ConsoleProbe finds the component by its type. Changing a name here breaks
// the scripts and the expected error texts below.
NL_REGISTER_TYPE(ConsoleProbe) {
  t.field("count", &ConsoleProbe::count)
      .field("speed", &ConsoleProbe::speed)
      .field("label", &ConsoleProbe::label)
      .field("dialog", &ConsoleProbe::dialog)
      .field("caption", &ConsoleProbe::caption)
      .field("screens", &ConsoleProbe::screens)
      .field("backs", &ConsoleProbe::backs)
      .field("contacts", &ConsoleProbe::contacts)
      .op("add", &ConsoleProbe::add)
      .op("bump", &ConsoleProbe::bump)
      .op("scale", &ConsoleProbe::scale)
      .op("say", &ConsoleProbe::say)
      .op("slow", &ConsoleProbe::slow);
}

const std::string kFixture = std::string(NL_SOURCE_DIR) + "/tests/fixtures/console";

// The status is 0 for a script that ran to its end and 2 for one stopped by a bad line. Text in
// err alone does not mean failure: a game-seconds that hits its frame cap reports there and still
// ends with 0.
struct ScriptResult {
  int status;
  std::string out, err;
};

/// An engine on the fixture content with a store that keeps nothing.
struct ConsoleRun {
  // Declared before the engine so that it is destroyed after it; the engine is only given a raw
  // pointer to this store.
  std::unique_ptr<nl::SqlitePrefs> prefs = nl::SqlitePrefs::open(":memory:");
  nl::Engine engine;
  ConsoleRun() {
    nl::Content content = nl::Content::open(kFixture);
    engine.set_prefs(prefs.get());
    // The build list gives scenes their index and name, and the builder makes their objects. No
    // scene is loaded here; it starts once a script line needs it, so scripts can begin with print
    // or call directly.
    engine.scenes().set_build_list(content.build_list());
    engine.scenes().set_builder(content.builder());
  }
  // The streams are new for each call, so line numbers in errors start again at 1, while the
  // engine and its store carry over between calls on the same object.
  ScriptResult run(const std::string& script, nl::console::ConsoleOptions opts = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    int status = nl::console::run_console(engine, in, out, err, opts);
    return {status, out.str(), err.str()};
  }
};

// A number in an output line may differ from the expected one by this much
// (time sums of 1/60 s frames); everything else must match exactly.
void expect_json_near(const nlohmann::json& actual, const nlohmann::json& expected, const std::string& where) {
  // The expected value's type picks the comparison. Only floats get the tolerance; whole numbers
  // such as the frame count must match exactly, and so must arrays, even arrays of floats, since
  // they fall through to the last branch.
  if (expected.is_number_float()) {
    ASSERT_TRUE(actual.is_number()) << where;
    EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 1e-6) << where;
  } else if (expected.is_object()) {
    ASSERT_TRUE(actual.is_object()) << where;
    // Equal sizes together with every expected key being present mean that the two key sets are
    // the same, so an extra key in the output fails too.
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (auto& [k, v] : expected.items()) {
      ASSERT_TRUE(actual.contains(k)) << where << " lacks " << k;
      expect_json_near(actual[k], v, where + "." + k);
    }
  } else {
    EXPECT_EQ(actual, expected) << where;
  }
}

TEST(Console, ScriptSetsPrefsLoadsPressesStepsAndPrints) {
  nl::test::TempDir data;
  // The count can be followed through the script: it starts at 1, the play button adds 5 to make
  // 6, the close button in the inactive dialog adds nothing, the same button adds 3 once the
  // dialog is active to make 9, and the call adds 10 to make 19. The prefs and the clock are
  // printed before anything needs a scene, so the first print-time shows frame 0.
  const std::string script = R"(# saved values go in before the first scene starts
pref-int "Selected Level" 4
pref-float Volume 0.5
pref-string Name "Road Runner"
pref-int Gone 1
pref-delete Gone
print-prefs
print-time
print @ConsoleProbe count
print-scene
press "Canvas/Play Button"
print Game count
press Canvas/Dialog/Close   # inside an inactive dialog: a click cannot reach it
print Game count
set @ConsoleProbe.dialog active true
print-active Canvas/Dialog
press Canvas/Dialog/Close
print Game count
call Game add 10
call @ConsoleProbe say "hello world"
print Game count
print Game label
print Canvas/Title color
print @Text color
print @ConsoleProbe.caption color
print @ConsoleProbe.screens[1] name
print @ConsoleProbe screens
set Canvas/Title text "Game Over"
print @Text text
set Game local_position [1, 2.5, -3]
print Game local_position
slide Canvas/Volume 0.25
print Game speed
key Escape
print Game backs
enter "Finish Line" Game
print Game label
contact Game "Finish Line"
print Game contacts
print-time
seconds 1
print-time
call Game slow 0.5
game-seconds 1
print-time
scene Second
print-scene
print-log 1
)";
  // Exact text, or (second) JSON compared with a tolerance on numbers.
  const std::vector<std::pair<std::string, bool>> expected = {
      {R"({"prefs":{"Name":"Road Runner","Selected Level":4,"Volume":0.5}})", false},
      {R"({"time_scale":1.0,"fixed_step":0.02,"frame":0,"game_time":0.0,"real_time":0.0})", false},
      {R"({"target":"@ConsoleProbe","field":"count","value":1})", false},
      {R"({"scene":"Start","index":0,"objects":9})", false},
      {R"({"target":"Game","field":"count","value":6})", false},
      {R"({"target":"Game","field":"count","value":6})", false},
      {R"({"target":"Canvas/Dialog","active":true})", false},
      {R"({"target":"Game","field":"count","value":9})", false},
      {R"({"target":"Game","field":"count","value":19})", false},
      {R"({"target":"Game","field":"label","value":"hello world"})", false},
      {R"({"target":"Canvas/Title","field":"color","value":[0.0,0.0,1.0,1.0]})", false},
      {R"({"target":"@Text","field":"color","value":[1.0,0.0,0.0,1.0]})", false},
      {R"({"target":"@ConsoleProbe.caption","field":"color","value":[1.0,0.0,0.0,1.0]})", false},
      {R"({"target":"@ConsoleProbe.screens[1]","field":"name","value":"Title"})", false},
      {R"({"target":"@ConsoleProbe","field":"screens","value":["Canvas/Dialog","Canvas/Title"]})", false},
      {R"({"target":"@Text","field":"text","value":"Game Over"})", false},
      {R"({"target":"Game","field":"local_position","value":[1.0,2.5,-3.0]})", false},
      {R"({"target":"Game","field":"speed","value":0.25})", false},
      {R"({"target":"Game","field":"backs","value":1})", false},
      {R"({"target":"Game","field":"label","value":"enter Finish Line"})", false},
      {R"({"target":"Game","field":"contacts","value":1})", false},
      // Six frames so far: the first scene's, three presses, a slide, a key.
      {R"({"time_scale":1.0,"fixed_step":0.02,"frame":6,"game_time":0.1,"real_time":0.1})", true},
      {R"({"time_scale":1.0,"fixed_step":0.02,"frame":66,"game_time":1.1,"real_time":1.1})", true},
      {R"({"time_scale":0.5,"fixed_step":0.02,"frame":186,"game_time":2.1,"real_time":3.1})", true},
      {R"({"scene":"Second","index":1,"objects":1})", false},
      {R"({"log":["scene Second loaded"]})", false},
  };

  // This test goes through the app's own entry point instead of ConsoleRun, because it also checks
  // that the prefs end up in the data directory.
  std::istringstream in(script);
  std::ostringstream out, err;
  nl::app::RunOptions o;
  o.data_dir = data.path();
  o.content = kFixture;
  ASSERT_EQ(nl::app::run_script(in, out, err, o), 0) << err.str();
  auto lines = nl::test::lines_of(out.str());
  // This has to stop the test on a mismatch, as the loop below uses the same index for both lists.
  ASSERT_EQ(lines.size(), expected.size()) << out.str();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Clock lines are parsed, the rest are compared as text, which also pins key order and number
    // format. At 60 frames a second, 6 frames give 0.1 s and "seconds 1" adds 60 frames, to 66 and
    // 1.1 s. At half speed one game second takes 120 frames, to 186, so game time reaches 2.1 s
    // while real time reaches 3.1 s.
    if (expected[i].second)
      expect_json_near(nlohmann::json::parse(lines[i]), nlohmann::json::parse(expected[i].first),
                       "line " + std::to_string(i + 1));
    else
      EXPECT_EQ(lines[i], expected[i].first) << "output line " << i + 1;
  }

  // The script wrote through the run's store: the values are saved.
  std::ostringstream prefs_out, prefs_err;
  // Only the data directory is shared with the first run, so what is printed can only come from
  // what was saved there.
  nl::app::RunOptions p;
  p.data_dir = data.path();
  EXPECT_EQ(nl::app::print_prefs(p, prefs_out, prefs_err), 0);
  // The names come out in alphabetical order, not in the order the script set them, and the
  // deleted "Gone" is absent from the saved values as well.
  EXPECT_EQ(prefs_out.str(), "{\"Name\":\"Road Runner\",\"Selected Level\":4,\"Volume\":0.5}\n");
}

TEST(Console, BadLineStopsTheScriptWithItsNumber) {
  struct Case {
    std::string script;
    std::string error;  // expected start of stderr
  };
  // Blank and comment lines count towards the line number, hence script:3 in the second case.
  // Without quotes, Road Runner is two arguments, which makes three for pref-string. The fixture's
  // screens array has two elements, so index 2 fails in two ways: as part of a target path it
  // refers to nothing, as a field it is out of range.
  const std::vector<Case> cases = {
      {"print-prefs\nfly away\nprint-prefs\n", "script:2: unknown command \"fly\""},
      {"\n# nothing\nprint Nowhere name\n", "script:3: no object at \"Nowhere\""},
      {"print Game\n", "script:1: print takes 2 arguments, not 1"},
      {"frames -1\n", "script:1: the frame count must be a whole number >= 0"},
      {"seconds soon\n", "script:1: the time must be a number of seconds >= 0"},
      {"pref-int Level 1.5\n", "script:1: the value must be a 32-bit integer"},
      {"pref-float Volume loud\n", "script:1: the value must be a number"},
      {"pref-string Name \"Road Runner\n", "script:1: unterminated quoted string"},
      {"pref-string Name Road Runner\n", "script:1: pref-string takes 2 arguments, not 3"},
      {"call Game add\n", "script:1: add takes an argument (int)"},
      {"call Game add lots\n", "script:1: the argument must be a 32-bit integer"},
      {"call Game bump 3\n", "script:1: bump takes no argument"},
      {"call Game fly\n", "script:1: no component on \"Game\" has an operation \"fly\""},
      {"call @Text add 1\n", "script:1: Text has no operation \"add\""},
      {"print @Nothing count\n", "script:1: no component type \"Nothing\""},
      {"print @ConsoleProbe.count name\n", "script:1: ConsoleProbe.count is not a reference"},
      {"print @ConsoleProbe.screens name\n", "script:1: ConsoleProbe.screens is an array"},
      {"print @ConsoleProbe.screens[2] name\n", "script:1: @ConsoleProbe.screens[2] refers to nothing"},
      {"print @ConsoleProbe screens[2]\n", "script:1: screens[2] of @ConsoleProbe is out of range"},
      {"print Game colour\n", "script:1: no field \"colour\" on Game"},
      {"set Game count many\n", "script:1: cannot set count of Game to many"},
      {"set Game local_position [1, 2]\n", "script:1: cannot set local_position of Game to [1, 2]"},
      {"scene Nowhere\n", "script:1: no scene \"Nowhere\" in the build list (Start, Second)"},
      {"scene 2\n", "script:1: no scene at build index 2"},
      {"key hyperspace\n", "script:1: no key \"hyperspace\""},
      {"press Game\n", "script:1: no Button on Game"},
      {"slide \"Canvas/Play Button\" 1\n", "script:1: no Slider on Canvas/Play Button"},
  };
  for (const Case& c : cases) {
    // Each case gets a new engine and store, so nothing an earlier script changed can affect the
    // error expected here.
    ConsoleRun run;
    ScriptResult r = run.run(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_THAT(r.err, ::testing::StartsWith(c.error)) << c.script;
    // One line end means one message: the script stops at its first bad line and does not go on to
    // report others.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Lines before the bad one have run; none after it.
  ConsoleRun run;
  // The in-memory store starts empty, so the first print-prefs gives {}. The third line would have
  // printed the same again.
  EXPECT_EQ(run.run("print-prefs\nfly away\nprint-prefs\n").out, "{\"prefs\":{}}\n");
}

// Endless and deep input from outside: each refused at its line, with a reason, and nothing crashes.
TEST(Console, DeepLongAndControlInputIsRefusedWithAReason) {
  // A parser that calls itself for each bracket could run out of stack at this depth, so the limit
  // has to apply while the value is being read.
  const std::string deep(300'000, '[');
  struct Case {
    // The name is what a failure shows through SCOPED_TRACE; the scripts themselves are far too
    // long or unprintable for a message.
    const char* name;
    std::string script;
    std::string error;
  };
  // 3u << 20 is 3145728 bytes, three times the line limit of 1048576. The long line of brackets is
  // refused for its length, not its nesting, so the length check comes first. The input without a
  // line end shows that the limit does not wait for one. Control bytes are echoed as visible text
  // such as \x1b.
  const Case cases[] = {
      {"a value nested 300,000 deep", "print-prefs\nset Game count " + deep + std::string(300'000, ']') + "\n",
       "script:2: bad value: nested deeper than 256 levels"},
      {"a line of 3 MB", "frames 1\nset Game count " + std::string(3u << 20, '[') + "\n",
       "script:2: the line is longer than 1048576 bytes"},
      {"no line end at all", std::string(3u << 20, 'x'), "script:1: the line is longer than 1048576 bytes"},
      {"control bytes", "fly\x1b[2J\x07\n", "script:1: unknown command \"fly\\x1b[2J\\x07\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRun run;
    ScriptResult r = run.run(c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, ::testing::StartsWith(c.error));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    // A raw escape byte in the message would be acted on by a terminal that shows it; ESC [2J, for
    // one, clears the screen.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }
  // A value nested as deep as the content files allow is still a value.
  ConsoleRun run;
  // 200 levels are within the limit of 256, so the value is read and the line fails only later,
  // because an array does not fit the integer field count.
  EXPECT_THAT(run.run("set Game count " + std::string(200, '[') + std::string(200, ']') + "\n").err,
              ::testing::StartsWith("script:1: cannot set count of Game"));
}

TEST(Console, SetConvertsValuesByField) {
  ConsoleRun run;
  // The field decides how the text is read: 3 becomes the string "3" for label, a path becomes a
  // reference for dialog, and null clears it. Writing screens[0] through @ConsoleProbe and reading
  // it through Game reaches the same component. A disabled component is still found by its type,
  // and a renamed object is found under its new name at once.
  ScriptResult r = run.run(R"(set Game label 3
print Game label
set Game dialog Canvas/Title
print Game dialog
set Game dialog null
print Game dialog
set @ConsoleProbe screens[0] "Finish Line"
print Game screens
set Game enabled false
print @ConsoleProbe enabled
set Game name Renamed
print-active Renamed
)");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"target\":\"Game\",\"field\":\"label\",\"value\":\"3\"}\n"
            "{\"target\":\"Game\",\"field\":\"dialog\",\"value\":\"Canvas/Title\"}\n"
            "{\"target\":\"Game\",\"field\":\"dialog\",\"value\":null}\n"
            "{\"target\":\"Game\",\"field\":\"screens\",\"value\":[\"Finish Line\",\"Canvas/Title\"]}\n"
            "{\"target\":\"@ConsoleProbe\",\"field\":\"enabled\",\"value\":false}\n"
            "{\"target\":\"Renamed\",\"active\":true}\n");
}

TEST(Console, GameSecondsInAFrozenGameStopsAtTheCapAndGoesOn) {
  ConsoleRun run;
  nl::console::ConsoleOptions opts;
  // With a time scale of 0 game time never advances, so waiting for one game second would not end
  // without a cap. A small one keeps the test short.
  opts.game_seconds_frame_cap = 50;
  ScriptResult r = run.run("call Game slow 0\ngame-seconds 1\nprint-time\n", opts);
  // Reaching the cap is reported but is not a bad line: the status stays 0 and print-time still
  // runs.
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.err, ::testing::HasSubstr("script:2: game-seconds 1: stopped after 50 frames"));
  // The whole output is parsed as one value, which works because print-time is the only line that
  // prints to it.
  auto t = nlohmann::json::parse(r.out);
  EXPECT_EQ(t["frame"], 51);                                  // the first scene's frame, then the cap
  // The 1/60 s comes from the scene's first frame, which ran at normal speed before the call set
  // the scale to 0; the 50 capped frames added nothing.
  EXPECT_NEAR(t["game_time"].get<double>(), 1.0 / 60, 1e-6);  // the clock stood still
}

}  // namespace
