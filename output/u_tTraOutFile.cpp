/*
 * Reads and writes the text output, an XML file holding grid counts, detector bounds, cell widths
 * per axis and named two-dimensional fields. Writing goes through toXmlText, which first checks
 * that every vector fits the grid counts. It then builds the document in a fixed element order
 * with XmlTextBuilder, which needs each element's child count when the element opens. SaveToFile
 * writes the result atomically. Reading parses with pugixml through TextOutputReader, which
 * matches names while ignoring ASCII case, converts texts strictly and reports errors as
 * platform::IoError with the file name. LoadFromFile reads everything into locals before it sets
 * any member.
 */
#include "output/u_tTraOutFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <pugixml.hpp>

#include "platform/AsciiCase.h"
#include "platform/FormatSettings.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "platform/SaturatingProduct.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

// Written as the header's fileType; reading never looks at the header.
constexpr std::string_view kFileType = "Drovelin TextOut";

// ---------------------------------------------------------------------------------------------
// Writing. The format fixes the declaration, CR LF line breaks, two blanks per level, the
// empty-element form and the entities, which a general XML library does not all produce, so
// the text is built directly into one buffer.

struct Attribute {
  // The name and value only point into text owned by the caller, which must live until the call
  // that takes the attribute returns.
  std::string_view name;
  std::string_view value;
};

class XmlTextBuilder {
 public:
  explicit XmlTextBuilder(std::size_t expectedSize) {
    // The buffer is reserved for the whole document, so appends rarely reallocate. The declaration
    // has no line break before it; every later tag starts on a new line through newLine.
    out_.reserve(expectedSize);
    out_ += R"(<?xml version="1.0" encoding="utf-8"?>)";
  }

  // An element holding only text; without text it becomes an empty-element tag.
  void textElement(int level, std::string_view name, std::string_view text,
                   std::initializer_list<Attribute> attributes = {}) {
    startTag(level, name, attributes);
    // An empty text gives "<name .../>", so an empty remark or project is written as a
    // self-closing tag.
    if (text.empty()) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    // Element text escapes the apostrophe as well. Attribute values are quoted with double quotes,
    // so their apostrophes are left as they are.
    appendEscaped(text, true);
    endTag(name);
  }

  // Opens an element that will hold `childCount` children; without children it is written as
  // an empty-element tag at once and must not be closed.
  void openElement(int level, std::string_view name, std::size_t childCount,
                   std::initializer_list<Attribute> attributes = {}) {
    startTag(level, name, attributes);
    // The count only chooses between "/>" and ">". closeElement must get the same count, or an
    // element already closed by "/>" would get a second closing tag.
    out_ += childCount == 0 ? "/>" : ">";
  }

  void closeElement(int level, std::string_view name, std::size_t childCount) {
    if (childCount == 0) return;
    // The closing tag goes on its own line at the opening tag's level, one level above its
    // children.
    newLine(level);
    endTag(name);
  }

  // The buffer is moved out, so the builder is empty afterwards.
  std::string take() { return std::move(out_); }

 private:
  void newLine(int level) {
    out_ += "\r\n";
    // Level 3 gives CR LF followed by 6 blanks.
    out_.append(static_cast<std::size_t>(2 * level), ' ');
  }

  void startTag(int level, std::string_view name, std::initializer_list<Attribute> attributes) {
    newLine(level);
    out_ += '<';
    out_ += name;
    for (const Attribute& attribute : attributes) {
      out_ += ' ';
      out_ += attribute.name;
      out_ += "=\"";
      appendEscaped(attribute.value, false);
      out_ += '"';
    }
  }

  void endTag(std::string_view name) {
    out_ += "</";
    out_ += name;
    out_ += '>';
  }

  void appendEscaped(std::string_view text, bool isElementText) {
    const std::string_view special = isElementText ? "&<>\"'" : "&<>\"";
    for (std::size_t at = text.find_first_of(special); at != std::string_view::npos;
         at = text.find_first_of(special)) {
      out_ += text.substr(0, at);
      out_ += entityOf(text[at]);
      text.remove_prefix(at + 1);
    }
    out_ += text;
  }

  static std::string_view entityOf(char c) {
    switch (c) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
      default:
        // Only an apostrophe can reach this case, because find_first_of returns only characters
        // from the special set.
        return "&apos;";
    }
  }

  std::string out_;
};

