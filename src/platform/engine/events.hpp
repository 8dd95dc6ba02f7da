#pragma once
// Events that may outlive their subscribers. subscribe() hands out a token;
// when the token is destroyed (with the subscriber that holds it) the handler
// is gone, so a destroyed subscriber never runs. Handlers added or removed
// during emit() take effect safely: a removed one is not called.
//
// A subscriber may also name the object it lives in (subscribe(owner, h)):
// should its token ever outlive that owner, emit() skips the handler and
// counts the call in calls_to_gone_owners(), which a sound run keeps at 0.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/handle.hpp"

namespace nl {

namespace detail {
inline std::atomic<std::uint64_t> calls_to_gone_owners{0};
}
/// Handler calls skipped, process-wide, because the handler's named owner was destroyed.
inline std::uint64_t calls_to_gone_owners() { return detail::calls_to_gone_owners.load(); }

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription subscribe(Handler h) { return add(std::move(h), {}, false); }
  /// As subscribe(h), for a handler that uses `owner`: it never runs once `owner` is gone.
  [[nodiscard]] Subscription subscribe(const Lifetime& owner, Handler h) {
    return add(std::move(h), owner.life_token(), true);
  }

  void emit(Args... args) {
    auto keep = state_;
    std::vector<Entry> snapshot = keep->handlers;
    for (const Entry& e : snapshot) {
      bool still = false;
      for (const Entry& cur : keep->handlers) {
        if (cur.id == e.id) {
          still = true;
          break;
        }
      }
      if (!still) continue;
      if (e.owned && e.owner.expired()) {
        ++detail::calls_to_gone_owners;
        continue;
      }
      (*e.fn)(args...);
    }
  }

  std::size_t subscriber_count() const { return state_->handlers.size(); }
  void clear() { state_->handlers.clear(); }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Handler> fn;
    std::weak_ptr<const void> owner;
    bool owned = false;
  };
  struct State {
    std::vector<Entry> handlers;
    std::uint64_t next_id = 0;
  };

  Subscription add(Handler h, std::weak_ptr<const void> owner, bool owned) {
    std::uint64_t id = ++state_->next_id;
    state_->handlers.push_back({id, std::make_shared<Handler>(std::move(h)), std::move(owner), owned});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) {
        std::erase_if(s->handlers, [id](const Entry& e) { return e.id == id; });
      }
    });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace nl
