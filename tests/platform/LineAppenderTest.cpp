/*
 * Tests LineAppender, which appends to an existing text file. Before writing, it cuts a torn last
 * line, meaning one not closed by CR LF. After a failed write, the file holds only whole lines.
 * Each case works in a ScratchDir of its own. A FileSizeLimit makes the system refuse writes past
 * a given size, so the failure path can be reached.
 */
#include "platform/LineAppender.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/IoError.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

namespace drovelin::platform {
namespace {

TEST(LineAppender, CutsATornLastLineBeforeAppending) {
  const std::string longTornLine(200000, 'x');  // beyond one read of the file's tail
  // kept is what must remain of before once the torn tail is cut; a CR without its LF counts as
  // torn, and the appended line always follows kept.
  const struct {
    const char* name;
    std::string before;
    std::string kept;
  } cases[] = {
      {"WholeLines", "a;b\r\nc;d\r\n", "a;b\r\nc;d\r\n"},
      {"TornRecord", "a;b\r\nc;", "a;b\r\n"},
      {"TornBetweenCarriageReturnAndLineFeed", "a;b\r\nc;d\r", "a;b\r\n"},
      {"OnlyATornLine", "c;", ""},
      {"Empty", "", ""},
      {"LongTornLine", "a;b\r\n" + longTornLine, "a;b\r\n"},
      {"LongWholeLineThenTorn", longTornLine + "\r\nc", longTornLine + "\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("list.csv", c.before);
    LineAppender file(dir.file("list.csv"));
    file.write("e;f\r\n");
    file.commit();
    EXPECT_TRUE(dir.read("list.csv") == c.kept + "e;f\r\n") << c.name;
  }
}

TEST(LineAppender, AFailedWriteKeepsTheWholeLinesAndNamesTheFile) {
  ScratchDir dir;
  const std::string before = "header\r\n";
  dir.write("list.csv", before);
  const std::string block = "1;aaaa\r\n2;bbbb\r\n3;cccc\r\n";
  std::string problem;
  {
    LineAppender file(dir.file("list.csv"));
    try {
      // Room for the first block and the first line and a half of the second.
      const FileSizeLimit limit(before.size() + block.size() + 12);
      file.write(block);
      // This write runs out of room in its second line, so only the first line of the second block
      // may stay in the file and the half line after it must go.
      file.write(block);
      FAIL() << "no error";
    } catch (const IoError& error) {
      problem = error.what();
    }
  }
  // The message names the file and carries the system's own text for the size limit.
  EXPECT_NE(problem.find("list.csv"), std::string::npos) << problem;
  EXPECT_NE(problem.find("File too large"), std::string::npos) << problem;
  EXPECT_EQ(dir.read("list.csv"), before + block + "1;aaaa\r\n");
}

TEST(LineAppender, AMissingFileIsAnErrorNamingIt) {
  ScratchDir dir;
  try {
    // The constructor itself throws for a file that does not exist.
    LineAppender file(dir.file("none.csv"));
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.path(), dir.file("none.csv"));
  }
  // Opening the missing file created nothing in the folder.
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace drovelin::platform
