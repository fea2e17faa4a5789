#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace drovelin::platform {

// Whether a block mapped from the system is offered for huge pages. They make touching an array
// for the first time several times cheaper where the system grants them, which pays for arrays
// written whole, such as the particles of a pass. An array written here and there, such as the
// footprint sums of a grid, would take 2 MiB of memory for each huge page a single cell touches.
struct tHugePages {
  static constexpr bool kHuge = true;
};
struct tSmallPages {
  static constexpr bool kHuge = false;
};

// An allocator for large arrays of numbers or plain records, such as grid arrays and the
// particles of a pass. Memory comes zero-filled and an element inserted without a value is left
// as the memory holds it: a new array of numbers holds zeros that nobody wrote, and a list of
// records can be sized and then filled in parallel, each record written once. A block of 2 MiB
// or more is mapped straight from the operating system (offered for huge pages as Pages says);
// its pages cost nothing until they are touched.
template <typename T, typename Pages = tHugePages>
class LargeArrayAllocator {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "the elements are left as the zero-filled memory holds them");

 public:
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  template <typename U>
  struct rebind {
    using other = LargeArrayAllocator<U, Pages>;
  };

  LargeArrayAllocator() = default;
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U, Pages>&) noexcept {}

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
    if constexpr (Pages::kHuge) madvise(memory, mapped, MADV_HUGEPAGE);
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

  // The bytes mapped for a block of aBytes that is mapped at all.
  static std::size_t roundedToHugePages(std::size_t aBytes) {
    return (aBytes + kHugePage - 1) / kHugePage * kHugePage;
  }
};

// Gives the whole pages beyond a list's last element back to the operating system while the list
// keeps its capacity, so that a list that shrank holds only the memory of what it still holds,
// without the copy (and the moment of holding both copies) that shrink_to_fit would make. Pages
// given back read as zeros when the list grows into them again. Only blocks mapped straight from
// the system are trimmed; smaller ones are not worth it. Where huge pages are granted, the system
// may later refill the rest of the huge page that holds the last element (with zeros), so up to
// 2 MiB of a trimmed list can come back.
template <typename T, typename Pages>
void releaseUnusedCapacity(std::vector<T, LargeArrayAllocator<T, Pages>>& aList) noexcept {
  using Allocator = LargeArrayAllocator<T, Pages>;
  const std::size_t capacityBytes = aList.capacity() * sizeof(T);
  if (capacityBytes < Allocator::kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(aList.data());
  const std::uintptr_t end = begin + Allocator::roundedToHugePages(capacityBytes);
  const std::uintptr_t used = begin + aList.size() * sizeof(T);
  const std::uintptr_t firstUnused = (used + page - 1) / page * page;
  if (firstUnused < end) {
    madvise(reinterpret_cast<void*>(firstUnused), end - firstUnused, MADV_DONTNEED);
  }
}

}  // namespace drovelin::platform
