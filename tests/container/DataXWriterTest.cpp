/*
 * Exercises TDataXStorage as a writer, an updater and an element stripper, checking the exact
 * CRLF-separated lines it produces and the status codes and notices each call returns. A writer is
 * used in a fixed order: SetDataXFileMetadata, InitXFileWriter, then InitNewElement, AddTagAs* and
 * FinalizeElement for each element, and finally FinalizeXDataFile or FinalizeXDataFile2List. Most
 * results are checked by reading the output back through a second TDataXStorage in reader mode, so
 * writer and reader formats are tested together. Parameterised suites pin down the exact line each
 * tag type produces and each misuse case of FinalizeElement.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "container/UDataXStorage.h"
#include "platform/IoError.h"
#include "tests/container/ContainerTestSupport.h"

namespace drovelin {
namespace {

using testing::containerLines;
using testing::NoticeCapture;
using testing::readCrLfLines;

constexpr std::size_t kFirstBodyLine = 9;  // after the root line and the eight header lines

// Version 1 and encryption level 2 reappear verbatim as the fourth and eighth lines of every
// header these tests write.
TDataXInfo metadata(const std::string& contentInfo) {
  TDataXInfo info;
  info.ContentInfo = contentInfo;
  info.Version = 1;
  info.EncryptionLevel = 2;
  return info;
}

// The lines of a new container holding one element "E" with whatever `addTags` stages.
std::vector<std::string> writtenLines(const std::function<void(TDataXStorage&)>& addTags) {
  // The path is passed only to open the writer; the lines under test come from
  // FinalizeXDataFile2List, not from reading any file back.
  TDataXStorage writer;
  writer.SetDataXFileMetadata(metadata("Test"));
  EXPECT_EQ(writer.InitXFileWriter("unused.zml"), 1);
  writer.InitNewElement("E");
  addTags(writer);
  EXPECT_EQ(writer.FinalizeElement(), 0);
  std::vector<std::string> lines;
  writer.FinalizeXDataFile2List(lines);
  return lines;
}

// A written file has 13 lines: the root line, eight header lines, one element with one tag (three
// lines), and the closing root line.
TEST(DataXWriterTest, NewFileHasThirteenLinesEndingInCrLf) {
  ScratchDir dir;
  const std::string path = dir.file("project.tra");
  TDataXStorage writer;
  writer.SetDataXFileMetadata(metadata("ParticleDispersionInput"));
  // InitXFileWriter returns 1 on success and the writer then reports state 2; after
  // FinalizeXDataFile the state is back to 0.
  ASSERT_EQ(writer.InitXFileWriter(path), 1);
  EXPECT_EQ(writer.state(), 2);
  writer.InitNewElement("DetectorInfo");
  EXPECT_EQ(writer.AddTagAsFloat("xMin", 10.0f), 1);
  ASSERT_EQ(writer.FinalizeElement(), 0);
  writer.FinalizeXDataFile();
  EXPECT_EQ(writer.state(), 0);

  const std::string bytes = readBytes(path);
  // 22 bytes is the closing root tag (20 characters) plus CR and LF, so the file must end with
  // exactly one CRLF and no extra blank line.
  ASSERT_GE(bytes.size(), 22u);
  EXPECT_EQ(bytes.substr(bytes.size() - 22), "</KLIMORAX_Datafile>\r\n");
  const auto lines = readCrLfLines(path);
  ASSERT_EQ(lines.size(), 13u);
  const std::vector<std::string> expected = {"<KLIMORAX_Datafile>",
                                             "<Header>",
                                             "<filetype>ParticleDispersionInput</filetype>",
                                             "<version>1</version>",
                                             "",  // revision date, checked below
                                             "<remark></remark>",
                                             "<checksum>0</checksum>",
                                             "<encryptionlevel>2</encryptionlevel>",
                                             "</Header>",
                                             "  <DetectorInfo>",
                                             "     <xMin> 10.00000 </xMin>",
                                             "  </DetectorInfo>",
                                             "</KLIMORAX_Datafile>"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The revision date line varies from run to run, so it is skipped here and checked only by its
    // shape below.
    if (i == 4) continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    // No CR or LF may remain inside a split line, which proves every line ended in a CRLF pair
    // rather than a lone CR or LF.
    EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos) << "line " << i;
  }
  EXPECT_TRUE(lines[4].starts_with("<revisiondate>")) << lines[4];
  EXPECT_TRUE(lines[4].ends_with("</revisiondate>")) << lines[4];
  // The date must be non-empty: the line is longer than the bare open and close tags.
  EXPECT_GT(lines[4].size(), std::string("<revisiondate></revisiondate>").size());

  TDataXStorage reader;
  // GetDataXFileMetadata works on a fresh object that has not been opened as a reader.
  EXPECT_EQ(reader.GetDataXFileMetadata(path).ContentInfo, "ParticleDispersionInput");
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  // Collectelements returns how many elements carry the name; the tag getters then take an index
  // into that set and a default.
  ASSERT_EQ(reader.Collectelements("DetectorInfo"), 1);
  EXPECT_FLOAT_EQ(reader.GetTagValueAsFloat(0, "xMin", 0.0f), 10.0f);
}

// Each case names a test, stages tags through `add`, and gives the one tag line expected inside
// element "E".
struct TagLineCase {
  std::string name;
  std::function<void(TDataXStorage&)> add;
  std::string line;
};

class TagLineTest : public ::testing::TestWithParam<TagLineCase> {};

TEST_P(TagLineTest, WritesExactLine) {
  const auto lines = writtenLines(GetParam().add);
  // 13 lines means exactly one tag line was written, which sits just after the element's opening
  // line at index kFirstBodyLine.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[kFirstBodyLine + 1], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TagLineTest,
    ::testing::Values(
        TagLineCase{"StringBracketsReplaced", [](auto& w) { w.AddTagAsString("s", "a<b>c"); },
                    "     <s> a[b]c </s>"},
        TagLineCase{"StringKeepsBlanksAndQuotes", [](auto& w) { w.AddTagAsString("s", " \"q\" "); },
                    "     <s>  \"q\"  </s>"},
        TagLineCase{"FloatZero", [](auto& w) { w.AddTagAsFloat("x", 0.0f); },
                    "     <x> 0.00000 </x>"},
        TagLineCase{"FloatTen", [](auto& w) { w.AddTagAsFloat("x", 10.0f); },
                    "     <x> 10.00000 </x>"},
        TagLineCase{"FloatHalf", [](auto& w) { w.AddTagAsFloat("x", 2.5f); },
                    "     <x> 2.50000 </x>"},
        TagLineCase{"FloatNegativeTenth", [](auto& w) { w.AddTagAsFloat("x", -0.1f); },
                    "     <x> -0.10000 </x>"},
        TagLineCase{"FloatLarge", [](auto& w) { w.AddTagAsFloat("x", 1234567.0f); },
                    "     <x> 1234567.00000 </x>"},
        TagLineCase{"IntNegative", [](auto& w) { w.AddTagAsInt("n", -42); }, "     <n> -42 </n>"},
        TagLineCase{"BoolTrue", [](auto& w) { w.AddTagAsBool("b", true); }, "     <b> 1 </b>"},
        TagLineCase{"BoolFalse", [](auto& w) { w.AddTagAsBool("b", false); }, "     <b> 0 </b>"},
        TagLineCase{"FloatCollection",
                    [](auto& w) {
                      // Only the first `count` values are written, so 9.0 is dropped; items are
                      // joined by commas with no spaces.
                      w.AddTagAsFloatCollection("s", 3, {1.0f, 2.5f, 3.0f, 9.0f});
                    },
                    "     <s> 1.00000,2.50000,3.00000 </s>"},
        TagLineCase{"EmptyFloatCollection",
                    [](auto& w) { w.AddTagAsFloatCollection("s", 0, {1.0f}); }, "     <s>  </s>"},
        TagLineCase{"IntCollection",
                    [](auto& w) {
                      w.AddTagAsIntCollection("s", 2, {-1, 20});
                    },
                    "     <s> -1,20 </s>"},
        TagLineCase{"StringCollectionVerbatim",
                    [](auto& w) {
                      // Unlike AddTagAsString, the string collection keeps angle brackets
                      // verbatim.
                      w.AddTagAsStringCollection("s", 2, {"a (m)", "b<c>"});
                    },
                    "     <s> a (m),b<c> </s>"},
        TagLineCase{"ClosingTagUsesFirstToken", [](auto& w) { w.AddTagAsInt("n unit=m", 3); },
                    "     <n unit=m> 3 </n>"}),
    [](const auto& info) { return info.param.name; });

// AddTag* returns the staged tag count, and an element holds at most 100 tags: the 101st call
// still returns 100 and overwrites the 100th slot.
TEST(DataXWriterTest, HundredAndFirstTagReplacesTheHundredth) {
  std::vector<std::int32_t> results;
  const auto lines = writtenLines([&results](TDataXStorage& w) {
    for (int t = 1; t <= 101; ++t) results.push_back(w.AddTagAsInt(fmt::format("t{}", t), t));
  });
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[99], 100);
  EXPECT_EQ(results[100], 100);
  // 12 frame lines plus 100 tag lines gives 112 lines; index kFirstBodyLine + 100 is the hundredth
  // tag line, which now holds t101 where t100 was.
  ASSERT_EQ(lines.size(), 13u + 99u);
  EXPECT_EQ(lines[kFirstBodyLine + 99], "     <t99> 99 </t99>");
  EXPECT_EQ(lines[kFirstBodyLine + 100], "     <t101> 101 </t101>");
  EXPECT_EQ(lines[kFirstBodyLine + 101], "  </E>");
}

// A tag before InitNewElement, or after a plain FinalizeElement has closed the element, is refused
// with -1 and raises no notice.
TEST(DataXWriterTest, TagsWithoutOpenElementAreRefusedSilently) {
  NoticeCapture notices;
  TDataXStorage writer;
  writer.SetDataXFileMetadata(metadata("Test"));
  ASSERT_EQ(writer.InitXFileWriter("unused.zml"), 1);
  EXPECT_EQ(writer.AddTagAsString("a", "x"), -1);
  EXPECT_EQ(writer.AddTagAsFloatCollection("a", 1, {1.0f}), -1);
  writer.InitNewElement("E");
  EXPECT_EQ(writer.AddTagAsString("a", "x"), 1);
  EXPECT_EQ(writer.FinalizeElement(), 0);
  EXPECT_EQ(writer.AddTagAsString("a", "x"), -1);
  EXPECT_TRUE(notices.notices().empty());
}

// Each case runs calls on a fresh writer and gives the expected return value and the exact
// notices, including the case of their prefix.
struct FinalizeCase {
  std::string name;
  std::function<std::int32_t(TDataXStorage&)> run;
  std::int32_t result;
  std::vector<std::string> notices;
};

class FinalizeElementTest : public ::testing::TestWithParam<FinalizeCase> {};

TEST_P(FinalizeElementTest, ReportsMisuse) {
  NoticeCapture notices;
  TDataXStorage writer;
  // NoticeCapture records notices for the length of the test, so the list compared is every notice
  // raised by `run`.
  EXPECT_EQ(GetParam().run(writer), GetParam().result);
  EXPECT_EQ(notices.notices(), GetParam().notices);
}

// Returns InitXFileWriter's status so cases can ignore or check it.
std::int32_t openWriter(TDataXStorage& writer) {
  writer.SetDataXFileMetadata(metadata("Test"));
  return writer.InitXFileWriter("unused.zml");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FinalizeElementTest,
    ::testing::Values(FinalizeCase{"NoOpenElement",
                                   [](auto& w) {
                                     openWriter(w);
                                     return w.FinalizeElement();
                                   },
                                   -1,
                                   {"XFile: No open element to write to file"}},
                      FinalizeCase{"EmptyElementName",
                                   [](auto& w) {
                                     openWriter(w);
                                     w.InitNewElement("E");
                                     w.AddTagAsInt("a", 1);
                                     // An empty name passed to FinalizeElement is treated like
                                     // having no open element, even though one is open with a tag.
                                     return w.FinalizeElement("");
                                   },
                                   -1,
                                   {"XFile: No open element to write to file"}},
                      FinalizeCase{"NotWriting",
                                   [](auto& w) {
                                     // Without InitXFileWriter the writer is not writing, so
                                     // finalizing yields -2 and raises no notice, while tags are
                                     // still staged.
                                     w.InitNewElement("E");
                                     w.AddTagAsInt("a", 1);
                                     return w.FinalizeElement();
                                   },
                                   -2,
                                   {}},
                      FinalizeCase{"NoTags",
                                   [](auto& w) {
                                     // An element with no tags is refused with -3 and a notice
                                     // naming the element.
                                     openWriter(w);
                                     w.InitNewElement("E");
                                     return w.FinalizeElement();
                                   },
                                   -3,
                                   {"XFILE: Element E has no attribute tags"}},
                      FinalizeCase{"NoTagsNamedElement",
                                   [](auto& w) {
                                     openWriter(w);
                                     w.InitNewElement("E");
                                     // When a name is given, the notice uses that name rather than
                                     // the name from InitNewElement.
                                     return w.FinalizeElement("Other");
                                   },
                                   -3,
                                   {"XFILE: Element Other has no attribute tags"}},
                      FinalizeCase{"MissingMetadata",
                                   [](auto& w) { return w.InitXFileWriter("unused.zml"); },
                                   -1,
                                   {"XFILE: You have not specified metadata for the file. Use "
                                    "SetDataXFileMetadata()"}}),
    [](const auto& info) { return info.param.name; });

// A -3 refusal leaves the element open and writes nothing, so a later tag and finalize still
// produce the usual 13-line file.
TEST(DataXWriterTest, EmptyElementStaysOpenAndWritesNothing) {
  NoticeCapture notices;
  std::vector<std::string> lines;
  TDataXStorage writer;
  openWriter(writer);
  writer.InitNewElement("E");
  EXPECT_EQ(writer.FinalizeElement(), -3);
  EXPECT_EQ(writer.AddTagAsInt("a", 1), 1);  // still open
  EXPECT_EQ(writer.FinalizeElement(), 0);
  writer.FinalizeXDataFile2List(lines);
  EXPECT_EQ(lines.size(), 13u);
  EXPECT_EQ(writer.state(), 0);
}

// FinalizeElement with a name writes the staged tags under that name and clears them, but keeps
// the element open for further tags.
TEST(DataXWriterTest, NamedFinalizeKeepsTheOpenElementForMoreTags) {
  std::vector<std::string> lines;
  TDataXStorage writer;
  openWriter(writer);
  writer.InitNewElement("Open");
  writer.AddTagAsInt("a", 1);
  ASSERT_EQ(writer.FinalizeElement("First"), 0);
  // The returned count restarts at 1 because the earlier tags were cleared by the named finalize.
  EXPECT_EQ(writer.AddTagAsInt("b", 2), 1);  // counting starts again
  ASSERT_EQ(writer.FinalizeElement("Second"), 0);
  writer.FinalizeXDataFile2List(lines);
  const std::vector<std::string> body(lines.begin() + kFirstBodyLine, lines.end());
  EXPECT_EQ(body,
            (std::vector<std::string>{"  <First>", "     <a> 1 </a>", "  </First>", "  <Second>",
                                      "     <b> 2 </b>", "  </Second>", "</KLIMORAX_Datafile>"}));
}

// No metadata was set, so opening fails with -1; tags are still accepted, but finalizing returns
// -2 and no file appears on disk.
TEST(DataXWriterTest, ClosedWriterWritesNoFile) {
  ScratchDir dir;
  NoticeCapture notices;
  TDataXStorage writer;
  EXPECT_EQ(writer.InitXFileWriter(dir.file("x.zml")), -1);
  writer.InitNewElement("E");
  EXPECT_EQ(writer.AddTagAsInt("a", 1), 1);
  EXPECT_EQ(writer.FinalizeElement(), -2);
  writer.FinalizeXDataFile();
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.zml")));
}

TEST(DataXWriterTest, ReaderObjectIsNotWrittenBack) {
  ScratchDir dir;
  // The file comes from the support helper with an empty body list; its bytes are kept to compare
  // after finalizing.
  const std::string path = dir.writeLines("r.zml", containerLines({}));
  const std::string before = readBytes(path);
  TDataXStorage reader;
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  // Finalizing a reader leaves the file's bytes exactly as they were.
  reader.FinalizeXDataFile();
  EXPECT_EQ(readBytes(path), before);
}

TEST(DataXWriterTest, WriteFailureRaisesAndKeepsWritingState) {
  ScratchDir dir;
  TDataXStorage writer;
  openWriter(writer);
  // A second InitXFileWriter on an open writer succeeds and switches to the new path; the folder
  // does not exist, so the failure appears only at save time.
  ASSERT_EQ(writer.InitXFileWriter(dir.file("no/such/folder/x.zml")), 1);
  writer.InitNewElement("E");
  writer.AddTagAsInt("a", 1);
  ASSERT_EQ(writer.FinalizeElement(), 0);
  // The write failure throws platform::IoError, and state stays 2, so the writer remains in
  // writing mode.
  EXPECT_THROW(writer.FinalizeXDataFile(), platform::IoError);
  EXPECT_EQ(writer.state(), 2);
}

TEST(DataXWriterTest, ValuesSurviveARoundTripAsTheReaderTrimsThem) {
  ScratchDir dir;
  const std::string path = dir.file("round.zml");
  TDataXStorage writer;
  openWriter(writer);
  ASSERT_EQ(writer.InitXFileWriter(path), 1);
  writer.InitNewElement("E");
  // The reader trims the outer blanks, and the brackets come back as square brackets, giving
  // "Grüße [1]"; non-ASCII text survives unchanged.
  writer.AddTagAsString("text", "  Grüße <1>  ");
  writer.AddTagAsFloat("f", -1.25f);
  // The largest 32-bit int is written and read back without loss.
  writer.AddTagAsInt("i", 2147483647);
  writer.AddTagAsBool("b", true);
  writer.AddTagAsIntCollection("c", 3, {4, 5, 6});
  ASSERT_EQ(writer.FinalizeElement(), 0);
  writer.FinalizeXDataFile();

  TDataXStorage reader;
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  ASSERT_EQ(reader.Collectelements("E"), 1);
  EXPECT_EQ(reader.GetTagValueAsString(0, "text", ""), "Grüße [1]");
  EXPECT_FLOAT_EQ(reader.GetTagValueAsFloat(0, "f", 0.0f), -1.25f);
  EXPECT_EQ(reader.GetTagValueAsInt(0, "i", 0), 2147483647);
  EXPECT_TRUE(reader.GetTagValueAsBool(0, "b", false));
  // items is sized to three entries before the call; count is passed in but only the items are
  // checked.
  std::vector<std::int32_t> items(3);
  std::int32_t count = 0;
  reader.GetTagValueAsIntCollection(0, "c", "", count, items);
  EXPECT_EQ(items, (std::vector<std::int32_t>{4, 5, 6}));
}

// --- updating ----------------------------------------------------------------------------------

TEST(DataXUpdaterTest, LegacyFileGetsWrappedHeaderAndKeepsItsElements) {
  // The legacy layout has header fields right under the root, with no Header wrapper and no
  // checksum line.
  ScratchDir dir;
  const std::string path = dir.writeLines(
      "legacy.zml", {"<KLIMORAX_Datafile>", "<filetype>OldKind</filetype>", "<version>4</version>",
                     "<revisiondate>01.02.2003</revisiondate>", "<remark>old</remark>",
                     "<encryptionlevel>5</encryptionlevel>", "  <Data>", "     <a> 1 </a>",
                     "  </Data>", "</KLIMORAX_Datafile>"});
  TDataXStorage updater;
  // This metadata is not used: the rewritten header keeps the file's own filetype, version, remark
  // and encryption level.
  updater.SetDataXFileMetadata(metadata("NotUsed"));
  ASSERT_EQ(updater.InitXFileUpdater(path), 1);
  // A successful InitXFileUpdater puts the object in state 3, and new elements are added as with a
  // writer.
  EXPECT_EQ(updater.state(), 3);
  updater.InitNewElement("Added");
  updater.AddTagAsString("b", "two");
  ASSERT_EQ(updater.FinalizeElement(), 0);
  updater.FinalizeXDataFile();

  const auto lines = readCrLfLines(path);
  // 16 lines: nine header lines, the three kept Data lines, the three new Added lines and the
  // closing root line.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "<KLIMORAX_Datafile>");
  EXPECT_EQ(lines[1], "<Header>");
  EXPECT_EQ(lines[2], "<filetype>OldKind</filetype>");
  EXPECT_EQ(lines[3], "<version>4</version>");
  // The revision date is rewritten on save, so the old date must not survive.
  EXPECT_NE(lines[4], "<revisiondate>01.02.2003</revisiondate>");
  EXPECT_EQ(lines[5], "<remark>old</remark>");
  EXPECT_EQ(lines[6], "<checksum>0</checksum>");
  EXPECT_EQ(lines[7], "<encryptionlevel>5</encryptionlevel>");
  EXPECT_EQ(lines[8], "</Header>");
  const std::vector<std::string> body(lines.begin() + 9, lines.end());
  EXPECT_EQ(body,
            (std::vector<std::string>{"  <Data>", "     <a> 1 </a>", "  </Data>", "  <Added>",
                                      "     <b> two </b>", "  </Added>", "</KLIMORAX_Datafile>"}));
}

TEST(DataXUpdaterTest, KeepsTheEncodingTheFileWasLoadedWith) {
  ScratchDir dir;
  // The file starts with these three bytes before the root line; the rewritten file must start
  // with the same prefix.
  std::string bytes = "\xEF\xBB\xBF";
  for (const auto& line : containerLines({"  <E>", "     <a> Grüße </a>", "  </E>"})) {
    bytes += line + "\r\n";
  }
  const std::string path = dir.write("utf8.zml", bytes);
  TDataXStorage updater;
  ASSERT_EQ(updater.InitXFileUpdater(path), 1);
  updater.InitNewElement("F");
  updater.AddTagAsString("b", "ö");
  ASSERT_EQ(updater.FinalizeElement(), 0);
  updater.FinalizeXDataFile();

  // The saved file must keep the prefix and the CRLF line ends it was loaded with.
  EXPECT_TRUE(readBytes(path).starts_with("\xEF\xBB\xBF<KLIMORAX_Datafile>\r\n"));
  TDataXStorage reader;
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  ASSERT_EQ(reader.Collectelements("E"), 1);
  // Both the old and the newly added non-ASCII values must read back intact.
  EXPECT_EQ(reader.GetTagValueAsString(0, "a", ""), "Grüße");
  ASSERT_EQ(reader.Collectelements("F"), 1);
  EXPECT_EQ(reader.GetTagValueAsString(0, "b", ""), "ö");
}

TEST(DataXUpdaterTest, MissingFileIsMinusOne) {
  ScratchDir dir;
  TDataXStorage updater;
  // A missing file fails with -1 and leaves the object in state 0.
  EXPECT_EQ(updater.InitXFileUpdater(dir.file("none.zml")), -1);
  EXPECT_EQ(updater.state(), 0);
}

// --- removing elements -------------------------------------------------------------------------

std::vector<std::string> elementsABAC() {
  // Element A appears twice, split by B, so removal has to find instances that are not next to
  // each other.
  return containerLines({"  <A>", "     <v> a1 </v>", "  </A>", "  <B>", "     <v> b </v>",
                         "  </B>", "  <A>", "     <v> a2 </v>", "  </A>", "  <C>",
                         "     <v> c </v>", "  </C>"});
}

TEST(StripElementsTest, RemovesEveryInstanceAndKeepsTheIndexTrue) {
  ScratchDir dir;
  const std::string path = dir.writeLines("s.zml", elementsABAC());
  TDataXStorage reader;
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  // StripElements returns how many instances it removed; a second call finds none and returns 0.
  EXPECT_EQ(reader.StripElements("A"), 2);
  EXPECT_EQ(reader.StripElements("A"), 0);  // nothing left to remove, nothing else harmed
  // Name matching is case-sensitive, so "a" matches nothing.
  EXPECT_EQ(reader.StripElements("a"), 0);
  // After stripping, later lookups see no A while B and C still give their values, so the element
  // index stays in step with the text.
  EXPECT_EQ(reader.Collectelements("A"), 0);
  ASSERT_EQ(reader.Collectelements("B"), 1);
  EXPECT_EQ(reader.GetTagValueAsString(0, "v", ""), "b");
  ASSERT_EQ(reader.Collectelements("C"), 1);
  EXPECT_EQ(reader.GetTagValueAsString(0, "v", ""), "c");
}

TEST(StripElementsTest, UpdaterSavesTheStrippedText) {
  ScratchDir dir;
  const std::string path = dir.writeLines("s.zml", elementsABAC());
  TDataXStorage updater;
  ASSERT_EQ(updater.InitXFileUpdater(path), 1);
  // Removing B from an updater and saving drops only B's three lines and keeps the others in their
  // original order.
  EXPECT_EQ(updater.StripElements("B"), 1);
  updater.FinalizeXDataFile();
  const auto lines = readCrLfLines(path);
  const std::vector<std::string> body(lines.begin() + kFirstBodyLine, lines.end());
  EXPECT_EQ(body, (std::vector<std::string>{"  <A>", "     <v> a1 </v>", "  </A>", "  <A>",
                                            "     <v> a2 </v>", "  </A>", "  <C>",
                                            "     <v> c </v>", "  </C>", "</KLIMORAX_Datafile>"}));
}

TEST(StripElementsTest, NothingIndexedIsMinusOne) {
  ScratchDir dir;
  const std::string path = dir.writeLines("s.zml", {"<KLIMORAX_Datafile>", "</KLIMORAX_Datafile>"});
  TDataXStorage reader;
  ASSERT_EQ(reader.InitXFileReader(path), 1);
  // A container with no elements at all gives -1, unlike the 0 returned when elements exist but
  // none match.
  EXPECT_EQ(reader.StripElements("A"), -1);
}

}  // namespace
}  // namespace drovelin
