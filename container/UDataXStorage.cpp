/*
 * Reads, updates and writes a line-based tagged text format held in memory as a vector of lines
 * with a line pointer. For reading, InitXFileReader loads the lines, wraps a legacy header and
 * builds an element index of names with their opening and closing lines. Collectelements then
 * gathers every instance of one element into _Elements, and the GetTagValueAs* methods read tags
 * by instance number. For writing, SetDataXFileMetadata must come before InitXFileWriter (or
 * InitXFileUpdater reuses a file's header); each element then needs InitNewElement, AddTagAs*
 * calls and FinalizeElement, and FinalizeXDataFile saves the result. A state code gates which
 * calls act, and negative codes record why identifying a file failed.
 */
#include "container/UDataXStorage.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "container/ZmlMarkup.h"
#include "platform/AsciiCase.h"
#include "platform/DateTime.h"
#include "platform/Notice.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

// The negative states are set only by GetDataXFileMetadata and tell the caller why the file was
// not recognised.
constexpr std::int32_t kStateClosed = 0;
constexpr std::int32_t kStateReading = 1;
constexpr std::int32_t kStateWriting = 2;
constexpr std::int32_t kStateUpdating = 3;
constexpr std::int32_t kStateNoFile = -1;
constexpr std::int32_t kStateBadRoot = -2;
constexpr std::int32_t kStateBadHeader = -3;

// Either form of the root line is accepted, compared as a case-insensitive prefix.
constexpr std::string_view kRootLine = "<KLIMORAX_Datafile>";
constexpr std::string_view kZmlRootLine = "<ZML KLIMORAX_Datafile>";
constexpr std::string_view kClosingRootLine = "</KLIMORAX_Datafile>";
constexpr const char* kHeaderElement = "Header";
constexpr const char* kDefaultRevisionDate = "23.06.1969";
// Must equal the number of lines headerLines returns, because insertHeaderLines shifts index
// entries by this count.
constexpr std::size_t kHeaderLineCount = 8;
// Legacy files may lack the "<Header>" line; their fields then start on line 1.
constexpr std::size_t kLegacyFirstFieldLine = 1;
// Files shorter than this are never checked for a missing header.
constexpr std::size_t kMinLinesForLegacyCheck = 5;
// GetDataXFileMetadata treats a file with this many lines or fewer as missing.
constexpr std::size_t kMaxLinesOfFailedFile = 4;

constexpr std::string_view kElementIndent = "  ";
constexpr std::string_view kTagIndent = "     ";

bool fileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(name), error);
}

bool isRootLine(std::string_view line) {
  return platform::startsWithIgnoreCase(line, kRootLine) ||
         platform::startsWithIgnoreCase(line, kZmlRootLine);
}

// A tag without attributes, or with a type not listed here, counts as plain text. 2-D sparse
// matrices get their own code, but GetNextTagData still reads them as plain text.
std::int32_t blockTypeOf(const zml::TagAttributes& attributes) {
  if (!attributes.hasAttributes()) return zml::kPlainText;
  const std::string type = attributes.value("type");
  if (type == "matrix-data") return zml::kMatrixData;
  if (type == "sparematrix-2D") return zml::kSparseMatrix2D;
  if (type == "sparematrix-3D") return zml::kSparseMatrix3D;
  if (type == "bitmap") return zml::kBitmap;
  return zml::kPlainText;
}

// A block tag is known by its name alone; its value text is a mere placeholder.
void nameBlockTag(TDataXData& tag, const zml::TagAttributes& attributes) {
  tag.Tag = attributes.name();
  // A non-empty placeholder, so GetTagValueAsString returns "0" for a block tag rather than the
  // caller's default.
  tag.Data = std::string(1, '0');
}

std::string headerField(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

// The revision date is always the moment of writing; header.RevisionDate is not used. Eight lines,
// matching kHeaderLineCount.
std::vector<std::string> headerLines(const TDataXInfo& header) {
  return {"<Header>",
          headerField("filetype", header.ContentInfo),
          headerField("version", std::to_string(header.Version)),
          headerField("revisiondate", platform::dateTimeToString(platform::now())),
          headerField("remark", header.Remark),
          headerField("checksum", std::to_string(header.CheckSum)),
          headerField("encryptionlevel", std::to_string(header.EncryptionLevel)),
          "</Header>"};
}

std::string missingElementMessage(const std::string& element, const std::string& filename) {
  // Parts of the message are separated by carriage returns.
  return "Exception: Missing ZML-Element\rTrying to get mandatory element <" + element +
         "> from file " + filename +
         "\rTag not found. This file is corrupted and reading will result in unexpected results";
}

// Stops free text from opening or closing a tag inside the file.
std::string withBracketsReplaced(std::string text) {
  std::replace(text.begin(), text.end(), '<', '[');
  std::replace(text.begin(), text.end(), '>', ']');
  return text;
}

std::string floatText(float value) {
  return platform::formatFixed(static_cast<double>(value), 5);
}

// The first `count` values (never more than the array holds) turned into text and joined by
// commas.
template <class T, class ToText>
std::string joinedValues(std::int32_t count, const std::vector<T>& values, ToText toText) {
  // A negative count is treated as 0 and a count beyond the array's size is clamped to it; count 5
  // with 3 values joins 3.
  const std::size_t n = std::min(values.size(), static_cast<std::size_t>(std::max(count, 0)));
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    text += toText(values[i]);
  }
  return text;
}

