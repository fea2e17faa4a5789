/*
 * Tests removeStaleTemporaryFiles, which deletes the hidden temporary files left by writers whose
 * process is no longer running and returns the paths it removed. It judges each file by the
 * process id in its name. The second test uses a real AtomicFileWriter to show that its temporary
 * file follows this naming. That file is kept while its process lives and removed once the id
 * names an ended process.
 */
#include "platform/StaleTemporaryFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "support/ScratchDir.h"

namespace drovelin::platform {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended: a child that exits at once, waited for.
long endedProcessId() {
  // The child is reaped by waitpid, so on return its id names no running process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<long>(child);
}

// A removed name starts with a dot and has .tmp-, a process id, a dash and a digit counter,
// optionally followed by one extension. A file is kept when its counter is missing or holds
// letters, when an extra dash precedes the id, when no target name precedes the marker, or when
// the name is visible. The id of this running process also keeps the file.
TEST(StaleTemporaryFiles, RemovesOnlyTheWriterFilesOfEndedProcesses) {
  ScratchDir dir;
  const std::string ended = std::to_string(endedProcessId());
  const std::string running = std::to_string(getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".ParticleList_x.tmp-" + ended + "-0.csv", true},
      {".logFile.tmp-" + ended + "-17.log", true},
      {".a.tmp-1.tmp-" + ended + "-2.nc", true},  // the target's own name may hold the marker
      {".out.tmp-" + ended + "-3", true},         // a target without extension
      {".busy.tmp-" + running + "-0.xml", false},
      {"ParticleList_x.csv", false},
      {"visible.tmp-" + ended + "-0", false},
      {".x.tmp-" + ended, false},
      {".x.tmp-" + ended + "-", false},
      {".x.tmp-" + ended + "-1a", false},
      {".x.tmp-" + ended + "-1a.csv", false},
      {".x.tmp--" + ended + "-1", false},
      {".tmp-" + ended + "-1", false},
  };
  for (const auto& c : cases) dir.write(c.name, "partial");
  // A directory with a matching name must survive, since only files are removed.
  fs::create_directory(dir.file(".folder.tmp-" + ended + "-0"));

  std::vector<fs::path> expected;
  for (const auto& c : cases) {
    if (c.removed) expected.push_back(dir.file(c.name));
  }
  std::vector<fs::path> removed = removeStaleTemporaryFiles(dir.root());
  std::sort(removed.begin(), removed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  // Each file is also checked on disk, so a file removed without being reported, or reported
  // without being removed, is caught.
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.file(".folder.tmp-" + ended + "-0")));
}

TEST(StaleTemporaryFiles, KeepsTheFileOfAWriterAtWorkAndRemovesItOnceItsProcessHasEnded) {
  ScratchDir dir;
  AtomicFileWriter writer(dir.file("out_packed.xml"));
  writer.write("partial");
  // While the writer has not committed, its temporary file is the folder's only entry.
  ASSERT_EQ(dir.names().size(), 1u);
  const std::string ownName = dir.names().front();
  EXPECT_TRUE(removeStaleTemporaryFiles(dir.root()).empty()) << ownName;

  // The same file as a writer of an ended process would have left it.
  const std::string ownMark = "tmp-" + std::to_string(getpid()) + "-";
  // The running id in the writer's name is swapped for an ended one, which turns the live file
  // into an orphan of the same form.
  std::string orphan = ownName;
  orphan.replace(orphan.find(ownMark), ownMark.size(),
                 "tmp-" + std::to_string(endedProcessId()) + "-");
  fs::rename(dir.file(ownName), dir.file(orphan));
  EXPECT_EQ(removeStaleTemporaryFiles(dir.root()), std::vector<fs::path>{dir.file(orphan)});
  EXPECT_TRUE(dir.names().empty());
}

TEST(StaleTemporaryFiles, AFolderThatDoesNotExistHasNone) {
  ScratchDir dir;
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(removeStaleTemporaryFiles(dir.file("missing")).empty());
}

}  // namespace
}  // namespace drovelin::platform
