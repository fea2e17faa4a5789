/*
 * Tests the two ways of replacing a file only once its new bytes are complete. AtomicFileWriter
 * collects written bytes and changes the target only on commit. writeThroughTemporaryPath hands a
 * callback a temporary path in the target's folder and moves the result onto the target after the
 * callback returns. Afterwards the folder must hold just the target, whether the work was
 * committed, abandoned or failed.
 */
#include "platform/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/IoError.h"
#include "support/ScratchDir.h"

namespace drovelin::platform {
namespace {

// Counts the entries in a folder, to show that no temporary file is left beside the target.
std::size_t filesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFileWriter, TargetChangesOnlyOnCommit) {
  ScratchDir dir;
  dir.write("f", "old");
  {
    AtomicFileWriter writer(dir.path("f"));
    writer.write("new");
  }
  EXPECT_EQ(dir.read("f"), "old");
  EXPECT_EQ(filesIn(dir.root()), 1u) << "the abandoned temporary file is removed";

  AtomicFileWriter writer(dir.path("f"));
  // Successive writes are joined in order, giving "new text".
  writer.write("new ");
  writer.write("text");
  writer.commit();
  EXPECT_EQ(dir.read("f"), "new text");
  EXPECT_EQ(filesIn(dir.root()), 1u);
}

TEST(AtomicFileWriter, WritingAfterCommitIsAnError) {
  ScratchDir dir;
  AtomicFileWriter writer(dir.path("f"));
  // Committing with nothing written creates an empty target.
  writer.commit();
  EXPECT_THROW(writer.write("late"), IoError);
  EXPECT_EQ(dir.read("f"), "");
}

// Libraries that open files by name write to the temporary path handed to them.
void writeByName(const std::filesystem::path& aPath, const std::string& aBytes) {
  // Opens by name with truncation, so it replaces whatever already sits at the path.
  std::ofstream(aPath, std::ios::binary | std::ios::trunc) << aBytes;
}

TEST(WriteThroughTemporaryPath, TheTargetAppearsOnlyWhenTheWriterReturns) {
  ScratchDir dir;
  dir.write("f", "old");
  writeThroughTemporaryPath(dir.file("f"), [&](const std::filesystem::path& aTemporary) {
    EXPECT_EQ(aTemporary.parent_path(), dir.root());
    // While the callback runs, the target still holds its old bytes.
    EXPECT_EQ(dir.read("f"), "old");
    writeByName(aTemporary, "new");
  });
  EXPECT_EQ(dir.read("f"), "new");
  EXPECT_EQ(filesIn(dir.root()), 1u);
}

TEST(WriteThroughTemporaryPath, AFailingWriterLeavesTheTargetAndNoTemporaryFile) {
  ScratchDir dir;
  dir.write("f", "old");
  // The callback's exception reaches the caller unchanged as runtime_error, and the half-written
  // temporary file is dropped.
  EXPECT_THROW(writeThroughTemporaryPath(dir.file("f"),
                                         [](const std::filesystem::path& aTemporary) {
                                           writeByName(aTemporary, "half");
                                           throw std::runtime_error("the library failed");
                                         }),
               std::runtime_error);
  EXPECT_EQ(dir.read("f"), "old");
  EXPECT_EQ(filesIn(dir.root()), 1u);
}

TEST(WriteThroughTemporaryPath, AMissingFolderIsAnErrorNamingTheTarget) {
  ScratchDir dir;
  bool called = false;
  try {
    // The missing folder is reported before the callback is called, so called stays false and the
    // message names the target path.
    writeThroughTemporaryPath(dir.file("missing/f.nc"),
                              [&](const std::filesystem::path&) { called = true; });
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("missing/f.nc"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace drovelin::platform
