// Saved values that a corrupted or hand-edited store can hold: for each, the
// game starts from that store, goes Consent -> Main_Menu -> Level1 in the
// career and the race mode, completes both levels, and must keep running
// with the value read as the game defines it (or its safe nearest choice,
// logged once per reading).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/app_test_util.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// A value as it can sit in the store, including rows the game never writes.
struct Stored {
  std::string key;
  std::variant<std::int32_t, float, std::string> value;
  std::optional<std::string> raw_sql;  // a row written behind the store's back instead
};
Stored i(std::string k, std::int32_t v) { return {std::move(k), v, {}}; }
Stored f(std::string k, float v) { return {std::move(k), v, {}}; }
Stored s(std::string k, std::string v) { return {std::move(k), std::move(v), {}}; }
Stored raw(std::string k, std::string sql) { return {std::move(k), 0, std::move(sql)}; }

/// What the run printed, by probe name, and its log file.
struct Played {
  std::map<std::string, json> probe;
  std::vector<std::string> log;
  int log_count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : log) n += l.find(needle) != std::string::npos;
    return n;
  }
};

struct Case {
  const char* name;
  std::vector<Stored> stored;
  std::function<void(const Played&)> check;
  // One line containing this per reading of the bad value.
  const char* log_line = nullptr;
  int log_lines = 0;
};

// Main_Menu starts four times in the scenario (Consent passes on, one load,
// two Next presses); it reads the volumes each time.
constexpr int kMenuStarts = 4;

// The race is lost (the opponent is not beaten in a scripted run): -1100 XP.
std::int32_t xp_after(std::int32_t start, int step) {
  std::int64_t x = start;
  for (int n = 0; n < 11; ++n) x = std::clamp<std::int64_t>(x + step, kMin, kMax);
  return static_cast<std::int32_t>(x);
}

// Probes are printed in this order; each line's label is its position here.
struct Script {
  std::ostringstream text;
  std::vector<std::string> labels;
  void probe(const std::string& label, const std::string& command) {
    text << command << '\n';
    labels.push_back(label);
  }
  void line(const std::string& command) { text << command << '\n'; }
};

Script scenario(bool keep_mode) {
  Script sc;
  sc.line("frames 90");
  sc.probe("first scene", "print-scene");
  sc.line("scene Main_Menu");
  sc.line("frames 30");
  sc.line("call Menu level_selection_initaliztion");
  sc.probe("open levels", "print Menu playerPrefUnlockValue");
  sc.probe("race lock", "print Canvas/Mode/RaceCard/Lock active");
  sc.probe("volume slider", "print Canvas/Settings/VolumeRow/Volume value");
  sc.probe("music slider", "print Canvas/Settings/MusicRow/Music value");
  sc.line("call Menu VehicleSelection");
  sc.line("frames 2");
  sc.probe("garage xp", "print @VehicleSelection.XPText text");
  sc.line("call Menu VehicleSelection.OnNextButton");
  sc.probe("vehicle 2 locked", "print @VehicleSelection.Lockeddialoge active");
  sc.probe("menu prefs", "print-prefs");
  if (!keep_mode) sc.line("pref-int \"Mode\" 0");
  sc.line("scene Level1");
  sc.line("frames 30");
  sc.probe("career level", "print GameManager selectedLevel_Prefs");
  sc.probe("career clock", "print-active Canvas/Primary/TimeBar");
  sc.probe("forest sun", "print-active Environment/ForestSun");
  sc.probe("desert sun", "print-active Environment/DesertSun");
  sc.probe("snow sun", "print-active Environment/SnowSun");
  sc.probe("opponent speed", "print @LevelViewModel_Handler.opponentPlayer top_speed");
  sc.line("call GameManager level_complete_dailoug");
  sc.line("frames 12");
  sc.probe("career xp label", "print Canvas/LevelComplete/XpText text");
  sc.probe("career prefs", "print-prefs");
  sc.line("press Canvas/LevelComplete/NextButton");
  sc.line("frames 30");
  if (!keep_mode) sc.line("pref-int \"Mode\" 1");
  sc.line("scene Level1");
  sc.line("frames 30");
  sc.probe("race level", "print GameManager selectedLevel_Prefs");
  sc.line("call GameManager level_complete_dailoug_Multiple");
  sc.line("frames 12");
  sc.probe("race prefs", "print-prefs");
  sc.line("press Canvas/LevelComplete/NextButton");
  sc.line("frames 30");
  return sc;
}

