// Block tags of the container: dense and sparse matrices, bitmaps and Base64 binary data.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "container/UDataXStorage.h"
#include "container/ZmlMarkup.h"
#include "platform/Base64.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

// Stored as the Data text of every matrix and sparse-matrix tag this file stages; the cells
// themselves travel in the tag's separate data lines.
constexpr const char* kMatrixPlaceholder = "(matrix)";
constexpr const char* kBitmapPlaceholder = "(bitmap)";
// AddTagAsStringMatrix returns -2 for a signcount above this.
constexpr std::int32_t kMaxStringMatrixSignCount = 5;
// Limit applied by shortString to the texts the sparse string readers return.
constexpr std::size_t kMaxShortStringLength = 50;
// Each pixel is written as six uppercase hexadecimal digits of its colour's low 24 bits, and read
// back in pieces of this length.
constexpr std::size_t kPixelCodeLength = 6;
// A sparse data line begins with its i, j and k indices, then its values.
constexpr std::size_t kSparseIndexItems = 3;
// 2048 x 2048 pixels, far beyond any picture the system stores; a larger claim in a file is not
// read. Run-length rows let a few bytes claim this many pixels, so the limit also bounds the
// time and memory a small file can cost.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 22;

using Shape3D = std::array<std::size_t, 3>;

// Gives text such as ` type="bitmap"`: the leading blank lets attributes be appended straight
// after the tag name, and the value is inserted as given.
std::string attribute(std::string_view name, std::string_view value) {
  return fmt::format(" {}=\"{}\"", name, value);
}

std::string attribute(std::string_view name, std::int32_t value) {
  return attribute(name, std::to_string(value));
}

// dataI carries the first dimension (ii) and dataJ the second (jj); the dense readers take DimI
// and dimJ back as those two sizes.
std::string matrixAttributes(std::int32_t columns, std::int32_t rows) {
  return attribute("type", "matrix-data") + attribute("dataI", columns) + attribute("dataJ", rows);
}

// The attribute order is fixed here for every sparse writer; the value text is whatever the caller
// formatted, for example floatText5 for float defaults.
std::string sparseAttributes(std::int32_t ii, std::int32_t jj, std::int32_t kk,
                             std::string_view defaultText) {
  return attribute("type", "sparematrix-3D") + attribute("dataI", ii) + attribute("dataJ", jj) +
         attribute("zlayers", kk) + attribute("defaultValue", defaultText);
}

// Fixed notation with five decimals, used for float sparse values and for their defaultValue
// attribute.
std::string floatText5(float value) {
  return platform::formatFixed(static_cast<double>(value), 5);
}

// True when the first ii columns each hold at least jj cells; bigger arrays pass and their extra
// cells are ignored. Example: ii=2, jj=3 and column sizes {3, 3, 1} pass, because the third column
// is never checked.
template <class Array2D>
bool holdsCells(const Array2D& cells, std::int32_t ii, std::int32_t jj) {
  if (cells.size() < static_cast<std::size_t>(ii)) return false;
  return std::all_of(cells.begin(), cells.begin() + ii, [jj](const auto& column) {
    return column.size() >= static_cast<std::size_t>(jj);
  });
}

// The three-dimensional form requires the first ii planes each to pass the two-dimensional check
// for jj by kk.
template <class T>
bool holdsCells(const std::vector<std::vector<std::vector<T>>>& cells, std::int32_t ii,
                std::int32_t jj, std::int32_t kk) {
  if (cells.size() < static_cast<std::size_t>(ii)) return false;
  return std::all_of(cells.begin(), cells.begin() + ii,
                     [jj, kk](const auto& plane) { return holdsCells(plane, jj, kk); });
}

// Matrix writers pass their signcount as the third value, so a signcount of zero or less is
// rejected along with empty sizes.
bool validSizes(std::int32_t a, std::int32_t b, std::int32_t c) {
  return a > 0 && b > 0 && c > 0;
}

