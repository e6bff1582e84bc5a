#pragma once

// ActionList<Args...>: a multicast callback list.
//
// Entries are member functions of objects or free callables. A member entry is
// identified by (object, member function), so Remove(this, &Foo::Bar) removes
// exactly what Add(this, &Foo::Bar) added; adding the same pair twice and removing
// it once leaves one. Free callables are removed through the token Add returns,
// or by a Subscription that disconnects when it dies.
//
// Invoking calls the entries present when it began, in the order they were added.
// Entries removed meanwhile are skipped; entries added meanwhile wait for the next
// call. Removing (even the running entry) and destroying the list while it invokes
// are safe.

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace velmora::engine {

// Disconnects its entry when destroyed (or on Disconnect). Move-only; outliving
// the list is fine.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Subscription(Subscription&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Disconnect();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Disconnect(); }

  void Disconnect() {
    if (auto d = std::exchange(disconnect_, {})) d();
  }
  bool Connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

template <class... Args>
class ActionList {
 public:
  using Token = std::uint64_t;  // 0 is never issued
  using Function = std::function<void(Args...)>;

  ActionList() = default;
  // Entries and subscriptions move with the list; the moved-from list is empty.
  ActionList(ActionList&& other) noexcept
      : impl_(std::exchange(other.impl_, std::make_shared<Impl>())) {}
  ActionList& operator=(ActionList&& other) noexcept {
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_shared<Impl>());
    return *this;
  }
  ActionList(const ActionList&) = delete;
  ActionList& operator=(const ActionList&) = delete;

  Token Add(Function function) { return Push(std::move(function), MethodKey{}); }

  template <class T>
  Token Add(T* object, void (T::*method)(Args...)) {
    return Push([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); },
                KeyOf(object, method));
  }
  template <class T>
  Token Add(const T* object, void (T::*method)(Args...) const) {
    return Push([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); },
                KeyOf(object, method));
  }

  // Removes the most recently added entry for (object, method). False when none.
  template <class T>
  bool Remove(T* object, void (T::*method)(Args...)) {
    return RemoveKey(KeyOf(object, method));
  }
  template <class T>
  bool Remove(const T* object, void (T::*method)(Args...) const) {
    return RemoveKey(KeyOf(object, method));
  }
  bool Remove(Token token) {
    for (Entry& e : impl_->entries) {
      if (e.alive && e.token == token) {
        Kill(e);
        return true;
      }
    }
    return false;
  }

  template <class T>
  bool Contains(T* object, void (T::*method)(Args...)) const {
    const MethodKey key = KeyOf(object, method);
    for (const Entry& e : impl_->entries) {
      if (e.alive && e.key == key) return true;
    }
    return false;
  }

  // Adds `function`; the entry lasts as long as the returned Subscription.
  [[nodiscard]] Subscription Subscribe(Function function) {
    const Token token = Add(std::move(function));
    std::weak_ptr<Impl> weak = impl_;
    return Subscription([weak, token] {
      if (auto impl = weak.lock()) RemoveFrom(*impl, token);
    });
  }

  void Invoke(Args... args) const {
    std::shared_ptr<Impl> impl = impl_;  // the list may be destroyed by a callback
    ++impl->invoking;
    const std::size_t count = impl->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = impl->entries[i];
      if (e.alive) e.function(args...);
    }
    if (--impl->invoking == 0) Compact(*impl);
  }
  void operator()(Args... args) const { Invoke(args...); }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const Entry& e : impl_->entries) n += e.alive ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    for (Entry& e : impl_->entries) e.alive = false;
    impl_->dirty = true;
    if (impl_->invoking == 0) Compact(*impl_);
  }

 private:
  struct MethodKey {
    const void* object = nullptr;
    const void* type = nullptr;  // distinguishes member pointers of different types
    std::array<unsigned char, 2 * sizeof(void*)> bits{};
    bool operator==(const MethodKey&) const = default;
  };
  struct Entry {
    Token token;
    Function function;
    MethodKey key;
    bool alive;
  };
  struct Impl {
    std::deque<Entry> entries;  // a deque: pushing never moves a running entry
    int invoking = 0;
    bool dirty = false;
    Token next_token = 1;
  };

  template <class M>
  static const void* TypeTag() {
    static const char tag = 0;
    return &tag;
  }
  template <class O, class M>
  static MethodKey KeyOf(O* object, M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey::bits), "unexpected member pointer size");
    MethodKey key;
    key.object = static_cast<const void*>(object);
    key.type = TypeTag<M>();
    std::memcpy(key.bits.data(), &method, sizeof(M));
    return key;
  }

  Token Push(Function function, MethodKey key) {
    const Token token = impl_->next_token++;
    impl_->entries.push_back(Entry{token, std::move(function), key, true});
    return token;
  }
  bool RemoveKey(const MethodKey& key) {
    auto& entries = impl_->entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->alive && it->key == key) {
        Kill(*it);
        return true;
      }
    }
    return false;
  }
  void Kill(Entry& e) {
    e.alive = false;
    impl_->dirty = true;
    if (impl_->invoking == 0) Compact(*impl_);
  }
  static void RemoveFrom(Impl& impl, Token token) {
    for (Entry& e : impl.entries) {
      if (e.alive && e.token == token) {
        e.alive = false;
        impl.dirty = true;
      }
    }
    if (impl.invoking == 0) Compact(impl);
  }
  static void Compact(Impl& impl) {
    if (!impl.dirty) return;
    impl.dirty = false;
    std::erase_if(impl.entries, [](const Entry& e) { return !e.alive; });
  }

  std::shared_ptr<Impl> impl_ = std::make_shared<Impl>();
};

}  // namespace velmora::engine
