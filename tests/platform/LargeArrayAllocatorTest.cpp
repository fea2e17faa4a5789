#include "platform/LargeArrayAllocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace drovelin::platform {
namespace {

using List = std::vector<std::int64_t, LargeArrayAllocator<std::int64_t>>;

// How many pages of [aFirst, aFirst + aBytes) are in memory; aFirst is page-aligned.
std::size_t residentPages(const void* aFirst, std::size_t aBytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((aBytes + page - 1) / page);
  if (mincore(const_cast<void*>(aFirst), aBytes, resident.data()) != 0) return resident.size();
  return static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                [](unsigned char r) { return (r & 1) != 0; }));
}

// A list that shrank gives the memory beyond its last element back and keeps what it holds;
// when it grows again, the new elements read as zeros, as a new array's do.
TEST(LargeArrayAllocator, AShrunkListGivesBackItsUnusedPagesAndKeepsItsElements) {
  constexpr std::size_t kElements = 1 << 20;  // 8 MiB, mapped from the system
  List list(kElements);
  std::iota(list.begin(), list.end(), 0);
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t kept = kElements / 8;
  list.resize(kept);
  releaseUnusedCapacity(list);

  ASSERT_EQ(list.capacity(), kElements);
  for (std::size_t n = 0; n < kept; ++n) ASSERT_EQ(list[n], static_cast<std::int64_t>(n));
  // The system's huge-page daemon may make the huge page that holds the last element whole again
  // (it did so on a build machine within a test's run), so at most that one may come back.
  const auto* firstUnused = reinterpret_cast<const char*>(list.data() + kept);
  const std::size_t unusedBytes = (kElements - kept) * sizeof(std::int64_t);
  EXPECT_LT(residentPages(firstUnused, unusedBytes), List::allocator_type::kHugePage / page);

  list.resize(kElements);
  EXPECT_EQ(list[kept + page / sizeof(std::int64_t)], 0);
  EXPECT_EQ(list.back(), 0);
}

}  // namespace
}  // namespace drovelin::platform