void write_store(const fs::path& dir, const std::vector<Stored>& stored) {
  const fs::path file = nl::prefs_file(dir);
  {
    auto prefs = nl::SqlitePrefs::open(file);
    // Past the consent question, and no rating prompt, unless a row says otherwise.
    prefs->set_int("TermsShown", 1);
    prefs->set_int("RatedByUser", 1);
    prefs->set_int("Levels Unlocked", 2);
    for (const auto& st : stored) {
      if (st.raw_sql) continue;
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) prefs->set_int(st.key, v);
            if constexpr (std::is_same_v<T, float>) prefs->set_float(st.key, v);
            if constexpr (std::is_same_v<T, std::string>) prefs->set_string(st.key, v);
          },
          st.value);
    }
  }
  for (const auto& st : stored) {
    if (!st.raw_sql) continue;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, st.raw_sql->c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
}

Played play(const Case& c) {
  nl::test::TempDir dir;
  write_store(dir.path(), c.stored);
  bool keep_mode = false;
  for (const auto& st : c.stored) keep_mode = keep_mode || st.key == "Mode";
  Script sc = scenario(keep_mode);

  std::istringstream in(sc.text.str());
  std::ostringstream out, err;
  nl::app::RunOptions o;
  o.data_dir = dir.path();
  o.content = fs::path(NL_SOURCE_DIR) / "data";
  o.memory_mb = 4096;
  const int status = nl::app::run_script(in, out, err, o);
  EXPECT_EQ(status, 0) << err.str();

  Played r;
  auto lines = nl::test::lines_of(out.str());
  EXPECT_EQ(lines.size(), sc.labels.size()) << out.str() << err.str();
  for (std::size_t n = 0; n < lines.size() && n < sc.labels.size(); ++n) {
    json j = json::parse(lines[n], nullptr, false);
    if (j.contains("value")) j = j["value"];
    else if (j.contains("active")) j = j["active"];
    else if (j.contains("prefs")) j = j["prefs"];
    r.probe[sc.labels[n]] = j;
  }
  // The log file holds the whole run, the store's opening included.
  std::ifstream log(dir / "nitrolane.log");
  for (std::string l; std::getline(log, l);) r.log.push_back(l);
  return r;
}

const json& at(const Played& r, const std::string& label) {
  static const json none;
  auto it = r.probe.find(label);
  return it == r.probe.end() ? none : it->second;
}

