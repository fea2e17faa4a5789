/*
 * Tests loading and saving text files. loadTextFile picks the encoding from a byte order mark, or
 * Windows-1252 without one, and splits lines at CR LF, LF or CR. saveTextFile ends every line with
 * CR LF and falls back to UTF-8 with a mark when a line has no Windows-1252 form.
 * writeFileAtomically replaces a file whole or leaves it as it was. Several tests count the
 * folder's entries to show that no temporary file remains.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/IoError.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

namespace drovelin::platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Each test works in a folder of its own.
class TextFileTest : public testing::Test, protected ScratchDir {};

// CR LF, LF and CR each make one break, so LF CR and CR CR LF each make two breaks with an empty
// line between. A final break adds no empty line, so a lone CR LF is one empty line and an empty
// file has none.
TEST_F(TextFileTest, SplitsAtEveryKindOfLineEnd) {
  const struct {
    const char* bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"", {}},
      {"\r\n", {""}},
      {"only", {"only"}},
  };
  for (const auto& c : cases) {
    write("lines.txt", c.bytes);
    EXPECT_EQ(loadTextFile(file("lines.txt")).lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

// Without a mark, every byte is read as Windows-1252, including bytes with no printable character,
// as the second case shows. The UTF-16 strings are built with an explicit length because they hold
// zero bytes. A unit that cannot be decoded becomes U+FFFD, as the last case expects.
TEST_F(TextFileTest, DetectsTheEncodingByItsByteOrderMark) {
  const struct {
    std::string bytes;
    TextEncoding encoding;
    Lines lines;
  } cases[] = {
      {"Gr\xFC\xDF\x65 \x80\r\nx", TextEncoding::Windows1252, {"Grüße €", "x"}},
      {"\x81\x8D\x9F", TextEncoding::Windows1252, {"\u0081\u008D\u0178"}},
      {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\x65\r\n", TextEncoding::Utf8Bom, {"Grüße"}},
      {std::string("\xFF\xFE"
                   "a\0\xAC\x20\r\0\n\0"
                   "b\0=\xD8\x00\xDE",
                   16),
       TextEncoding::Utf16LE,
       {"a€", "b😀"}},
      {std::string("\xFE\xFF\0a\x20\xAC\0\n\xD8=\xDE\x00", 12), TextEncoding::Utf16BE, {"a€", "😀"}},
      {std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       TextEncoding::Utf16LE,
       {"\uFFFDa"}},
  };
  for (const auto& c : cases) {
    write("encoded.txt", c.bytes);
    const TextFileContent content = loadTextFile(file("encoded.txt"));
    EXPECT_EQ(content.encoding, c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(content.lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

// Every line, the last included, ends with CR LF, and each encoding but Windows-1252 starts with
// its mark. Loading the result back must find the same lines and the same encoding.
TEST_F(TextFileTest, SavesEveryLineWithCrLfInTheChosenEncoding) {
  const Lines lines = {"Grüße €", "", "end"};
  const struct {
    TextEncoding encoding;
    std::string bytes;
  } cases[] = {
      {TextEncoding::Windows1252, "Gr\xFC\xDF\x65 \x80\r\n\r\nend\r\n"},
      {TextEncoding::Utf8Bom, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\r\n\r\nend\r\n"},
      {TextEncoding::Utf16LE,
       std::string("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20\r\0\n\0\r\0\n\0e\0n\0d\0\r\0\n\0",
                   34)},
      {TextEncoding::Utf16BE,
       std::string("\xFE\xFF\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC\0\r\0\n\0\r\0\n\0e\0n\0d\0\r\0\n",
                   34)},
  };
  for (const auto& c : cases) {
    saveTextFile(file("saved.txt"), lines, c.encoding);
    EXPECT_EQ(readBytes(file("saved.txt")), c.bytes) << static_cast<int>(c.encoding);
    const TextFileContent back = loadTextFile(file("saved.txt"));
    EXPECT_EQ(back.lines, lines);
    EXPECT_EQ(back.encoding, c.encoding);
  }
}

// Saving without an encoding uses Windows-1252 when every line fits it, as the next test shows.
// One character outside it here sends the whole file, plain first line included, to UTF-8 with a
// mark.
TEST_F(TextFileTest, TextOutsideTheCodePageIsSavedAsUtf8WithByteOrderMark) {
  const Lines lines = {"plain", "Ωmega 😀 and €"};
  saveTextFile(file("wide.txt"), lines);
  EXPECT_TRUE(readBytes(file("wide.txt")).starts_with("\xEF\xBB\xBFplain\r\n"));
  const TextFileContent back = loadTextFile(file("wide.txt"));
  EXPECT_EQ(back.lines, lines);
  EXPECT_EQ(back.encoding, TextEncoding::Utf8Bom);
}

// Bytes 1 to 255 except CR and LF are followed by one CR LF. A load and a save with the default
// encoding must give back the same bytes, so every byte maps to a character and back.
TEST_F(TextFileTest, EveryWindows1252ByteSurvivesALoadAndSave) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') all += static_cast<char>(byte);
  }
  all += "\r\n";
  write("all.txt", all);
  saveTextFile(file("copy.txt"), loadTextFile(file("all.txt")).lines);
  EXPECT_EQ(readBytes(file("copy.txt")), all);
}

// ok is preset to the opposite of the expected value, so the call must set it in both directions.
// A character with no byte, U+0080 among them, becomes '?' and clears ok. So does a broken UTF-8
// sequence.
TEST(Windows1252Conversion, ReportsCharactersWithoutAPlace) {
  const struct {
    const char* utf8;
    const char* bytes;
    bool ok;
  } cases[] = {
      {"abc", "abc", true},   {"é€", "\xE9\x80", true}, {"Ω", "?", false},
      {"\u0080", "?", false}, {"\xC3", "?", false},     {"ŸŒ", "\x9F\x8C", true},
  };
  for (const auto& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(utf8ToWindows1252(c.utf8, &ok), c.bytes) << c.utf8;
    EXPECT_EQ(ok, c.ok) << c.utf8;
  }
}

TEST_F(TextFileTest, LoadingAMissingFileNamesThePath) {
  const fs::path missing = file("missing.txt");
  try {
    loadTextFile(missing);
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.path(), missing);
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
  }
  // A folder given in place of a file fails with IoError too.
  EXPECT_THROW(loadTextFile(root()), IoError);
}

TEST_F(TextFileTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  write("target.txt", "old content that is longer");
  // The longer old content must be gone entirely, not overwritten in part.
  writeFileAtomically(file("target.txt"), "new");
  EXPECT_EQ(readBytes(file("target.txt")), "new");
  writeFileAtomically(file("fresh.txt"), "");
  EXPECT_TRUE(fs::exists(file("fresh.txt")));
  // Writing an empty text still creates the file. Exactly the two targets remain, with no
  // temporary beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2);
}

TEST_F(TextFileTest, AFailedWriteThrowsAndLeavesTheOldFileIntact) {
  write("plain", "a regular file");
  write("keep.txt", "old");
  fs::create_directory(file("folder"));
  // Each target fails at a different step: the parent is a file, the parent does not exist, or the
  // target is a folder. Each error names the target and the system's reason.
  const struct {
    fs::path target;
    const char* problem;
  } cases[] = {
      {file("plain") / "below.txt", "Not a directory"},
      {file("no-such-folder") / "x.txt", "No such file"},
      {file("folder"), "Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      writeFileAtomically(c.target, "new");
      FAIL() << "no error for " << c.target;
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), c.target);
      EXPECT_NE(std::string(error.what()).find(c.target.string()), std::string::npos);
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(readBytes(file("plain")), "a regular file");
  EXPECT_EQ(readBytes(file("keep.txt")), "old");
  EXPECT_TRUE(fs::is_empty(file("folder")));
  // The folder still holds only its three entries, so no failed write left a temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 3);
}

// A file-size limit makes the write itself fail half-way, after the temporary file exists.
TEST_F(TextFileTest, AWriteFailingHalfWayLeavesTheOldFileAndNoTemporary) {
  write("target.txt", "old");
  std::string problem;
  try {
    // The limit holds only for this scope. Its 16 bytes stop the 1000-byte write part-way.
    const FileSizeLimit limit(16);
    writeFileAtomically(file("target.txt"), std::string(1000, 'x'));
  } catch (const IoError& error) {
    problem = error.what();
  }
  EXPECT_NE(problem.find("File too large"), std::string::npos) << problem;
  EXPECT_EQ(readBytes(file("target.txt")), "old");
  // Only the target remains, so the temporary file was removed after the failure.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace drovelin::platform