// Writes in place and never grows the target, so the target must already hold at least
// items.size() slots. collectionItems caps the items at the target's size, which keeps this in
// bounds.
template <class T, class Convert>
void storeItems(const std::vector<std::string>& items, std::vector<T>& target, Convert convert) {
  std::transform(items.begin(), items.end(), target.begin(), convert);
}

}  // namespace

// A version of -1 marks that no header has been read or set.
TDataXStorage::TDataXStorage() {
  _headerdata.Version = -1;
  _headerdata.RevisionDate = kDefaultRevisionDate;
}

TDataXStorage::~TDataXStorage() = default;

// ---------------------------------------------------------------------------------------------
// Loading and the element index

void TDataXStorage::loadLines(const std::string& nameXfile) {
  // Replaces the whole text. The file's encoding is kept so an updated file is saved in the
  // encoding it was read in.
  _DataXStream.clear();
  platform::TextFileContent content = platform::loadTextFile(std::filesystem::path(nameXfile));
  _DataXStream = std::move(content.lines);
  _encoding = content.encoding;
}

void TDataXStorage::wrapLegacyHeader() {
  if (_DataXStream.size() < kMinLinesForLegacyCheck ||
      zml::tagTextOf(_DataXStream[kLegacyFirstFieldLine]) == kHeaderElement) {
    return;
  }
  // Old files hold either five fields (with the encryption level) or four.
  const bool fiveFields = zml::tagTextOf(lineAt(5)) == "encryptionlevel";
  _DataXStream.insert(_DataXStream.begin() + kLegacyFirstFieldLine, "<Header>");
  const std::size_t closingLine = std::min<std::size_t>(fiveFields ? 7 : 6, _DataXStream.size());
  _DataXStream.insert(_DataXStream.begin() + closingLine, "</Header>");
}

// Returns -1, with the state closed, when the file does not exist, and 1 otherwise. The legacy
// header must be wrapped before the index is built so that the header is indexed as an element.
std::int32_t TDataXStorage::InitXFileReader(const std::string& nameXfile) {
  _DataXStreamFilename = nameXfile;
  _DataXFileState = kStateClosed;
  if (!fileExists(nameXfile)) return -1;
  loadLines(nameXfile);
  _DataXFileState = kStateReading;
  wrapLegacyHeader();
  buildElementIndex();
  _DataXStreamPointer = 0;
  _ElementMustExist = false;
  return 1;
}

std::int32_t TDataXStorage::lastLineIndex() const {
  return static_cast<std::int32_t>(_DataXStream.size()) - 1;
}

// An index outside the text yields a shared empty string instead of failing.
const std::string& TDataXStorage::lineAt(std::int64_t index) const {
  static const std::string kNoLine;
  if (index < 0 || index >= static_cast<std::int64_t>(_DataXStream.size())) return kNoLine;
  return _DataXStream[static_cast<std::size_t>(index)];
}

// Moves the line pointer forward, never past the end of the text: block dimensions come from
// the file and may be anything.
void TDataXStorage::advancePointer(std::int64_t lines) {
  // The pointer is clamped to one past the last line, where ReadFromStream returns nothing.
  if (lines <= 0) return;
  const auto end = static_cast<std::int64_t>(_DataXStream.size());
  _DataXStreamPointer = static_cast<std::int32_t>(std::min(end, _DataXStreamPointer + lines));
}

std::int32_t TDataXStorage::buildElementIndex() {
  if (_DataXFileState != kStateReading) return -1;
  std::vector<TElementIndex> entries;
  _DataXStreamPointer = 1;  // the root line is no element
  while (_DataXStreamPointer < lastLineIndex() &&
         entries.size() < static_cast<std::size_t>(kMaxElements)) {
    const std::int32_t openingLine = _DataXStreamPointer;
    std::string name = zml::tagTextOf(_DataXStream[_DataXStreamPointer++]);
    if (name.empty()) continue;
    const std::int32_t closingLine = scanElementBody(name, nullptr);
    entries.push_back({std::move(name), openingLine, closingLine});
  }
  setElementIndex(std::move(entries));
  return static_cast<std::int32_t>(_ElementIndex.size());
}

