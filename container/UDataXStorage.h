/*
 * Declares the storage object for tagged container files, along with the records it passes around:
 * a header record, parsed tags, element instances that hold up to 100 tags, and index entries that
 * give the line span of each element. The file's text lives in one vector of lines, and a cursor
 * into it is shared by the parsing helpers. Reading gathers every instance of one element name
 * into the element slots, and the typed lookups then select an instance by number, pick a tag by
 * ID and take a caller default. Writing stages tags in one reserved slot until an element is
 * finalized. A state field records which of these modes is open.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Bitmap24.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace zml {
// This forward declaration keeps the attribute parser's type out of this header, since the block
// readers only take it by reference.
class TagAttributes;
}

// Header record of a container file.
struct TDataXInfo {
  std::string ContentInfo;
  // The integer header fields start at zero, so a record that is built but never filled carries
  // zeros.
  std::int32_t Version = 0;
  std::string RevisionDate;
  std::string Remark;
  std::int32_t EncryptionLevel = 0;
  std::int32_t CheckSum = 0;
};

// One parsed (or staged) tag.
struct TDataXData {
  // findTag matches against this name, with or without letter case depending on its ignoreCase
  // flag.
  std::string Tag;
  std::int32_t TagType = 0;
  std::string Data;
  std::int32_t DimI = 0;
  std::int32_t dimJ = 0;
  std::int32_t dimK = 0;
  std::int32_t Compression = 0;
  std::int32_t LineCount = 0;
  float ValueA = 0.0f;
  float ValueB = 0.0f;
  float ValueC = 0.0f;
  std::shared_ptr<std::vector<std::string>> DataLines;  // staged block data; never read
  // These are line positions in the stream where the tag's block data starts and ends. A value of
  // -1 means no position has been recorded.
  std::int32_t DataStartStreamPos = -1;
  std::int32_t DataEndStreamPos = -1;
};

// One element instance: up to 100 tags; further tags replace the 100th.
struct TElement {
  static constexpr int kMaxTags = 100;
  std::vector<TDataXData> Tags;  // grows on demand, never beyond kMaxTags
  std::int32_t NrTags = 0;
};

// Each entry covers one occurrence of an element: its name and the first and last lines it spans
// in the line stream, with -1 until set.
struct TElementIndex {
  std::string ElementName;
  std::int32_t StreamStartPos = -1;
  std::int32_t StreamEndPos = -1;
};

using TArray2DFloat = std::vector<std::vector<float>>;
using TArray2DInt = std::vector<std::vector<std::int32_t>>;
using TArray2DBool = std::vector<std::vector<bool>>;
using TArray2DString = std::vector<std::vector<std::string>>;
using TArray3DFloat = std::vector<std::vector<std::vector<float>>>;
using TArray3DInt = std::vector<std::vector<std::vector<std::int32_t>>>;
using TArray3DString = std::vector<std::vector<std::vector<std::string>>>;  // cut to 50 chars

// Raised for a missing mandatory element, for a missing matrix tag of the integer reader, for
// a bitmap pixel code that is not hexadecimal and for a binary tag that is not Base64 text.
class DataXError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reader, writer and updater of ZML tagged container files: one object per file and use.
class TDataXStorage {
 public:
  static constexpr int kMaxElements = 20000;
  static constexpr int kMaxCollectionItems = 5001;

  TDataXStorage();
  ~TDataXStorage();
  // Copying is deleted, so the line buffer, the indexes and the staging slot belong to exactly one
  // object. Because user-declared copy operations suppress the implicit move operations, the
  // object cannot be moved either.
  TDataXStorage(const TDataXStorage&) = delete;
  TDataXStorage& operator=(const TDataXStorage&) = delete;

  // --- reading ---
  TDataXInfo GetDataXFileMetadata(const std::string& nameXfile);
  std::int32_t InitXFileReader(const std::string& nameXfile);
  void SetElementMandatory(bool mustExist);
  // The elementindex arguments of the lookups refer to the instances gathered here into _Elements.
  std::int32_t Collectelements(const std::string& SearchElementTag);
  // Lookups read the tag's Data text. DefaultValue is what the caller gets back when no matching
  // tag is found.
  std::string GetTagValueAsString(std::int32_t elementindex, const std::string& ID,
                                  const std::string& DefaultValue);
  std::int32_t GetTagValueAsInt(std::int32_t elementindex, const std::string& ID,
                                std::int32_t DefaultValue);
  // The same for a value a 32-bit integer cannot hold, so that it is not taken for another.
  std::int64_t GetTagValueAsInt64(std::int32_t elementindex, const std::string& ID,
                                  std::int64_t DefaultValue);
  float GetTagValueAsFloat(std::int32_t elementindex, const std::string& ID, float DefaultValue);
  bool GetTagValueAsBool(std::int32_t elementindex, const std::string& ID, bool DefaultValue);
  // The collection readers fill from the first slot, never beyond the array's size.
  void GetTagValueAsStringCollection(std::int32_t elementindex, const std::string& ID,
                                     const std::string& DefaultValue, std::int32_t& ListCount,
                                     std::vector<std::string>& StringCollection);
  // collectionItems receives the output's size as its capacity, so ListCount can never report more
  // items than the target vector holds.
  void GetTagValueAsFloatCollection(std::int32_t elementindex, const std::string& ID,
                                    const std::string& DefaultValue, std::int32_t& ListCount,
                                    std::vector<float>& FloatCollection);
  void GetTagValueAsIntCollection(std::int32_t elementindex, const std::string& ID,
                                  const std::string& DefaultValue, std::int32_t& ListCount,
                                  std::vector<std::int32_t>& IntCollection);
  TDataXData GetNextTagData();
  std::string ReadFromStream();

  // --- block tag readers ---
  std::int32_t GetTagValueAsFloatMatrix(std::int32_t elementindex, const std::string& ID,
                                        float DefaultValue, TArray2DFloat& Array2DFloat);
  // Unlike the other matrix readers, this one raises DataXError when its tag is missing, so
  // DefaultValue does not cover an absent integer matrix.
  std::int32_t GetTagValueAsIntMatrix(std::int32_t elementindex, const std::string& ID,
                                      std::int32_t DefaultValue, TArray2DInt& Array2DInt);
  std::int32_t GetTagValueAsBoolMatrix(std::int32_t elementindex, const std::string& ID,
                                       bool DefaultValue, TArray2DBool& Array2DBool);
  std::int32_t GetTagValueAsStringMatrix(std::int32_t elementindex, const std::string& ID,
                                         const std::string& DefaultValue,
                                         TArray2DString& Array2DString);
  // Every Spare reader goes through sparseMatrixTag and forEachSparseCell. The 2F, 2I and 3S forms
  // fill two or three output arrays from one tag.
  std::int32_t GetTagValueAsSpareMatrix(std::int32_t elementindex, const std::string& ID,
                                        TArray3DFloat& Array3DFloat);
  std::int32_t GetTagValueAsSpareMatrix2F(std::int32_t elementindex, const std::string& ID,
                                          TArray3DFloat& Array3DFloat1,
                                          TArray3DFloat& Array3DFloat2);
  std::int32_t GetTagValueAsSpareMatrix2I(std::int32_t elementindex, const std::string& ID,
                                          TArray3DInt& Array3DInt1, TArray3DInt& Array3DInt2);
  std::int32_t GetTagValueAsSpareMatrix1S(std::int32_t elementindex, const std::string& ID,
                                          TArray3DString& Array3DString);
  std::int32_t GetTagValueAsSpareMatrix3S(std::int32_t elementindex, const std::string& ID,
                                          const std::string& DefaultValue,
                                          TArray3DString& Array3DString1,
                                          TArray3DString& Array3DString2,
                                          TArray3DString& Array3DString3);
  std::int32_t GetTagValueAsBitmap(std::int32_t elementindex, const std::string& ID,
                                   platform::Bitmap24& _Bitmap);
  // This reader takes no elementindex, so the tag is found by its name alone.
  std::int32_t GetTagValueAsBinary(const std::string& tagname, std::vector<std::uint8_t>& aStream);

  // --- writing and updating ---
  void SetDataXFileMetadata(const TDataXInfo& metadata);
  std::int32_t InitXFileWriter(const std::string& nameXfile);
  std::int32_t InitXFileUpdater(const std::string& nameXfile);
  // This sets the element that the following AddTag calls fill. Their tags sit in staging slot
  // kStagingSlot until an element is finalized.
  void InitNewElement(const std::string& elementtag);
  std::int32_t AddTagAsString(const std::string& tagname, const std::string& tagvalue);
  std::int32_t AddTagAsInt(const std::string& tagname, std::int32_t tagvalue);
  std::int32_t AddTagAsFloat(const std::string& tagname, float tagvalue);
  std::int32_t AddTagAsBool(const std::string& tagname, bool tagvalue);
  std::int32_t AddTagAsFloatCollection(const std::string& tagname, std::int32_t ListCount,
                                       const std::vector<float>& FloatCollection);
  std::int32_t AddTagAsIntCollection(const std::string& tagname, std::int32_t ListCount,
                                     const std::vector<std::int32_t>& IntCollection);
  std::int32_t AddTagAsStringCollection(const std::string& tagname, std::int32_t ListCount,
                                        const std::vector<std::string>& StringCollection);
  // The overload with a name hands that name to the staged element in place of the one given to
  // InitNewElement.
  std::int32_t FinalizeElement();
  std::int32_t FinalizeElement(const std::string& aElement);
  void FinalizeXDataFile();
  void FinalizeXDataFile2List(std::vector<std::string>& List);
  std::int32_t StripElements(const std::string& _elementname);
  void Add2Stream(const std::string& s);

  // --- block tag writers ---
  std::int32_t AddTagAsFloatMatrix(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                   std::int32_t _signcount, const TArray2DFloat& Array2DFloat);
  std::int32_t AddTagAsIntMatrix(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                 std::int32_t _signcount, const TArray2DInt& Array2DInt);
  std::int32_t AddTagAsBoolMatrix(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                  std::int32_t _signcount, const TArray2DBool& Array2DBool);
  std::int32_t AddTagAsStringMatrix(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                    std::int32_t _signcount, const TArray2DString& Array2DString);
  std::int32_t AddTagAsSpareMatrix(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                   std::int32_t _KK, float DefaultValue,
                                   const TArray3DFloat& Array3DFloat);
  std::int32_t AddTagAsSpareMatrix2F(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                     std::int32_t _KK, float DefaultValue,
                                     const TArray3DFloat& Array3DFloat1,
                                     const TArray3DFloat& Array3DFloat2);
  std::int32_t AddTagAsSpareMatrix2I(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                     std::int32_t _KK, std::int32_t DefaultValue,
                                     const TArray3DInt& Array3DInt1,
                                     const TArray3DInt& Array3DInt2);
  std::int32_t AddTagAsSpareMatrix1S(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                     std::int32_t _KK, const std::string& DefaultValue,
                                     const TArray3DString& Array3DString);
  std::int32_t AddTagAsSpareMatrix3S(const std::string& tagname, std::int32_t _II, std::int32_t _JJ,
                                     std::int32_t _KK, const std::string& DefaultValue,
                                     const TArray3DString& Array3DString1,
                                     const TArray3DString& Array3DString2,
                                     const TArray3DString& Array3DString3);
  // Unlike the bitmap reader, which takes a reference, this writer takes the bitmap as a pointer.
  std::int32_t AddTagAsBitmap(const std::string& tagname, bool RLE,
                              const platform::Bitmap24* _Bitmap);
  // The matching reader accepts only Base64 text, so data for this tag must be stored in that
  // form.
  std::int32_t AddTagAsBinary(const std::string& tagname, const std::vector<std::uint8_t>& aStream);

  // State (0 closed, 1 reading, 2 writing, 3 updating, -1..-3 failed metadata reads).
  std::int32_t state() const { return _DataXFileState; }

 private:
  // This is the fixed index into _Elements used by stagingElement(). Because slots are allocated
  // on demand, _Elements must hold at least two slots before the index is used.
  static constexpr std::int32_t kStagingSlot = 1;

  // Loading and indexing.
  void loadLines(const std::string& nameXfile);
  void wrapLegacyHeader();
  std::int32_t buildElementIndex();
  // The entries are taken by value so they can be moved in. _entriesByName stores positions in
  // _ElementIndex, so it has to be rebuilt whenever this vector is replaced.
  void setElementIndex(std::vector<TElementIndex> entries);
  std::int32_t scanElementBody(const std::string& elementName, TElement* collectInto);
  std::int32_t collectInstances(const std::string& elementName);
  std::int32_t lastLineIndex() const;
  const std::string& lineAt(std::int64_t index) const;
  void advancePointer(std::int64_t lines);
  // line arrives by value, so any change the parser makes to it never reaches the stored stream
  // line.
  void readPlainTag(TDataXData& tag, std::string line, const std::string& tagText);
  void readMatrixBlock(TDataXData& tag, const zml::TagAttributes& attributes);
  void readSparseBlock(TDataXData& tag, const zml::TagAttributes& attributes);
  void readBitmapBlock(TDataXData& tag, const zml::TagAttributes& attributes);

  // Value lookup.
  const TElement* instance(std::int32_t elementindex) const;
  // The returned pointers refer to records held in the element slots. They stay valid only until
  // those vectors grow or are refilled.
  const TDataXData* findTag(std::int32_t elementindex, const std::string& ID,
                            bool ignoreCase) const;
  // capacity is the caller's target size, so the item list is cut to what the output collection
  // can take.
  bool collectionItems(std::int32_t elementindex, const std::string& ID,
                       const std::string& DefaultValue, std::size_t capacity,
                       std::vector<std::string>& items);

  // Writing.
  TElement& stagingElement();
  // The record is taken by value, so a caller can move a tag it has built into the staging slot
  // without copying it.
  std::int32_t stageTag(TDataXData tag);
  std::int32_t stagePlainTag(const std::string& tagname, std::string value);
  std::int32_t stageBlockTag(const std::string& tagname, std::int32_t tagType,
                             const std::string& attributeText, const std::string& data,
                             std::vector<std::string> dataLines);
  void writeStagedTag(const TDataXData& tag);
  std::int32_t writeStagedElement(const std::string& elementName);
  void insertHeaderLines(const TDataXInfo& header);

  // Block tag reading.
  const TDataXData* denseMatrixTag(const TDataXData* tag) const;
  const TDataXData* sparseMatrixTag(std::int32_t elementindex, const std::string& ID) const;
  using DenseLineVisitor =
      std::function<void(std::int32_t line, const std::vector<std::string>& items)>;
  using SparseCellVisitor =
      std::function<void(const std::array<int, 3>& cell, const std::vector<std::string>& values)>;
  // The visitors let the dense and sparse readers share one parsing loop each. The readers differ
  // only in how they convert and store the items of each line or cell.
  void forEachDenseLine(const TDataXData& tag, bool trimLines, const DenseLineVisitor& visit) const;
  void forEachSparseCell(const TDataXData& tag, std::size_t valueCount, bool numericValues,
                         const std::array<std::size_t, 3>& shape,
                         const SparseCellVisitor& visit) const;
  std::string sparseDefaultText(const TDataXData& tag) const;
  std::int32_t readIntMatrixInto(std::int32_t elementindex, const std::string& ID,
                                 TArray2DInt& Array2DInt);

  // This holds the whole file as lines. The stream positions, the index entries and the stream
  // pointer all count lines in this vector.
  std::vector<std::string> _DataXStream;
  // This is the text encoding of the lines, which is Windows-1252 unless it is changed.
  platform::TextEncoding _encoding = platform::TextEncoding::Windows1252;
  std::string _DataXStreamFilename;
  std::int32_t _DataXStreamPointer = 0;
  std::int32_t _DataXFileState = 0;
  std::string _thisElementTag;
  bool _ElementMustExist = false;
  std::vector<TElement> _Elements;  // slots allocated on demand; slot 1 stages the writer's tags
  std::int32_t _nrElements = 0;
  TDataXInfo _headerdata;
  std::vector<TElementIndex> _ElementIndex;  // at most kMaxElements entries, in file order
  // Entry numbers per element name, so that collecting never walks the whole index.
  std::unordered_map<std::string, std::vector<std::size_t>> _entriesByName;
};

}  // namespace drovelin
