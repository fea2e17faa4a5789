#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace drovelin::platform {

// An allocator for large arrays of numbers or plain records, such as grid arrays and the
// particles of a pass. Memory comes zero-filled and an element inserted without a value is left
// as the memory holds it: a new array of numbers holds zeros that nobody wrote, and a list of
// records can be sized and then filled in parallel, each record written once. A block of 2 MiB
// or more is mapped straight from the operating system and offered for huge pages, which makes
// touching it for the first time several times cheaper where the system grants them; its pages
// cost nothing until they are touched.
template <typename T>
class LargeArrayAllocator {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "the elements are left as the zero-filled memory holds them");

 public:
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  LargeArrayAllocator() = default;
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(std::size_t aCount) {
    if (aCount == 0) return nullptr;
    if (aCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = aCount * sizeof(T);
    if (bytes < kHugePage) {
      void* memory = std::calloc(aCount, sizeof(T));
      if (memory == nullptr) throw std::bad_alloc();
      return static_cast<T*>(memory);
    }
    const std::size_t mapped = roundedToHugePages(bytes);
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    madvise(memory, mapped, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }
  void deallocate(T* aPointer, std::size_t aCount) noexcept {
    const std::size_t bytes = aCount * sizeof(T);
    if (bytes < kHugePage) {
      std::free(aPointer);
    } else {
      munmap(aPointer, roundedToHugePages(bytes));
    }
  }

  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* aPointer, Args&&... aArgs) {
    ::new (static_cast<void*>(aPointer)) U(std::forward<Args>(aArgs)...);
  }

  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) = default;

 private:
  static std::size_t roundedToHugePages(std::size_t aBytes) {
    return (aBytes + kHugePage - 1) / kHugePage * kHugePage;
  }
};

}  // namespace drovelin::platform
