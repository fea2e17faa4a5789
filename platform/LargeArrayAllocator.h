#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace drovelin::platform {

// An allocator for large arrays of records that a program fills itself, such as the particles
// of a pass:
// - an element inserted without a value is default-initialised rather than value-initialised,
//   so for a type that is trivial to construct nothing is written, and a container can be
//   resized and then filled in parallel, each element written once;
// - a block of 2 MiB or more is aligned to 2 MiB and offered to the operating system for huge
//   pages, which makes first touching it several times cheaper (where the system keeps huge
//   pages for those who ask; elsewhere nothing changes).
template <typename T>
class LargeArrayAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  LargeArrayAllocator() = default;
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(std::size_t aCount) {
    const std::size_t bytes = aCount * sizeof(T);
    if (bytes < kHugePage) return std::allocator<T>().allocate(aCount);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }
  void deallocate(T* aPointer, std::size_t aCount) noexcept {
    if (aCount * sizeof(T) < kHugePage) {
      std::allocator<T>().deallocate(aPointer, aCount);
    } else {
      std::free(aPointer);
    }
  }

  template <typename U>
  void construct(U* aPointer) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(aPointer)) U;
  }
  template <typename U, typename... Args>
  void construct(U* aPointer, Args&&... aArgs) {
    ::new (static_cast<void*>(aPointer)) U(std::forward<Args>(aArgs)...);
  }

  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) = default;
};

}  // namespace drovelin::platform