// Maps each name to the positions of its entries in line order; collectInstances walks these
// positions.
void TDataXStorage::setElementIndex(std::vector<TElementIndex> entries) {
  _ElementIndex = std::move(entries);
  _entriesByName.clear();
  for (std::size_t e = 0; e < _ElementIndex.size(); ++e) {
    _entriesByName[_ElementIndex[e].ElementName].push_back(e);
  }
}

// Reads the tags after an element's opening line up to its closing tag (or to the last line),
// appending them to `collectInto` when given. Returns the closing line's index, -1 if none.
// The index builder and Collectelements share this walk, so both see the same extent.
std::int32_t TDataXStorage::scanElementBody(const std::string& elementName, TElement* collectInto) {
  // GetNextTagData consumes whole data blocks, so a closing-looking line inside a block is never
  // taken as this element's end. The tag count stops at kMaxTags, and after that each further tag
  // overwrites the last slot.
  const std::string closingTag = "/" + elementName;
  while (_DataXStreamPointer < lastLineIndex()) {
    TDataXData tag = GetNextTagData();
    // The pointer has just moved past the closing line, so pointer - 1 is that line's index.
    if (tag.Tag == closingTag) return _DataXStreamPointer - 1;
    if (collectInto == nullptr) continue;
    collectInto->NrTags = std::min(collectInto->NrTags + 1, TElement::kMaxTags);
    const auto slot = static_cast<std::size_t>(collectInto->NrTags - 1);
    if (collectInto->Tags.size() <= slot) collectInto->Tags.resize(slot + 1);
    collectInto->Tags[slot] = std::move(tag);
  }
  return -1;
}

std::string TDataXStorage::ReadFromStream() {
  // Returns an empty string at or past the end, which GetNextTagData takes as the end of the data.
  if (_DataXStreamPointer < 0 || _DataXStreamPointer > lastLineIndex()) return {};
  return _DataXStream[_DataXStreamPointer++];
}

// Skips lines without tag text until it finds one or nears the end. A closing tag is returned as
// "/name" with no data. For any other tag, its data positions start at the line after the opening
// tag, and the block readers move them on.
TDataXData TDataXStorage::GetNextTagData() {
  TDataXData tag;
  if (_DataXFileState != kStateReading) return tag;
  std::string line;
  std::string tagText;
  do {
    line = ReadFromStream();
    if (line.empty()) return tag;
    tagText = zml::tagTextOf(line);
  } while (tagText.empty() && _DataXStreamPointer < lastLineIndex());
  if (tagText.empty()) return tag;
  if (tagText.front() == '/') {
    tag.Tag = std::move(tagText);
    return tag;
  }

  tag.DataStartStreamPos = _DataXStreamPointer;
  tag.DataEndStreamPos = _DataXStreamPointer;
  tag.TagType = zml::kPlainText;
  const zml::TagAttributes attributes(tagText);
  switch (blockTypeOf(attributes)) {
    case zml::kMatrixData:
      readMatrixBlock(tag, attributes);
      break;
    case zml::kSparseMatrix3D:
      readSparseBlock(tag, attributes);
      break;
    case zml::kBitmap:
      readBitmapBlock(tag, attributes);
      break;
    default:  // plain tags, and 2-D sparse matrices, which are read as plain text
      readPlainTag(tag, std::move(line), tagText);
  }
  return tag;
}

// The data lines are skipped, except the last one: the next call skips it (it holds no "<")
// and returns the block's closing line as a closing tag of its own.
void TDataXStorage::readMatrixBlock(TDataXData& tag, const zml::TagAttributes& attributes) {
  tag.TagType = zml::kMatrixData;
  tag.DimI = attributes.intValue("dataI");
  tag.dimJ = attributes.intValue("dataJ");
  if (tag.DimI < 0) {
    tag.DimI = attributes.intValue("rows");
    tag.dimJ = attributes.intValue("columns");
  }
  // The subtraction is done in 64 bits so an extreme count from the file cannot overflow;
  // advancePointer ignores counts of zero or less.
  advancePointer(std::int64_t{tag.dimJ} - 1);
  tag.DataEndStreamPos = _DataXStreamPointer;
  tag.LineCount = tag.dimJ;
  nameBlockTag(tag, attributes);
}

