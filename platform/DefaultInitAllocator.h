#pragma once

#include <memory>
#include <new>
#include <utility>

namespace drovelin::platform {

// std::allocator, except that an element inserted without a value is default-initialised
// rather than value-initialised: for a type that is trivial to construct nothing is written, so
// a container can be resized and then filled in parallel, each element written once.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };

  DefaultInitAllocator() = default;
  template <typename U>
  explicit DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* aPointer) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(aPointer)) U;
  }
  template <typename U, typename... Args>
  void construct(U* aPointer, Args&&... aArgs) {
    ::new (static_cast<void*>(aPointer)) U(std::forward<Args>(aArgs)...);
  }
};

}  // namespace drovelin::platform
