/*
 * Exercises how TDataXStorage reads container files. GetDataXFileMetadata checks the root line and
 * the header, reporting through state(). InitXFileReader then opens a file, Collectelements
 * indexes the instances of one element name, and the typed Get calls look tags up by instance
 * index; they rely on this open, collect, read order. The fixture writes files with containerLines
 * and elementE into a scratch folder and reuses one storage per test. Parameterised suites cover
 * legacy headers, value trimming, lenient number parsing, comma collections and hostile files that
 * must come back with a definite answer. ReadFromStream and GetNextTagData are tested as the
 * line-level access beneath.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/UDataXStorage.h"
#include "platform/IoError.h"
#include "tests/container/ContainerTestSupport.h"

namespace drovelin {
namespace {

using testing::containerLines;

// An element "E" holding the given tag lines.
std::vector<std::string> elementE(const std::vector<std::string>& tags) {
  // The indentation matches the layout the writer is expected to produce.
  std::vector<std::string> body = {"  <E>"};
  body.insert(body.end(), tags.begin(), tags.end());
  body.push_back("  </E>");
  return body;
}

class DataXReaderTest : public ::testing::Test {
 protected:
  // Opens a container whose only data element "E" holds the given tag lines, collects it.
  TDataXStorage& openElement(const std::vector<std::string>& tags) {
    // Every call writes the same name, e.zml; each test gets a new fixture, so there is one call
    // per test.
    const std::string path = dir_.writeLines("e.zml", containerLines(elementE(tags)));
    // EXPECT, not ASSERT, so the storage is still returned and the failure is reported by the
    // caller's checks.
    EXPECT_EQ(storage_.InitXFileReader(path), 1);
    EXPECT_EQ(storage_.Collectelements("E"), 1);
    return storage_;
  }

  ScratchDir dir_;
  TDataXStorage storage_;
};

// --- metadata and root line -------------------------------------------------------------------

struct MetadataCase {
  // Used as the test name suffix.
  std::string name;
  std::vector<std::string> lines;
  // The expected value of state() after the metadata call: 0 for a readable header, negative
  // otherwise.
  std::int32_t state;
  // The expected filetype; empty whenever the file is refused.
  std::string contentInfo;
};

class MetadataTest : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(MetadataTest, ChecksRootLineAndHeader) {
  ScratchDir dir;
  const std::string path = dir.writeLines("m.zml", GetParam().lines);
  TDataXStorage storage;
  // A separate storage per case, so state() reflects only this call.
  const TDataXInfo info = storage.GetDataXFileMetadata(path);
  EXPECT_EQ(storage.state(), GetParam().state);
  EXPECT_EQ(info.ContentInfo, GetParam().contentInfo);
}

std::vector<std::string> withFirstLine(const std::string& first) {
  // The header's filetype is "Kind", so a refused root line shows up as an empty ContentInfo.
  auto lines = containerLines({"  <E>", "     <a> 1 </a>", "  </E>"}, "Kind");
  lines.front() = first;
  return lines;
}

// Root matching ignores case, accepts a "zml " prefix and ignores text after the bracket; a
// four-line file gives -1, and a second header block gives -3 even though the first is valid.
INSTANTIATE_TEST_SUITE_P(
    Files, MetadataTest,
    ::testing::Values(
        MetadataCase{"Standard", withFirstLine("<KLIMORAX_Datafile>"), 0, "Kind"},
        MetadataCase{"ZmlPrefixAnyCase", withFirstLine("<zml klimorax_datafile>"), 0, "Kind"},
        MetadataCase{"TrailingTextIgnored", withFirstLine("<KLIMORAX_DATAFILE> v2"), 0, "Kind"},
        MetadataCase{"WrongRoot", withFirstLine("<KLIMORAX_Data>"), -2, ""},
        MetadataCase{"FourLines", {"<KLIMORAX_Datafile>", "<a>1</a>", "<b>2</b>", "</x>"}, -1, ""},
        MetadataCase{"TwoHeaders",
                     containerLines({"<Header>", "<filetype>B</filetype>", "</Header>"}), -3, ""}),
    [](const auto& info) { return info.param.name; });

TEST(MetadataTest, MissingFileGivesStateMinusOne) {
  ScratchDir dir;
  TDataXStorage storage;
  // A missing file gives the same -1 as the four-line file, so state() alone cannot tell the two
  // apart.
  EXPECT_EQ(storage.GetDataXFileMetadata(dir.file("none.zml")).ContentInfo, "");
  EXPECT_EQ(storage.state(), -1);
}

TEST(MetadataTest, ReadsEveryHeaderField) {
  ScratchDir dir;
  // An empty body: only the root line, the header and the closing line.
  const std::string path = dir.writeLines("h.zml", containerLines({}, "ParticleDispersionInput"));
  TDataXStorage storage;
  const TDataXInfo info = storage.GetDataXFileMetadata(path);
  EXPECT_EQ(info.ContentInfo, "ParticleDispersionInput");
  // Version, EncryptionLevel and CheckSum come back as numbers; the revision date stays text as
  // written.
  EXPECT_EQ(info.Version, 3);
  EXPECT_EQ(info.RevisionDate, "2024-05-01 10:00:00");
  EXPECT_EQ(info.Remark, "note");
  EXPECT_EQ(info.EncryptionLevel, 2);
  EXPECT_EQ(info.CheckSum, 0);
  EXPECT_EQ(storage.state(), 0);
}

// Old files carry the header fields right after the root line, without "<Header>".
struct LegacyCase {
  std::string name;
  std::vector<std::string> fields;
  std::int32_t encryptionLevel;
};

class LegacyHeaderTest : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyHeaderTest, WrapsFieldLinesIntoHeader) {
  // The old layout has no "<Header>" and "</Header>"; the field lines follow the root line
  // directly.
  std::vector<std::string> lines = {"<KLIMORAX_Datafile>"};
  lines.insert(lines.end(), GetParam().fields.begin(), GetParam().fields.end());
  lines.insert(lines.end(), {"  <E>", "     <a> 7 </a>", "  </E>", "</KLIMORAX_Datafile>"});
  ScratchDir dir;
  const std::string path = dir.writeLines("legacy.zml", lines);

  TDataXStorage storage;
  const TDataXInfo info = storage.GetDataXFileMetadata(path);
  EXPECT_EQ(info.ContentInfo, "OldKind");
  EXPECT_EQ(info.Version, 4);
  EXPECT_EQ(info.RevisionDate, "01.02.2003");
  EXPECT_EQ(info.Remark, "old");
  // Without an encryptionlevel line the level is 0.
  EXPECT_EQ(info.EncryptionLevel, GetParam().encryptionLevel);

  // The same legacy file also opens for data reading, so the header wrapping does not shift the
  // element index.
  ASSERT_EQ(storage.InitXFileReader(path), 1);
  ASSERT_EQ(storage.Collectelements("E"), 1);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "a", 0), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LegacyHeaderTest,
    ::testing::Values(LegacyCase{"FiveFields",
                                 {"<filetype>OldKind</filetype>", "<version>4</version>",
                                  "<revisiondate>01.02.2003</revisiondate>", "<remark>old</remark>",
                                  "<encryptionlevel>5</encryptionlevel>"},
                                 5},
                      LegacyCase{
                          "FourFields",
                          {"<filetype>OldKind</filetype>", "<version>4</version>",
                           "<revisiondate>01.02.2003</revisiondate>", "<remark>old</remark>"},
                          0}),
    [](const auto& info) { return info.param.name; });

// --- opening and collecting --------------------------------------------------------------------

TEST_F(DataXReaderTest, MissingFileIsMinusOneAndUnreadableFileRaises) {
  // A missing file gives -1 without raising, and state() stays 0, so state() is not set by
  // InitXFileReader.
  EXPECT_EQ(storage_.InitXFileReader(dir_.file("missing.zml")), -1);
  EXPECT_EQ(storage_.state(), 0);
  // After a failed open there is nothing to collect, which gives -1 as well.
  EXPECT_EQ(storage_.Collectelements("E"), -1);
  // A folder exists but is no readable file.
  EXPECT_THROW(storage_.InitXFileReader(dir_.file("")), platform::IoError);
}

TEST_F(DataXReaderTest, MandatoryElementRaisesWithFixedMessage) {
  // Opened directly, not through openElement, so the path is known for matching the message.
  const std::string path = dir_.writeLines("f.zml", containerLines(elementE({"<a> 1 </a>"})));
  ASSERT_EQ(storage_.InitXFileReader(path), 1);
  // An absent element gives 0 while the mandatory flag is off.
  EXPECT_EQ(storage_.Collectelements("Other"), 0);
  storage_.SetElementMandatory(true);
  try {
    storage_.Collectelements("Other");
    FAIL() << "no error raised";
  } catch (const DataXError& error) {
    // The parts of the message are joined with "\r", and the file path is embedded verbatim.
    EXPECT_EQ(std::string(error.what()),
              "Exception: Missing ZML-Element\rTrying to get mandatory element <Other> from file " +
                  path +
                  "\rTag not found. This file is corrupted and reading will result in unexpected "
                  "results");
  }
  // With the flag on, a present element still collects normally.
  EXPECT_EQ(storage_.Collectelements("E"), 1);
  ASSERT_EQ(storage_.InitXFileReader(path), 1);  // opening resets the flag
  EXPECT_EQ(storage_.Collectelements("Other"), 0);
}

TEST_F(DataXReaderTest, InstancesInFileOrderAndOutOfRangeIndexGivesDefaults) {
  // Two E instances with an F between them; F does not count toward E's numbering.
  const std::string path = dir_.writeLines(
      "two.zml",
      containerLines({"  <E>", "     <v> first </v>", "  </E>", "  <F>", "     <v> other </v>",
                      "  </F>", "  <E>", "     <v> second </v>", "     <n> 5 </n>", "  </E>"}));
  ASSERT_EQ(storage_.InitXFileReader(path), 1);
  ASSERT_EQ(storage_.Collectelements("E"), 2);
  EXPECT_EQ(storage_.GetTagValueAsString(0, "v", "-"), "first");
  EXPECT_EQ(storage_.GetTagValueAsString(1, "v", "-"), "second");
  // Instance 2 does not exist, so the default is returned without an error.
  EXPECT_EQ(storage_.GetTagValueAsString(2, "v", "-"), "-");
  EXPECT_EQ(storage_.GetTagValueAsInt(2, "n", 9), 9);
  EXPECT_EQ(storage_.GetTagValueAsInt(0, "n", 9), 9);  // instance 0 lacks it
  // Element names are matched case-sensitively, unlike string tag lookups.
  EXPECT_EQ(storage_.Collectelements("e"), 0);         // element names keep their case
}

TEST_F(DataXReaderTest, OneHundredTagsAtMostTheLastReplacingTheHundredth) {
  std::vector<std::string> tags;
  // 105 tags, each holding its own number.
  for (int t = 1; t <= 105; ++t) {
    tags.push_back("     <t" + std::to_string(t) + "> " + std::to_string(t) + " </t" +
                   std::to_string(t) + ">");
  }
  TDataXStorage& storage = openElement(tags);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "t1", -1), 1);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "t99", -1), 99);
  // The hundredth slot is overwritten by each later tag in turn, so t100 to t104 are lost and t105
  // remains.
  EXPECT_EQ(storage.GetTagValueAsInt(0, "t100", -1), -1);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "t104", -1), -1);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "t105", -1), 105);
}

// The header counts as one of the 20000 elements an index holds; later ones are not read.
TEST_F(DataXReaderTest, ElementsBeyondTheTwentyThousandthAreNotIndexed) {
  std::vector<std::string> body;
  // One instance per slot; together with the header this is one more element than an index holds.
  for (int e = 0; e < TDataXStorage::kMaxElements; ++e) {
    body.insert(body.end(), {"  <A>", "     <n> " + std::to_string(e) + " </n>", "  </A>"});
  }
  body.insert(body.end(), {"  <Last>", "     <n> 1 </n>", "  </Last>"});
  ASSERT_EQ(storage_.InitXFileReader(dir_.writeLines("many.zml", containerLines(body))), 1);
  // The header takes one slot, leaving kMaxElements - 1 instances of A.
  ASSERT_EQ(storage_.Collectelements("A"), TDataXStorage::kMaxElements - 1);
  // The last indexed instance; its n equals its index because the loop numbered the instances from
  // 0.
  EXPECT_EQ(storage_.GetTagValueAsInt(19998, "n", -1), 19998);
  // "Last" lies past the full index, so it is not found at all.
  EXPECT_EQ(storage_.Collectelements("Last"), 0);
}

TEST_F(DataXReaderTest, ValueOverSeveralLinesIsJoinedWithoutSeparator) {
  // The value starts on the tag's line and ends on the closing line two lines later.
  TDataXStorage& storage =
      openElement({"     <long> abc", "def", "ghi </long>", "     <after> 1 </after>"});
  // " abc" + "def" + "ghi " are joined directly and only the outer blanks are trimmed.
  EXPECT_EQ(storage.GetTagValueAsString(0, "long", ""), "abcdefghi");
  // The tag after a multi-line value is still indexed.
  EXPECT_EQ(storage.GetTagValueAsInt(0, "after", 0), 1);
}

// --- value text and lookup ---------------------------------------------------------------------

struct TrimCase {
  std::string name;
  std::string between;  // the text between the opening and the closing tag
  std::string expected;
};

class ValueTrimTest : public DataXReaderTest, public ::testing::WithParamInterface<TrimCase> {};

// Outer blanks are removed first, then one enclosing pair of quotes; an empty result gives the
// default.
TEST_P(ValueTrimTest, TrimsBlanksThenQuotes) {
  TDataXStorage& storage = openElement({"     <v>" + GetParam().between + "</v>"});
  EXPECT_EQ(storage.GetTagValueAsString(0, "v", "default"), GetParam().expected);
}

// Blanks inside quotes and tabs survive, "" gives the default, and the value runs to the last
// closing tag on its line, keeping "</b>" inside it.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTrimTest,
    ::testing::Values(TrimCase{"QuotedWithBlanks", "   \"My run\"   ", "My run"},
                      TrimCase{"Nothing", "", "default"}, TrimCase{"OnlyBlanks", "   ", "default"},
                      TrimCase{"OnlyQuotes", " \"\" ", "default"},
                      TrimCase{"BlanksInsideQuotesStay", "\" a \"", " a "},
                      TrimCase{"TabsStay", "\tx\t", "\tx\t"},
                      TrimCase{"LastClosingCounts", " a</b> c ", "a</b> c"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataXReaderTest, StringLookupIgnoresCaseNumberLookupDoesNot) {
  TDataXStorage& storage =
      openElement({"     <title> Run A </title>", "     <nr_xdata> 4 </nr_xdata>"});
  // String lookups ignore the case of the tag name.
  EXPECT_EQ(storage.GetTagValueAsString(0, "TITLE", ""), "Run A");
  // Number lookups do not, so "NR_XDATA" falls back to the default.
  EXPECT_EQ(storage.GetTagValueAsInt(0, "NR_XDATA", -1), -1);
  EXPECT_EQ(storage.GetTagValueAsInt(0, "nr_xdata", -1), 4);
  EXPECT_FLOAT_EQ(storage.GetTagValueAsFloat(0, "NR_XDATA", -1.0f), -1.0f);
  // "Title" is not found for bools either: "Run A" would parse as false, so the default true shows
  // that the lookup missed.
  EXPECT_TRUE(storage.GetTagValueAsBool(0, "Title", true));
}

// Selects which typed getter a ParseCase uses.
enum class ReadAs { Int, Float, Bool };

struct ParseCase {
  std::string name;
  std::string value;
  ReadAs as;
  // Held as a double so one field serves all three readers; Bool cases treat any nonzero value as
  // true.
  double expected;
};

class LenientParseTest : public DataXReaderTest, public ::testing::WithParamInterface<ParseCase> {};

// A found tag is always parsed, never replaced by the default (99 or true here).
TEST_P(LenientParseTest, ParsesLeadingPart) {
  // The value is padded with blanks, which are trimmed before parsing.
  TDataXStorage& storage = openElement({"     <v> " + GetParam().value + " </v>"});
  switch (GetParam().as) {
    case ReadAs::Int:
      EXPECT_EQ(storage.GetTagValueAsInt(0, "v", 99), GetParam().expected);
      break;
    case ReadAs::Float:
      EXPECT_FLOAT_EQ(storage.GetTagValueAsFloat(0, "v", 99.0f), GetParam().expected);
      break;
    case ReadAs::Bool:
      EXPECT_EQ(storage.GetTagValueAsBool(0, "v", true), GetParam().expected != 0);
      break;
  }
}

// Ints stop at the first character that is not part of an integer (12.7 gives 12, -3x gives -3)
// and "$1F" is read as hex 31; a comma ends a float; only values equal to 1 read as true, so "2",
// "true" and "" are false.
INSTANTIATE_TEST_SUITE_P(Values, LenientParseTest,
                         ::testing::Values(ParseCase{"IntOfDecimal", "12.7", ReadAs::Int, 12},
                                           ParseCase{"IntOfText", "abc", ReadAs::Int, 0},
                                           ParseCase{"IntOfEmpty", "", ReadAs::Int, 0},
                                           ParseCase{"IntHex", "$1F", ReadAs::Int, 31},
                                           ParseCase{"IntNegative", "-3x", ReadAs::Int, -3},
                                           ParseCase{"FloatCommaEndsNumber", "1,5", ReadAs::Float,
                                                     1},
                                           ParseCase{"FloatExponent", "2.5e2", ReadAs::Float, 250},
                                           ParseCase{"FloatOfText", "n/a", ReadAs::Float, 0},
                                           ParseCase{"BoolOne", "1", ReadAs::Bool, 1},
                                           ParseCase{"BoolOneDecimal", "1.0", ReadAs::Bool, 1},
                                           ParseCase{"BoolTwo", "2", ReadAs::Bool, 0},
                                           ParseCase{"BoolWord", "true", ReadAs::Bool, 0},
                                           ParseCase{"BoolEmpty", "", ReadAs::Bool, 0}),
                         [](const auto& info) { return info.param.name; });

// --- collections -------------------------------------------------------------------------------

struct CollectionCase {
  // Used as the test name suffix.
  std::string name;
  std::string value;
  // The size of the caller's vector, which caps the number of items stored.
  std::size_t slots;
  std::vector<std::string> expected;
};

class CollectionTest : public DataXReaderTest,
                       public ::testing::WithParamInterface<CollectionCase> {};

TEST_P(CollectionTest, SplitsAtCommasIntoCallersSlots) {
  TDataXStorage& storage = openElement({"     <c>" + GetParam().value + "</c>"});
  // Slots start as "unset" to show which ones were written.
  std::vector<std::string> items(GetParam().slots, "unset");
  // Starts at -5 so a count left unset is detected.
  std::int32_t count = -5;
  storage.GetTagValueAsStringCollection(0, "c", "", count, items);
  // The count is the number of items stored, at most the number of slots.
  ASSERT_EQ(count, static_cast<std::int32_t>(GetParam().expected.size()));
  for (std::size_t i = 0; i < GetParam().expected.size(); ++i) {
    EXPECT_EQ(items[i], GetParam().expected[i]) << "item " << i;
  }
  // Slots past the stored items are left as they were.
  for (std::size_t i = GetParam().expected.size(); i < items.size(); ++i) {
    EXPECT_EQ(items[i], "unset") << "slot " << i << " was written";
  }
}

// Four items into two slots give a count of 2; " a , b " loses only its outer blanks before
// splitting; a trailing comma yields an empty last item; doubled quotes inside quotes become one
// quote, and the comma there does not split.
INSTANTIATE_TEST_SUITE_P(
    Values, CollectionTest,
    ::testing::Values(
        CollectionCase{"EmptyItem", "1.5,2.5,,4", 10, {"1.5", "2.5", "", "4"}},
        CollectionCase{"TwoSlots", "1.5,2.5,,4", 2, {"1.5", "2.5"}},
        CollectionCase{"InnerBlanksKept", " a , b ", 5, {"a ", " b"}},
        CollectionCase{"TrailingComma", "a,", 5, {"a", ""}}, CollectionCase{"Empty", "", 5, {}},
        CollectionCase{"QuotedWithCommaAndQuote", "a,\"x,\"\"y\"\"\",b", 5, {"a", "x,\"y\"", "b"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataXReaderTest, NumberCollectionsParseEachItemLeniently) {
  TDataXStorage& storage = openElement({"     <c> 1.5,2.5,,4 </c>"});
  std::vector<float> floats(6, -1.0f);
  std::int32_t count = 0;
  storage.GetTagValueAsFloatCollection(0, "c", "", count, floats);
  // The empty third item still counts, so there are four items.
  EXPECT_EQ(count, 4);
  // The empty item parses as 0, and the slots past the fourth keep their -1.
  EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.5f, 0.0f, 4.0f, -1.0f, -1.0f}));

  std::vector<std::int32_t> ints(4, -1);
  storage.GetTagValueAsIntCollection(0, "c", "", count, ints);
  // Int items stop at the decimal point: 1.5 gives 1 and 2.5 gives 2.
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 0, 4}));

  // A missing tag takes the default text "7,8" and splits it exactly like a value.
  storage.GetTagValueAsIntCollection(0, "missing", "7,8", count, ints);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(ints[1], 8);
}

TEST_F(DataXReaderTest, CollectionOfMissingInstanceLeavesCountAndArray) {
  // One instance only, so instance 1 does not exist.
  TDataXStorage& storage = openElement({"     <c> 1,2 </c>"});
  std::vector<std::int32_t> ints(3, -1);
  std::int32_t count = -5;
  storage.GetTagValueAsIntCollection(1, "c", "9", count, ints);
  // A missing instance writes neither the count nor the array and does not use the default "9",
  // unlike a missing tag.
  EXPECT_EQ(count, -5);
  EXPECT_EQ(ints, (std::vector<std::int32_t>(3, -1)));
}

// --- stream access -----------------------------------------------------------------------------

TEST_F(DataXReaderTest, ReadFromStreamStopsAtTheEnd) {
  const std::string path =
      dir_.writeLines("s.zml", {"<KLIMORAX_Datafile>", "</KLIMORAX_Datafile>"});
  ASSERT_EQ(storage_.InitXFileReader(path), 1);
  EXPECT_EQ(storage_.ReadFromStream(), "<KLIMORAX_Datafile>");
  EXPECT_EQ(storage_.ReadFromStream(), "</KLIMORAX_Datafile>");
  // Past the end, empty strings are returned, and this repeats.
  EXPECT_EQ(storage_.ReadFromStream(), "");
  EXPECT_EQ(storage_.ReadFromStream(), "");
  // The stream has been read to its end, so there is nothing left to index.
  EXPECT_EQ(storage_.Collectelements("KLIMORAX_Datafile"), -2);  // nothing to index
}

TEST_F(DataXReaderTest, GetNextTagDataReadsOnlyWhileReading) {
  // Before any file is opened, an empty record is returned.
  EXPECT_EQ(storage_.GetNextTagData().Tag, "");
  const std::string path = dir_.writeLines("s.zml", containerLines(elementE({"     <a> 1 </a>"})));
  ASSERT_EQ(storage_.InitXFileReader(path), 1);
  // The two reads move past the lines before the first header field.
  storage_.ReadFromStream();  // root line
  storage_.ReadFromStream();  // "<Header>"
  const TDataXData filetype = storage_.GetNextTagData();
  EXPECT_EQ(filetype.Tag, "filetype");
  // Data holds the trimmed text between the tags.
  EXPECT_EQ(filetype.Data, "TestFile");
  // A single-line tag like this is reported with TagType 1.
  EXPECT_EQ(filetype.TagType, 1);
  // Each call advances to the next tag line.
  EXPECT_EQ(storage_.GetNextTagData().Tag, "version");
}

// --- hostile input -----------------------------------------------------------------------------

struct HostileCase {
  // Used as the test name suffix.
  std::string name;
  std::vector<std::string> body;  // lines after the header; the closing root line is left out
  // False drops the closing root line, so the file ends inside the body.
  bool closeRoot;
  std::string element;
  // The number of instances Collectelements must report.
  std::int32_t instances;
  std::string tag;
  std::string value;  // of `tag` in instance 0, "-" when absent
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

// Every one of these must come back promptly with a definite answer.
TEST_P(HostileInputTest, ReadsWithoutCrashOrHang) {
  auto lines = containerLines(GetParam().body);
  // Removes the closing root line that containerLines appended.
  if (!GetParam().closeRoot) lines.pop_back();
  ScratchDir dir;
  const std::string path = dir.writeLines("h.zml", lines);
  TDataXStorage storage;
  ASSERT_EQ(storage.InitXFileReader(path), 1);
  ASSERT_EQ(storage.Collectelements(GetParam().element), GetParam().instances);
  EXPECT_EQ(storage.GetTagValueAsString(0, GetParam().tag, "-"), GetParam().value);
}

// Broken dimensions, unterminated blocks and malformed lines still leave the neighbouring tag "a"
// readable; a truncated final value keeps its own line's text "never closed" without the next
// line.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileInputTest,
    ::testing::Values(
        // A plain tag with attributes never finds its closing text and takes the rest.
        HostileCase{"AttributesOnPlainTag",
                    {"  <E>", "     <note lang=en> hi </note>", "     <a> 1 </a>", "  </E>",
                     "  <F>", "     <b> 2 </b>", "  </F>"},
                    true,
                    "F",
                    0,
                    "b",
                    "-"},
        HostileCase{"MatrixWithoutRows",
                    {"  <E>", "     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"0\">", "     </m>",
                     "     <a> 1 </a>", "  </E>"},
                    true,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"MatrixNegativeRows",
                    {"  <E>", "     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"-7\">", "     </m>",
                     "     <a> 1 </a>", "  </E>"},
                    true,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"MatrixHugeRows",
                    {"  <E>", "     <a> 1 </a>",
                     "     <m type=\"matrix-data\" dataI=\"2\" dataJ=\"2147483647\">", "     1,2",
                     "     </m>", "  </E>"},
                    true,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"BitmapHugeHeight",
                    {"  <E>", "     <a> 1 </a>",
                     "     <p type=\"bitmap\" width=\"9\" height=\"2147483647\" "
                     "rle_compression=\"0\">",
                     "  </E>"},
                    true,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"SparseNeverClosed",
                    {"  <E>", "     <a> 1 </a>",
                     "     <s type=\"sparematrix-3D\" defaultValue=\"0\">", "     1,0,0,5"},
                    false,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"LineWithoutClosingBracket",
                    {"  <E>", "     <a> 1 </a>", "     <broken value", "  </E>"},
                    true,
                    "E",
                    1,
                    "a",
                    "1"},
        HostileCase{"TruncatedInsideValue",
                    {"  <E>", "     <a> 1 </a>", "     <b> never closed", "cut off"},
                    false,
                    "E",
                    1,
                    "b",
                    "never closed"},
        // A stray closing line opens an element of its own that never closes.
        HostileCase{"StrayClosingLine",
                    {"  </E>", "  <E>", "     <a> 1 </a>", "  </E>"},
                    true,
                    "E",
                    0,
                    "a",
                    "-"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace drovelin
