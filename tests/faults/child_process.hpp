#pragma once
// Runs the shipped program as a child, for the tests that need a real
// process: killing it, or limits that only a child should carry.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace nl::test {

struct ChildRun {
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  std::string out;     // stdout
  std::string err;     // stderr, when asked for
};

/// Starts `argv` (the program first); stdout comes back through a pipe, and
/// stderr too when `capture_err` (else it goes nowhere).
class Child {
 public:
  explicit Child(const std::vector<std::string>& args, bool capture_err = false) {
    int fds[2], efds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    if (capture_err && ::pipe2(efds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (capture_err)
      posix_spawn_file_actions_adddup2(&fa, efds[1], STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv_s = args;
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv_s[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    out_fd_ = fds[0];
    if (capture_err) {
      ::close(efds[1]);
      err_fd_ = efds[0];
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& out() const { return out_; }

  /// Reads stdout until `until` or EOF; false at EOF.
  bool read_until(std::chrono::steady_clock::time_point until) {
    for (;;) {
      auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return true;
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      pollfd p{out_fd_, POLLIN, 0};
      int n = ::ppoll(&p, 1, &ts, nullptr);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) continue;
      if (!read_some()) return false;
    }
  }

  /// Waits for more stdout; false at EOF.
  bool read_some_output() { return read_some(); }

  /// Reads stdout until the first complete line (or EOF).
  void read_first_line() {
    while (out_.find('\n') == std::string::npos && read_some()) {
    }
  }

  /// Reads the rest of stdout and waits for the child to end.
  ChildRun finish() {
    while (read_some()) {
    }
    return wait();
  }

 private:
  // Reads what is there on stdout (and stderr); false once stdout is at EOF.
  bool read_some() {
    if (out_fd_ < 0) return false;
    pollfd p[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    const int n = err_fd_ >= 0 ? 2 : 1;
    for (;;) {
      int r = ::poll(p, static_cast<nfds_t>(n), -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return false;
      break;
    }
    if (n == 2 && (p[1].revents & (POLLIN | POLLHUP))) {
      if (!drain(err_fd_, err_)) {
        ::close(err_fd_);
        err_fd_ = -1;
      }
    }
    if (p[0].revents & (POLLIN | POLLHUP)) return drain(out_fd_, out_);
    return true;
  }

  static bool drain(int fd, std::string& into) {
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      into.append(buf, static_cast<std::size_t>(n));
      return true;
    }
  }

  ChildRun wait() {
    while (err_fd_ >= 0 && drain(err_fd_, err_)) {
    }
    ChildRun r;
    r.out = out_;
    r.err = err_;
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFEXITED(st)) r.exit_code = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    return r;
  }

  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  bool reaped_ = false;
  std::string out_, err_;
};

/// NL_BINARY with `args`.
inline std::vector<std::string> program_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{NL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

/// Runs the program to its end. `fsize_blocks` (of 512 bytes) gives the
/// child alone a file-size limit, with SIGXFSZ ignored, so a write past it
/// fails as on a full disk.
inline ChildRun run_program(const std::vector<std::string>& args, std::optional<long> fsize_blocks = {}) {
  std::vector<std::string> argv = program_argv(args);
  if (fsize_blocks) {
    // Arguments reach the program as "$@": nothing is parsed by the shell.
    std::vector<std::string> sh{"/bin/sh", "-c",
                                "trap '' XFSZ; ulimit -f " + std::to_string(*fsize_blocks) + "; exec \"$@\"", "sh"};
    sh.insert(sh.end(), argv.begin(), argv.end());
    argv = std::move(sh);
  }
  Child c(argv, /*capture_err=*/true);
  return c.finish();
}

}  // namespace nl::test