// Finds the end of the block by scanning to the first line containing "</", and leaves the pointer
// past that closing line.
void TDataXStorage::readSparseBlock(TDataXData& tag, const zml::TagAttributes& attributes) {
  tag.TagType = zml::kSparseMatrix3D;
  tag.DimI = attributes.intValue("rows");
  tag.dimJ = attributes.intValue("columns");
  tag.dimK = attributes.intValue("zlayers");
  tag.ValueA = static_cast<float>(platform::parseNumberLenient(attributes.value("defaultValue")));
  // A truncated file has no closing line: its data then runs to the end of the text.
  tag.DataEndStreamPos = lastLineIndex();
  while (_DataXStreamPointer <= lastLineIndex()) {
    if (_DataXStream[_DataXStreamPointer++].find("</") != std::string::npos) {
      // The pointer is already one past the closing line, so - 2 gives the last data line.
      tag.DataEndStreamPos = _DataXStreamPointer - 2;
      break;
    }
  }
  nameBlockTag(tag, attributes);
}

// The pointer skips dimJ rows and then consumes the closing line, so the next read starts after
// the block.
void TDataXStorage::readBitmapBlock(TDataXData& tag, const zml::TagAttributes& attributes) {
  tag.TagType = zml::kBitmap;
  tag.DimI = attributes.intValue("width");
  tag.dimJ = attributes.intValue("height");
  tag.Compression = attributes.intValue("rle_compression");
  advancePointer(tag.dimJ);
  tag.DataEndStreamPos = _DataXStreamPointer;
  ReadFromStream();  // the closing line
  tag.LineCount = tag.dimJ;
  nameBlockTag(tag, attributes);
}

// Joins the following lines to the tag's line until the joined text contains "</tagText>" or the
// text nears its end.
void TDataXStorage::readPlainTag(TDataXData& tag, std::string line, const std::string& tagText) {
  const std::string closing = "</" + tagText + ">";
  // Only the newly joined text can complete the closing tag, so each search starts just
  // before it; a tag that never closes then costs one pass, not one pass per line.
  std::size_t searchFrom = 0;
  while (line.find(closing, searchFrom) == std::string::npos &&
         _DataXStreamPointer < lastLineIndex()) {
    // For example, with the closing tag "</a>" (4 characters) and 10 characters joined so far, the
    // next search starts at 7, so a closing tag split across the old end and the new line is still
    // found.
    searchFrom = line.size() >= closing.size() ? line.size() - closing.size() + 1 : 0;
    line += _DataXStream[_DataXStreamPointer++];
  }
  tag.TagType = zml::kPlainText;
  tag.Tag = tagText;
  tag.Data = zml::plainTagValue(line);
}

// Only Collectelements reads this flag; GetDataXFileMetadata calls collectInstances directly and
// never throws.
void TDataXStorage::SetElementMandatory(bool mustExist) {
  _ElementMustExist = mustExist;
}

// Returns -1 when not reading, -2 when the file has no elements, 0 when none is named so, and
// otherwise the instance count. _Elements is rebuilt on each call, which invalidates instance
// numbers and any staged element from earlier calls.
std::int32_t TDataXStorage::collectInstances(const std::string& elementName) {
  if (_DataXFileState != kStateReading) return -1;
  if (_ElementIndex.empty()) buildElementIndex();
  if (_ElementIndex.empty()) return -2;
  _Elements.clear();
  _nrElements = 0;
  const auto named = _entriesByName.find(elementName);
  if (named == _entriesByName.end()) return 0;
  for (const std::size_t e : named->second) {
    // Each instance is rescanned from the line after its opening tag, using the same walk that
    // built the index.
    _DataXStreamPointer = _ElementIndex[e].StreamStartPos + 1;
    _Elements.emplace_back();
    ++_nrElements;
    scanElementBody(elementName, &_Elements.back());
  }
  return _nrElements;
}

std::int32_t TDataXStorage::Collectelements(const std::string& SearchElementTag) {
  const std::int32_t found = collectInstances(SearchElementTag);
  if (found == 0 && _ElementMustExist) {
    throw DataXError(missingElementMessage(SearchElementTag, _DataXStreamFilename));
  }
  return found;
}

