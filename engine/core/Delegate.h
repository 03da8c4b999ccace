#pragma once
// Delegate: a callable with an identity, so that a subscriber can be removed again.
// Delegates made from the same object and member function are equal; a delegate made from a
// lambda equals only its own copies. Event: an ordered multicast list of delegates.

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Delegate {
 public:
  Delegate() = default;
  template <class F>
  requires std::is_invocable_v<F&, Args...> &&(!std::is_same_v<std::decay_t<F>, Delegate>)Delegate(F f)
      : fn_(std::move(f)), id_(NextId()) {}

  template <class C>
  Delegate(C* object, void (C::*method)(Args...))
      : fn_([object, method](Args... a) { (object->*method)(std::forward<Args>(a)...); }), target_(object) {
    static_assert(sizeof(method) <= sizeof(methodBytes_));
    std::memcpy(methodBytes_, &method, sizeof(method));
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(Args... a) const { fn_(std::forward<Args>(a)...); }
  bool operator==(const Delegate& o) const {
    if (target_ || o.target_)
      return target_ == o.target_ && std::memcmp(methodBytes_, o.methodBytes_, sizeof(methodBytes_)) == 0;
    return id_ != 0 && id_ == o.id_;
  }

 private:
  static std::uint64_t NextId() {
    static std::uint64_t next = 0;
    return ++next;
  }
  std::function<void(Args...)> fn_;
  const void* target_ = nullptr;
  unsigned char methodBytes_[16] = {};
  std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Handler = Delegate<Args...>;
  void Add(Handler h) { handlers_.push_back(std::move(h)); }
  // Removes the last occurrence; nothing when it is not subscribed.
  void Remove(const Handler& h) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
      if (*it == h) {
        handlers_.erase(std::next(it).base());
        return;
      }
  }
  // Calls every subscriber in order, from a copy of the list: subscriptions made or removed
  // while it runs take effect from the next call. A subscriber's failure stops the call.
  void Invoke(Args... a) const {
    auto copy = handlers_;
    for (auto& h : copy)
      if (h) h(a...);
  }
  bool Empty() const { return handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace engine
