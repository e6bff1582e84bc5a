#pragma once

// WeakRef<T>: a handle to a scene object or component that reads as null once
// the target has been destroyed (at the deferred-destruction point of a frame,
// or when its World goes away). Use it for every reference that may outlive its
// target; it never dangles. T is SceneObject, Component or a component type.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace velmora::engine {

namespace detail {
// Shared by a target and its weak handles; the target resets it when it is destroyed.
using LifeToken = std::shared_ptr<const int>;
inline LifeToken MakeLifeToken() { return std::make_shared<const int>(0); }
}  // namespace detail

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}  // NOLINT: reads naturally as `ref = nullptr`
  WeakRef(T* target)          // NOLINT: implicit on purpose, `WeakRef<Foo> ref = foo;`
      : target_(target) {
    if (target) alive_ = target->Life_token();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> WeakRef(const WeakRef<U>& other)  // NOLINT
      : target_(other.Get()) {
    if (target_) alive_ = other.alive_;
  }

  // The target, or nullptr once it has been destroyed (or for an empty handle).
  T* Get() const { return alive_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset() {
    target_ = nullptr;
    alive_.reset();
  }

  // Two handles are equal when they name the same target, or both read as null.
  friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.Get() == b.Get(); }
  friend bool operator==(const WeakRef& a, const T* b) { return a.Get() == b; }

 private:
  template <class U>
  friend class WeakRef;
  T* target_ = nullptr;
  std::weak_ptr<const int> alive_;
};

}  // namespace velmora::engine