// Returns the header on success, or an empty TDataXInfo with state -1 (missing or too short), -2
// (wrong root line) or -3 (not exactly one header element). On success the state goes back to
// closed, so reading the file's elements needs InitXFileReader afterwards.
TDataXInfo TDataXStorage::GetDataXFileMetadata(const std::string& nameXfile) {
  if (!fileExists(nameXfile)) {
    _DataXFileState = kStateNoFile;
    return {};
  }
  loadLines(nameXfile);
  if (_DataXStream.size() <= kMaxLinesOfFailedFile) {
    _DataXFileState = kStateNoFile;
    return {};
  }
  _DataXFileState = kStateReading;
  wrapLegacyHeader();
  buildElementIndex();
  if (!isRootLine(_DataXStream.front())) {
    _DataXFileState = kStateBadRoot;
    return {};
  }
  // Identifying a file never raises the missing-element error: failure is the state -3.
  if (collectInstances(kHeaderElement) != 1) {
    _DataXFileState = kStateBadHeader;
    return {};
  }
  // Every header field is read from instance 0, the only header instance.
  _headerdata.ContentInfo = GetTagValueAsString(0, "filetype", "");
  _headerdata.Version = GetTagValueAsInt(0, "version", 0);
  _headerdata.RevisionDate = GetTagValueAsString(0, "revisiondate", kDefaultRevisionDate);
  _headerdata.Remark = GetTagValueAsString(0, "remark", "");
  _headerdata.EncryptionLevel = GetTagValueAsInt(0, "encryptionlevel", 0);
  _headerdata.CheckSum = GetTagValueAsInt(0, "checksum", 0);
  _DataXFileState = kStateClosed;
  return _headerdata;
}

// ---------------------------------------------------------------------------------------------
// Value lookup

const TElement* TDataXStorage::instance(std::int32_t elementindex) const {
  // The index must name a collected instance.
  if (elementindex < 0 || elementindex > kMaxElements || elementindex >= _nrElements) {
    return nullptr;
  }
  return &_Elements[static_cast<std::size_t>(elementindex)];
}

const TDataXData* TDataXStorage::findTag(std::int32_t elementindex, const std::string& ID,
                                         bool ignoreCase) const {
  const TElement* element = instance(elementindex);
  if (element == nullptr) return nullptr;
  for (std::int32_t i = 0; i < element->NrTags; ++i) {
    const TDataXData& tag = element->Tags[static_cast<std::size_t>(i)];
    // Only the string getter ignores letter case; numeric and boolean lookups need an exact tag
    // name.
    if (ignoreCase ? platform::equalsIgnoreCase(tag.Tag, ID) : tag.Tag == ID) return &tag;
  }
  return nullptr;
}

std::string TDataXStorage::GetTagValueAsString(std::int32_t elementindex, const std::string& ID,
                                               const std::string& DefaultValue) {
  const TDataXData* tag = findTag(elementindex, ID, true);
  // An empty value also falls back to the default.
  return (tag == nullptr || tag->Data.empty()) ? DefaultValue : tag->Data;
}

std::int32_t TDataXStorage::GetTagValueAsInt(std::int32_t elementindex, const std::string& ID,
                                             std::int32_t DefaultValue) {
  const TDataXData* tag = findTag(elementindex, ID, false);
  // The default is used only when the tag is missing; a value that is present, even an empty one,
  // goes through the lenient parse.
  return tag == nullptr ? DefaultValue : platform::parseIntLenient(tag->Data);
}

std::int64_t TDataXStorage::GetTagValueAsInt64(std::int32_t elementindex, const std::string& ID,
                                               std::int64_t DefaultValue) {
  const TDataXData* tag = findTag(elementindex, ID, false);
  return tag == nullptr ? DefaultValue : platform::parseInt64Lenient(tag->Data);
}

float TDataXStorage::GetTagValueAsFloat(std::int32_t elementindex, const std::string& ID,
                                        float DefaultValue) {
  const TDataXData* tag = findTag(elementindex, ID, false);
  return tag == nullptr ? DefaultValue
                        : static_cast<float>(platform::parseNumberLenient(tag->Data));
}

bool TDataXStorage::GetTagValueAsBool(std::int32_t elementindex, const std::string& ID,
                                      bool DefaultValue) {
  const TDataXData* tag = findTag(elementindex, ID, false);
  // True only when the value parses to exactly 1; any other number is false.
  return tag == nullptr ? DefaultValue : platform::parseIntLenient(tag->Data) == 1;
}

// Returns false for an invalid instance number, which leaves the caller's list and count
// untouched. The items are capped at the caller's vector size and at kMaxCollectionItems.
bool TDataXStorage::collectionItems(std::int32_t elementindex, const std::string& ID,
                                    const std::string& DefaultValue, std::size_t capacity,
                                    std::vector<std::string>& items) {
  if (instance(elementindex) == nullptr) return false;
  const std::size_t maxItems = std::min(capacity, static_cast<std::size_t>(kMaxCollectionItems));
  items = zml::splitCommaText(GetTagValueAsString(elementindex, ID, DefaultValue), maxItems);
  return true;
}