std::string decimalInteger(std::int64_t value) {
  // fmt's "{}" writes plain digits without any locale grouping.
  return fmt::format("{}", value);
}

// The general number form with a full stop, whatever the process-wide separator.
std::string generalNumber(double value) {
  return platform::formatGeneral(value, '.');
}

std::size_t countOf(std::int32_t gridCount) {
  // A negative count counts as no cells; Clear sets the counts to -1.
  return gridCount > 0 ? static_cast<std::size_t>(gridCount) : 0;
}

void requireSize(std::size_t actual, std::size_t expected, std::string_view what) {
  if (actual != expected) {
    throw std::invalid_argument(
        fmt::format("text output: {} holds {} entries, the grid needs {}", what, actual, expected));
  }
}

// The mismatch throws std::invalid_argument before writeField indexes fData[i][j] with the grid
// counts. Every column of every field is checked, not only the outer size.
void checkMatchesGrid(const tTraOutFile& file) {
  requireSize(file.fdx.size(), countOf(file.fII), "the cell widths along x");
  requireSize(file.fdy.size(), countOf(file.fJJ), "the cell widths along y");
  requireSize(file.fdz.size(), countOf(file.fKK), "the cell widths along z");
  for (const tOut2D& field : file.fOutList) {
    const std::string what = fmt::format("field \"{}\"", field.fName);
    requireSize(field.fData.size(), countOf(file.fII), what);
    for (const auto& column : field.fData) requireSize(column.size(), countOf(file.fJJ), what);
  }
}

// The moment of writing as the US English form "2021-05-11 2:30:15 PM", the date alone at
// midnight, independent of the settings the process currently uses.
std::string writingTimeText(platform::TDateTime writtenAt) {
  return platform::dateTimeToString(writtenAt, platform::FormatSettings::usEnglishOutput());
}

void writeCellWidths(XmlTextBuilder& xml, std::string_view name, std::string_view indexName,
                     const std::vector<double>& widths) {
  // Three widths give three "data" entries indexed 0 to 2. No widths give a self-closing element.
  xml.openElement(2, name, widths.size());
  for (std::size_t index = 0; index < widths.size(); ++index) {
    const std::string indexText = decimalInteger(static_cast<std::int64_t>(index));
    xml.textElement(3, "data", generalNumber(widths[index]), {{indexName, indexText}});
  }
  xml.closeElement(2, name, widths.size());
}

void writeField(XmlTextBuilder& xml, const tOut2D& field, std::size_t ii, std::size_t jj) {
  // A field with no rows or no columns is written as a self-closing element.
  const std::size_t cellCount = ii * jj;
  xml.openElement(2, field.fName, cellCount, {{"desc", field.fDescription}, {"unit", field.fUnit}});
  // The i index texts are made once per field and reused for every row.
  std::vector<std::string> iTexts(ii);
  for (std::size_t i = 0; i < ii; ++i) iTexts[i] = decimalInteger(static_cast<std::int64_t>(i));
  // Cells are written row by row with i varying fastest. The reader places each cell by its index
  // attributes, so any order reads back the same.
  for (std::size_t j = 0; j < jj; ++j) {
    const std::string jText = decimalInteger(static_cast<std::int64_t>(j));
    for (std::size_t i = 0; i < ii; ++i) {
      xml.textElement(3, "data", platform::formatDecimals17(field.fData[i][j], '.'),
                      {{"idxI", iTexts[i]}, {"idxJ", jText}});
    }
  }
  xml.closeElement(2, field.fName, cellCount);
}

// ---------------------------------------------------------------------------------------------
// Reading.

[[noreturn]] void fail(const std::string& fileName, const std::string& problem) {
  throw platform::IoError(fileName, problem);
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // "  12\r\n" gives "12", and text made only of blanks gives an empty view.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Strict conversions: the whole text, blanks around it aside, must be the number.
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
  text = trimmed(text);
  // std::from_chars rejects a leading '+', so one is dropped first. "+5" then parses, while "+-5"
  // and a lone "+" are kept and fail.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "12a" fails. An int32 out of range fails too. Doubles such
  // as "inf" pass here and are refused in finiteNumber.
  return error == std::errc{} && stop == end && !text.empty();
}

// Looks up the parts of a parsed text output and turns its texts into numbers, naming the file
// and the place in every error.
class TextOutputReader {
 public:
  explicit TextOutputReader(std::string fileName) : fileName_(std::move(fileName)) {}

