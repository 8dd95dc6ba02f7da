// The content root: config.json, the build list, loading scenes through the
// engine and checking every scene at start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/temp_content.hpp"
#include "platform/scene_data/test_types.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Content roots are opened from disk, and the tests check the config values, scene loads and
// errors that come out of them. The fixture root and the shipped data are read as they are, while
// temporary roots start from one valid scene and have files replaced to provoke an error. The
// config functions read from whichever root set_content installed last, which is state shared
// between tests. Scene loading instead goes through an Engine that has been given the root's build
// list and builder.
const fs::path kFixture = NL_SOURCE_DIR "/tests/fixtures/scene_data";

// A root whose build list names one empty scene, "Only".
TempContent one_scene_content() {
  // The listed scene file has to be written too, because Content::open refuses an entry whose file
  // is missing.
  return TempContent({{"scenes/build_list.json", R"([{"name": "Only", "file": "scenes/Only.json"}])"},
                      {"scenes/Only.json", R"({"objects": []})"}});
}

// Clearing the installed root after each test, also after a failed one, keeps the tests
// independent of their order. The config test relies on it when it expects plain defaults before a
// root is set.
class ContentTest : public ::testing::Test {
 protected:
  void TearDown() override { set_content(nullptr); }
};

TEST_F(ContentTest, ConfigValuesByDottedKeyWithDefaults) {
  EXPECT_EQ(config_string("store_page", "none"), "none");  // no content yet
  set_content(std::make_shared<const Content>(Content::open(kFixture)));
  EXPECT_EQ(config_string("store_page"), "https://example.com/store/test");
  EXPECT_EQ(config_string("privacy_pages.B"), "https://example.com/privacy/b");
  // A missing entry gives the caller's "fallback", not the "default" entry that privacy_pages must
  // have.
  EXPECT_EQ(config_string("privacy_pages.C", "fallback"), "fallback");
  // A number in the key is an index from 0 into an array, so 2 is the third page and 3 is past the
  // end and gives the default.
  EXPECT_EQ(config_string("promo_pages.2"), "https://example.com/p3");
  EXPECT_EQ(config_string("promo_pages.3", "x"), "x");
  EXPECT_EQ(config_string("ads.reward.type"), "coins");
  EXPECT_EQ(config_number("ads.reward.amount", 0), 3);
  EXPECT_EQ(config_number("ads.latency_seconds", 0), 1.5);
  // The default is true, so a false result can only come from the file.
  EXPECT_FALSE(config_bool("ads.fill", true));
  // Present but of another kind: the default.
  EXPECT_EQ(config_number("store_page", 7), 7);
  EXPECT_TRUE(config_bool("ads.banner_unit", true));
  EXPECT_EQ(config_string("ads", "d"), "d");
}