void TDataXStorage::GetTagValueAsStringCollection(std::int32_t elementindex, const std::string& ID,
                                                  const std::string& DefaultValue,
                                                  std::int32_t& ListCount,
                                                  std::vector<std::string>& StringCollection) {
  std::vector<std::string> items;
  if (!collectionItems(elementindex, ID, DefaultValue, StringCollection.size(), items)) return;
  // Only the first items.size() slots are overwritten; any later slots keep their old contents,
  // and ListCount tells how many are new.
  std::move(items.begin(), items.end(), StringCollection.begin());
  ListCount = static_cast<std::int32_t>(items.size());
}

void TDataXStorage::GetTagValueAsFloatCollection(std::int32_t elementindex, const std::string& ID,
                                                 const std::string& DefaultValue,
                                                 std::int32_t& ListCount,
                                                 std::vector<float>& FloatCollection) {
  std::vector<std::string> items;
  if (!collectionItems(elementindex, ID, DefaultValue, FloatCollection.size(), items)) return;
  storeItems(items, FloatCollection, [](const std::string& item) {
    return static_cast<float>(platform::parseNumberLenient(item));
  });
  ListCount = static_cast<std::int32_t>(items.size());
}

void TDataXStorage::GetTagValueAsIntCollection(std::int32_t elementindex, const std::string& ID,
                                               const std::string& DefaultValue,
                                               std::int32_t& ListCount,
                                               std::vector<std::int32_t>& IntCollection) {
  std::vector<std::string> items;
  if (!collectionItems(elementindex, ID, DefaultValue, IntCollection.size(), items)) return;
  storeItems(items, IntCollection,
             [](const std::string& item) { return platform::parseIntLenient(item); });
  ListCount = static_cast<std::int32_t>(items.size());
}

// ---------------------------------------------------------------------------------------------
// Writing

void TDataXStorage::SetDataXFileMetadata(const TDataXInfo& metadata) {
  _headerdata = metadata;
}

// While writing, the pointer counts the lines appended so far.
void TDataXStorage::Add2Stream(const std::string& s) {
  _DataXStream.push_back(s);
  ++_DataXStreamPointer;
}

// Inserts the header element after the root line; index entries behind it move with their
// lines.
void TDataXStorage::insertHeaderLines(const TDataXInfo& header) {
  // The header goes after the root line, or at position 0 in an empty text.
  const std::size_t at = std::min<std::size_t>(1, _DataXStream.size());
  const std::vector<std::string> lines = headerLines(header);
  _DataXStream.insert(_DataXStream.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(),
                      lines.end());
  // Entries at or after the insertion point move down by the header's line count; a closing line
  // of -1 stays -1.
  const auto shift = static_cast<std::int32_t>(kHeaderLineCount);
  for (TElementIndex& entry : _ElementIndex) {
    if (entry.StreamStartPos < static_cast<std::int32_t>(at)) continue;
    entry.StreamStartPos += shift;
    if (entry.StreamEndPos >= 0) entry.StreamEndPos += shift;
  }
}

// Needs metadata with a file type first; without it, it shows a notice and returns -1 with the
// state left closed. New files are written in Windows-1252.
std::int32_t TDataXStorage::InitXFileWriter(const std::string& nameXfile) {
  _DataXStreamFilename.clear();
  _DataXFileState = kStateClosed;
  if (_headerdata.ContentInfo.empty()) {
    platform::showNotice(
        "XFILE: You have not specified metadata for the file. Use SetDataXFileMetadata()");
    return -1;
  }
  _DataXStream.clear();
  setElementIndex({});  // it described the lines just dropped
  _encoding = platform::TextEncoding::Windows1252;
  _DataXStreamFilename = nameXfile;
  _DataXStreamPointer = 0;
  _DataXFileState = kStateWriting;
  Add2Stream(std::string(kRootLine));
  insertHeaderLines(_headerdata);
  _thisElementTag.clear();
  return 1;
}

