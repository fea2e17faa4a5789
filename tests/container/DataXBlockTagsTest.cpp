/*
 * Exercises the block tag kinds of TDataXStorage: dense matrices, sparse 3D matrices, bitmaps and
 * base64 binary data. Each is staged through a writer, the raw CR LF tag lines are compared with
 * fixed text, and the result is read back through a second storage opened on the same file.
 * BlockTagTest keeps the scratch folder and the reader. writeAndOpen calls the writer in a fixed
 * order: metadata, InitXFileWriter, InitNewElement, staging, FinalizeElement, FinalizeXDataFile.
 * openElement instead feeds hand-written text, so malformed or extreme blocks can be read.
 * Parameterised suites cover bitmap row encodings and the writer's size rejections, and the final
 * tests pin the reader's limits on hostile sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "container/UDataXStorage.h"
#include "tests/container/ContainerTestSupport.h"

namespace drovelin {
namespace {

using testing::containerLines;
using testing::readCrLfLines;

// Pixel codes for the bitmap cases; the MixedPlain case expects each code written as six hex
// digits in the order shown, so 0x0000FF appears as "0000FF".
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Builds an ii x jj x kk nested vector filled with value; the sparse lines name cells in this same
// [i][j][k] order, so cells[1][0][0] is written as "1,0,0,...".
TArray3DFloat floats3D(std::size_t ii, std::size_t jj, std::size_t kk, float value) {
  return TArray3DFloat(ii, std::vector<std::vector<float>>(jj, std::vector<float>(kk, value)));
}

TArray3DInt ints3D(std::size_t ii, std::size_t jj, std::size_t kk, std::int32_t value) {
  return TArray3DInt(
      ii, std::vector<std::vector<std::int32_t>>(jj, std::vector<std::int32_t>(kk, value)));
}

TArray3DString strings3D(std::size_t ii, std::size_t jj, std::size_t kk, const std::string& value) {
  return TArray3DString(
      ii, std::vector<std::vector<std::string>>(jj, std::vector<std::string>(kk, value)));
}

class BlockTagTest : public ::testing::Test {
 protected:
  // Writes a container whose element "E" holds what `addTags` stages, opens it for reading
  // with "E" collected, and returns the element's tag lines as written.
  std::vector<std::string> writeAndOpen(const std::function<void(TDataXStorage&)>& addTags) {
    // The file sits in the fixture's scratch folder, so each test starts from its own block.zml.
    const std::string path = dir_.file("block.zml");
    // The writer is a separate storage from reader_, so reading back goes through a fresh open of
    // the finished file rather than writer state.
    TDataXStorage writer;
    TDataXInfo info;
    info.ContentInfo = "BlockTest";
    writer.SetDataXFileMetadata(info);
    // These tests expect 1 from InitXFileWriter on success, while element and tag staging use
    // other codes (FinalizeElement 0, Add* 1).
    EXPECT_EQ(writer.InitXFileWriter(path), 1);
    writer.InitNewElement("E");
    addTags(writer);
    // 0 here means the element received at least one tag; BlockRejectTest shows -3 when every
    // staging call was rejected.
    EXPECT_EQ(writer.FinalizeElement(), 0);
    // The file must be finalised before openAndCollect, or the reader would open an incomplete
    // file.
    writer.FinalizeXDataFile();
    openAndCollect(path);
    const auto lines = readCrLfLines(path);
    // The offset 10 counts the root line, the nine-line header block and "  <E>", and the last two
    // lines are "  </E>" and the root close; if the writer adds or drops a header line, every
    // expected line in this file shifts.
    return {lines.begin() + 10, lines.end() - 2};  // between "  <E>" and "  </E>"
  }

  // Opens a hand-written container whose element "E" holds the given lines.
  void openElement(const std::vector<std::string>& tagLines) {
    // The element wrapper matches what the writer produces, so hand-written tag lines are read
    // exactly like written ones.
    std::vector<std::string> body = {"  <E>"};
    body.insert(body.end(), tagLines.begin(), tagLines.end());
    body.push_back("  </E>");
    // The file name hand.zml is checked for inside the error text of the binary tests.
    openAndCollect(dir_.writeLines("hand.zml", containerLines(body)));
  }

  // ASSERT_* inside a void helper only leaves the helper; the calling test keeps running, and its
  // own checks then report the cascade.
  void openAndCollect(const std::string& path) {
    ASSERT_EQ(reader_.InitXFileReader(path), 1);
    // Exactly one instance of "E" is expected, so every read below uses instance index 0.
    ASSERT_EQ(reader_.Collectelements("E"), 1);
  }

  ScratchDir dir_;
  // Kept for the whole test so the Get calls that follow writeAndOpen or openElement read the most
  // recently opened file.
  TDataXStorage reader_;
};

// --- dense matrices ----------------------------------------------------------------------------

TEST_F(BlockTagTest, FloatMatrixRowsRunAlongFirstIndex) {
  // cells[i][j] with i the outer index: cells[0] = {1, 2}, cells[1] = {3, 4}.
  const TArray2DFloat cells = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { EXPECT_EQ(w.AddTagAsFloatMatrix("m", 2, 2, 3, cells), 1); });
  // Each written line holds one j for every i: the first line is cells[0][0], cells[1][0] = 1, 3.
  // Values are right-aligned in ten characters with four decimals.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"2\" signcount=\"3\">",
                       "         1.0000,    3.0000", "         2.0000,    4.0000", "     </m>"}));
  // The 1x1 target starts too small; the float reader returns it as 2x2, so it resizes the
  // caller's matrix, unlike the int reader below.
  TArray2DFloat read = {{9.0f}};
  // Dense readers return 0 on success, unlike the 1 returned by the Add calls.
  EXPECT_EQ(reader_.GetTagValueAsFloatMatrix(0, "m", -1.0f, read), 0);
  EXPECT_EQ(read, cells);
}

TEST_F(BlockTagTest, FloatMatrixKeepsWideValuesWhole) {
  // A 2x1 matrix: one written line holding both i values for j = 0.
  const TArray2DFloat cells = {{-123456.5f}, {0.00004f}};
  const auto lines =
      writeAndOpen([&](TDataXStorage& w) { w.AddTagAsFloatMatrix("m", 2, 1, 1, cells); });
  ASSERT_EQ(lines.size(), 3u);
  // -123456.5 overflows the ten-character field and is written in full, and 0.00004 rounds to
  // 0.0000 at four decimals.
  EXPECT_EQ(lines[1], "     -123456.5000,    0.0000");
}

// Same cells as the float case, but integers are written without padding and with the highest j
// first.
TEST_F(BlockTagTest, IntMatrixWritesLastRowFirst) {
  const TArray2DInt cells = {{1, 2}, {3, 4}};
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { EXPECT_EQ(w.AddTagAsIntMatrix("m", 2, 2, 1, cells), 1); });
  // For j = 1 the line is cells[0][1], cells[1][1] = 2,4; for j = 0 it is 1,3.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"2\">",
                                      "     2,4", "     1,3", "     </m>"}));
  // Sized to 2x2 in advance, because the int reader fills only the caller's cells.
  TArray2DInt read(2, std::vector<std::int32_t>(2, 0));
  EXPECT_EQ(reader_.GetTagValueAsIntMatrix(0, "m", -1, read), 0);
  EXPECT_EQ(read, cells);
}

// Bools follow the int layout: 0 and 1, highest j first.
TEST_F(BlockTagTest, BoolMatrixTravelsAsIntegers) {
  const TArray2DBool cells = {{true, false}, {false, true}};
  const auto lines =
      writeAndOpen([&](TDataXStorage& w) { w.AddTagAsBoolMatrix("m", 2, 2, 1, cells); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "     0,1");
  EXPECT_EQ(lines[2], "     1,0");
  // Prefilled with true so the false cells prove they were read.
  TArray2DBool read(2, std::vector<bool>(2, true));
  EXPECT_EQ(reader_.GetTagValueAsBoolMatrix(0, "m", true, read), 0);
  EXPECT_EQ(read, cells);
}

// The items cover a blank inside a value, an empty value, an embedded quote and a plain value; a
// sign count of 5 is accepted here but 6 is rejected in BlockRejectTest.
TEST_F(BlockTagTest, StringMatrixQuotesWhereNeeded) {
  const TArray2DString cells = {{"a b", ""}, {"x\"y", "plain"}};
  const TArray2DString single = {{""}};
  const auto lines = writeAndOpen([&](TDataXStorage& w) {
    w.AddTagAsStringMatrix("m", 2, 2, 5, cells);
    w.AddTagAsStringMatrix("one", 1, 1, 1, single);
  });
  // Highest j first: ",plain" leaves the empty item bare, "a b" is quoted for its blank, and x"y
  // is quoted with the quote doubled. The lone empty 1x1 item is written as a pair of quotes
  // instead of an empty line.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"2\">",
                                      "     ,plain", "     \"a b\",\"x\"\"y\"", "     </m>",
                                      "     <one type=\"matrix-data\" dataI=\"1\" dataJ=\"1\">",
                                      "     \"\"", "     </one>"}));
  // Prefilled with "unset" so the empty item "" proves it was read and not left alone.
  TArray2DString read(2, std::vector<std::string>(2, "unset"));
  EXPECT_EQ(reader_.GetTagValueAsStringMatrix(0, "m", "default", read), 0);
  EXPECT_EQ(read, cells);
  TArray2DString readSingle = {{"unset"}};
  EXPECT_EQ(reader_.GetTagValueAsStringMatrix(0, "one", "default", readSingle), 0);
  EXPECT_EQ(readSingle, single);
}

// The element holds only the plain int tag, so "nope" is missing and "plain" is present but not a
// matrix.
TEST_F(BlockTagTest, MissingMatrixTagRaisesOnlyForIntegerReaders) {
  writeAndOpen([](TDataXStorage& w) { w.AddTagAsInt("plain", 3); });

  TArray2DInt ints(1, std::vector<std::int32_t>(1, 0));
  try {
    reader_.GetTagValueAsIntMatrix(0, "nope", 5, ints);
    FAIL() << "no error raised";
  } catch (const DataXError& error) {
    // The message is matched exactly, including the trailing space after the quoted tag name.
    EXPECT_EQ(std::string(error.what()), "Exception: Cannot find or decode matrix tag \"nope\" ");
  }
  TArray2DBool bools(1, std::vector<bool>(1, false));
  EXPECT_THROW(reader_.GetTagValueAsBoolMatrix(0, "nope", true, bools), DataXError);

  // -1 without an exception, and the caller's cells take the default 5.
  EXPECT_EQ(reader_.GetTagValueAsIntMatrix(0, "plain", 5, ints), -1);  // there, but no matrix
  EXPECT_EQ(ints[0][0], 5);
  // An instance index past the collected ones gives -1 instead of the missing-tag exception.
  EXPECT_EQ(reader_.GetTagValueAsIntMatrix(3, "nope", 5, ints), -1);  // no such instance

  TArray2DFloat floats(2, std::vector<float>(3, 0.0f));
  // The float and string readers return -1 for a missing tag and fill every cell with the default,
  // keeping the caller's 2x3 size.
  EXPECT_EQ(reader_.GetTagValueAsFloatMatrix(0, "nope", 7.5f, floats), -1);
  EXPECT_EQ(floats, TArray2DFloat(2, std::vector<float>(3, 7.5f)));
  TArray2DString strings(1, std::vector<std::string>(2, ""));
  EXPECT_EQ(reader_.GetTagValueAsStringMatrix(0, "nope", "d", strings), -1);
  EXPECT_EQ(strings[0][1], "d");
}

// The stored matrix is 2x2, but the caller offers only 1x1.
TEST_F(BlockTagTest, IntMatrixFillsOnlyTheCallersCells) {
  const TArray2DInt cells = {{1, 2}, {3, 4}};
  writeAndOpen([&](TDataXStorage& w) { w.AddTagAsIntMatrix("m", 2, 2, 1, cells); });
  TArray2DInt small(1, std::vector<std::int32_t>(1, 0));
  EXPECT_EQ(reader_.GetTagValueAsIntMatrix(0, "m", 0, small), 0);
  // Only cells[0][0] = 1 is copied, with no resize and no error; compare the resizing float
  // reader.
  EXPECT_EQ(small, TArray2DInt(1, std::vector<std::int32_t>(1, 1)));
}

// --- sparse matrices ---------------------------------------------------------------------------

TEST_F(BlockTagTest, SparseFloatListsOnlyCellsOffTheDefault) {
  // Every cell equals the default 0 except (1,0,0).
  TArray3DFloat cells = floats3D(2, 1, 1, 0.0f);
  cells[1][0][0] = 5.0f;
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { EXPECT_EQ(w.AddTagAsSpareMatrix("s", 2, 1, 1, 0.0f, cells), 1); });
  // Only (1,0,0) is listed, as "i,j,k,value" with five decimals; the dimensions and the default
  // travel as attributes.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"     <s type=\"sparematrix-3D\" dataI=\"2\" dataJ=\"1\" "
                                      "zlayers=\"1\" defaultValue=\"0.00000\">",
                                      "     1,0,0,5.00000", "     </s>"}));
  TArray3DFloat read = floats3D(2, 1, 1, 0.0f);
  // The sparse readers return 1 on success, not the 0 of the dense readers.
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix(0, "s", read), 1);
  EXPECT_EQ(read, cells);
}

TEST_F(BlockTagTest, SparseFloatFillsUnlistedCellsWithTheDefault) {
  // Two cells differ from the default 0.5: (0,1,1) = 7 and (1,0,0) = NaN. A NaN compares unequal
  // to any default, so it is listed too.
  TArray3DFloat cells = floats3D(2, 2, 2, 0.5f);
  cells[0][1][1] = 7.0f;
  cells[1][0][0] = std::numeric_limits<float>::quiet_NaN();
  const auto lines =
      writeAndOpen([&](TDataXStorage& w) { w.AddTagAsSpareMatrix("s", 2, 2, 2, 0.5f, cells); });
  // The four lines are the opening line, two cells and the close; (1,0,0) has k = 0 and (0,1,1)
  // has k = 1, so k is the outermost loop.
  ASSERT_EQ(lines.size(), 4u);  // k outermost: (1,0,0) comes before (0,1,1)
  // Only the prefix is checked, because the text written for NaN is not fixed here.
  EXPECT_TRUE(lines[1].starts_with("     1,0,0,")) << lines[1];
  EXPECT_EQ(lines[2], "     0,1,1,7.00000");
  // Prefilled with -1 so the 0.5 results prove that unlisted cells are set to the default.
  TArray3DFloat read = floats3D(2, 2, 2, -1.0f);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix(0, "s", read), 1);
  EXPECT_FLOAT_EQ(read[0][0][0], 0.5f);
  EXPECT_FLOAT_EQ(read[1][1][1], 0.5f);
  EXPECT_FLOAT_EQ(read[0][1][1], 7.0f);
}

TEST_F(BlockTagTest, SparseTwoFloatsListACellWhenEitherDiffers) {
  // Only second[1][0][0] differs; first matches the default everywhere.
  TArray3DFloat first = floats3D(2, 1, 1, 0.0f);
  TArray3DFloat second = floats3D(2, 1, 1, 0.0f);
  second[1][0][0] = -2.5f;
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { w.AddTagAsSpareMatrix2F("s", 2, 1, 1, 0.0f, first, second); });
  ASSERT_EQ(lines.size(), 3u);
  // The cell is listed because one of the two arrays differs, and both values follow its index.
  EXPECT_EQ(lines[1], "     1,0,0,0.00000,-2.50000");
  TArray3DFloat read1 = floats3D(2, 1, 1, 9.0f);
  TArray3DFloat read2 = floats3D(2, 1, 1, 9.0f);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix2F(0, "s", read1, read2), 1);
  EXPECT_EQ(read1, first);
  EXPECT_EQ(read2, second);
}

TEST_F(BlockTagTest, SparseTwoIntsRoundTrip) {
  // Only first[0][1][0] = -4 differs from the default 3.
  TArray3DInt first = ints3D(1, 2, 1, 3);
  TArray3DInt second = ints3D(1, 2, 1, 3);
  first[0][1][0] = -4;
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { w.AddTagAsSpareMatrix2I("s", 1, 2, 1, 3, first, second); });
  // The integer default is written as "3" and the listed cell as "0,1,0,-4,3", first value then
  // second.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"     <s type=\"sparematrix-3D\" dataI=\"1\" dataJ=\"2\" "
                                      "zlayers=\"1\" defaultValue=\"3\">",
                                      "     0,1,0,-4,3", "     </s>"}));
  TArray3DInt read1 = ints3D(1, 2, 1, 0);
  TArray3DInt read2 = ints3D(1, 2, 1, 0);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix2I(0, "s", read1, read2), 1);
  EXPECT_EQ(read1, first);
  EXPECT_EQ(read2, second);
}

TEST_F(BlockTagTest, SparseIntValuesRoundHalvesToEven) {
  // This tag has no dataI, dataJ or zlayers, so the reader sizes nothing itself and works within
  // the caller's 2x1x1 arrays.
  openElement(
      {"     <s type=\"sparematrix-3D\" defaultValue=\"2.5\">", "     0,0,0,2.5,3.5", "     </s>"});
  TArray3DInt read1 = ints3D(2, 1, 1, 0);
  TArray3DInt read2 = ints3D(2, 1, 1, 0);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix2I(0, "s", read1, read2), 1);
  // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(read1[0][0][0], 2);
  EXPECT_EQ(read2[0][0][0], 4);
  EXPECT_EQ(read1[1][0][0], 2);  // the default 2.5
}

// Found by fuzzing: rounding a value beyond the 64-bit range raised an error from the reader.
TEST_F(BlockTagTest, SparseIntValuesBeyondThe32BitRangeSaturate) {
  // 1e300 and -3000000000 exceed the int32 range, 2147483647.4 rounds to the maximum, and -1e999
  // is beyond even the double range.
  openElement({"     <s type=\"sparematrix-3D\" defaultValue=\"1e30\">",
               "     0,0,0,1e300,-3000000000", "     1,0,0,2147483647.4,-1e999", "     </s>"});
  TArray3DInt read1 = ints3D(3, 1, 1, 0);
  TArray3DInt read2 = ints3D(3, 1, 1, 0);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix2I(0, "s", read1, read2), 1);
  constexpr std::int32_t kMax = 2147483647;
  constexpr std::int32_t kMin = -kMax - 1;
  // Each overflowing value clamps to kMax or kMin rather than wrapping or raising.
  EXPECT_EQ(read1[0][0][0], kMax);
  EXPECT_EQ(read2[0][0][0], kMin);
  EXPECT_EQ(read1[1][0][0], kMax);
  EXPECT_EQ(read2[1][0][0], kMin);
  // The default 1e30 also clamps, and so does every unlisted cell filled from it.
  EXPECT_EQ(read1[2][0][0], kMax);  // the default
}

TEST_F(BlockTagTest, SparseOneStringKeepsTheDefaultOfUnlistedCells) {
  // Only (1,0,0) differs from the default "n/a".
  TArray3DString cells = strings3D(2, 1, 1, "n/a");
  cells[1][0][0] = "x";
  const auto lines =
      writeAndOpen([&](TDataXStorage& w) { w.AddTagAsSpareMatrix1S("s", 2, 1, 1, "n/a", cells); });
  // A string default is written verbatim in the attribute, unquoted.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"     <s type=\"sparematrix-3D\" dataI=\"2\" dataJ=\"1\" "
                                      "zlayers=\"1\" defaultValue=\"n/a\">",
                                      "     1,0,0,x", "     </s>"}));
  // Prefilled with "unset" so the unlisted cell shows it took the default "n/a".
  TArray3DString read = strings3D(2, 1, 1, "unset");
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix1S(0, "s", read), 1);
  EXPECT_EQ(read, cells);
}

TEST_F(BlockTagTest, SparseThreeStringsWriteDefaultsAsEmptyItems) {
  // Cell (0,0,0) differs in first and third; second keeps "-" everywhere, and cell (1,0,0) matches
  // the default in all three arrays.
  TArray3DString first = strings3D(2, 1, 1, "-");
  TArray3DString second = strings3D(2, 1, 1, "-");
  TArray3DString third = strings3D(2, 1, 1, "-");
  first[0][0][0] = "x";
  third[0][0][0] = "z";
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { w.AddTagAsSpareMatrix3S("s", 2, 1, 1, "-", first, second, third); });
  ASSERT_EQ(lines.size(), 3u);
  // The unchanged second value is written as an empty item between commas; cell (1,0,0) is not
  // listed at all.
  EXPECT_EQ(lines[1], "     0,0,0,x,,z");
  std::array<TArray3DString, 3> read;
  read.fill(strings3D(2, 1, 1, "unset"));
  // This reader takes the default as an argument; the empty second item is turned back into "-".
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix3S(0, "s", "-", read[0], read[1], read[2]), 1);
  EXPECT_EQ(read[0], first);
  EXPECT_EQ(read[1], second);
  EXPECT_EQ(read[2], third);
}

TEST_F(BlockTagTest, SparseStringsAreCutToFiftyCharacters) {
  // Each "ä" is two bytes in UTF-8, so 60 of them are 120 bytes.
  std::string umlauts;
  for (int i = 0; i < 60; ++i) umlauts += "ä";
  TArray3DString cells = strings3D(1, 1, 1, umlauts);
  // The cell differs from the default "", so it is listed.
  writeAndOpen([&](TDataXStorage& w) { w.AddTagAsSpareMatrix1S("s", 1, 1, 1, "", cells); });
  TArray3DString read = strings3D(1, 1, 1, "");
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix1S(0, "s", read), 1);
  // 100 bytes are 50 characters; the cut counts characters, not bytes, or only 25 would remain.
  EXPECT_EQ(read[0][0][0], umlauts.substr(0, 100));  // 50 two-byte characters
}

TEST_F(BlockTagTest, SparseReaderSkipsUnusableLines) {
  // i = 5 exceeds the array, -1 is negative, "abc" is no number, "0,0" is too short and k = 7
  // exceeds the single layer; only "1,0,0,2.5" fits.
  openElement({"     <s type=\"sparematrix-3D\" defaultValue=\"0\">", "     5,0,0,1.0",
               "     -1,0,0,1.0", "     0,0,0,abc", "     0,0", "     0,0,7,1.0", "     1,0,0,2.5",
               "     </s>", "     <after> 1 </after>"});
  TArray3DFloat read = floats3D(2, 1, 1, 9.0f);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix(0, "s", read), 1);
  // Cell 0 goes from 9 to the default 0, so the reader first fills every cell with the default; no
  // rejected line leaves another value there.
  EXPECT_EQ(read, (TArray3DFloat{{{0.0f}}, {{2.5f}}}));
  // The sparse block ends at "</s>", so the following plain tag is still indexed.
  EXPECT_EQ(reader_.GetTagValueAsInt(0, "after", 0), 1);
  // A plain tag read as a sparse matrix gives -1, the same as a missing tag.
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix(0, "after", read), -1);
  EXPECT_EQ(reader_.GetTagValueAsSpareMatrix(0, "missing", read), -1);
}

// --- bitmaps -----------------------------------------------------------------------------------

struct BitmapCase {
  // Used as the test name suffix.
  std::string name;
  // The pixel codes of the bitmap's first row; its second row is always white.
  std::vector<std::uint32_t> row;
  // Selects the run-length writer path.
  bool rle;
  // The expected first data line, the text of row 0.
  std::string line;
};

// Combines the block fixture with a BitmapCase parameter.
class BitmapTest : public BlockTagTest, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(BitmapTest, RowsAsPixelCodesAndBack) {
  const auto& row = GetParam().row;
  // Width equals the row's length and the height is two, so each case writes two data lines.
  platform::Bitmap24 picture(static_cast<int>(row.size()), 2);
  for (int x = 0; x < picture.width(); ++x) {
    picture.setPixel(x, 0, row[x]);
    picture.setPixel(x, 1, kWhite);
  }
  const auto lines = writeAndOpen(
      [&](TDataXStorage& w) { EXPECT_EQ(w.AddTagAsBitmap("p", GetParam().rle, &picture), 1); });
  // The four lines are the opening line, two rows and the close.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "     <p type=\"bitmap\" width=\"" + std::to_string(row.size()) +
                          "\" height=\"2\" rle_compression=\"" + (GetParam().rle ? "1" : "0") +
                          "\">");
  // The first data line is row 0, so rows are expected top to bottom.
  EXPECT_EQ(lines[1], GetParam().line);

  platform::Bitmap24 read;
  // The bitmap reader returns 0 on success, like the dense matrices.
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "p", read), 0);
  ASSERT_EQ(read.width(), picture.width());
  ASSERT_EQ(read.height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // Every pixel of both rows must survive the round trip, including the white second row.
      EXPECT_EQ(read.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
    }
  }
}

// Compressed rows start with one extra blank, then pairs of run length and code (red, red, blue
// gives "2 0000FF 1 FF0000"); plain rows join the six-digit codes without separators.
INSTANTIATE_TEST_SUITE_P(
    Rows, BitmapTest,
    ::testing::Values(
        BitmapCase{"WhiteCompressed", {kWhite, kWhite, kWhite}, true, "      3 FFFFFF"},
        BitmapCase{"WhitePlain", {kWhite, kWhite, kWhite}, false, "     FFFFFFFFFFFFFFFFFF"},
        BitmapCase{"RunsCompressed", {kRed, kRed, kBlue}, true, "      2 0000FF 1 FF0000"},
        BitmapCase{"MixedPlain", {kRed, 0x123456, kBlue}, false, "     0000FF123456FF0000"}),
    [](const auto& info) { return info.param.name; });

// --- binary data -------------------------------------------------------------------------------

TEST_F(BlockTagTest, BinarySpansLinesOfSeventySixCharacters) {
  // 100 bytes become 136 base64 characters (34 groups of four).
  std::vector<std::uint8_t> bytes(100);
  // The multiplier just spreads the byte values; the bytes wrap modulo 256.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const auto lines =
      writeAndOpen([&](TDataXStorage& w) { EXPECT_EQ(w.AddTagAsBinary("bin", bytes), 1); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("     <bin> "));
  // The first line carries 76 characters after "<bin> ", and the remaining 60 follow on an
  // unindented second line: 76 + 60 = 136.
  EXPECT_EQ(lines[0].size(), std::string("     <bin> ").size() + 76);
  EXPECT_TRUE(lines[1].ends_with(" </bin>"));
  EXPECT_EQ(lines[1].size(), 60 + std::string(" </bin>").size());

  std::vector<std::uint8_t> read;
  // Binary lookup takes no instance index and returns the number of bytes decoded.
  EXPECT_EQ(reader_.GetTagValueAsBinary("bin", read), 100);
  EXPECT_EQ(read, bytes);
}

TEST_F(BlockTagTest, BinaryWritesOverTheStreamFromItsStart) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  writeAndOpen([&](TDataXStorage& w) {
    w.AddTagAsBinary("bin", bytes);
    // An empty payload is staged as a tag of its own.
    w.AddTagAsBinary("empty", {});
  });
  std::vector<std::uint8_t> stream = {9, 9, 9, 9, 9};
  // Three bytes are decoded into the first three slots; the caller's longer vector is not shrunk,
  // so its tail of 9s stays.
  EXPECT_EQ(reader_.GetTagValueAsBinary("bin", stream), 3);
  EXPECT_EQ(stream, (std::vector<std::uint8_t>{1, 2, 3, 9, 9}));
  // An empty tag and a missing tag both give 0 and write nothing.
  EXPECT_EQ(reader_.GetTagValueAsBinary("empty", stream), 0);
  EXPECT_EQ(reader_.GetTagValueAsBinary("missing", stream), 0);
  EXPECT_EQ(stream.size(), 5u);
}

// A plain value read as binary data: the error is the container's own, naming file and tag.
TEST_F(BlockTagTest, BinaryThatIsNoBase64RaisesNamingTheFileAndTag) {
  // "40.50000" contains a character outside the base64 alphabet, and "QUJDR" is five characters,
  // not a multiple of four.
  openElement({"     <count> 40.50000 </count>", "     <odd> QUJDR </odd>"});
  for (const char* tag : {"count", "odd"}) {
    std::vector<std::uint8_t> stream = {9};
    try {
      reader_.GetTagValueAsBinary(tag, stream);
      // ADD_FAILURE instead of FAIL keeps the loop going, so both tags are checked.
      ADD_FAILURE() << "no error for " << tag;
    } catch (const DataXError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("hand.zml"), std::string::npos) << message;
      EXPECT_NE(message.find(std::string("binary tag \"") + tag + "\""), std::string::npos)
          << message;
    }
    // A decoding error leaves the caller's stream as it was.
    EXPECT_EQ(stream, std::vector<std::uint8_t>{9});
  }
}

// --- writer rejections -------------------------------------------------------------------------

struct RejectCase {
  // Used as the test name suffix.
  std::string name;
  // Makes one Add call on the writer and returns its result code.
  std::function<std::int32_t(TDataXStorage&)> stage;
};

// No fixture: each case builds its own writer, and no file is read back.
class BlockRejectTest : public ::testing::TestWithParam<RejectCase> {};

// Invalid sizes give -2 and stage nothing; without an open element valid ones give -1.
TEST_P(BlockRejectTest, InvalidSizesStageNothing) {
  // Redirects the writer's modal notices for the rejected calls into a list while the test runs;
  // the texts are not checked.
  testing::NoticeCapture notices;
  TDataXStorage writer;
  TDataXInfo info;
  info.ContentInfo = "X";
  writer.SetDataXFileMetadata(info);
  // The file is never finalised, so only the staging results matter.
  ASSERT_EQ(writer.InitXFileWriter("unused.zml"), 1);
  writer.InitNewElement("E");
  // -2 marks a size or input rejection, distinct from the -1 given when no element is open.
  EXPECT_EQ(GetParam().stage(writer), -2);
  // -3 shows that the rejected call added nothing to the element.
  EXPECT_EQ(writer.FinalizeElement(), -3);
}

// Defined at namespace scope so the capture-less lambdas below can use them.
const TArray2DFloat kFloats2x2 = {{1.0f, 2.0f}, {3.0f, 4.0f}};
const TArray2DString kStrings2x2 = {{"a", "b"}, {"c", "d"}};
const TArray3DFloat kFloats1x1x1 = {{{1.0f}}};

// ArrayTooSmall claims three outer entries where kFloats2x2 has two, BoolArrayTooSmall claims
// three inner entries in a 1x1 array, and the sign count limit lies between 5 (accepted above) and
// 6.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BlockRejectTest,
    ::testing::Values(
        RejectCase{"ZeroColumns",
                   [](auto& w) { return w.AddTagAsFloatMatrix("m", 0, 2, 1, kFloats2x2); }},
        RejectCase{"NegativeRows",
                   [](auto& w) { return w.AddTagAsFloatMatrix("m", 2, -1, 1, kFloats2x2); }},
        RejectCase{"ZeroSignCount",
                   [](auto& w) { return w.AddTagAsFloatMatrix("m", 2, 2, 0, kFloats2x2); }},
        RejectCase{"ArrayTooSmall",
                   [](auto& w) { return w.AddTagAsFloatMatrix("m", 3, 2, 1, kFloats2x2); }},
        RejectCase{
            "BoolArrayTooSmall",
            [](auto& w) { return w.AddTagAsBoolMatrix("m", 1, 3, 1, TArray2DBool{{true}}); }},
        RejectCase{"StringSignCountSix",
                   [](auto& w) { return w.AddTagAsStringMatrix("m", 2, 2, 6, kStrings2x2); }},
        RejectCase{"SparseZeroLayers",
                   [](auto& w) { return w.AddTagAsSpareMatrix("s", 1, 1, 0, 0.0f, kFloats1x1x1); }},
        RejectCase{"SparseSecondArrayTooSmall",
                   [](auto& w) {
                     // The second array is empty while the sizes are valid for the first, so the
                     // rejection comes from the second alone.
                     return w.AddTagAsSpareMatrix2F("s", 1, 1, 1, 0.0f, kFloats1x1x1,
                                                    TArray3DFloat{});
                   }},
        RejectCase{"NoBitmap", [](auto& w) { return w.AddTagAsBitmap("p", true, nullptr); }},
        RejectCase{"EmptyBitmap",
                   [](auto& w) {
                     // A default-built bitmap has no pixels, so it is rejected like a null
                     // pointer.
                     const platform::Bitmap24 empty;
                     return w.AddTagAsBitmap("p", false, &empty);
                   }}),
    [](const auto& info) { return info.param.name; });

// No InitXFileWriter or InitNewElement: valid blocks of each kind then give -1.
TEST(BlockWriterTest, ValidBlockWithoutOpenElementIsMinusOne) {
  TDataXStorage writer;
  EXPECT_EQ(writer.AddTagAsFloatMatrix("m", 2, 2, 1, kFloats2x2), -1);
  const platform::Bitmap24 picture(1, 1);
  EXPECT_EQ(writer.AddTagAsBitmap("p", true, &picture), -1);
  EXPECT_EQ(writer.AddTagAsBinary("b", {1, 2}), -1);
}

// --- hostile block data ------------------------------------------------------------------------

TEST_F(BlockTagTest, MatrixClaimingMoreCellsThanItsTextIsNotRead) {
  // Each tag's sizes promise more text than follows; "cut" has no closing tag, so its claimed 40
  // rows would run into the element's close.
  openElement({"     <huge type=\"matrix-data\" dataI=\"2000000000\" dataJ=\"1\">", "     1,2",
               "     </huge>",
               // Found by fuzzing: without rows, the columns alone took 48 GB.
               "     <rowless type=\"matrix-data\" dataI=\"2000000000\" dataJ=\"0\">",
               "     </rowless>", "     <cut type=\"matrix-data\" dataI=\"1\" dataJ=\"40\">",
               "     1"});
  TArray2DFloat floats(1, std::vector<float>(1, 0.0f));
  // -1, and the caller's 1x1 keeps its size with every cell set to the default 3.
  EXPECT_EQ(reader_.GetTagValueAsFloatMatrix(0, "huge", 3.0f, floats), -1);
  EXPECT_EQ(floats, TArray2DFloat(1, std::vector<float>(1, 3.0f)));
  EXPECT_EQ(reader_.GetTagValueAsFloatMatrix(0, "rowless", 3.0f, floats), -1);
  EXPECT_EQ(floats, TArray2DFloat(1, std::vector<float>(1, 3.0f)));
  EXPECT_EQ(reader_.GetTagValueAsFloatMatrix(0, "cut", 3.0f, floats), -1);
  TArray2DInt ints(1, std::vector<std::int32_t>(1, 0));
  // The int reader answers -1 here; it raises only for a tag that cannot be found at all.
  EXPECT_EQ(reader_.GetTagValueAsIntMatrix(0, "huge", 4, ints), -1);
  EXPECT_EQ(ints[0][0], 4);
}

TEST_F(BlockTagTest, BitmapBeyondItsTextOrSizeLimitIsNotRead) {
  // The last tag: its missing rows swallow the rest of the file.
  openElement({"     <big type=\"bitmap\" width=\"2000000000\" height=\"1\" rle_compression=\"1\">",
               "      2000000000 FFFFFF", "     </big>",
               "     <tall type=\"bitmap\" width=\"1\" height=\"50\" rle_compression=\"0\">",
               "     FFFFFF", "     </tall>"});
  // Prefilled at 2x2 so the check below shows that a rejected read leaves the picture's size
  // alone.
  platform::Bitmap24 picture(2, 2);
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "big", picture), -1);
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "tall", picture), -1);
  EXPECT_EQ(picture.width(), 2);
}

// A run-length row of a few bytes can claim millions of pixels: 2048 x 2048 are read, no more.
TEST_F(BlockTagTest, BitmapsAreReadUpToFourMegapixels) {
  // 4194304 is 2048 x 2048, the largest accepted count; the second tag is one pixel over.
  openElement({"     <most type=\"bitmap\" width=\"4194304\" height=\"1\" rle_compression=\"1\">",
               "      4194304 FFFFFF", "     </most>",
               "     <more type=\"bitmap\" width=\"4194305\" height=\"1\" rle_compression=\"1\">",
               "      4194305 FFFFFF", "     </more>"});
  platform::Bitmap24 picture;
  // Read first, into a fresh picture, so the width of 0 shows that nothing was allocated.
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "more", picture), -1);
  EXPECT_EQ(picture.width(), 0);
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "most", picture), 0);
  ASSERT_EQ(picture.width(), 4194304);
  // The last pixel of the accepted row carries the run's code.
  EXPECT_EQ(picture.pixel(4194303, 0), kWhite);
}

TEST_F(BlockTagTest, BitmapRunLengthIsBoundedByTheWidth) {
  // The run claims 2000000000 pixels for a row two wide.
  openElement({"     <p type=\"bitmap\" width=\"2\" height=\"1\" rle_compression=\"1\">",
               "      2000000000 FFFFFF", "     </p>"});
  platform::Bitmap24 picture;
  // The run is cut at the row's width and the read succeeds, instead of writing past the row or
  // failing.
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "p", picture), 0);
  EXPECT_EQ(picture.pixel(0, 0), kWhite);
  EXPECT_EQ(picture.pixel(1, 0), kWhite);
}

// Runs are joined first and the result cut into six-character codes, whatever their length.
TEST_F(BlockTagTest, BitmapRunsOfCodesOfAnyLengthAreJoinedBeforeTheyAreCut) {
  openElement({"     <p type=\"bitmap\" width=\"3\" height=\"1\" rle_compression=\"1\">",
               "      2 FFF 3 00 1 1 2 23", "     </p>"});
  platform::Bitmap24 picture;
  EXPECT_EQ(reader_.GetTagValueAsBitmap(0, "p", picture), 0);
  EXPECT_EQ(picture.pixel(0, 0), kWhite);
  EXPECT_EQ(picture.pixel(1, 0), 0x000000u);
  // The short last code is read as 0x12323.
  EXPECT_EQ(picture.pixel(2, 0), 0x12323u);
}

TEST_F(BlockTagTest, BitmapWithBadPixelCodeRaises) {
  // "bad" holds non-hex digits, and "short" has one code for a row two pixels wide.
  openElement({"     <bad type=\"bitmap\" width=\"1\" height=\"1\" rle_compression=\"0\">",
               "     GGGGGG", "     </bad>",
               "     <short type=\"bitmap\" width=\"2\" height=\"1\" rle_compression=\"0\">",
               "     FFFFFF", "     </short>"});
  platform::Bitmap24 picture;
  // Unlike the size limits, which give -1, bad or missing pixel codes raise DataXError; the reader
  // stays usable for the next tag.
  EXPECT_THROW(reader_.GetTagValueAsBitmap(0, "bad", picture), DataXError);
  EXPECT_THROW(reader_.GetTagValueAsBitmap(0, "short", picture), DataXError);
}

}  // namespace
}  // namespace drovelin
