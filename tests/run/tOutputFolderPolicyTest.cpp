/*
 * Checks each mode of tOutputFolderPolicy against a folder state. Each case fills a scratch folder
 * with the files it lists and applies the policy for a fixed header and a run of 600 s intervals
 * over 1200 s. It then expects either a refusal whose text follows the folder's path, or the names
 * the run would replace. Every case ends by checking that each file present beforehand still
 * exists, so apply reports or refuses but removes nothing here.
 */
#include "run/tOutputFolderPolicy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "run/tRunSettings.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using Mode = tOutputFolderPolicy::tMode;
using Names = std::vector<std::string>;

// The names a run of two 600 s intervals on a model of 21 June 2018, 06:00, writes, in the
// output conventions.
const Names kRunFiles = {"logFile.log",
                         "ParticleList_2018-06-21 6.00.00 AM_p.csv",
                         "p_2018-06-21 5.50.00 AM_packed.xml",
                         "VirtPart_p_2018-06-21 5.50.00 AM.ZDX",
                         "VirtPart_p_2018-06-21 5.50.00 AM.ZDT",
                         "VirtPart_p_2018-06-21 5.50.00 AM.nc",
                         "ParticleList_2018-06-21 5.50.00 AM_p.csv"};

// One case per mode and folder state; refusal and replaced are exclusive, since a case with a
// refusal never compares replaced.
struct PolicyCase {
  const char* name;
  Mode mode;
  Names present;                       // files in the folder before the run; none: no folder
  std::optional<std::string> refusal;  // what the refusal says after the folder's path
  Names replaced;                      // otherwise what the run says it replaces
};

// Lets test listings show the case's name instead of its bytes.
void PrintTo(const PolicyCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class OutputFolderPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(OutputFolderPolicy, RefusesOrNamesWhatTheRunReplaces) {
  // Sets the format settings the expected names are written in, with times such as "5.50.00 AM".
  test::FormatSettingsGuard format(platform::FormatSettings::usEnglishOutput());
  const PolicyCase& c = GetParam();
  ScratchDir dir;
  const fs::path folder = dir.file("trajectory");
  // The folder is created only when the case lists files, so an empty list tests a folder that
  // does not exist, which every mode accepts here.
  if (!c.present.empty()) fs::create_directories(folder);
  for (const std::string& name : c.present) std::ofstream(folder / name) << "earlier";
  TZDXFile header;
  // The date, time and project name go into the names the run would write, such as "p_2018-06-21
  // 5.50.00 AM_packed.xml".
  header.simdate = "21.06.2018";
  header.simtime = "06:00:00";
  header.projectname = "p";
  tRunSettings settings;
  settings.outputInterval = 600;
  settings.duration = 1200;

  const tOutputFolderPolicy policy(c.mode);
  if (c.refusal) {
    try {
      policy.apply(folder, header, settings);
      FAIL() << "not refused";
    } catch (const tOutputFolderRefused& refusal) {
      // Each refusal text begins with "the output folder" and the path; the case holds only what
      // follows.
      EXPECT_EQ(refusal.what(), "the output folder " + folder.string() + *c.refusal);
    }
  } else {
    // The names come back in byte order, capitals first: "ParticleList…" and "VirtPart…" come
    // before "logFile.log". "notes.txt" is never among them, because the run does not write it.
    EXPECT_EQ(policy.apply(folder, header, settings), c.replaced);
  }
  // The files must survive both a refusal and a report of what would be replaced.
  for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

// Refusals name at most five files in byte order and count the rest: the seven files of kRunFiles
// give five names and "and 2 more". Under RequireEmpty the run's own lock file,
// ".drovelin-run.lock", still counts as an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Modes, OutputFolderPolicy,
    testing::Values(
        PolicyCase{"RefuseNoFolder", Mode::Refuse, {}, std::nullopt, {}},
        PolicyCase{"RefuseOthersFiles", Mode::Refuse, {"notes.txt"}, std::nullopt, {}},
        PolicyCase{"RefuseAnEarlierLog",
                   Mode::Refuse,
                   {"logFile.log", "notes.txt"},
                   " holds 1 file(s) of an earlier run that this run would replace: logFile.log; "
                   "give --overwrite to replace them, or --output-dir DIR to write elsewhere",
                   {}},
        PolicyCase{"RefuseAWholeEarlierRun",
                   Mode::Refuse,
                   kRunFiles,
                   " holds 7 file(s) of an earlier run that this run would replace: "
                   "ParticleList_2018-06-21 5.50.00 AM_p.csv, ParticleList_2018-06-21 6.00.00 "
                   "AM_p.csv, VirtPart_p_2018-06-21 5.50.00 AM.ZDT, VirtPart_p_2018-06-21 5.50.00 "
                   "AM.ZDX, VirtPart_p_2018-06-21 5.50.00 AM.nc and 2 more; give --overwrite to "
                   "replace them, or --output-dir DIR to write elsewhere",
                   {}},
        // Intervals and projects this run does not write go as well: left beside its outputs
        // they would pass for part of its run.
        PolicyCase{"ReplaceNamesEveryOutputOfTheEarlierRunOnly",
                   Mode::Replace,
                   {"logFile.log", "notes.txt", "p_2018-06-21 5.50.00 AM_packed.xml",
                    "ParticleList_2018-06-21 5.30.00 AM_p.csv",
                    "q_2018-06-21 5.00.00 AM_packed.xml", "VirtPart_q_2018-06-21 5.00.00 AM.nc"},
                   std::nullopt,
                   {"ParticleList_2018-06-21 5.30.00 AM_p.csv",
                    "VirtPart_q_2018-06-21 5.00.00 AM.nc", "logFile.log",
                    "p_2018-06-21 5.50.00 AM_packed.xml", "q_2018-06-21 5.00.00 AM_packed.xml"}},
        PolicyCase{"RequireEmptyNoFolder", Mode::RequireEmpty, {}, std::nullopt, {}},
        PolicyCase{"RequireEmptyTheRunsOwnLock",
                   Mode::RequireEmpty,
                   {".drovelin-run.lock"},
                   std::nullopt,
                   {}},
        PolicyCase{"RequireEmptyOthersFiles",
                   Mode::RequireEmpty,
                   {"notes.txt"},
                   " already holds 1 file(s): notes.txt; a run of a batch writes only into an "
                   "empty folder, so that it never adds to other outputs",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin
