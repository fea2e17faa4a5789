#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The few fixed text rules of the ZML container: where a line's tag text is, how a tag text
// splits into a name and attributes, how a plain value is cut out and trimmed, and how
// comma-separated values are split and quoted. The reader and the writer both rely on them, so
// they live in one place.
namespace drovelin::zml {

// Tag types of a parsed or staged tag.
inline constexpr std::int32_t kPlainText = 1;
inline constexpr std::int32_t kMatrixData = 2;
inline constexpr std::int32_t kBitmap = 3;
inline constexpr std::int32_t kSparseMatrix2D = 4;
inline constexpr std::int32_t kSparseMatrix3D = 5;

// The text between the last "<" before the first ">" and that ">"; the rest of the line after
// the last "<" when there is no ">"; empty when there is no "<" (or the ">" comes first).
std::string tagTextOf(std::string_view line);

// The first token of a text split at commas, bars and blanks ("" when there is none).
std::string firstToken(std::string_view text);

// A tag text split into its name and its attributes. A tag text without a blank has no
// attributes and is its own name.
class TagAttributes {
 public:
  static constexpr std::size_t kMaxAttributes = 50;

  explicit TagAttributes(std::string_view tagText);

  bool hasAttributes() const { return hasBlank_; }
  const std::string& name() const { return name_; }
  // The attribute's value; "-1" when the tag has attributes but not this one, "0" when it has
  // none at all.
  std::string value(std::string_view attribute) const;
  std::int32_t intValue(std::string_view attribute) const;

 private:
  bool hasBlank_ = false;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attributes_;
};

// The value of a plain tag: the text between the first ">" and the last "</" after it, with
// trailing blanks, leading blanks, trailing double quotes and leading double quotes removed in
// that order.
std::string plainTagValue(std::string_view joinedLine);

// Why a text stored as a plain tag value would not read back as it was: the writer turns "<"
// and ">" into "[" and "]", the reader joins the lines of a value without their line breaks and
// trims blanks and double quotes at both ends. Empty when the text reads back unchanged.
std::string plainValueChange(std::string_view value);

// Splits at every comma without trimming; an item that begins with a double quote runs to its
// closing quote, "" inside standing for one quote. An empty text has no items and a comma at
// the very end adds an empty one. At most `maxItems` items are returned.
std::vector<std::string> splitCommaText(std::string_view text, std::size_t maxItems);

// Joins items with commas, quoting an item that holds a blank, a control character, a comma
// or a double quote; a single empty item is written as two double quotes.
std::string joinCommaTextQuoted(const std::vector<std::string>& items);

// Removes leading and trailing blanks and control characters.
std::string_view trimControlAndBlanks(std::string_view text);

}  // namespace drovelin::zml