// Rows of the matrix, each the cells i = 0..ii-1 of one j joined by commas, in the given j order.
template <class CellText>
std::vector<std::string> matrixLines(std::int32_t ii, std::int32_t jj, bool lastRowFirst,
                                     CellText cellText) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(jj));
  for (std::int32_t n = 0; n < jj; ++n) {
    // With lastRowFirst and jj=3, n = 0, 1, 2 visits j = 2, 1, 0; the integer and string readers
    // undo this with dimJ - 1 - n.
    const std::int32_t j = lastRowFirst ? jj - 1 - n : n;
    std::string line;
    for (std::int32_t i = 0; i < ii; ++i) {
      if (i > 0) line += ',';
      line += cellText(i, j);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// One line "i,j,k,values" per cell that `valuesOf` lists (it returns an empty text for cells
// equal to the default), k outermost and i innermost.
template <class ValuesOf>
std::vector<std::string> sparseLines(std::int32_t ii, std::int32_t jj, std::int32_t kk,
                                     ValuesOf valuesOf) {
  std::vector<std::string> lines;
  for (std::int32_t k = 0; k < kk; ++k) {
    for (std::int32_t j = 0; j < jj; ++j) {
      for (std::int32_t i = 0; i < ii; ++i) {
        const std::string values = valuesOf(i, j, k);
        // Cells equal to the default produce no line at all; the callbacks include their own
        // leading comma, so a value ",1.50000" for cell (2,0,1) yields "2,0,1,1.50000".
        if (values.empty()) continue;
        lines.push_back(fmt::format("{},{},{}{}", i, j, k, values));
      }
    }
  }
  return lines;
}

// Only overwrites cells already present: nothing is resized, and an empty array stays empty.
template <class Array2D, class T>
void fillCells(Array2D& cells, const T& value) {
  for (auto& column : cells) std::fill(column.begin(), column.end(), value);
}

template <class T>
void fillCells(std::vector<std::vector<std::vector<T>>>& cells, const T& value) {
  for (auto& plane : cells) fillCells(plane, value);
}

template <class T>
T* cellAt(std::vector<std::vector<T>>& cells, std::size_t i, std::size_t j) {
  // A null result lets the readers skip positions outside the caller's array; the per-column check
  // also covers ragged columns.
  if (i >= cells.size() || j >= cells[i].size()) return nullptr;
  return &cells[i][j];
}

template <class T>
T* cellAt(std::vector<std::vector<std::vector<T>>>& cells, std::size_t i, std::size_t j,
          std::size_t k) {
  if (i >= cells.size()) return nullptr;
  return cellAt(cells[i], j, k);
}

template <class T>
Shape3D shapeOf(const std::vector<std::vector<std::vector<T>>>& cells) {
  const std::size_t ii = cells.size();
  const std::size_t jj = ii > 0 ? cells[0].size() : 0;
  const std::size_t kk = jj > 0 ? cells[0][0].size() : 0;
  return {ii, jj, kk};
}

template <class T, class Value>
void setCell(std::vector<std::vector<std::vector<T>>>& cells, const std::array<int, 3>& at,
             Value value) {
  // Positions outside the array are ignored without any error.
  if (T* cell = cellAt(cells, static_cast<std::size_t>(at[0]), static_cast<std::size_t>(at[1]),
                       static_cast<std::size_t>(at[2]))) {
    *cell = std::move(value);
  }
}

// Cut to 50 characters, counting UTF-8 sequences as one character each.
std::string shortString(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    // UTF-8 continuation bytes have the form 10xxxxxx and do not begin a character. The text is
    // cut just before the 51st character starts, so a text of exactly 50 characters comes back
    // whole and a multi-byte character is never split.
    const bool startsCharacter = (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
    if (startsCharacter && ++characters > kMaxShortStringLength)
      return std::string(text.substr(0, pos));
  }
  return std::string(text);
}

// Rounded with halves to even; beyond the 32-bit range the value saturates at its limits, as
// the integer parse does, so that a damaged number never ends the reading.
std::int32_t roundedInt(double value) {
  // A NaN, which has no integer value, reads as 0.
  if (std::isnan(value)) return 0;
  const double inRange = std::clamp(value, double{std::numeric_limits<std::int32_t>::min()},
                                    double{std::numeric_limits<std::int32_t>::max()});
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1e10 is first clamped to
  // 2147483647.
  return static_cast<std::int32_t>(platform::roundHalfEven(inRange));
}

std::int32_t roundedInt(std::string_view text) {
  return roundedInt(platform::parseNumberLenient(text));
}

// Example: 0x12ABCDEF is masked to 0xABCDEF and gives "ABCDEF"; the buffer has room for the six
// digits and the terminating zero.
std::string pixelCode(std::uint32_t colour) {
  char code[kPixelCodeLength + 1];
  std::snprintf(code, sizeof code, "%06X", static_cast<unsigned>(colour & 0xFFFFFFu));
  return code;
}

// Groups equal six-character codes into " count code" pairs, each with a leading blank:
// "FF0000FF0000000000" becomes " 2 FF0000 1 000000". The reader strips the leading blanks again
// before decoding.
std::string runLengthEncoded(std::string_view row) {
  std::string encoded;
  std::size_t pos = 0;
  while (pos < row.size()) {
    const std::string_view code = row.substr(pos, kPixelCodeLength);
    std::size_t run = 0;
    while (pos < row.size() && row.substr(pos, kPixelCodeLength) == code) {
      pos += kPixelCodeLength;
      ++run;
    }
    encoded += fmt::format(" {} {}", run, code);
  }
  return encoded;
}

// Only the space character separates tokens; runs of spaces collapse, and a tab stays inside a
// token.
std::vector<std::string_view> blankSeparated(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    if (pos > start) tokens.push_back(text.substr(start, pos - start));
  }
  return tokens;
}

// Expands "count code" pairs, but only as far as the row's pixels need: a run length in a file
// may claim any number of repetitions. A run is doubled by copying what it already holds, so
// a row of millions of pixels costs a few copies, not a million appends.
std::string runLengthDecoded(std::string_view row, std::size_t neededLength) {
  const auto tokens = blankSeparated(row);
  std::string expanded;
  // Pairs stop once the row has all the characters it needs, and an odd trailing token without a
  // partner is ignored.
  for (std::size_t t = 0; t + 1 < tokens.size() && expanded.size() < neededLength; t += 2) {
    const std::int64_t count = platform::parseIntLenient(tokens[t]);
    // A pair whose count parses to zero or less adds nothing.
    if (count <= 0) continue;
    const std::size_t runStart = expanded.size();
    // Example: " 3 AB" with 6 characters needed gives runLength min(3*2, 6) = 6; "AB" is appended,
    // then doubled to "ABAB", then topped up by 2 to reach 6.
    const auto runLength = static_cast<std::size_t>(
        std::min<std::int64_t>(count * static_cast<std::int64_t>(tokens[t + 1].size()),
                               static_cast<std::int64_t>(neededLength - runStart)));
    expanded += tokens[t + 1];
    while (expanded.size() - runStart < runLength) {
      const std::size_t held = expanded.size() - runStart;
      // Each step copies at most what the run already holds, so the run doubles until the final
      // step adds only the remainder.
      expanded.append(expanded, runStart, std::min(held, runLength - held));
    }
    // Trims a single code longer than the room left: with 4 characters still needed and a token of
    // 6, only its first 4 characters stay.
    expanded.resize(runStart + runLength);
  }
  return expanded;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Any other character gives -1, which marks the whole code as invalid.
  return -1;
}

// A picture may have millions of pixels, so the code is read digit by digit.
std::uint32_t parsePixelCode(std::string_view code, const std::string& tagName) {
  std::uint32_t colour = 0;
  // An empty code counts as invalid; decodeBitmapRow relies on this to raise the error for a pixel
  // that has no code.
  bool hexadecimal = !code.empty();
  for (const char c : code) {
    const int digit = hexDigitValue(c);
    hexadecimal = hexadecimal && digit >= 0;
    // Any non-empty run of hex digits is accepted, so a short code such as "ABC" at the end of a
    // row reads as 0xABC.
    colour = colour << 4 | static_cast<std::uint32_t>(digit & 0xF);
  }
  if (!hexadecimal) {
    throw DataXError("Bitmap tag " + tagName + ": '" + std::string(code) +
                     "' is not a valid hexadecimal pixel code");
  }
  return colour;
}

// The six characters of a pixel's code, fewer at the end of a short row.
std::string_view pixelCodeAt(std::string_view row, std::size_t pixel) {
  // Example: in a 14-character row, pixel 2 starts at 12 and gets the two characters left, while
  // pixel 3 starts at 18 and gets an empty code, which parsePixelCode rejects.
  const std::size_t start = pixel * kPixelCodeLength;
  return start >= row.size() ? std::string_view() : row.substr(start, kPixelCodeLength);
}

// Sets the `width` pixels of one row (its leading blanks removed) through `setPixel(x, colour)`.
// Runs of six-character codes, the writer's, fill their pixels at once; any other run-length
// text is expanded and cut into codes. A pixel the row leaves without a code is an error.
template <class SetPixel>
void decodeBitmapRow(std::string_view row, bool runLength, std::size_t width,
                     const std::string& tagName, SetPixel setPixel) {
  if (runLength) {
    const auto tokens = blankSeparated(row);
    bool wholeCodes = true;
    // Tokens at odd positions are the codes; only when all of them are exactly six characters long
    // can each pair be read directly as count and colour.
    for (std::size_t t = 1; t < tokens.size(); t += 2) {
      wholeCodes = wholeCodes && tokens[t].size() == kPixelCodeLength;
    }
    if (!wholeCodes) {
      // Otherwise the pairs are expanded to exactly width * 6 characters and decoded as a plain
      // row; that call has runLength false, so it does not recurse again.
      const std::string expanded = runLengthDecoded(row, width * kPixelCodeLength);
      decodeBitmapRow(expanded, false, width, tagName, setPixel);
      return;
    }
    std::size_t x = 0;
    for (std::size_t t = 0; t + 1 < tokens.size() && x < width; t += 2) {
      const std::int64_t count = platform::parseIntLenient(tokens[t]);
      // As in runLengthDecoded, a pair with a count of zero or less fills no pixels.
      if (count <= 0) continue;
      const std::uint32_t colour = parsePixelCode(tokens[t + 1], tagName);
      // Counts running past the row's end are cut at width, so a huge count costs no more than the
      // row itself.
      for (std::int64_t n = 0; n < count && x < width; ++n) setPixel(x++, colour);
    }
    // If the pairs ran out before width pixels were set, parsing an empty code throws the
    // missing-pixel error.
    if (x < width) parsePixelCode({}, tagName);
    return;
  }
  for (std::size_t x = 0; x < width; ++x) setPixel(x, parsePixelCode(pixelCodeAt(row, x), tagName));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Staging

std::int32_t TDataXStorage::stageBlockTag(const std::string& tagname, std::int32_t tagType,
                                          const std::string& attributeText, const std::string& data,
                                          std::vector<std::string> dataLines) {
  // The stored tag text is the name followed by the attribute text; the data lines are moved into
  // shared storage and the result is whatever stageTag returns.
  TDataXData tag;
  tag.Tag = tagname + attributeText;
  tag.TagType = tagType;
  tag.Data = data;
  tag.DataLines = std::make_shared<std::vector<std::string>>(std::move(dataLines));
  return stageTag(std::move(tag));
}

std::int32_t TDataXStorage::AddTagAsFloatMatrix(const std::string& tagname, std::int32_t _II,
                                                std::int32_t _JJ, std::int32_t _signcount,
                                                const TArray2DFloat& Array2DFloat) {
  // -2 for a non-positive size or signcount, or an array too small for ii by jj.
  if (!validSizes(_II, _JJ, _signcount) || !holdsCells(Array2DFloat, _II, _JJ)) return -2;
  // Float rows are written in natural j order, which GetTagValueAsFloatMatrix reads back with j =
  // n; the integer and string matrices write the last j first instead.
  auto lines = matrixLines(_II, _JJ, false, [&](std::int32_t i, std::int32_t j) {
    return platform::formatFixedWidth(static_cast<double>(Array2DFloat[i][j]), 4, 10);
  });
  // Of the matrix writers, only this one adds a signcount attribute.
  return stageBlockTag(tagname, zml::kMatrixData,
                       matrixAttributes(_II, _JJ) + attribute("signcount", _signcount),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsIntMatrix(const std::string& tagname, std::int32_t _II,
                                              std::int32_t _JJ, std::int32_t _signcount,
                                              const TArray2DInt& Array2DInt) {
  if (!validSizes(_II, _JJ, _signcount) || !holdsCells(Array2DInt, _II, _JJ)) return -2;
  // Rows run from j = jj - 1 down to 0, the order readIntMatrixInto reverses. The signcount must
  // be positive but does not appear among this tag's attributes.
  auto lines = matrixLines(_II, _JJ, true, [&](std::int32_t i, std::int32_t j) {
    return std::to_string(Array2DInt[i][j]);
  });
  return stageBlockTag(tagname, zml::kMatrixData, matrixAttributes(_II, _JJ), kMatrixPlaceholder,
                       std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsBoolMatrix(const std::string& tagname, std::int32_t _II,
                                               std::int32_t _JJ, std::int32_t _signcount,
                                               const TArray2DBool& Array2DBool) {
  // Each bool becomes 0 or 1, and the integer writer validates the sizes, so a bool matrix is
  // stored exactly like an integer one.
  TArray2DInt asInts;
  asInts.reserve(Array2DBool.size());
  for (const auto& column : Array2DBool) asInts.emplace_back(column.begin(), column.end());
  return AddTagAsIntMatrix(tagname, _II, _JJ, _signcount, asInts);
}

std::int32_t TDataXStorage::AddTagAsStringMatrix(const std::string& tagname, std::int32_t _II,
                                                 std::int32_t _JJ, std::int32_t _signcount,
                                                 const TArray2DString& Array2DString) {
  // Besides the general size check, string matrices accept a signcount of at most 5.
  if (!validSizes(_II, _JJ, _signcount) || _signcount > kMaxStringMatrixSignCount ||
      !holdsCells(Array2DString, _II, _JJ)) {
    return -2;
  }
  std::vector<std::string> lines;
  // Same last-j-first order as the integer writer; zml::joinCommaTextQuoted decides how each cell
  // is quoted within the row.
  for (std::int32_t j = _JJ - 1; j >= 0; --j) {
    std::vector<std::string> row;
    for (std::int32_t i = 0; i < _II; ++i) row.push_back(Array2DString[i][j]);
    lines.push_back(zml::joinCommaTextQuoted(row));
  }
  return stageBlockTag(tagname, zml::kMatrixData, matrixAttributes(_II, _JJ), kMatrixPlaceholder,
                       std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsSpareMatrix(const std::string& tagname, std::int32_t _II,
                                                std::int32_t _JJ, std::int32_t _KK,
                                                float DefaultValue,
                                                const TArray3DFloat& Array3DFloat) {
  if (!validSizes(_II, _JJ, _KK) || !holdsCells(Array3DFloat, _II, _JJ, _KK)) return -2;
  auto lines = sparseLines(_II, _JJ, _KK, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const float value = Array3DFloat[i][j][k];
    // The comparison is on floats, so a value is written whenever it differs from the default,
    // even if its five-decimal text matches the default's.
    return value != DefaultValue ? fmt::format(",{}", floatText5(value)) : std::string();
  });
  return stageBlockTag(tagname, zml::kSparseMatrix3D,
                       sparseAttributes(_II, _JJ, _KK, floatText5(DefaultValue)),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsSpareMatrix2F(const std::string& tagname, std::int32_t _II,
                                                  std::int32_t _JJ, std::int32_t _KK,
                                                  float DefaultValue,
                                                  const TArray3DFloat& Array3DFloat1,
                                                  const TArray3DFloat& Array3DFloat2) {
  if (!validSizes(_II, _JJ, _KK) || !holdsCells(Array3DFloat1, _II, _JJ, _KK) ||
      !holdsCells(Array3DFloat2, _II, _JJ, _KK)) {
    return -2;
  }
  auto lines = sparseLines(_II, _JJ, _KK, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const float first = Array3DFloat1[i][j][k];
    const float second = Array3DFloat2[i][j][k];
    // A line is written when either array differs from the default, and it then carries both
    // values.
    if (first == DefaultValue && second == DefaultValue) return std::string();
    return fmt::format(",{},{}", floatText5(first), floatText5(second));
  });
  return stageBlockTag(tagname, zml::kSparseMatrix3D,
                       sparseAttributes(_II, _JJ, _KK, floatText5(DefaultValue)),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsSpareMatrix2I(const std::string& tagname, std::int32_t _II,
                                                  std::int32_t _JJ, std::int32_t _KK,
                                                  std::int32_t DefaultValue,
                                                  const TArray3DInt& Array3DInt1,
                                                  const TArray3DInt& Array3DInt2) {
  if (!validSizes(_II, _JJ, _KK) || !holdsCells(Array3DInt1, _II, _JJ, _KK) ||
      !holdsCells(Array3DInt2, _II, _JJ, _KK)) {
    return -2;
  }
  auto lines = sparseLines(_II, _JJ, _KK, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const std::int32_t first = Array3DInt1[i][j][k];
    const std::int32_t second = Array3DInt2[i][j][k];
    // Same rule as the float pair, with values written as plain integers and the default as
    // integer text.
    if (first == DefaultValue && second == DefaultValue) return std::string();
    return fmt::format(",{},{}", first, second);
  });
  return stageBlockTag(tagname, zml::kSparseMatrix3D,
                       sparseAttributes(_II, _JJ, _KK, std::to_string(DefaultValue)),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsSpareMatrix1S(const std::string& tagname, std::int32_t _II,
                                                  std::int32_t _JJ, std::int32_t _KK,
                                                  const std::string& DefaultValue,
                                                  const TArray3DString& Array3DString) {
  if (!validSizes(_II, _JJ, _KK) || !holdsCells(Array3DString, _II, _JJ, _KK)) return -2;
  auto lines = sparseLines(_II, _JJ, _KK, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const std::string& text = Array3DString[i][j][k];
    // Texts are written as they are after the comma; cells equal to the default get no line.
    return text != DefaultValue ? fmt::format(",{}", text) : std::string();
  });
  return stageBlockTag(tagname, zml::kSparseMatrix3D, sparseAttributes(_II, _JJ, _KK, DefaultValue),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsSpareMatrix3S(const std::string& tagname, std::int32_t _II,
                                                  std::int32_t _JJ, std::int32_t _KK,
                                                  const std::string& DefaultValue,
                                                  const TArray3DString& Array3DString1,
                                                  const TArray3DString& Array3DString2,
                                                  const TArray3DString& Array3DString3) {
  if (!validSizes(_II, _JJ, _KK) || !holdsCells(Array3DString1, _II, _JJ, _KK) ||
      !holdsCells(Array3DString2, _II, _JJ, _KK) || !holdsCells(Array3DString3, _II, _JJ, _KK)) {
    return -2;
  }
  auto lines = sparseLines(_II, _JJ, _KK, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const std::array<const std::string*, 3> texts = {
        &Array3DString1[i][j][k], &Array3DString2[i][j][k], &Array3DString3[i][j][k]};
    // A cell is left out only when all three texts equal the default.
    if (std::all_of(texts.begin(), texts.end(),
                    [&](const std::string* text) { return *text == DefaultValue; })) {
      return std::string();
    }
    std::string values;
    for (const std::string* text : texts)
      values += fmt::format(",{}", *text == DefaultValue ? "" : *text);
    return values;
  });
  return stageBlockTag(tagname, zml::kSparseMatrix3D, sparseAttributes(_II, _JJ, _KK, DefaultValue),
                       kMatrixPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsBitmap(const std::string& tagname, bool RLE,
                                           const platform::Bitmap24* _Bitmap) {
  // -2 for a missing bitmap or one without pixels.
  if (_Bitmap == nullptr || _Bitmap->width() <= 0 || _Bitmap->height() <= 0) return -2;
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(_Bitmap->height()));
  for (int y = 0; y < _Bitmap->height(); ++y) {
    std::string row;
    row.reserve(static_cast<std::size_t>(_Bitmap->width()) * kPixelCodeLength);
    for (int x = 0; x < _Bitmap->width(); ++x) row += pixelCode(_Bitmap->pixel(x, y));
    // A row is either width * 6 hex digits in a row or the run-length pairs of those digits, as
    // rle_compression records.
    lines.push_back(RLE ? runLengthEncoded(row) : std::move(row));
  }
  const std::string attributes =
      attribute("type", "bitmap") + attribute("width", _Bitmap->width()) +
      attribute("height", _Bitmap->height()) + attribute("rle_compression", RLE ? "1" : "0");
  return stageBlockTag(tagname, zml::kBitmap, attributes, kBitmapPlaceholder, std::move(lines));
}

std::int32_t TDataXStorage::AddTagAsBinary(const std::string& tagname,
                                           const std::vector<std::uint8_t>& aStream) {
  // Binary data is stored as an ordinary string tag holding its Base64 text, and the result is
  // AddTagAsString's.
  return AddTagAsString(tagname, platform::base64Encode(aStream));
}

// ---------------------------------------------------------------------------------------------
// Dense matrices

// The tag when it is a dense matrix whose data lines are all in the text and whose claimed
// cells could be there: every cell takes at least one character or comma, and a matrix without
// rows has no room for columns either (each would cost memory all the same). Dimensions come
// from the file, and a claim beyond that is not a matrix this reader allocates for.
const TDataXData* TDataXStorage::denseMatrixTag(const TDataXData* tag) const {
  if (tag == nullptr || tag->TagType != zml::kMatrixData) return nullptr;
  // Negative sizes or a negative data position reject the tag before any line is touched.
  if (tag->DimI < 0 || tag->dimJ < 0 || tag->DataStartStreamPos < 0) return nullptr;
  const std::int64_t first = tag->DataStartStreamPos;
  // All dimJ data lines must lie inside the stream.
  if (first + tag->dimJ > static_cast<std::int64_t>(_DataXStream.size())) return nullptr;
  std::int64_t room = 0;
  for (std::int64_t n = 0; n < tag->dimJ; ++n) {
    // Each line gives room for its characters plus one separator, counted in 64 bits so the sum
    // cannot wrap.
    room += static_cast<std::int64_t>(_DataXStream[first + n].size()) + 1;
  }
  // Example: DimI=4 and dimJ=2 with lines of 5 and 3 characters give room 10 >= 8, so the tag is
  // accepted. With dimJ=0 any DimI above 0 is rejected, since it is weighed as one row against no
  // room.
  return std::int64_t{tag->DimI} * std::max(tag->dimJ, 1) <= room ? tag : nullptr;
}

void TDataXStorage::forEachDenseLine(const TDataXData& tag, bool trimLines,
                                     const DenseLineVisitor& visit) const {
  for (std::int32_t n = 0; n < tag.dimJ; ++n) {
    // Row n of the matrix is the n-th line after the data start; only the string reader asks for
    // control characters and blanks to be trimmed first.
    std::string_view line = lineAt(std::int64_t{tag.DataStartStreamPos} + n);
    if (trimLines) line = zml::trimControlAndBlanks(line);
    // DimI is passed to the split as its item count; the callers use each item's position as i.
    visit(n, zml::splitCommaText(line, static_cast<std::size_t>(tag.DimI)));
  }
}

std::int32_t TDataXStorage::GetTagValueAsFloatMatrix(std::int32_t elementindex,
                                                     const std::string& ID, float DefaultValue,
                                                     TArray2DFloat& Array2DFloat) {
  // Filling comes before the lookup, so on -1 the caller's array holds the default in its old
  // shape.
  fillCells(Array2DFloat, DefaultValue);
  const TDataXData* tag = denseMatrixTag(findTag(elementindex, ID, false));
  if (tag == nullptr) return -1;
  // Unlike the other dense readers, the array is reshaped to DimI by dimJ, so the caller's old
  // size does not matter.
  Array2DFloat.assign(static_cast<std::size_t>(tag->DimI),
                      std::vector<float>(static_cast<std::size_t>(tag->dimJ), DefaultValue));
  forEachDenseLine(*tag, false, [&](std::int32_t n, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Line n is j = n, matching the float writer's natural row order.
      Array2DFloat[i][static_cast<std::size_t>(n)] =
          static_cast<float>(platform::parseNumberLenient(items[i]));
    }
  });
  return 0;
}

std::int32_t TDataXStorage::readIntMatrixInto(std::int32_t elementindex, const std::string& ID,
                                              TArray2DInt& Array2DInt) {
  // A missing element gives -1, but a missing tag within an existing element throws.
  if (instance(elementindex) == nullptr) return -1;
  const TDataXData* named = findTag(elementindex, ID, false);
  if (named == nullptr) {
    throw DataXError("Exception: Cannot find or decode matrix tag \"" + ID + "\" ");
  }
  const TDataXData* tag = denseMatrixTag(named);
  // A tag of another type, or one with impossible sizes, gives -1 without an error.
  if (tag == nullptr) return -1;
  forEachDenseLine(*tag, false, [&](std::int32_t n, const std::vector<std::string>& items) {
    // Undoes the writer's order: the first data line is the last j.
    const auto j = static_cast<std::size_t>(tag->dimJ - 1 - n);
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The caller's array is not resized; cells it does not hold are skipped and keep their
      // earlier values.
      if (std::int32_t* cell = cellAt(Array2DInt, i, j))
        *cell = platform::parseIntLenient(items[i]);
    }
  });
  return 0;
}

std::int32_t TDataXStorage::GetTagValueAsIntMatrix(std::int32_t elementindex, const std::string& ID,
                                                   std::int32_t DefaultValue,
                                                   TArray2DInt& Array2DInt) {
  fillCells(Array2DInt, DefaultValue);
  // The default fill comes first, so cells the tag does not cover keep DefaultValue.
  return readIntMatrixInto(elementindex, ID, Array2DInt);
}

std::int32_t TDataXStorage::GetTagValueAsBoolMatrix(std::int32_t elementindex,
                                                    const std::string& ID, bool DefaultValue,
                                                    TArray2DBool& Array2DBool) {
  fillCells(Array2DBool, DefaultValue);
  TArray2DInt asInts;
  for (const auto& column : Array2DBool) {
    // The integer mirror has the bool array's shape and default, so cells the tag leaves out come
    // back unchanged.
    asInts.emplace_back(column.size(), DefaultValue ? 1 : 0);
  }
  const std::int32_t result = readIntMatrixInto(elementindex, ID, asInts);
  for (std::size_t i = 0; i < Array2DBool.size(); ++i) {
    // Only an exact 1 becomes true; a stored 2 or -1 reads as false.
    for (std::size_t j = 0; j < Array2DBool[i].size(); ++j) Array2DBool[i][j] = asInts[i][j] == 1;
  }
  return result;
}

std::int32_t TDataXStorage::GetTagValueAsStringMatrix(std::int32_t elementindex,
                                                      const std::string& ID,
                                                      const std::string& DefaultValue,
                                                      TArray2DString& Array2DString) {
  fillCells(Array2DString, DefaultValue);
  const TDataXData* tag = denseMatrixTag(findTag(elementindex, ID, false));
  if (tag == nullptr) return -1;
  // Lines are trimmed here, unlike the numeric readers, and rows are reversed as the string writer
  // ordered them; the array keeps its shape.
  forEachDenseLine(*tag, true, [&](std::int32_t n, const std::vector<std::string>& items) {
    const auto j = static_cast<std::size_t>(tag->dimJ - 1 - n);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (std::string* cell = cellAt(Array2DString, i, j)) *cell = items[i];
    }
  });
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sparse matrices

const TDataXData* TDataXStorage::sparseMatrixTag(std::int32_t elementindex,
                                                 const std::string& ID) const {
  const TDataXData* tag = findTag(elementindex, ID, false);
  // Only tags of sparse-matrix type are accepted; any other gives null and the readers return -1.
  return (tag != nullptr && tag->TagType == zml::kSparseMatrix3D) ? tag : nullptr;
}

// Visits the data lines that name a cell inside `shape` and hold `valueCount` values (the last
// a complete number when `numericValues`); other lines are skipped.
void TDataXStorage::forEachSparseCell(const TDataXData& tag, std::size_t valueCount,
                                      bool numericValues, const std::array<std::size_t, 3>& shape,
                                      const SparseCellVisitor& visit) const {
  // The line range is clamped to the stream, so a damaged start or end position cannot index past
  // it.
  const std::int64_t first = std::max<std::int64_t>(tag.DataStartStreamPos, 0);
  const std::int64_t last = std::min<std::int64_t>(tag.DataEndStreamPos, lastLineIndex());
  const std::size_t itemCount = kSparseIndexItems + valueCount;
  for (std::int64_t line = first; line <= last; ++line) {
    const auto items = zml::splitCommaText(_DataXStream[static_cast<std::size_t>(line)], itemCount);
    // A line with fewer than three indices plus valueCount values is skipped.
    if (items.size() < itemCount) continue;
    // Only the last value is checked to be a complete number; earlier values are parsed leniently
    // by the callers.
    if (numericValues && !platform::isCompleteNumber(items.back())) continue;
    std::array<int, 3> at{};
    bool inside = true;
    for (std::size_t d = 0; d < at.size(); ++d) {
      at[d] = platform::parseIntLenient(items[d]);
      // Each index must lie within the caller's shape: with shape {2,3,4}, a line "1,3,0,..." has
      // j = 3 and is skipped.
      inside = inside && at[d] >= 0 && static_cast<std::size_t>(at[d]) < shape[d];
    }
    // The visitor receives only the values, without the three index items.
    if (inside) visit(at, std::vector<std::string>(items.begin() + kSparseIndexItems, items.end()));
  }
}

// The defaultValue text of the tag's opening line, the line before its data.
std::string TDataXStorage::sparseDefaultText(const TDataXData& tag) const {
  // Reads the tag's opening line, assumed to lie just before its first data line.
  const std::string tagText = zml::tagTextOf(lineAt(std::int64_t{tag.DataStartStreamPos} - 1));
  return zml::TagAttributes(tagText).value("defaultValue");
}

std::int32_t TDataXStorage::GetTagValueAsSpareMatrix(std::int32_t elementindex,
                                                     const std::string& ID,
                                                     TArray3DFloat& Array3DFloat) {
  const TDataXData* tag = sparseMatrixTag(elementindex, ID);
  if (tag == nullptr) return -1;
  // Unlisted cells take the tag's ValueA. The caller's shape decides which cells are read, and the
  // array is never resized.
  fillCells(Array3DFloat, tag->ValueA);
  forEachSparseCell(*tag, 1, true, shapeOf(Array3DFloat), [&](const auto& at, const auto& values) {
    setCell(Array3DFloat, at, static_cast<float>(platform::parseNumberLenient(values[0])));
  });
  // The sparse readers return 1 on success, where the dense readers return 0.
  return 1;
}

std::int32_t TDataXStorage::GetTagValueAsSpareMatrix2F(std::int32_t elementindex,
                                                       const std::string& ID,
                                                       TArray3DFloat& Array3DFloat1,
                                                       TArray3DFloat& Array3DFloat2) {
  const TDataXData* tag = sparseMatrixTag(elementindex, ID);
  if (tag == nullptr) return -1;
  fillCells(Array3DFloat1, tag->ValueA);
  fillCells(Array3DFloat2, tag->ValueA);
  forEachSparseCell(*tag, 2, true, shapeOf(Array3DFloat1), [&](const auto& at, const auto& values) {
    setCell(Array3DFloat1, at, static_cast<float>(platform::parseNumberLenient(values[0])));
    setCell(Array3DFloat2, at, static_cast<float>(platform::parseNumberLenient(values[1])));
  });
  return 1;
}

std::int32_t TDataXStorage::GetTagValueAsSpareMatrix2I(std::int32_t elementindex,
                                                       const std::string& ID,
                                                       TArray3DInt& Array3DInt1,
                                                       TArray3DInt& Array3DInt2) {
  const TDataXData* tag = sparseMatrixTag(elementindex, ID);
  if (tag == nullptr) return -1;
  // The integer default is ValueA rounded half to even and saturated to the 32-bit range.
  const std::int32_t defaultValue = roundedInt(static_cast<double>(tag->ValueA));
  fillCells(Array3DInt1, defaultValue);
  fillCells(Array3DInt2, defaultValue);
  forEachSparseCell(*tag, 2, true, shapeOf(Array3DInt1), [&](const auto& at, const auto& values) {
    // Values go through the same rounding: "2.5" gives 2 and "3.7" gives 4.
    setCell(Array3DInt1, at, roundedInt(values[0]));
    setCell(Array3DInt2, at, roundedInt(values[1]));
  });
  return 1;
}

// Unlisted cells get the tag's own default text: the writer leaves out exactly the cells that
// equal it, so filling them with an empty text would lose them.
std::int32_t TDataXStorage::GetTagValueAsSpareMatrix1S(std::int32_t elementindex,
                                                       const std::string& ID,
                                                       TArray3DString& Array3DString) {
  const TDataXData* tag = sparseMatrixTag(elementindex, ID);
  if (tag == nullptr) return -1;
  // The default text comes from the tag's own defaultValue attribute and is cut to 50 characters
  // like every value.
  fillCells(Array3DString, shortString(sparseDefaultText(*tag)));
  forEachSparseCell(*tag, 1, false, shapeOf(Array3DString),
                    [&](const auto& at, const auto& values) {
                      setCell(Array3DString, at, shortString(values[0]));
                    });
  return 1;
}

// The writer stores a text equal to the default as an empty item, so an empty item reads back
// as the default.
std::int32_t TDataXStorage::GetTagValueAsSpareMatrix3S(std::int32_t elementindex,
                                                       const std::string& ID,
                                                       const std::string& DefaultValue,
                                                       TArray3DString& Array3DString1,
                                                       TArray3DString& Array3DString2,
                                                       TArray3DString& Array3DString3) {
  // This reader fills with the caller's DefaultValue, not the tag's attribute, and it fills before
  // the lookup, so even a -1 leaves all three arrays holding the default.
  const std::string defaultText = shortString(DefaultValue);
  const std::array<TArray3DString*, 3> arrays = {&Array3DString1, &Array3DString2, &Array3DString3};
  for (TArray3DString* array : arrays) fillCells(*array, defaultText);
  const TDataXData* tag = sparseMatrixTag(elementindex, ID);
  if (tag == nullptr) return -1;
  // The shape of the first array bounds every index, and setCell skips positions that the second
  // or third array does not hold.
  forEachSparseCell(
      *tag, 3, false, shapeOf(Array3DString1), [&](const auto& at, const auto& values) {
        for (std::size_t a = 0; a < arrays.size(); ++a) {
          setCell(*arrays[a], at, values[a].empty() ? defaultText : shortString(values[a]));
        }
      });
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps and binary data

std::int32_t TDataXStorage::GetTagValueAsBitmap(std::int32_t elementindex, const std::string& ID,
                                                platform::Bitmap24& _Bitmap) {
  const TDataXData* tag = findTag(elementindex, ID, false);
  if (tag == nullptr || tag->TagType != zml::kBitmap) return -1;
  const std::int64_t width = tag->DimI;
  const std::int64_t height = tag->dimJ;
  // Width and height come from the tag; together with the start line they are checked before
  // anything is allocated.
  const std::int64_t firstRow = tag->DataStartStreamPos;
  if (width < 0 || height < 0 || firstRow < 0 ||
      firstRow + height > static_cast<std::int64_t>(_DataXStream.size()) ||
      width * height > kMaxBitmapPixels) {
    return -1;
  }
  _Bitmap.resize(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < height; ++y) {
    std::string_view row = _DataXStream[static_cast<std::size_t>(firstRow + y)];
    // Leading blanks go, including the one before the first run-length pair; an all-blank row
    // becomes empty because npos is capped at the row's size.
    row.remove_prefix(std::min(row.find_first_not_of(' '), row.size()));
    // Compression 1 selects run-length decoding; the tag text names the tag in errors, and a bad
    // row throws with the rows before it already set.
    decodeBitmapRow(row, tag->Compression == 1, static_cast<std::size_t>(width), tag->Tag,
                    [&](std::size_t x, std::uint32_t colour) {
                      _Bitmap.setPixel(static_cast<int>(x), y, colour);
                    });
  }
  return 0;
}

// Writes over the stream from its start, as a memory stream would: bytes beyond the decoded
// length stay as they were, and the result tells how many were written.
std::int32_t TDataXStorage::GetTagValueAsBinary(const std::string& tagname,
                                                std::vector<std::uint8_t>& aStream) {
  // The text is read from element 0; a missing or empty text returns 0 and leaves the stream
  // untouched.
  const std::string text = GetTagValueAsString(0, tagname, "");
  if (text.empty()) return 0;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = platform::base64Decode(text);
  } catch (const std::invalid_argument& error) {
    throw DataXError(fmt::format("{}: binary tag \"{}\" does not hold Base64 text ({})",
                                 _DataXStreamFilename, tagname, error.what()));
  }
  // The stream only grows: a 10-byte stream given 4 decoded bytes keeps its size, its first 4
  // bytes are replaced, and 4 is returned.
  if (aStream.size() < bytes.size()) aStream.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), aStream.begin());
  return static_cast<std::int32_t>(bytes.size());
}

}  // namespace drovelin