// Keeps the old header's type, version, remark and encryption level. The rewritten header gets the
// current date and the checksum from the new TDataXInfo.
std::int32_t TDataXStorage::InitXFileUpdater(const std::string& nameXfile) {
  _DataXStreamFilename.clear();
  _DataXFileState = kStateClosed;
  if (!fileExists(nameXfile)) return -1;
  InitXFileReader(nameXfile);
  collectInstances(kHeaderElement);
  TDataXInfo header;
  header.ContentInfo = GetTagValueAsString(0, "filetype", "");
  header.Version = GetTagValueAsInt(0, "version", 0);
  header.Remark = GetTagValueAsString(0, "remark", "");
  header.EncryptionLevel = GetTagValueAsInt(0, "encryptionlevel", 0);
  // Removing the old header and then the last line (taken as the closing root) lets new elements
  // be appended at the end. FinalizeXDataFile then adds a closing root again, and the fresh header
  // is inserted after the root line.
  StripElements(kHeaderElement);
  if (!_DataXStream.empty()) _DataXStream.pop_back();  // the old closing root line
  _DataXFileState = kStateUpdating;
  insertHeaderLines(header);
  _thisElementTag.clear();
  return 1;
}

// The staged element lives in _Elements at kStagingSlot, so collecting elements in the middle of
// staging clears it.
TElement& TDataXStorage::stagingElement() {
  if (_Elements.size() <= static_cast<std::size_t>(kStagingSlot)) {
    _Elements.resize(kStagingSlot + 1);
  }
  return _Elements[kStagingSlot];
}

void TDataXStorage::InitNewElement(const std::string& elementtag) {
  _thisElementTag = elementtag;
  TElement& staging = stagingElement();
  staging.Tags.clear();
  staging.NrTags = 0;
}

// Returns -1 when no element is open, and otherwise the staged tag count. Past kMaxTags each
// further tag replaces the last one.
std::int32_t TDataXStorage::stageTag(TDataXData tag) {
  if (_thisElementTag.empty()) return -1;
  TElement& staging = stagingElement();
  staging.NrTags = std::min(staging.NrTags + 1, TElement::kMaxTags);
  const auto slot = static_cast<std::size_t>(staging.NrTags - 1);
  if (staging.Tags.size() <= slot) staging.Tags.resize(slot + 1);
  staging.Tags[slot] = std::move(tag);
  return staging.NrTags;
}

std::int32_t TDataXStorage::stagePlainTag(const std::string& tagname, std::string value) {
  TDataXData tag;
  tag.Tag = tagname;
  tag.TagType = zml::kPlainText;
  tag.Data = std::move(value);
  return stageTag(std::move(tag));
}

// Only free text gets its angle brackets replaced; numbers and collections are staged verbatim.
std::int32_t TDataXStorage::AddTagAsString(const std::string& tagname,
                                           const std::string& tagvalue) {
  return stagePlainTag(tagname, withBracketsReplaced(tagvalue));
}

std::int32_t TDataXStorage::AddTagAsInt(const std::string& tagname, std::int32_t tagvalue) {
  return stagePlainTag(tagname, std::to_string(tagvalue));
}

std::int32_t TDataXStorage::AddTagAsFloat(const std::string& tagname, float tagvalue) {
  return stagePlainTag(tagname, floatText(tagvalue));
}

std::int32_t TDataXStorage::AddTagAsBool(const std::string& tagname, bool tagvalue) {
  return stagePlainTag(tagname, tagvalue ? "1" : "0");
}

std::int32_t TDataXStorage::AddTagAsFloatCollection(const std::string& tagname,
                                                    std::int32_t ListCount,
                                                    const std::vector<float>& FloatCollection) {
  return stagePlainTag(tagname, joinedValues(ListCount, FloatCollection, floatText));
}

std::int32_t TDataXStorage::AddTagAsIntCollection(const std::string& tagname,
                                                  std::int32_t ListCount,
                                                  const std::vector<std::int32_t>& IntCollection) {
  return stagePlainTag(tagname, joinedValues(ListCount, IntCollection,
                                             [](std::int32_t v) { return std::to_string(v); }));
}

std::int32_t TDataXStorage::AddTagAsStringCollection(
    const std::string& tagname, std::int32_t ListCount,
    const std::vector<std::string>& StringCollection) {
  return stagePlainTag(
      tagname, joinedValues(ListCount, StringCollection, [](const std::string& s) { return s; }));
}

// The closing tag uses only the tag's first token, so a tag written with attributes closes with
// its name alone. Plain text goes on one line as "<name> value </name>", and tags of any other
// type are written not at all.
void TDataXStorage::writeStagedTag(const TDataXData& tag) {
  const std::string closing = "</" + zml::firstToken(tag.Tag) + ">";
  std::string opening = std::string(kTagIndent) + "<" + tag.Tag + ">";
  if (tag.TagType == zml::kPlainText) {
    Add2Stream(opening + " " + tag.Data + " " + closing);
    return;
  }
  if (tag.TagType != zml::kMatrixData && tag.TagType != zml::kBitmap &&
      tag.TagType != zml::kSparseMatrix3D) {
    return;
  }
  Add2Stream(opening);
  if (tag.DataLines) {
    for (const std::string& line : *tag.DataLines) Add2Stream(std::string(kTagIndent) + line);
  }
  Add2Stream(std::string(kTagIndent) + closing);
}