// What every run with the seeded defaults shows, for the rows that do not
// touch it.
void expect_career_level(const Played& r, int level) {
  EXPECT_EQ(at(r, "career level"), level);
  EXPECT_EQ(at(r, "career clock"), true);
}
void expect_xp(const Played& r, std::int32_t start) {
  const std::int32_t career = xp_after(start, 200);
  EXPECT_EQ(at(r, "career prefs").value("XP", json()), career);
  EXPECT_EQ(at(r, "career xp label"), "   " + std::to_string(career));
  EXPECT_EQ(at(r, "race prefs").value("XP", json()), xp_after(career, -100));
}
void expect_race_levels(const Played& r) {
  const json& lvl = at(r, "race level");
  EXPECT_TRUE(lvl == 10 || lvl == 11) << lvl;
}
void expect_unlocked(const Played& r, const char* when, json count) {
  EXPECT_EQ(at(r, when).value("Levels Unlocked", json()), count) << when;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"nothing odd", {}, [](const Played& r) {
         EXPECT_EQ(at(r, "first scene").value("scene", json()), "Main_Menu");
         EXPECT_EQ(at(r, "open levels"), 2);
         expect_career_level(r, 1);
         expect_xp(r, 0);
         expect_race_levels(r);
         EXPECT_EQ(at(r, "forest sun"), true);
       }},

      // The level: a stored number without a level child plays the nearest level.
      {"Selected Level 0", {i("Selected Level", 0)}, [](const Played& r) {
         expect_career_level(r, 1);
         expect_unlocked(r, "career prefs", 2);  // 0 is not the highest open level
         expect_race_levels(r);
       }, "there is no level 0 to play; playing level 1 instead", 1},
      {"Selected Level negative", {i("Selected Level", -7)}, [](const Played& r) { expect_career_level(r, 1); },
       "there is no level -7 to play", 1},
      {"Selected Level int32 min", {i("Selected Level", kMin)}, [](const Played& r) { expect_career_level(r, 1); },
       "there is no level -2147483648 to play", 1},
      {"Selected Level past the career levels", {i("Selected Level", 10), i("Levels Unlocked", 10)},
       [](const Played& r) {
         expect_career_level(r, 9);
         expect_unlocked(r, "career prefs", 10);  // level 9 was played: not the highest open one
       }, "there is no level 10 to play; playing level 9 instead", 1},
      {"Selected and Levels Unlocked at int32 max", {i("Selected Level", kMax), i("Levels Unlocked", kMax)},
       [](const Played& r) {
         expect_career_level(r, 9);
         EXPECT_EQ(at(r, "open levels"), 9);
         expect_unlocked(r, "career prefs", kMax);  // saturates instead of wrapping negative
         expect_xp(r, 0);
       }, "there is no level 2147483647 to play", 1},
      {"Selected Level as a string", {s("Selected Level", "4")}, [](const Played& r) { expect_career_level(r, 1); }},
      {"Selected Level empty string", {s("Selected Level", "")}, [](const Played& r) { expect_career_level(r, 1); }},

      // Open levels: the lock display clamps; nothing below 1 opens anything.
      {"Levels Unlocked 0", {i("Levels Unlocked", 0)}, [](const Played& r) {
         EXPECT_EQ(at(r, "open levels"), 0);
         EXPECT_EQ(at(r, "race lock"), true);
         expect_unlocked(r, "career prefs", 0);
         expect_xp(r, 0);
       }},
      {"Levels Unlocked int32 min", {i("Levels Unlocked", kMin)}, [](const Played& r) {
         EXPECT_EQ(at(r, "open levels"), kMin);
         EXPECT_EQ(at(r, "race lock"), true);
         expect_unlocked(r, "race prefs", kMin);
       }},
      {"Levels Unlocked past the last level", {i("Levels Unlocked", 10)}, [](const Played& r) {
         EXPECT_EQ(at(r, "open levels"), 9);
         EXPECT_EQ(at(r, "race lock"), false);
       }},
      {"Levels Unlocked as a float", {f("Levels Unlocked", 5.0f)}, [](const Played& r) {
         EXPECT_EQ(at(r, "open levels"), 1);  // read as missing: the default 1
         expect_unlocked(r, "career prefs", 2);  // level 1 was the highest open one
       }},

      // Mode: any non-zero value is the race, everywhere.
      {"Mode negative", {i("Mode", -1)}, [](const Played& r) {
         expect_race_levels(r);
         const json& lvl = at(r, "career level");
         EXPECT_TRUE(lvl == 10 || lvl == 11) << lvl;
         EXPECT_EQ(at(r, "career clock"), false);
         EXPECT_EQ(at(r, "career prefs").value("XP", json()), -1100);
       }},
      {"Mode int32 min", {i("Mode", kMin)}, [](const Played& r) { EXPECT_EQ(at(r, "career clock"), false); }},
      {"Mode as a string", {s("Mode", "1")}, [](const Played& r) { expect_career_level(r, 1); }},

      // Difficulty outside 0..2 keeps the scene's tuning of the opponent.
      {"Deficulti_Level 3", {i("Deficulti_Level", 3)}, [](const Played& r) {
         EXPECT_TRUE(at(r, "opponent speed").is_number()) << at(r, "opponent speed");
         expect_xp(r, 0);
       }},
      {"Deficulti_Level int32 min", {i("Deficulti_Level", kMin)}, [](const Played& r) { expect_xp(r, 0); }},
      {"Deficulti_Level 2", {i("Deficulti_Level", 2)}, [](const Played& r) { EXPECT_EQ(at(r, "opponent speed"), 240.0); }},

      // Environment outside 0..2: no environment at all.
      {"Season_Level 3", {i("Season_Level", 3)}, [](const Played& r) {
         EXPECT_EQ(at(r, "forest sun"), false);
         EXPECT_EQ(at(r, "desert sun"), false);
         EXPECT_EQ(at(r, "snow sun"), false);
         expect_xp(r, 0);
       }},
      {"Season_Level int32 min", {i("Season_Level", kMin)}, [](const Played& r) { EXPECT_EQ(at(r, "forest sun"), false); }},

      // XP: signed, and sums stop at the 32-bit limits.
      {"XP negative", {i("XP", -5000)}, [](const Played& r) {
         EXPECT_EQ(at(r, "garage xp"), "   -5,000");
         expect_xp(r, -5000);
       }},
      {"XP int32 max", {i("XP", kMax)}, [](const Played& r) { expect_xp(r, kMax); }},
      {"XP int32 min", {i("XP", kMin)}, [](const Played& r) {
         EXPECT_EQ(at(r, "garage xp"), "   -2,147,483,648");
         expect_xp(r, kMin);
       }},
      {"XP as a string", {s("XP", "999999")}, [](const Played& r) {
         EXPECT_EQ(at(r, "garage xp"), "   0");
         expect_xp(r, 0);
       }},
      {"XP empty string", {s("XP", "")}, [](const Played& r) { expect_xp(r, 0); }},
      {"XP as a float", {f("XP", 50000.0f)}, [](const Played& r) { expect_xp(r, 0); }},
      {"XP row wider than 32 bits",
       {raw("XP", "INSERT OR REPLACE INTO prefs(key, type, ival) VALUES('XP', 0, 1099511627776)")},
       [](const Played& r) { expect_xp(r, 0); }, "ignoring the saved value of \"XP\"", 1},
      {"XP row of an unknown type",
       {raw("XP", "INSERT OR REPLACE INTO prefs(key, type, ival) VALUES('XP', 9, 5)")},
       [](const Played& r) { expect_xp(r, 0); }, "ignoring the saved value of \"XP\"", 1},

      // Volumes: not a number leaves the volume as it was; outside 0..1 the nearest end.
      {"savedVolume NaN", {f("savedVolume", kNaN)}, [](const Played& r) {
         EXPECT_EQ(at(r, "volume slider"), 1.0);
         EXPECT_TRUE(at(r, "menu prefs").at("savedVolume").is_null());  // still stored as it was
       }, "master volume is not a number", kMenuStarts},
      {"savedVolume plus infinity", {f("savedVolume", kInf)}, [](const Played& r) { EXPECT_EQ(at(r, "volume slider"), 1.0); },
       "master volume inf is outside 0..1; using 1", kMenuStarts},
      {"savedVolume minus infinity", {f("savedVolume", -kInf)}, [](const Played& r) { EXPECT_EQ(at(r, "volume slider"), 0.0); },
       "master volume -inf is outside 0..1; using 0", kMenuStarts},
      {"savedVolume negative", {f("savedVolume", -0.5f)}, [](const Played& r) { EXPECT_EQ(at(r, "volume slider"), 0.0); },
       "master volume -0.5 is outside 0..1", kMenuStarts},
      {"savedMusicVolume NaN", {f("savedMusicVolume", kNaN)}, [](const Played& r) { expect_xp(r, 0); },
       "music volume is not a number", kMenuStarts},
      {"savedMusicVolume huge", {f("savedMusicVolume", 3.0e38f)}, [](const Played& r) {
         EXPECT_EQ(at(r, "music slider"), 1.0);
       }, "music volume 3e+38 is outside 0..1; using 1", kMenuStarts},
      {"savedVolume as an int", {i("savedVolume", 0)}, [](const Played& r) { EXPECT_EQ(at(r, "volume slider"), 1.0); }},

      // Quality: only 2, 3 and 4 are applied; anything else is left alone.
      {"Quality 5", {i("Quality", 5)}, [](const Played& r) { EXPECT_EQ(at(r, "menu prefs").at("Quality"), 5); }},
      {"Quality int32 min", {i("Quality", kMin)}, [](const Played& r) { EXPECT_EQ(at(r, "menu prefs").at("Quality"), kMin); }},
      {"Quality as a string", {s("Quality", "high")}, [](const Played& r) {
         EXPECT_EQ(at(r, "menu prefs").at("Quality"), 3);  // the default, applied and stored
       }},

      // Vehicle flags: only 1 opens a vehicle; the first is always reopened.
      {"unLockCar2 2", {i("unLockCar2", 2)}, [](const Played& r) { EXPECT_EQ(at(r, "vehicle 2 locked"), true); }},
      {"unLockCar2 int32 min", {i("unLockCar2", kMin)}, [](const Played& r) { EXPECT_EQ(at(r, "vehicle 2 locked"), true); }},
      {"unLockCar2 open", {i("unLockCar2", 1)}, [](const Played& r) { EXPECT_EQ(at(r, "vehicle 2 locked"), false); }},
      {"unLockCar1 0", {i("unLockCar1", 0)}, [](const Played& r) { EXPECT_EQ(at(r, "menu prefs").at("unLockCar1"), 1); }},

      // Consent: anything but 0 is answered; a value of the wrong type is not.
      {"TermsShown negative", {i("TermsShown", -1), i("userConsent", kMin)}, [](const Played& r) {
         EXPECT_EQ(at(r, "first scene").value("scene", json()), "Main_Menu");
       }, "userConsent: True", 1},
      {"TermsShown as a string", {s("TermsShown", "yes")}, [](const Played& r) {
         EXPECT_EQ(at(r, "first scene").value("scene", json()), "Consent");  // the question is asked
         expect_xp(r, 0);
       }},
      {"RemoteConfigCheck 2", {i("RemoteConfigCheck", 2)}, [](const Played& r) { expect_xp(r, 0); }},

      // Rating: any non-zero value stops the prompt; a string reads as 0.
      {"RatedByUser negative", {i("RatedByUser", -1), i("Selected Level", 3), i("Levels Unlocked", 3)},
       [](const Played& r) { expect_xp(r, 0); }},
      {"RatedByUser as a string", {s("RatedByUser", "1"), i("Selected Level", 3), i("Levels Unlocked", 3)},
       [](const Played& r) {
         EXPECT_EQ(at(r, "career prefs").value("XP", json()), nullptr);  // the prompt instead of the count
         expect_unlocked(r, "career prefs", 4);
       }},

      // Keys the game never reads change nothing.
      {"unknown and empty keys", {i("NoSuchKey", 7), s("", ""), f("XP ", kNaN), i("unLockCar7", 1)},
       [](const Played& r) {
         expect_xp(r, 0);
         EXPECT_EQ(at(r, "race prefs").at("NoSuchKey"), 7);
       }},
  };
  return table;
}

class BadSavedValue : public testing::TestWithParam<std::size_t> {};

TEST_P(BadSavedValue, EveryScenePlaysAndTheValueReadsAsDefined) {
  const Case& c = cases()[GetParam()];
  Played r = play(c);
  c.check(r);
  if (c.log_line) {
    EXPECT_EQ(r.log_count(c.log_line), c.log_lines) << c.log_line;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadSavedValue, testing::Range<std::size_t>(0, cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           std::string n = cases()[info.param].name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