TEST_F(ContentTest, ShippedConfigHasEveryOperatorSetting) {
  set_content(std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/data")));
  for (const char* key : {"store_page", "developer_page", "privacy_pages.default", "promo_pages.0", "promo_pages.1",
                          "promo_pages.2", "ads.app_id", "ads.banner_unit", "ads.interstitial_unit",
                          "ads.rewarded_unit", "ads.test_device_id", "ads.reward.type", "analytics_log"}) {
    EXPECT_NE(config_string(key), "") << key;
  }
  // The default of -1 lies outside the valid range, so this also fails when the key is missing or
  // is not a number.
  EXPECT_GE(config_number("ads.latency_seconds", -1), 0);
}

// The file at rel is replaced by text. Only the end of the reported file name is compared, so a
// row need not know where the temporary root is.
struct BadContentCase {
  const char* kind;
  std::string rel, text;
  std::string file_suffix, json_path, expected;
};

TEST_F(ContentTest, OpenReportsBadConfigAndBuildList) {
  // Both prize rows test the range 0 to 2147483647. The large amount is the biggest unsigned
  // 64-bit number and would turn into -1 if it were read as a signed one, so the range has to be
  // checked before such a conversion. The -500 row tests the lower end.
  const BadContentCase cases[] = {
      {"config not JSON", "config.json", "{", "config.json", "", "invalid JSON"},
      {"unknown config key", "config.json", R"({"store_pgae": "https://example.com"})", "config.json", "/store_pgae",
       "unknown key \"store_pgae\"; expected one of store_page, developer_page"},
      {"unknown nested key", "config.json", R"({"ads": {"bannr_unit": "x"}})", "config.json", "/ads/bannr_unit",
       "expected one of app_id, banner_unit"},
      {"page not a web address", "config.json", R"({"promo_pages": ["https://a.example", "file:///etc/passwd"]})",
       "config.json", "/promo_pages/1", "expected an http:// or https:// address, found \"file:///etc/passwd\""},
      {"collector in the clear", "config.json", R"({"analytics_collector": "http://collector.example.com/events"})",
       "config.json", "/analytics_collector", "expected \"\" or an https:// address (http:// only to 127.0.0.1"},
      {"privacy pages without default", "config.json", R"({"privacy_pages": {"A": "https://a.example"}})",
       "config.json", "/privacy_pages", "with a \"default\""},
      {"bad device id", "config.json", R"({"ads": {"test_device_id": "1234"}})", "config.json", "/ads/test_device_id",
       "32 hexadecimal digits"},
      {"negative latency", "config.json", R"({"ads": {"latency_seconds": -1}})", "config.json", "/ads/latency_seconds",
       "0 or more"},
      {"prize amount beyond 64 bits", "config.json", R"({"daily_prizes": [{"amount": 18446744073709551615}]})",
       "config.json", "/daily_prizes/0/amount", "a whole number from 0 to 2147483647"},
      {"prize that takes XP away", "config.json", R"({"daily_prizes": [{"unit": "Cash", "amount": -500}]})",
       "config.json", "/daily_prizes/0/amount", "a whole number from 0 to 2147483647"},
      {"build list entry without file", "scenes/build_list.json", R"([{"name": "A"}])", "build_list.json", "/0/file",
       "expected \"file\""},
      {"duplicate scene name", "scenes/build_list.json",
       R"([{"name": "Only", "file": "scenes/Only.json"}, {"name": "Only", "file": "scenes/Only.json"}])",
       "build_list.json", "/1/name", "a second scene named \"Only\""},
      {"scene outside the root", "scenes/build_list.json", R"([{"name": "A", "file": "../x.json"}])", "build_list.json",
       "/0/file", "expected a relative path inside the content root"},
      {"missing scene file", "scenes/build_list.json", R"([{"name": "A", "file": "scenes/Nope.json"}])",
       "build_list.json", "/0/file", "no scene file"},
  };
  for (const BadContentCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each row starts from a valid root and replaces one file, so an error cannot be left over
    // from the row before.
    TempContent t = one_scene_content();
    t.write(c.rel, c.text);
    try {
      Content::open(t.root());
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_THAT(e.file, ::testing::EndsWith(c.file_suffix));
      EXPECT_EQ(e.json_path, c.json_path);
      EXPECT_THAT(e.what(), HasSubstr(c.expected));
    }
  }
  EXPECT_THROW(Content::open(kFixture / "no-such-dir"), LoadError);
}

TEST_F(ContentTest, LoadsPreferThisScenesObjectsOverKeptOnes) {
  Content content = Content::open(kFixture);
  ASSERT_EQ(content.build_list().size(), 2u);
  EXPECT_EQ(content.build_list()[1].name, "Second");
  Engine e;
  // The build list and the builder both have to be set before the first load, and load_scene_now
  // takes an index into that list.
  e.scenes().set_build_list(content.build_list());
  e.scenes().set_builder(content.builder());

  e.load_scene_now(0);
  EXPECT_EQ(e.find("Reader")->get_component<TestFieldKinds>()->seen_at_create, "first|Shared");

  e.load_scene_now(1);
  ASSERT_EQ(e.roots().size(), 3u);  // the kept Keeper, then Second's Keeper and Reader
  // Kept objects come before those of the new scene, and the indexes here rely on that order.
  SceneObject* kept = e.roots()[0].get();
  SceneObject* fresh = e.roots()[1].get();
  EXPECT_TRUE(kept->keep_across_loads);
  EXPECT_EQ(fresh->tag, "second");
  auto* reader = e.find("Reader")->get_component<TestFieldKinds>();
  // Both Keepers match the reference by name, and the one from the scene being loaded must win.
  EXPECT_EQ(reader->target.get(), fresh);
  ASSERT_EQ(reader->targets.size(), 1u);
  // A path with no match among the new objects falls back to the kept ones, so references are
  // resolved one by one and not all against the same Keeper.
  EXPECT_EQ(reader->targets[0].get(), kept->child(0));  // only the kept Keeper has OnlyKept
  EXPECT_EQ(reader->seen_at_create, "second|Keeper");
}

TEST_F(ContentTest, CheckAllScenesBuildsEveryScene) {
  EXPECT_NO_THROW(Content::open(NL_SOURCE_DIR "/data").check_all_scenes());
  EXPECT_NO_THROW(Content::open(kFixture).check_all_scenes());

  TempContent t = one_scene_content();
  t.write("scenes/build_list.json",
          R"([{"name": "Only", "file": "scenes/Only.json"}, {"name": "Bad", "file": "scenes/Bad.json"}])");
  t.write("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  // Opening must succeed, since it checks that Bad.json exists but does not build it. The unknown
  // type shows up only when the scenes are checked.
  Content content = Content::open(t.root());
  try {
    content.check_all_scenes();
    ADD_FAILURE() << "no error";
  } catch (const LoadError& e) {
    // The bad scene is second in the list, so this also shows that the check goes on past the
    // first.
    EXPECT_THAT(e.what(), HasSubstr("Bad.json: /objects/0/components/0/type: unknown component type \"NoSuchType\""));
  }
}

TEST_F(ContentTest, DefaultRootIsTheEnvironmentsOrTheShippedData) {
  const char* old = getenv("NITROLANE_CONTENT");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable. Afterwards the pointer serves only to tell whether the variable was set.
  std::string saved = old ? old : "";
  setenv("NITROLANE_CONTENT", "/somewhere/content", 1);
  EXPECT_EQ(default_content_root(), fs::path("/somewhere/content"));
  unsetenv("NITROLANE_CONTENT");
  EXPECT_TRUE(fs::is_regular_file(default_content_root() / "scenes" / "build_list.json"));
  // Later tests in this process must see the variable as it was, and one that was unset stays
  // unset. The checks above use EXPECT and not ASSERT so that a failure still reaches this line.
  if (old) setenv("NITROLANE_CONTENT", saved.c_str(), 1);
}

}  // namespace
}  // namespace nl::test
