// Remote settings from an http server on 127.0.0.1 started by the test: what
// is refused says why, in the same words as a file source.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "local_http_server.hpp"
#include "platform/services/remote_source.hpp"

namespace nl::test {
namespace {

namespace rs = remote_settings;
using namespace std::chrono_literals;

// A proxy from the environment would take the requests away from 127.0.0.1.
void no_proxies() {
  for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
}

HttpAnswer answer_for(const HttpExchange& ex) {
  const std::string good = R"({"ShowAdsAndroid": false})";
  const std::string head = R"({"ShowAdsAndroid": false, "pad": ")";
  if (ex.path == "/good") return {.body = good};
  if (ex.path == "/fits") return {.body = head + std::string(rs::kMaxSourceBytes - head.size() - 2, 'x') + "\"}"};
  if (ex.path == "/over") return {.body = head + std::string(rs::kMaxSourceBytes - head.size() - 1, 'x') + "\"}"};
  if (ex.path == "/endless") return {.body = std::string(4 << 20, ' '), .send_length = false};
  if (ex.path == "/500") return {.status = 500, .body = good};
  if (ex.path == "/404") return {.status = 404};
  if (ex.path == "/slow") return {.body = good, .delay = 3s};
  if (ex.path == "/loop") return {.status = 302, .location = "/loop"};
  if (ex.path.starts_with("/hop")) {
    int left = std::stoi(ex.path.substr(4));
    if (left == 0) return {.body = good};
    return {.status = 302, .location = "/hop" + std::to_string(left - 1)};
  }
  if (ex.path == "/to-file") return {.status = 302, .location = "file:///etc/hostname"};
  if (ex.path == "/not-json") return {.body = "<html>maintenance</html>"};
  return {.status = 404};
}

TEST(RemoteSourceHttp, AnswersAreHeldToTheLimitsAndEachRefusalSaysWhy) {
  no_proxies();
  LocalHttpServer server(answer_for);
  http::Limits quick;
  quick.total = 1s;

  struct Case {
    const char* path;
    const char* reason;  // "" when the values are taken
  };
  const Case cases[] = {
      {"/good", ""},
      {"/fits", ""},
      {"/over", "is larger than 65536 bytes"},
      {"/endless", "is larger than 65536 bytes"},
      {"/500", "the server answered HTTP 500"},
      {"/404", "the server answered HTTP 404"},
      {"/slow", "timed out"},
      {"/loop", "Maximum (3) redirects followed"},
      {"/hop3", ""},
      {"/hop4", "Maximum (3) redirects followed"},
      {"/to-file", "\"file\""},
      {"/not-json", "invalid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = server.url(c.path);
    rs::SourceResult r = rs::http_source(url, quick)();
    if (std::string(c.reason).empty()) {
      ASSERT_TRUE(r.values.has_value()) << r.error;
      EXPECT_EQ(r.values->at("ShowAdsAndroid"), false);
    } else {
      EXPECT_FALSE(r.values.has_value());
      EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
      EXPECT_NE(r.error.find("the remote settings source " + url), std::string::npos) << r.error;
    }
  }
}

TEST(RemoteSourceHttp, AServerThatIsNotThereAndAnAddressWithAPasswordSayWhyWithoutThePassword) {
  no_proxies();
  int port;
  {
    LocalHttpServer gone([](const HttpExchange&) { return HttpAnswer{}; });
    port = gone.port();
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  rs::SourceResult r = rs::source_at(base + "/settings.json")();
  EXPECT_FALSE(r.values.has_value());
  EXPECT_NE(r.error.find("cannot fetch the remote settings source " + base + "/settings.json: "), std::string::npos)
      << r.error;
  EXPECT_NE(r.error.find("connect"), std::string::npos) << r.error;

  r = rs::source_at("http://operator:s3cret@127.0.0.1:" + std::to_string(port) + "/settings.json")();
  EXPECT_FALSE(r.values.has_value());
  EXPECT_EQ(r.error.find("s3cret"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(base + "/settings.json"), std::string::npos) << r.error;
}

// An https server whose certificate no authority signed (openssl's own test
// server, with a certificate made here): the fetch must refuse it.
TEST(RemoteSourceHttp, AnHttpsServerWithAnUnverifiableCertificateIsRefused) {
  no_proxies();
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("nl_tls_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";

  int port = 0;
  {
    LocalHttpServer probe([](const HttpExchange&) { return HttpAnswer{}; });
    port = probe.port();
  }
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  const char* argv[] = {"openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
                        "-cert", cert.c_str(), "-key", key.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawnp(&pid, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Until it listens.
  for (int i = 0; i < 200; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) break;
    std::this_thread::sleep_for(10ms);
  }
  rs::SourceResult r = rs::source_at("https://" + accept + "/settings.json")();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  EXPECT_FALSE(r.values.has_value());
  EXPECT_NE(r.error.find("SSL certificate problem"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace nl::test