  pugi::xml_node parse() {
    // Texts are kept as written: no end-of-line or attribute white-space normalisation.
    constexpr unsigned kOptions =
        pugi::parse_default & ~pugi::parse_eol & ~pugi::parse_wconv_attribute;
    const pugi::xml_parse_result result =
        document_.load_file(std::filesystem::path(fileName_).c_str(), kOptions);
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error) {
      fail(fileName_, "the file cannot be opened");
    }
    if (!result) {
      fail(fileName_, fmt::format("the file is not well-formed XML ({} at byte {})",
                                  result.description(), result.offset));
    }
    // The root element is returned whatever its name, so it is not required to be "XML".
    return document_.document_element();
  }

  // Returns the first element child whose name matches ignoring case, so "GridsI" finds "gridsI".
  // A missing element always fails, because fail never returns.
  pugi::xml_node child(pugi::xml_node parent, std::string_view name) const {
    for (pugi::xml_node node : parent.children()) {
      if (node.type() == pugi::node_element && platform::equalsIgnoreCase(node.name(), name)) {
        return node;
      }
    }
    fail(fileName_, fmt::format("element \"{}\" is missing in \"{}\"", name, parent.name()));
  }

  // An empty name matches every element child; readField and the field list rely on this.
  std::vector<pugi::xml_node> children(pugi::xml_node parent, std::string_view name = {}) const {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node node : parent.children()) {
      if (node.type() == pugi::node_element &&
          (name.empty() || platform::equalsIgnoreCase(node.name(), name))) {
        found.push_back(node);
      }
    }
    return found;
  }

  std::int32_t gridCount(pugi::xml_node parent, std::string_view name) const {
    const std::int32_t count = integerText(child(parent, name));
    // Zero is accepted and gives empty vectors; only negative counts are refused.
    if (count < 0) fail(fileName_, fmt::format("\"{}\" is negative: {}", name, count));
    return count;
  }

  std::int32_t integerText(pugi::xml_node node) const {
    std::int32_t value = 0;
    const std::string_view text = node.text().get();
    if (!parseWhole(text, value)) {
      fail(fileName_,
           fmt::format("the text of \"{}\" is not a whole number: \"{}\"", node.name(), text));
    }
    return value;
  }

  double numberText(pugi::xml_node node) const {
    return finiteNumber(node, fmt::format("\"{}\" in \"{}\"", node.name(), node.parent().name()));
  }

  double cellValue(pugi::xml_node cell, std::size_t i, std::size_t j) const {
    return finiteNumber(
        cell, fmt::format("cell idxI={}, idxJ={} of field \"{}\"", i, j, cell.parent().name()));
  }

  // An index attribute of a field cell, which must address a cell of the grid.
  std::size_t cellIndex(pugi::xml_node cell, std::string_view name, std::int32_t gridCount) const {
    const pugi::xml_attribute attribute = findAttribute(cell, name);
    std::int32_t index = 0;
    if (!attribute || !parseWhole(attribute.value(), index)) {
      fail(fileName_, fmt::format("a cell of field \"{}\" has no whole-number attribute \"{}\"",
                                  cell.parent().name(), name));
    }
    // A count of 10 accepts indices 0 to 9. A count of 0 refuses every index.
    if (index < 0 || index >= gridCount) {
      fail(fileName_, fmt::format("a cell of field \"{}\" has {}={}, outside the grid's 0 to {}",
                                  cell.parent().name(), name, index, gridCount - 1));
    }
    return static_cast<std::size_t>(index);
  }

  std::string attributeText(pugi::xml_node node, std::string_view name) const {
    // A missing attribute yields an empty text rather than an error.
    return findAttribute(node, name).value();
  }

  // Each field holds ii x jj values however few of its cells the file lists, so a small file
  // could claim gigabytes. A file of N bytes is taken to describe at most N values, far more
  // than the writer's 60-odd bytes per cell give; a column without rows counts as one value, as
  // its list costs memory too.
  void checkValuesFitTheFile(std::int32_t ii, std::int32_t jj, std::size_t fields) const {
    std::error_code error;
    // Three fields of 1000 x 1000 cells need a file of at least 3,000,000 bytes. A count of 0
    // columns or 0 fields always passes. A file size that cannot be read fails and is reported as
    // 0 bytes.
    const std::uintmax_t bytes = std::filesystem::file_size(fileName_, error);
    const std::int64_t values =
        platform::saturatingProduct({ii, std::max(jj, 1), static_cast<std::int64_t>(fields)});
    if (error || static_cast<std::uintmax_t>(values) > bytes) {
      fail(fileName_, fmt::format("{} x {} cells in each of {} fields are more values than a "
                                  "file of {} bytes can hold",
                                  ii, jj, fields, error ? 0 : bytes));
    }
  }

  std::vector<double> cellWidths(pugi::xml_node data1d, std::string_view name,
                                 std::int32_t gridCount) const {
    const std::vector<pugi::xml_node> entries = children(child(data1d, name), "data");
    // Entries are taken in document order, not by their index attributes. Entries beyond the grid
    // count are ignored, and fewer than the count fail.
    if (entries.size() < countOf(gridCount)) {
      fail(fileName_, fmt::format("\"{}\" holds {} \"data\" entries, fewer than the grid's {}",
                                  name, entries.size(), gridCount));
    }
    std::vector<double> widths(countOf(gridCount));
    for (std::size_t index = 0; index < widths.size(); ++index)
      widths[index] = numberText(entries[index]);
    return widths;
  }

 private:
  // A number as the whole text; NaN and infinities are refused, as no output holds them and
  // every sum over a field would turn into one.
  double finiteNumber(pugi::xml_node node, const std::string& place) const {
    double value = 0.0;
    const std::string_view text = node.text().get();
    if (!parseWhole(text, value)) {
      fail(fileName_, fmt::format("the text of {} is not a number: \"{}\"", place, text));
    }
    // The value is refused even when the text parsed, as "inf" or "nan" do.
    if (!std::isfinite(value)) {
      fail(fileName_, fmt::format("the text of {} is not a finite number: \"{}\"", place, text));
    }
    return value;
  }

  static pugi::xml_attribute findAttribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute attribute : node.attributes()) {
      // When attribute names differ only in case, the first one wins.
      if (platform::equalsIgnoreCase(attribute.name(), name)) return attribute;
    }
    return {};
  }

  std::string fileName_;
  pugi::xml_document document_;
};

