#pragma once
// Handles to engine objects that read as empty once the target is destroyed.
// Every object and component carries a lifetime token; a Ref keeps a weak
// reference to it, so "holds no live X" is `!ref`.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace nl {

class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() = default;

  bool alive() const { return static_cast<bool>(token_); }
  std::weak_ptr<const void> life_token() const { return token_; }

 protected:
  /// Every handle to this object reads empty from now on.
  void end_life() { token_.reset(); }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<char>(0);
};

/// Thrown when game code goes through an empty handle. The engine catches it
/// around every hook and routine step, logs it and carries on, so one missing
/// scene reference never stops the game.
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p) token_ = p->life_token();
  }
  Ref(T& p) : Ref(&p) {}
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return token_.expired() ? nullptr : p_; }
  explicit operator bool() const { return !token_.expired(); }
  T* operator->() const {
    T* p = get();
    if (!p) throw MissingReference(std::string("missing reference to ") + typeid(T).name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() {
    p_ = nullptr;
    token_.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace nl
