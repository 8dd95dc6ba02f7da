// Outbound links open only as http or https addresses; vibration and quit
// reach the run; what was recorded starts afresh every run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"

namespace nl::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(OpenUrl, AcceptsOnlyHttpAndHttpsAddresses) {
  const struct {
    const char* what;
    std::string url;
    bool accepted;
  } cases[] = {
      {"http", "http://example.com/dev?id=42&x=%20", true},
      {"upper-case https", "HTTPS://example.com/store", true},
      {"javascript", "javascript:alert(1)", false},
      {"file", "file:///etc/passwd", false},
      {"space", "http://x y", false},
      {"empty", "", false},
      {"newline", "https://example.com/\nrm -rf ~", false},
      {"tab", "https://example.com/\tx", false},
      {"delete char", "https://example.com/\x7f", false},
      {"scheme only", "https://", false},
      {"scheme not at the start", " https://example.com", false},
      {"shell metacharacters stay in one argument", "https://example.com/$(id);`x`|y", true},
  };
  Engine e;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(services::open_url(c.url), c.accepted);
    if (c.accepted) expected.push_back(c.url);
    else EXPECT_THAT(log::recent(1).back(), HasSubstr("refused to open URL"));
  }
  EXPECT_EQ(services::opened_urls(), expected);
}

TEST(OpenUrl, RefusalLogDoesNotEchoControlCharacters) {
  Engine e;
  services::open_url("ftp://a\nFORGED LOG LINE\x1b[31m");
  const std::string line = log::recent(1).back();
  EXPECT_THAT(line, HasSubstr("refused to open URL"));
  EXPECT_THAT(line, Not(HasSubstr("\n")));
  EXPECT_THAT(line, Not(HasSubstr("\x1b")));
}

// A windowed run hands the address to xdg-open as a single argument: a
// stand-in xdg-open on PATH writes down the arguments it was given.
TEST(OpenUrl, DesktopPassesTheAddressAsOneArgumentWithoutAShell) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::path(testing::TempDir()) / "nl-xdg-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  const fs::path out = dir / "args";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << out.string() << ".tmp\"\n"
           << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);

  Engine e;
  services::set_desktop(true);
  const std::string url = "https://example.com/a?b=$(touch${IFS}pwned)&c=`id`;d";
  EXPECT_TRUE(services::open_url(url));
  services::set_desktop(false);
  setenv("PATH", old_path.c_str(), 1);

  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), "[" + url + "]\n");
  EXPECT_FALSE(fs::exists("pwned"));
  fs::remove_all(dir);
}

TEST(Services, RecordsStartAfreshEveryRun) {
  int rumbles = 0;
  {
    Engine first;
    services::set_rumble_handler([&] { ++rumbles; });
    services::open_url("https://example.com");
    services::vibrate();
    services::vibrate();
    EXPECT_EQ(services::vibration_count(), 2);
    EXPECT_EQ(rumbles, 2);
  }
  Engine second;
  EXPECT_TRUE(services::opened_urls().empty());
  EXPECT_EQ(services::vibration_count(), 0);
  services::vibrate();
  EXPECT_EQ(rumbles, 3);  // the window's rumble outlives a run
  services::set_rumble_handler({});
  services::vibrate();
  EXPECT_EQ(rumbles, 3);
}

TEST(Services, QuitStopsTheRunAfterTheFrame) {
  Engine e;
  services::quit();
  EXPECT_TRUE(e.quit_requested());
  e.run_frames(5);
  EXPECT_EQ(e.time().frame(), 0u);
}

}  // namespace
}  // namespace nl::test