tOut2D readField(const TextOutputReader& reader, pugi::xml_node element, std::int32_t ii,
                 std::int32_t jj) {
  // The field keeps the element's name as written. Cells the file does not list stay 0.
  tOut2D field{element.name(), reader.attributeText(element, "desc"),
               reader.attributeText(element, "unit"),
               t2dAr(countOf(ii), std::vector<double>(countOf(jj), 0.0))};
  // Every element child counts as a cell, whatever its name. A cell listed twice keeps the value
  // that comes later.
  for (pugi::xml_node cell : reader.children(element)) {
    const std::size_t i = reader.cellIndex(cell, "idxI", ii);
    const std::size_t j = reader.cellIndex(cell, "idxJ", jj);
    field.fData[i][j] = reader.cellValue(cell, i, j);
  }
  return field;
}

}  // namespace

// The format settings are switched before parsing, so the switch stays even when the file then
// fails to load.
void tTraOutFile::LoadFromFile(const std::string& aFileName) {
  // Number and date texts shown after loading (the results window's labels) use the US English
  // conventions from here on, as the output writer does.
  platform::useUSEnglishFormatSettings();

  TextOutputReader reader(aFileName);
  const pugi::xml_node root = reader.parse();

  const pugi::xml_node geometry = reader.child(root, "modelGeometry");
  // All three counts must be present, even when they are zero.
  const std::int32_t ii = reader.gridCount(geometry, "gridsI");
  const std::int32_t jj = reader.gridCount(geometry, "gridsJ");
  const std::int32_t kk = reader.gridCount(geometry, "gridsK");

  const pugi::xml_node detectorInfo = reader.child(root, "detectorInfo");
  tDetector detector{};
  detector.xMin = reader.numberText(reader.child(detectorInfo, "xMin"));
  detector.xMax = reader.numberText(reader.child(detectorInfo, "xMax"));
  detector.yMin = reader.numberText(reader.child(detectorInfo, "yMin"));
  detector.yMax = reader.numberText(reader.child(detectorInfo, "yMax"));
  detector.zMin = reader.numberText(reader.child(detectorInfo, "zMin"));
  detector.zMax = reader.numberText(reader.child(detectorInfo, "zMax"));

  const pugi::xml_node data1d = reader.child(root, "data_1d");
  std::vector<double> dx = reader.cellWidths(data1d, "dx", ii);
  std::vector<double> dy = reader.cellWidths(data1d, "dy", jj);
  // The dz widths are checked against gridsK although no field uses that count.
  std::vector<double> dz = reader.cellWidths(data1d, "dz", kk);

  const std::vector<pugi::xml_node> fieldElements = reader.children(reader.child(root, "data_2d"));
  // The check runs before any field is allocated, so an oversized claim fails without reserving ii
  // x jj values per field.
  reader.checkValuesFitTheFile(ii, jj, fieldElements.size());
  std::vector<tOut2D> fields;
  for (pugi::xml_node element : fieldElements) fields.push_back(readField(reader, element, ii, jj));

  // Everything was read: only now does the object change.
  fII = ii;
  fJJ = jj;
  fKK = kk;
  fDetector = detector;
  fdx = std::move(dx);
  fdy = std::move(dy);
  fdz = std::move(dz);
  // Loaded fields are appended after any fields already held, so Clear() must come first to
  // replace them.
  std::move(fields.begin(), fields.end(), std::back_inserter(fOutList));
}

