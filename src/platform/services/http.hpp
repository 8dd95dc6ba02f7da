#pragma once
// One http(s) request, for the services that talk to the operator's servers
// (remote settings, the analytics collector). Blocking: callers run it on a
// worker thread. TLS is verified, only http and https are spoken (a redirect
// elsewhere is refused), redirects and the answer's size are bounded, and
// every failure comes back as a reason, never an exception.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace nl::http {

struct Limits {
  std::chrono::milliseconds connect{5'000};
  /// The whole request, redirects included.
  std::chrono::milliseconds total{10'000};
  long max_redirects = 3;
  /// At most this many bytes of the body are kept; one byte more is read so
  /// that the caller can tell a body that fits from one that does not.
  std::size_t max_body = 64 * 1024;
};

struct Request {
  std::string url;
  /// Empty: GET; otherwise POSTed with `content_type`.
  std::string body;
  std::string content_type;
  Limits limits;
};

struct Response {
  /// Empty when the server answered 2xx; else why not ("URL: the server answered HTTP 500").
  std::string error;
  long status = 0;
  /// The body, cut at limits.max_body + 1 bytes.
  std::string body;
};

Response perform(const Request& request);

bool is_http_url(std::string_view location);
/// `url` fit for a log line: any user name and password left out.
std::string printable(std::string_view url);

}  // namespace nl::http
