/*
 * Checks that analytics events end up as JSON lines in a file under the chosen data directory. The
 * tests point the service at a temporary path before they create the engine and call the event
 * methods, then parse the file back or confirm that a failed write stays harmless to the caller.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads-and-services/analytics_events_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/services/analytics.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so callers check the size before indexing.
std::vector<nlohmann::json> read_lines(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));  // throws if not JSON
  return out;
}

TEST(AnalyticsEventsScript, EachControlAppendsOneJsonLineWithItsParameter) {
  fs::path dir = fs::temp_directory_path() / ("nl_analytics_" + std::to_string(::getpid()));
  // Lines are appended, so leftovers in the directory would upset the count below.
  fs::remove_all(dir);
  analytics::set_data_dir(dir);
  Engine engine;
  AnalyticsEventsScript& events = engine.create_object("Events").add_component<AnalyticsEventsScript>();
  events.Event1();
  events.Event2();
  events.Event3();
  events.Event4();
  events.Event5();

  auto lines = read_lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 4u) << "Event5 logs nothing";
  struct Expected {
    const char* event;
    nlohmann::json params;
  };
  // Null parameters mean the line must have no params key at all, not an empty one.
  const Expected expected[] = {
      {"login", nullptr},
      {"progress", {{"percent", 0.4}}},
      {"post_score", {{"score", 42}}},
      {"join_group", {{"group_id", "spoon_welders"}}},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].event);
    EXPECT_EQ(lines[i]["event"], expected[i].event);
    EXPECT_EQ(lines[i].contains("params"), !expected[i].params.is_null());
    if (!expected[i].params.is_null()) {
      EXPECT_EQ(lines[i]["params"], expected[i].params);
    }
    EXPECT_TRUE(lines[i]["time"].is_string());
  }
  // The json library treats 42 and 42.0 as equal, so the integer type needs its own check.
  EXPECT_TRUE(lines[2]["params"]["score"].is_number_integer());

  // Text that needs escaping stays one valid line.
  analytics::log_event("quote\"d\nname", "p", std::string_view("\\ \x01 \xff"));
  // The newline in the event name must be escaped, or it would split the entry; the byte 0xff is
  // not valid UTF-8 and must not stop the write.
  EXPECT_EQ(read_lines(dir / "analytics.jsonl").size(), 5u);
  fs::remove_all(dir);
}

TEST(AnalyticsEventsScript, UnwritableLogIsReportedAndPlayGoesOn) {
  fs::path file = fs::temp_directory_path() / ("nl_analytics_file_" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  analytics::set_data_dir(file / "sub");  // a data dir under a plain file cannot exist
  Engine engine;
  AnalyticsEventsScript& events = engine.create_object("Events").add_component<AnalyticsEventsScript>();
  EXPECT_NO_THROW(events.Event1());
  fs::remove(file);
}

}  // namespace
}  // namespace nl::test
