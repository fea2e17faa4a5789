#include "platform/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/IoError.h"
#include "support/ScratchDir.h"

namespace drovelin::platform {
namespace {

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
  writer.write("new ");
  writer.write("text");
  writer.commit();
  EXPECT_EQ(dir.read("f"), "new text");
  EXPECT_EQ(filesIn(dir.root()), 1u);
}

TEST(AtomicFileWriter, WritingAfterCommitIsAnError) {
  ScratchDir dir;
  AtomicFileWriter writer(dir.path("f"));
  writer.commit();
  EXPECT_THROW(writer.write("late"), IoError);
  EXPECT_EQ(dir.read("f"), "");
}

}  // namespace
}  // namespace drovelin::platform
