#pragma once
// Delayed routines as C++20 coroutines.
//
//   nl::Routine counting() {
//     co_await nl::seconds(1);       // scaled game time
//     co_await nl::real_seconds(1);  // unscaled
//     co_await nl::next_frame();
//     co_await nl::until([this] { return ready; });
//   }
//   start(counting());               // on a Component: runs at once up to the first wait
//
// A routine belongs to the component that started it and ends when it
// returns, when its owner's object leaves the hierarchy, or when its owner is
// destroyed. Every wait resumes no earlier than the next frame.
//
// Pitfall: a routine's parameters must be values. A reference parameter or a
// lambda capture by reference dangles after the first suspension.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace nl {

class Engine;

struct RoutineWait {
  enum class Kind : std::uint8_t { None, Frame, GameTime, RealTime, Until };
  Kind kind = Kind::None;
  std::uint64_t frame = 0;  // frame in which the routine suspended
  double until_time = 0;
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    Engine* engine = nullptr;  // set when started
    RoutineWait wait;
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  /// Hands the coroutine frame over to the scheduler.
  Handle release() { return std::exchange(h_, nullptr); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_{};
};

/// Identifies a started routine; 0 is none.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

namespace detail {
void suspend_for_frame(Routine::promise_type& p);
void suspend_for_game_time(Routine::promise_type& p, double seconds);
void suspend_for_real_time(Routine::promise_type& p, double seconds);
void suspend_until(Routine::promise_type& p, std::function<bool()> pred);

struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { suspend_for_frame(h.promise()); }
  void await_resume() const noexcept {}
};
struct GameTimeAwaiter {
  double s;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { suspend_for_game_time(h.promise(), s); }
  void await_resume() const noexcept {}
};
struct RealTimeAwaiter {
  double s;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { suspend_for_real_time(h.promise(), s); }
  void await_resume() const noexcept {}
};
struct UntilAwaiter {
  std::function<bool()> pred;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { suspend_until(h.promise(), std::move(pred)); }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `s` seconds of scaled game time (0 resumes on the next frame).
inline detail::GameTimeAwaiter seconds(double s) { return {s}; }
/// Waits `s` seconds of unscaled real time.
inline detail::RealTimeAwaiter real_seconds(double s) { return {s}; }
inline detail::FrameAwaiter next_frame() { return {}; }
/// Resumes in the first later frame in which `pred` holds.
inline detail::UntilAwaiter until(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace nl