void tTraOutFile::Clear() {
  fOutList.clear();
  // -1 marks an empty grid; countOf treats it as zero cells.
  fII = fJJ = fKK = -1;
  fProject.clear();
  fSimTime.clear();
  fdx.clear();
  fdy.clear();
  fdz.clear();
}

void tTraOutFile::SaveToFile(const std::string& aFileName) const {
  // The writing time is taken once. toXmlText throws on a grid mismatch before the file is
  // touched.
  const std::string text = toXmlText(platform::now());
  platform::writeFileAtomically(std::filesystem::path(aFileName), text);
}

std::string tTraOutFile::toXmlText(platform::TDateTime writtenAt) const {
  checkMatchesGrid(*this);
  const std::size_t ii = countOf(fII);
  const std::size_t jj = countOf(fJJ);
  // About 60 bytes per field cell; the rest is small.
  XmlTextBuilder xml(fOutList.size() * ii * jj * 64 + (ii + jj + countOf(fKK)) * 40 + 2048);

  // The 6 children are header, metaData, modelGeometry, detectorInfo, data_1d and data_2d. The
  // same count must go to the closing call.
  xml.openElement(0, "XML", 6);

  xml.openElement(1, "header", 3);
  xml.textElement(2, "fileType", kFileType);
  xml.textElement(2, "datetime", writingTimeText(writtenAt));
  xml.textElement(2, "remark", "");
  xml.closeElement(1, "header", 3);

  xml.openElement(1, "metaData", 2);
  xml.textElement(2, "project", fProject);
  xml.textElement(2, "simtime", fSimTime);
  xml.closeElement(1, "metaData", 2);

  xml.openElement(1, "modelGeometry", 3);
  xml.textElement(2, "gridsI", decimalInteger(fII));
  xml.textElement(2, "gridsJ", decimalInteger(fJJ));
  xml.textElement(2, "gridsK", decimalInteger(fKK));
  xml.closeElement(1, "modelGeometry", 3);

  xml.openElement(1, "detectorInfo", 6);
  xml.textElement(2, "xMin", generalNumber(fDetector.xMin));
  xml.textElement(2, "xMax", generalNumber(fDetector.xMax));
  xml.textElement(2, "yMin", generalNumber(fDetector.yMin));
  xml.textElement(2, "yMax", generalNumber(fDetector.yMax));
  xml.textElement(2, "zMin", generalNumber(fDetector.zMin));
  xml.textElement(2, "zMax", generalNumber(fDetector.zMax));
  xml.closeElement(1, "detectorInfo", 6);

  xml.openElement(1, "data_1d", 3);
  writeCellWidths(xml, "dx", "idxI", fdx);
  writeCellWidths(xml, "dy", "idxJ", fdy);
  writeCellWidths(xml, "dz", "idxK", fdz);
  xml.closeElement(1, "data_1d", 3);

  // Without fields, data_2d is written as a self-closing element.
  xml.openElement(1, "data_2d", fOutList.size());
  for (const tOut2D& field : fOutList) writeField(xml, field, ii, jj);
  xml.closeElement(1, "data_2d", fOutList.size());

  xml.closeElement(0, "XML", 6);
  return xml.take();
}

}  // namespace drovelin
