/*
 * Runs a blocking request through libcurl functions looked up at run time. perform takes the
 * function table from curl_api, sets up a handle of its own, and lets on_data collect the answer
 * straight into the Response. Transport failures and statuses outside 2xx both end up as text in
 * Response::error, with the address passed through printable first. The table is the only state
 * that requests share.
 */
#include "platform/services/http.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include "platform/engine/opened_library.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

namespace nl::http {

namespace {

// libcurl is opened on the first request, not linked: with its TLS, LDAP and
// Kerberos libraries it is a third of what the loader does at every start,
// and most runs never speak http.
struct Curl {
  // decltype only borrows each signature from the curl header, so no link-time reference to the
  // library arises.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  std::string error;  // why it could not be opened; empty once it is
};

// Fills the table once, while other threads making their first request wait. A failure is kept in
// `error` and handed to later requests without another try. The library is not closed, so the
// pointers stay valid.
const Curl& curl_api() {
  static Curl api;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      api.error = fmt::format("cannot load libcurl: {}", dlerror());
      return;
    }
    using opened_library::find;
    // Shared by all the lookups, so one check after them is enough.
    std::string missing;
    find(lib, "curl_global_init", api.global_init, missing);
    find(lib, "curl_easy_init", api.easy_init, missing);
    find(lib, "curl_easy_setopt", api.easy_setopt, missing);
    find(lib, "curl_easy_perform", api.easy_perform, missing);
    find(lib, "curl_easy_getinfo", api.easy_getinfo, missing);
    find(lib, "curl_easy_strerror", api.easy_strerror, missing);
    find(lib, "curl_easy_cleanup", api.easy_cleanup, missing);
    find(lib, "curl_slist_append", api.slist_append, missing);
    find(lib, "curl_slist_free_all", api.slist_free_all, missing);
    if (!missing.empty()) {
      api.error = "cannot load libcurl: a function is missing from libcurl.so.4";
      return;
    }
    // Must come before the first easy handle is made; inside call_once it cannot run twice or in
    // parallel.
    api.global_init(CURL_GLOBAL_DEFAULT);
  });
  return api;
}

// `text` is borrowed from the Response being filled. `cut` lets perform tell a stop made by
// on_data from a real write error.
struct Body {
  std::string* text;
  std::size_t keep;  // max_body + 1
  bool cut = false;
};

// With max_body 4096, keep is 4097: if 4000 bytes are held and 200 arrive, 97 are appended and the
// transfer stops. libcurl takes a return value other than the byte count as a write error. The
// text never grows past keep, so the subtraction for room cannot wrap.
std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t bytes = size * n;
  const std::size_t room = body->keep - body->text->size();
  body->text->append(data, std::min(bytes, room));
  if (bytes > room) {
    // Enough to know it is too big: stop the transfer.
    body->cut = true;
    return 0;
  }
  return bytes;
}

}  // namespace

bool is_http_url(std::string_view location) {
  return location.starts_with("http://") || location.starts_with("https://");
}

std::string printable(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const auto host = scheme + 3;
  const auto end = url.find_first_of("/?#", host);
  const auto at = url.substr(host, end == std::string_view::npos ? std::string_view::npos : end - host).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, host)) + std::string(url.substr(host + at + 1));
}

Response perform(const Request& request) {
  const Curl& api = curl_api();
  Response r;
  if (!api.error.empty()) {
    r.error = api.error;
    return r;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api.easy_init(), api.easy_cleanup);
  if (!curl) {
    r.error = "cannot start an http request";
    return r;
  }
  CURL* c = curl.get();
  char reason[CURL_ERROR_SIZE] = {};
  Body body{&r.body, request.limits.max_body + 1};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, api.slist_free_all);

  api.easy_setopt(c, CURLOPT_URL, request.url.c_str());
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, reason);
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for timeouts
  api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(c, CURLOPT_MAXREDIRS, request.limits.max_redirects);
  api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect.count()));
  api.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.total.count()));
  api.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name; VERIFYPEER alone checks only who signed it.
  api.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  api.easy_setopt(c, CURLOPT_USERAGENT, "nitrolane/" NL_VERSION);
  api.easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
  api.easy_setopt(c, CURLOPT_WRITEDATA, &body);
  if (!request.body.empty()) {
    // libcurl keeps pointers to the header list and the body, not copies, so both must live until
    // easy_perform returns.
    headers.reset(api.slist_append(nullptr, ("Content-Type: " + request.content_type).c_str()));
    api.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    api.easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    // An explicit size sends the body whole even if it holds a zero byte.
    api.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  const CURLcode code = api.easy_perform(c);
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  const std::string where = printable(request.url);
  // A body cut by on_data is not a failure here: the status still decides, and the caller notices
  // that the body is longer than max_body.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body.cut)) {
    r.error = fmt::format("{}: {}", where, reason[0] ? reason : api.easy_strerror(code));
  } else if (r.status < 200 || r.status > 299) {
    r.error = fmt::format("{}: the server answered HTTP {}", where, r.status);
  }
  return r;
}

}  // namespace nl::http
