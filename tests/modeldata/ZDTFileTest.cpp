/*
 * Checks TZDTFile, which writes and reads the binary values file. Variables are stored one after
 * another, each a full grid of little-endian 32-bit floats with i fastest, then j, then k.
 * numberedVariables makes every value equal to its own position in the file, so the expected value
 * at any offset is known. littleEndianFloatAt decodes bytes whatever the host order, and errorOf
 * captures IoError messages for matching. The tests cover layout, reading one variable directly or
 * through a header, checks before reading, extension letter case, size checks before allocation,
 * and writes that fail without touching an existing file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

// 500 values, or 2000 bytes, per variable.
const TZDTFile::Grid kGrid{10, 10, 5};  // N = 500

// Variables whose every value is its own value number in the file.
std::vector<std::vector<float>> numberedVariables(int count, const TZDTFile::Grid& grid) {
  // Variable v starts counting at v * 500; variable 1 holds 500..999.
  std::vector<std::vector<float>> variables(count, std::vector<float>(grid.layerSize()));
  for (int v = 0; v < count; ++v) {
    std::iota(variables[v].begin(), variables[v].end(), static_cast<float>(v * grid.layerSize()));
  }
  return variables;
}

float littleEndianFloatAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  // Bytes are taken from the highest offset down, so the byte at offset becomes the least
  // significant.
  for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + b]);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Only IoError is caught; any other exception still escapes to the test.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::IoError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ZDTFile, WritesVariablesInOrderAsLittleEndianFloats) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("v.ZDT"), kGrid, numberedVariables(23, kGrid));
  const std::string bytes = dir.read("v.ZDT");
  ASSERT_EQ(bytes.size(), 4u * 500 * 23);
  // 2492 / 4 = 623 = 500 + (1 * 100 + 2 * 10 + 3), that is variable 1 at i = 3, j = 2, k = 1.
  // 44000 / 4 = 11000 = 22 * 500.
  EXPECT_EQ(littleEndianFloatAt(bytes, 2492), 623.0f);     // variable 1, cell (3, 2, 1)
  EXPECT_EQ(littleEndianFloatAt(bytes, 44000), 11000.0f);  // start of variable 22
}

TEST(ZDTFile, SixteenVariablesOfTenByTenByFiveAre32000Bytes) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("v.ZDT"), kGrid, numberedVariables(16, kGrid));
  // 16 * 500 values * 4 bytes = 32000.
  EXPECT_EQ(std::filesystem::file_size(dir.path("v.ZDT")), 32000u);
}

TEST(ZDTFile, ReadsAnyVariableAloneInFileOrder) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("v.ZDT"), kGrid, numberedVariables(23, kGrid));
  // Reading out of order (22, then 1, then 0) shows that each read seeks to its own variable.
  for (int variable : {22, 1, 0}) {
    const std::vector<float> values = TZDTFile::ReadVariable(dir.path("v.ZDT"), kGrid, variable);
    ASSERT_EQ(values.size(), 500u);
    EXPECT_EQ(values.front(), variable * 500.0f);
    EXPECT_EQ(values.back(), variable * 500.0f + 499);
  }
  EXPECT_EQ(TZDTFile::ReadVariable(dir.path("v.ZDT"), kGrid, 1)[1 * 100 + 2 * 10 + 3], 623.0f);
}

// A header of kGrid whose values file is aFile.
TZDXFile headerOf(const std::string& aFile) {
  TZDXFile header;
  header.DataFilename = aFile;
  header.GridsI = kGrid.i;
  header.GridsJ = kGrid.j;
  header.GridsK = kGrid.k;
  return header;
}

TEST(ZDTFile, ReadsThroughAHeader) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("m.ZDT"), kGrid, numberedVariables(2, kGrid));
  TZDXFile header = headerOf(dir.path("m.ZDT"));
  EXPECT_EQ(TZDTFile::ReadVariable(header, 1)[0], 500.0f);
}

// A run checks that every variable it needs is there before it reads any of them.
TEST(ZDTFile, RequiringAVariableFailsOnlyWhenTheFileDoesNotHoldItWhole) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("m.ZDT"), kGrid, numberedVariables(2, kGrid));
  TZDXFile header = headerOf(dir.path("m.ZDT"));
  EXPECT_NO_THROW(TZDTFile::RequireVariable(header, 1));
  const std::string message = errorOf([&] { TZDTFile::RequireVariable(header, 2); });
  EXPECT_NE(message.find("too few for variable 2"), std::string::npos) << message;
  header.DataFilename = dir.path("none.ZDT");
  EXPECT_THROW(TZDTFile::RequireVariable(header, 0), platform::IoError);
}

TEST(ZDTFile, FindsAValuesFileWhoseExtensionDiffersInLetterCase) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("m.zdt"), kGrid, numberedVariables(1, kGrid));
  // Written as m.zdt and read as m.ZDT; 499 is the last value of variable 0.
  EXPECT_EQ(TZDTFile::ReadVariable(dir.path("m.ZDT"), kGrid, 0)[499], 499.0f);
}

TEST(ZDTFile, ShortFileNamesFileVariableAndTheValuesExpectedAndFound) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("v.ZDT"), kGrid, numberedVariables(16, kGrid));
  const std::string message =
      errorOf([&] { TZDTFile::ReadVariable(dir.path("v.ZDT"), kGrid, 22); });
  // 16 variables hold 8000 values, while variable 22 needs values 11000 up to 11500.
  for (const char* part : {"v.ZDT", "variable 22", "8000", "500", "11000", "11500"}) {
    EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
  }
}

struct BadRead {
  std::string name;
  TZDTFile::Grid grid;
  int variable;
  const char* expectedPart;
};

void PrintTo(const BadRead& c, std::ostream* os) {
  *os << c.name;
}

class ZDTBadReads : public ::testing::TestWithParam<BadRead> {};

// The grid is checked before any buffer is sized: a negative dimension, 5001³ ≈ 1.25e11 cells, and
// 2²¹ * 2²¹ * 2²² = 2⁶⁴ are all refused by size. 2000 * 1000 * 1000 = 2e9 fits under 2147483647,
// so it reaches the file length check and fails as too few.
TEST_P(ZDTBadReads, AreRefusedBeforeAllocatingWithAnErrorNamingTheFile) {
  ScratchDir dir;
  TZDTFile::Write(dir.path("v.ZDT"), kGrid, numberedVariables(2, kGrid));
  const std::string message = errorOf(
      [&] { TZDTFile::ReadVariable(dir.path("v.ZDT"), GetParam().grid, GetParam().variable); });
  EXPECT_NE(message.find("v.ZDT"), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().expectedPart), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ZDTBadReads,
    ::testing::Values(BadRead{"NegativeCount", {10, -1, 5}, 0, "10 x -1 x 5"},
                      BadRead{"Beyond32Bits", {5001, 5001, 5001}, 0, "more than the 2147483647"},
                      // 2^64 values, which wraps to none in 64-bit arithmetic.
                      BadRead{"Beyond64Bits",
                              {2097152, 2097152, 4194304},
                              0,
                              "2097152 x 2097152 x 4194304 cells holds more than the 2147483647"},
                      BadRead{"HugeButFitting", {2000, 1000, 1000}, 0, "too few"},
                      BadRead{"NegativeVariable", {10, 10, 5}, -1, "no variable -1"}),
    [](const auto& info) { return info.param.name; });

TEST(ZDTFile, MissingFileIsAnErrorNamingIt) {
  ScratchDir dir;
  const std::string message =
      errorOf([&] { TZDTFile::ReadVariable(dir.path("none.ZDT"), kGrid, 0); });
  EXPECT_NE(message.find("none.ZDT"), std::string::npos) << message;
}

// The short variable is refused with invalid_argument. The old content is kept, and the folder
// still holds one entry, so no partial file is left beside it.
TEST(ZDTFile, VariableOfTheWrongLengthIsRefusedAndLeavesTheOldFile) {
  ScratchDir dir;
  dir.write("v.ZDT", "old");
  std::vector<std::vector<float>> variables = numberedVariables(2, kGrid);
  variables[1].pop_back();
  EXPECT_THROW(TZDTFile::Write(dir.path("v.ZDT"), kGrid, variables), std::invalid_argument);
  EXPECT_EQ(dir.read("v.ZDT"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1);
}

// A missing folder surfaces as IoError whose message names the file.
TEST(ZDTFile, WriteIntoAMissingFolderFailsNamingTheFile) {
  ScratchDir dir;
  const std::string message =
      errorOf([&] { TZDTFile::Write(dir.path("none/v.ZDT"), kGrid, numberedVariables(1, kGrid)); });
  EXPECT_NE(message.find("v.ZDT"), std::string::npos) << message;
}

}  // namespace
}  // namespace drovelin
