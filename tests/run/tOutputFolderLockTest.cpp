#include "run/tOutputFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "run/tOutputFolderPolicy.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

std::string thisProcess() {
  std::array<char, 256> host{};
  gethostname(host.data(), host.size() - 1);
  return "process " + std::to_string(getpid()) + " on " + host.data();
}

// Two runs into one folder once both wrote their arrivals into one list and both ended well.
TEST(tOutputFolderLock, ASecondLockIsRefusedNamingTheProcessThatHoldsTheFolder) {
  ScratchDir dir;
  const fs::path folder = dir.file("trajectory");
  const tOutputFolderLock first(folder);
  try {
    const tOutputFolderLock second(folder);
    FAIL() << "locked twice";
  } catch (const tOutputFolderRefused& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "the output folder " + folder.string() +
                                               " is in use by the run of " + thisProcess() +
                                               "; a folder takes one run at a time");
  }
}

TEST(tOutputFolderLock, ReleasingFreesTheFolderAndLeavesNoFile) {
  ScratchDir dir;
  const fs::path folder = dir.file("trajectory");
  fs::create_directories(folder);
  std::optional<tOutputFolderLock> first(std::in_place, folder);
  EXPECT_TRUE(fs::exists(folder / tOutputFolderLock::kFileName));
  first.reset();
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_NO_THROW(tOutputFolderLock{folder});
}

// A run refused before it wrote anything leaves no trace of its claim.
TEST(tOutputFolderLock, AFolderItCreatedGoesWhenNothingWasWrittenThere) {
  ScratchDir dir;
  const fs::path folder = dir.file("new/trajectory");
  std::optional<tOutputFolderLock> empty(std::in_place, folder);
  EXPECT_TRUE(fs::is_directory(folder));
  empty.reset();
  EXPECT_FALSE(fs::exists(folder));

  std::optional<tOutputFolderLock> written(std::in_place, folder);
  std::ofstream(folder / "logFile.log") << "a run";
  written.reset();
  EXPECT_TRUE(fs::exists(folder / "logFile.log"));
}

// A process killed while it ran leaves its lock file; the file system released its lock.
TEST(tOutputFolderLock, TheLockFileOfADeadProcessIsTakenOver) {
  ScratchDir dir;
  const fs::path folder = dir.file("trajectory");
  fs::create_directories(folder);
  std::ofstream(folder / tOutputFolderLock::kFileName) << "process 4000000 on elsewhere\n";
  const tOutputFolderLock lock(folder);
  EXPECT_EQ(readBytes(folder / tOutputFolderLock::kFileName), thisProcess() + "\n");
}

}  // namespace
}  // namespace drovelin