// Returns -1 without an element name, -2 when not writing or updating, -3 when nothing is staged,
// and 0 after writing.
std::int32_t TDataXStorage::writeStagedElement(const std::string& elementName) {
  if (elementName.empty()) {
    platform::showNotice("XFile: No open element to write to file");
    return -1;
  }
  if (_DataXFileState != kStateWriting && _DataXFileState != kStateUpdating) return -2;
  TElement& staging = stagingElement();
  if (staging.NrTags == 0) {
    platform::showNotice("XFILE: Element " + elementName + " has no attribute tags");
    return -3;
  }
  Add2Stream(std::string(kElementIndent) + "<" + elementName + ">");
  for (std::int32_t i = 0; i < staging.NrTags; ++i) {
    writeStagedTag(staging.Tags[static_cast<std::size_t>(i)]);
  }
  Add2Stream(std::string(kElementIndent) + "</" + elementName + ">");
  staging.Tags.clear();  // frees the block tags' data lines
  staging.NrTags = 0;
  return 0;
}

std::int32_t TDataXStorage::FinalizeElement() {
  // The open element is cleared only on success, so a failed finalize can be retried after adding
  // tags.
  const std::int32_t result = writeStagedElement(_thisElementTag);
  if (result == 0) _thisElementTag.clear();
  return result;
}

// Writes the staged tags under the given name without touching the open element's name.
std::int32_t TDataXStorage::FinalizeElement(const std::string& aElement) {
  return writeStagedElement(aElement);
}

// Only a file being written or updated is saved: a file opened for reading has been changed in
// memory (legacy header wrapped) and must not be written back with a second closing line.
void TDataXStorage::FinalizeXDataFile() {
  if (_DataXFileState != kStateWriting && _DataXFileState != kStateUpdating) return;
  Add2Stream(std::string(kClosingRootLine));
  platform::saveTextFile(std::filesystem::path(_DataXStreamFilename), _DataXStream, _encoding);
  _DataXFileState = kStateClosed;
  _DataXStreamFilename.clear();
}

// Unlike FinalizeXDataFile, this neither checks the state nor saves; it hands the lines, closing
// root included, to the caller.
void TDataXStorage::FinalizeXDataFile2List(std::vector<std::string>& List) {
  Add2Stream(std::string(kClosingRootLine));
  _DataXFileState = kStateClosed;
  List = _DataXStream;
  _DataXStreamFilename.clear();
}

// Removes every closed instance in one pass over the text. The removed entries leave the
// index and the later ones move up with their lines, so the index keeps describing the text:
// a second call or a later Collectelements never works on lines that now hold something else.
std::int32_t TDataXStorage::StripElements(const std::string& _elementname) {
  // Walks the index in line order, copying the kept spans between removed instances in a single
  // forward pass. Only instances that are closed and lie within the text are removed.
  if (_ElementIndex.empty()) buildElementIndex();
  if (_ElementIndex.empty()) return -1;

  std::vector<std::string> keptLines;
  std::vector<TElementIndex> keptEntries;
  std::size_t nextLine = 0;
  std::int32_t removedLines = 0;
  std::int32_t removedInstances = 0;
  for (TElementIndex& entry : _ElementIndex) {
    const bool removable = entry.ElementName == _elementname && entry.StreamStartPos >= 0 &&
                           entry.StreamEndPos >= entry.StreamStartPos &&
                           entry.StreamEndPos <= lastLineIndex();
    if (removable) {
      const auto start = static_cast<std::size_t>(entry.StreamStartPos);
      std::move(_DataXStream.begin() + nextLine, _DataXStream.begin() + start,
                std::back_inserter(keptLines));
      nextLine = static_cast<std::size_t>(entry.StreamEndPos) + 1;
      removedLines += entry.StreamEndPos - entry.StreamStartPos + 1;
      ++removedInstances;
      continue;
    }
    entry.StreamStartPos -= removedLines;
    if (entry.StreamEndPos >= 0) entry.StreamEndPos -= removedLines;
    keptEntries.push_back(std::move(entry));
  }
  std::move(_DataXStream.begin() + nextLine, _DataXStream.end(), std::back_inserter(keptLines));
  _DataXStream = std::move(keptLines);
  setElementIndex(std::move(keptEntries));
  return removedInstances;
}

}  // namespace drovelin
