#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace drovelin::test {

// Results of today's code kept in the repository, compared line by line and exactly. A change of
// such a result is a change of every footprint a seeded run makes, so it must be intended: the
// test that stores a reference says how to refresh it, and the commit that refreshes it says
// why it changed.
//
// aPathInTests names the stored file within the tests folder ("run/reference/NAME.txt"). With
// DROVELIN_REFRESH_REFERENCE set, aText replaces the file and the test is skipped.
inline void expectStoredReference(const std::filesystem::path& aPathInTests,
                                  const std::string& aText) {
  const std::filesystem::path file =
      std::filesystem::path(DROVELIN_TESTS_SOURCE_DIR) / aPathInTests;
  if (std::getenv("DROVELIN_REFRESH_REFERENCE") != nullptr) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << aText;
    GTEST_SKIP() << "wrote " << file;
  }
  const auto linesOf = [](const std::string& aLines) {
    std::vector<std::string> lines;
    std::istringstream stream(aLines);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> expected = linesOf(readBytes(file));
  const std::vector<std::string> actual = linesOf(aText);
  ASSERT_FALSE(expected.empty()) << "nothing stored in " << file;
  for (std::size_t n = 0; n < std::min(expected.size(), actual.size()); ++n) {
    ASSERT_EQ(actual[n], expected[n]) << "line " << n + 1 << " of " << file
                                      << " differs; see the top of this test for how to refresh "
                                         "it when the change is intended";
  }
  EXPECT_EQ(actual.size(), expected.size()) << file;
}

}  // namespace drovelin::test
