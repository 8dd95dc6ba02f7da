/*
 * Builds functions that fetch the remote settings; the reading happens only when such a function
 * is called. configured_source lets the process-wide override win over the configuration,
 * source_at picks the transport from the form of the location, and both transports hand their text
 * to parse_source. A refusal comes back as a SourceResult made by failed. with_timeout wraps
 * another source and runs it on its own thread. The override is read when configured_source runs,
 * so setting it later does not change a source already built.
 */
#include "platform/services/remote_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::remote_settings {

namespace fs = std::filesystem;

namespace {
std::optional<std::string> g_override;

// Closes the descriptor however the read ends.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

SourceResult failed(std::string why) {
  SourceResult r;
  r.error = std::move(why);
  return r;
}

SourceResult parse_source(std::string_view text, const std::string& name) {
  const std::string what = "the remote settings source " + name;
  // Checked before parsing, so the parser is not given oversized text; exactly 65536 bytes still
  // passes.
  if (text.size() > kMaxSourceBytes)
    return failed(fmt::format("{} is larger than {} bytes", what, kMaxSourceBytes));
  nlohmann::json doc;
  try {
    doc = read_json_text(text, name);
  } catch (const LoadError& e) {
    return failed(what + (e.json_path.empty() ? "" : " at " + e.json_path) + ": " + e.message);
  }
  // Valid JSON such as [1, 2] or 5 is refused here, so values, when set, holds an object.
  if (!doc.is_object()) return failed(what + " is not a JSON object");
  SourceResult r;
  r.values = std::move(doc);
  return r;
}

Source file_source(fs::path file) {
  return [file = std::move(file)]() -> SourceResult {
    const std::string what = "the remote settings source " + file.string();
    // Non-blocking, so a FIFO with no writer cannot hold the open; it is refused below anyway.
    Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) {
      if (errno == ENOENT) return failed(what + " does not exist");
      return failed("cannot read " + what + ": " + std::strerror(errno));
    }
    struct stat st {};
    // fstat asks about the open descriptor, so the type and size checks concern the same file that
    // is read, even if the path is renamed meanwhile.
    if (::fstat(in.fd, &st) != 0) return failed("cannot read " + what + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return failed(what + " is not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSourceBytes)
      return failed(fmt::format("{} is larger than {} bytes", what, kMaxSourceBytes));
    // One byte more than the limit tells a file that grew since fstat from one that fits.
    std::string text(kMaxSourceBytes + 1, '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so the loop goes on until end of file or a full
    // buffer. A full buffer is 65537 bytes, which parse_source then refuses as too large.
    while (got < text.size()) {
      ssize_t n = ::read(in.fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed("cannot read " + what + ": " + std::strerror(errno));
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return parse_source(text, file.string());
  };
}

Source http_source(std::string url, http::Limits limits) {
  // Replaces the body limit the caller passed, so both transports share one size limit.
  limits.max_body = kMaxSourceBytes;
  return [url = std::move(url), limits]() -> SourceResult {
    http::Response r = http::perform({.url = url, .limits = limits});
    if (!r.error.empty()) return failed("cannot fetch the remote settings source " + r.error);
    return parse_source(r.body, http::printable(url));
  };
}

Source no_source(std::string why) {
  return [why = std::move(why)] { return failed(why); };
}

Source with_timeout(Source source, std::chrono::milliseconds limit) {
  return [source = std::move(source), limit]() -> SourceResult {
    struct Answer {
      std::mutex mu;
      std::condition_variable cv;
      std::optional<SourceResult> result;
    };
    // Owned by both the caller and the reader thread, so it lives until the later of the two lets
    // go.
    auto answer = std::make_shared<Answer>();
    // The reader is left behind if it hangs: it holds only its own copies, and its answer goes nowhere.
    try {
      std::thread([answer, source] {
        SourceResult r;
        // An exception leaving a thread's function would end the process, so a std::exception
        // becomes a failed result.
        try {
          r = source();
        } catch (const std::exception& e) {
          r = failed(e.what());
        }
        std::lock_guard lock(answer->mu);
        answer->result = std::move(r);
        answer->cv.notify_all();
      }).detach();
    } catch (const std::system_error& e) {
      return failed(std::string("cannot start the remote settings read: ") + e.what());
    }
    std::unique_lock lock(answer->mu);
    // The predicate covers an answer stored before the wait begins as well as spurious wake-ups. A
    // limit of 1500 ms is reported as 1.5 s.
    if (!answer->cv.wait_for(lock, limit, [&] { return answer->result.has_value(); }))
      return failed(fmt::format("the remote settings source gave no answer within {:g} s",
                                std::chrono::duration<double>(limit).count()));
    return std::move(*answer->result);
  };
}

Source source_at(const std::string& location) {
  if (http::is_http_url(location)) return http_source(location);
  return file_source(location);
}

Source configured_source() {
  if (g_override) {
    if (*g_override == "none") return no_source("no remote settings source (--remote-settings none)");
    return source_at(*g_override);
  }
  std::string configured = config_string("remote_settings_source");
  const Content* content = current_content();
  if (configured.empty() || !content) return no_source("no remote settings source is configured");
  // Tested before the path handling below, since normalising would fold the // of an address into
  // one slash.
  if (http::is_http_url(configured)) return source_at(configured);
  // The operator names a file under the content root; nothing outside it.
  fs::path rel = fs::path(configured).lexically_normal();
  // Normalising has brought hidden climbs to the front: a/../../b became ../b and is refused,
  // while a/../b became b and is accepted.
  if (rel.is_absolute() || (!rel.empty() && *rel.begin() == ".."))
    return no_source("the remote settings source \"" + configured + "\" is outside the content root");
  return source_at((content->root() / rel).string());
}

void set_source_override(std::optional<std::string> location) {
  // An empty location counts as no override, so configured_source goes back to the configuration.
  if (location && location->empty()) location.reset();
  g_override = std::move(location);
}
const std::optional<std::string>& source_override() { return g_override; }

}  // namespace nl::remote_settings
