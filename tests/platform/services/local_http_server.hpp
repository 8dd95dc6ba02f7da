/*
 * Accepts connections on a thread of its own and starts another thread for each, which reads the
 * request, records it, asks the handler and writes the reply. mu_ guards stopping_ and the record
 * of requests, which the tests' thread reads as well. Shutdown raises stopping_, wakes delayed
 * replies, then joins the acceptor before the connection threads.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of what the game says to
// and hears from the operator's servers. Each connection gets one answer from
// the handler and is closed; the handler runs on the connection's thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nl::test {

struct HttpExchange {
  std::string method, path, body;
};

struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string location;  // a Location header, for redirects
  // When false, the reply carries no Content-Length and the client finds the end of the body by
  // the close.
  bool send_length = true;
  std::chrono::milliseconds delay{0};  // before answering
};

class LocalHttpServer {
 public:
  using Handler = std::function<HttpAnswer(const HttpExchange&)>;

  // The port is left at 0, so the system picks a free one and getsockname reads it back. The
  // socket already listens when the constructor returns, so a client may connect before the first
  // accept.
  explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port_ = ntohs(addr.sin_port);
    // Started in the body because mu_, stopping_ and connections_ are declared after acceptor_ and
    // have to exist before the loop uses them.
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LocalHttpServer() {
    {
      // Set under the mutex so that a delayed reply cannot test stopping_ and then miss the
      // notification before it starts to wait.
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    // Once the acceptor has ended nothing adds to connections_, so the loop below can walk it
    // without a lock.
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  /// Every request seen so far, in order.
  std::vector<HttpExchange> seen() const {
    std::lock_guard lock(mu_);
    return seen_;
  }

 private:
  void accept_loop() {
    for (;;) {
      {
        std::lock_guard lock(mu_);
        if (stopping_) return;
      }
      pollfd p{fd_, POLLIN, 0};
      // A timeout and an error both lead back to the stopping_ check, so shutdown waits at most
      // about 20 ms here.
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) connections_.emplace_back([this, c] { serve(c); });
    }
  }

  void serve(int c) {
    std::string in;
    char buf[4096];
    std::size_t head_end = std::string::npos, want = 0;
    while (true) {
      // Searched again after each read, since the blank line may arrive split over two of them.
      // The 4 steps over it to the start of the body.
      if (head_end == std::string::npos && (head_end = in.find("\r\n\r\n")) != std::string::npos) {
        head_end += 4;
        auto cl = in.find("Content-Length:");
        if (cl == std::string::npos) cl = in.find("content-length:");
        // 15 is the length of "Content-Length:", and strtoul skips the space after it. The same
        // words inside the body lie past head_end and do not count; without the header no body is
        // expected.
        want = cl != std::string::npos && cl < head_end ? std::strtoul(in.c_str() + cl + 15, nullptr, 10) : 0;
      }
      if (head_end != std::string::npos && in.size() >= head_end + want) break;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) {
        ::close(c);
        return;
      }
      in.append(buf, static_cast<std::size_t>(n));
    }
    HttpExchange ex;
    // For "POST /collect HTTP/1.1" the spaces are at 4 and 13, which gives the path as 8
    // characters from 5.
    const auto sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    ex.method = in.substr(0, sp1);
    ex.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
    ex.body = in.substr(head_end, want);
    {
      std::lock_guard lock(mu_);
      seen_.push_back(ex);
    }
    // Called without the lock, so a handler may call seen(), but handlers of several connections
    // can run at the same time.
    HttpAnswer a = handler_(ex);
    if (a.delay.count() > 0) {
      // Cut short when the server goes away.
      std::unique_lock lock(mu_);
      // The wait releases mu_, so other connections and seen() are not held up by a delayed reply.
      if (cv_.wait_for(lock, a.delay, [&] { return stopping_; })) {
        ::close(c);
        return;
      }
    }
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nConnection: close\r\n";
    if (!a.location.empty()) out += "Location: " + a.location + "\r\n";
    if (a.send_length) out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    out += "\r\n" + a.body;
    for (std::size_t sent = 0; sent < out.size();) {
      // MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE that
      // would end the test process. send may take only part, hence the loop.
      ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(c, SHUT_WR);
    // Reads until the client closes its side. Closing with unread input could reset the connection
    // and cost the client the end of the reply.
    while (::recv(c, buf, sizeof buf, 0) > 0) {
    }
    ::close(c);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined after it
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::vector<HttpExchange> seen_;
};

}  // namespace nl::test
