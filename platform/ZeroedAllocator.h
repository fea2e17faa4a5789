#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace drovelin::platform {

// Allocates zero-filled memory with calloc and leaves value-initialised elements as the memory
// holds them, for arrays of numbers. The operating system hands out large blocks as fresh zero
// pages, so a grid array that is only partly written costs neither the time to zero it nor
// memory for the pages nobody writes.
template <typename T>
class ZeroedAllocator {
  static_assert(std::is_arithmetic_v<T>, "all-zero bits must be the value 0");

 public:
  using value_type = T;

  ZeroedAllocator() = default;
  template <typename U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t aCount) {
    if (aCount == 0) return nullptr;
    void* memory = std::calloc(aCount, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* aPointer, std::size_t) noexcept { std::free(aPointer); }

  // An element inserted without a value is the zero that calloc left there.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* aPointer, Args&&... aArgs) {
    ::new (static_cast<void*>(aPointer)) U(std::forward<Args>(aArgs)...);
  }

  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) = default;
};

}  // namespace drovelin::platform
