#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/services/remote_source.hpp"

namespace nl::test {
namespace {

namespace rs = remote_settings;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("nl_rsource_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  fs::path write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
};

// Every outside text a source may meet: what is refused says why, and what
// is taken is the object as written.
TEST(RemoteSource, FilesAreHeldToTheLimitsAndEachRefusalSaysWhy) {
  TempDir dir;
  const std::string deep = std::string(30'000, '[') + std::string(30'000, ']');
  fs::path big = dir.path / "big.json";
  {
    std::ofstream(big) << "{}";
    fs::resize_file(big, 200u << 20);  // sparse: a 200 MB file in no time
  }
  fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    fs::path file;
    const char* reason;  // "" when the values are taken
  };
  const std::string head = R"({"ShowAdsAndroid": false, "pad": ")";
  const std::string just_fits = head + std::string(rs::kMaxSourceBytes - head.size() - 2, 'x') + "\"}";
  const std::string one_over = head + std::string(rs::kMaxSourceBytes - head.size() - 1, 'x') + "\"}";
  const Case cases[] = {
      {"a good object", dir.write("ok.json", R"({"ShowAdsAndroid": false})"), ""},
      {"64 KB exactly", dir.write("fits.json", just_fits), ""},
      {"a byte over 64 KB", dir.write("over.json", one_over), "is larger than 65536 bytes"},
      {"200 MB", big, "is larger than 65536 bytes"},
      {"nested 30,000 deep", dir.write("deep.json", "{\"a\":" + deep + "}"), "nested deeper than 256 levels"},
      {"no file", dir.path / "missing.json", "does not exist"},
      {"a FIFO with no writer", fifo, "is not a regular file"},
      {"/dev/zero", "/dev/zero", "is not a regular file"},
      {"a directory", dir.path, "is not a regular file"},
      {"a parse error", dir.write("bad.json", "{\n  \"ShowAdsAndroid\": fal }"), "line 2, column"},
      {"not an object", dir.write("arr.json", "[false]"), "is not a JSON object"},
      {"empty", dir.write("empty.json", ""), "invalid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rs::SourceResult r = rs::file_source(c.file)();
    if (std::string(c.reason).empty()) {
      ASSERT_TRUE(r.values.has_value()) << r.error;
      EXPECT_EQ(r.values->at("ShowAdsAndroid"), false);
    } else {
      EXPECT_FALSE(r.values.has_value());
      EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(c.file.string()), std::string::npos) << r.error;
    }
  }
}

TEST(RemoteSource, AnUnreadableFileSaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  fs::path f = dir.write("locked.json", R"({"ShowAdsAndroid": false})");
  fs::permissions(f, fs::perms::none);
  rs::SourceResult r = rs::file_source(f)();
  EXPECT_FALSE(r.values.has_value());
  EXPECT_NE(r.error.find("cannot read"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("Permission denied"), std::string::npos) << r.error;
}

// A source that answers only when let go.
struct HeldSource {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  rs::Source source() const {
    return [s = state] {
      std::unique_lock lock(s->mu);
      s->cv.wait(lock, [&] { return s->released; });
      rs::SourceResult r;
      r.values = nlohmann::json{{"ShowAdsAndroid", false}};
      return r;
    };
  }
  ~HeldSource() {
    std::lock_guard lock(state->mu);
    state->released = true;
    state->cv.notify_all();
  }
};

TEST(RemoteSource, AFetchThatDoesNotAnswerInTimeFailsAndLeavesNothingFetched) {
  HeldSource held;
  Engine engine;
  rs::Service& service = rs::Service::instance();
  rs::ServiceSettings s;
  s.fetch_timeout = 200ms;
  service.configure(s);
  service.set_defaults({{"ShowAdsAndroid", true}});
  service.set_source(held.source());
  std::optional<rs::FetchTask> got;
  auto started = std::chrono::steady_clock::now();
  service.fetch(engine, 0s, [&](const rs::FetchTask& t) { got = t; });
  service.wait_for_workers();
  engine.run_frame();
  ASSERT_TRUE(got.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(got->faulted);
  EXPECT_EQ(got->error, "the remote settings source gave no answer within 0.2 s");
  EXPECT_EQ(service.info().last_fetch_status, rs::LastFetchStatus::Failure);
  EXPECT_FALSE(service.activate_fetched());
  EXPECT_TRUE(service.get_bool("ShowAdsAndroid"));
}

TEST(RemoteSource, RemoteValuesReadAsBooleansOnlyWhenTheySayOnOrOff) {
  using nlohmann::json;
  struct Case {
    json value;
    std::optional<bool> read;
  };
  const Case cases[] = {
      {true, true},        {false, false},      {1, true},           {0, false},
      {1.0, true},         {0.0, false},        {"true", true},      {"TRUE", true},
      {"False", false},    {"1", true},         {"0", false},        {"yes", std::nullopt},
      {"", std::nullopt},  {" true", std::nullopt}, {2, std::nullopt}, {-1, std::nullopt},
      {0.5, std::nullopt}, {nullptr, std::nullopt}, {json::object(), std::nullopt},
      {json::array({true}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(rs::as_bool(c.value), c.read);
  }
}

}  // namespace
}  // namespace nl::test
