// Opening outbound links. Only http and https addresses made of printable
// characters are accepted; a windowed run hands them to xdg-open as one argv
// element (posix_spawnp, no shell), so no address can become a command.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"
#include "platform/services/services.hpp"

extern char** environ;

namespace nl::services {
namespace {

std::vector<std::string> g_opened;
bool g_desktop = false;
std::vector<pid_t> g_children;  // xdg-open processes not yet reaped
const StaticReset g_reset([] { g_opened.clear(); });

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool printable(unsigned char c) { return c > 0x20 && c != 0x7f; }

// Why the address is refused, or "" when it is fine.
std::string_view refusal(std::string_view url) {
  std::size_t rest = 0;
  if (starts_with_nocase(url, "https://")) rest = 8;
  else if (starts_with_nocase(url, "http://")) rest = 7;
  else return "only http:// and https:// addresses open";
  if (url.size() == rest) return "it has no host";
  for (char c : url)
    if (!printable(static_cast<unsigned char>(c))) return "it holds whitespace or control characters";
  return "";
}

// The address as it may appear in the log: control characters escaped, long ones cut.
std::string loggable(std::string_view url) {
  constexpr std::size_t kMax = 200;
  std::string out;
  for (std::size_t i = 0; i < url.size() && i < kMax; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
    else out += static_cast<char>(c);
  }
  if (url.size() > kMax) out += "...";
  return out;
}

void reap_children() {
  std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void launch_browser(const std::string& url) {
  reap_children();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser's chatter must not mix into our stdout (autoplay prints its result there).
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    log::warnf("could not start xdg-open for {}: {}", url, std::strerror(err));
    return;
  }
  g_children.push_back(pid);
}

}  // namespace

bool open_url(std::string_view url) {
  if (std::string_view why = refusal(url); !why.empty()) {
    log::warnf("refused to open URL \"{}\": {}", loggable(url), why);
    return false;
  }
  std::string accepted(url);
  g_opened.push_back(accepted);
  log::infof("opening URL {}", accepted);
  if (g_desktop) launch_browser(accepted);
  return true;
}

const std::vector<std::string>& opened_urls() { return g_opened; }

void set_desktop(bool desktop) { g_desktop = desktop; }

}  // namespace nl::services
