#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/UDataXStorage.h"
#include "container/ZmlMarkup.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "platform/IoError.h"

namespace drovelin::fuzz {

namespace {

// Enough names to reach the elements and tags of any seed while keeping an input quick: every
// name is tried as an element and as a tag of each instance.
constexpr std::size_t kMaxNames = 24;
constexpr std::int32_t kMaxInstances = 3;
constexpr std::size_t kArraySide = 3;
// Every file has these; the metadata read covers them.
constexpr std::array<std::string_view, 6> kHeaderFields = {
    "filetype", "version", "revisiondate", "remark", "checksum", "encryptionlevel"};

// The names the input's lines could hold: the names of their tags (a block tag's name is its
// first token), closing lines giving the element names.
std::vector<std::string> namesIn(FuzzInput input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size() && names.size() < kMaxNames) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string tagText = zml::tagTextOf(text.substr(start, end - start));
    if (tagText.starts_with('/')) tagText.erase(0, 1);
    std::string name = zml::firstToken(tagText);
    const bool known =
        std::find(names.begin(), names.end(), name) != names.end() ||
        std::find(kHeaderFields.begin(), kHeaderFields.end(), name) != kHeaderFields.end();
    if (!name.empty() && !known) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

template <class T>
std::vector<std::vector<T>> square(T value) {
  return std::vector<std::vector<T>>(kArraySide, std::vector<T>(kArraySide, value));
}

template <class T>
std::vector<std::vector<std::vector<T>>> cube(T value) {
  return std::vector<std::vector<std::vector<T>>>(kArraySide, square(value));
}

// The container's own errors (a missing matrix tag, a pixel code that is not hexadecimal,
// binary data that is not Base64) are its documented answers to damaged blocks.
template <class Read>
void allowingContainerErrors(Read read) {
  try {
    read();
  } catch (const DataXError&) {
  }
}

// Every reader of one tag.
void readTag(TDataXStorage& storage, std::int32_t instance, const std::string& tag) {
  storage.GetTagValueAsString(instance, tag, "default");
  storage.GetTagValueAsInt(instance, tag, -1);
  storage.GetTagValueAsFloat(instance, tag, -1.0f);
  storage.GetTagValueAsBool(instance, tag, true);
  std::int32_t count = 0;
  std::vector<std::string> strings(kArraySide + 1);
  storage.GetTagValueAsStringCollection(instance, tag, "a,b", count, strings);
  std::vector<float> floats(kArraySide + 1);
  storage.GetTagValueAsFloatCollection(instance, tag, "1", count, floats);
  std::vector<std::int32_t> ints(kArraySide + 1);
  storage.GetTagValueAsIntCollection(instance, tag, "1", count, ints);

  TArray2DFloat floatMatrix = square(0.0f);
  storage.GetTagValueAsFloatMatrix(instance, tag, 0.0f, floatMatrix);
  TArray2DString stringMatrix = square(std::string());
  storage.GetTagValueAsStringMatrix(instance, tag, "", stringMatrix);
  TArray2DInt intMatrix = square(std::int32_t{0});
  TArray2DBool boolMatrix = square(false);
  allowingContainerErrors([&] { storage.GetTagValueAsIntMatrix(instance, tag, 0, intMatrix); });
  allowingContainerErrors(
      [&] { storage.GetTagValueAsBoolMatrix(instance, tag, false, boolMatrix); });

  TArray3DFloat floats1 = cube(0.0f), floats2 = cube(0.0f);
  storage.GetTagValueAsSpareMatrix(instance, tag, floats1);
  storage.GetTagValueAsSpareMatrix2F(instance, tag, floats1, floats2);
  TArray3DInt ints1 = cube(std::int32_t{0}), ints2 = cube(std::int32_t{0});
  storage.GetTagValueAsSpareMatrix2I(instance, tag, ints1, ints2);
  TArray3DString texts1 = cube(std::string()), texts2 = texts1, texts3 = texts1;
  storage.GetTagValueAsSpareMatrix1S(instance, tag, texts1);
  storage.GetTagValueAsSpareMatrix3S(instance, tag, "-", texts1, texts2, texts3);

  platform::Bitmap24 bitmap;
  allowingContainerErrors([&] { storage.GetTagValueAsBitmap(instance, tag, bitmap); });
  std::vector<std::uint8_t> bytes;
  allowingContainerErrors([&] { storage.GetTagValueAsBinary(tag, bytes); });
}

void readEverything(const std::string& path, const std::vector<std::string>& names) {
  TDataXStorage storage;
  storage.InitXFileReader(path);
  for (const std::string& element : names) {
    const std::int32_t instances = storage.Collectelements(element);
    for (std::int32_t instance = 0; instance < std::min(instances, kMaxInstances); ++instance) {
      for (const std::string& tag : names) readTag(storage, instance, tag);
    }
  }
}

// The updater reads the file, strips an element and rewrites the header in memory.
void update(const std::string& path, const std::vector<std::string>& names) {
  TDataXStorage storage;
  if (storage.InitXFileUpdater(path) != 1) return;
  if (!names.empty()) storage.StripElements(names.front());
  storage.InitNewElement("added");
  storage.AddTagAsInt("value", 1);
  storage.FinalizeElement();
  std::vector<std::string> lines;
  storage.FinalizeXDataFile2List(lines);
  requireThat(!lines.empty() && lines.back() == "</KLIMORAX_Datafile>",
              "an updated container does not end with its closing root line");
}

}  // namespace

void fuzzContainerReader(FuzzInput input) {
  const std::string path = FuzzInputFile::write("input.zml", input).string();
  const std::vector<std::string> names = namesIn(input);
  try {
    TDataXStorage().GetDataXFileMetadata(path);
    readEverything(path, names);
    update(path, names);
  } catch (const platform::IoError&) {
    // a file that cannot be loaded
  }
}

}  // namespace drovelin::fuzz
