#include "run/tRunFileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "output/tParticleListFile.h"
#include "run/RunFixture.h"

namespace drovelin {
namespace {

using Names = std::vector<std::string>;

// A model whose particles all arrive in their first sub-step, for a run of three intervals.
test::RunModel threeIntervalModel() {
  return test::RunModel(test::uniformHeader(8, 8, 6), test::risingOverEmitters,
                        tDetector{6.0, 10.0, 6.0, 10.0, 4.0, 8.0}, 10);
}

Names sorted(Names aNames) {
  std::sort(aNames.begin(), aNames.end());
  return aNames;
}

Names namesForeseen(const TZDXFile& aHeader, std::int32_t aInterval, std::int32_t aDuration) {
  Names names;
  tRunFileNames::forEachName(aHeader, aInterval, aDuration, [&](const std::string& aName) {
    names.push_back(aName);
    return true;
  });
  return sorted(names);
}

struct SettingsCase {
  const char* name;
  platform::FormatSettings settings;
};

void PrintTo(const SettingsCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class FileNames : public testing::TestWithParam<SettingsCase> {};

// The names foreseen before a run are those the run writes, in the settings the process starts
// with, which the first outputs switch to their own, and in those same settings.
TEST_P(FileNames, ForeseenBeforeTheRunAreThoseItWrites) {
  test::FormatSettingsGuard settings(GetParam().settings);
  test::RunModel model = threeIntervalModel();
  const Names foreseen = namesForeseen(model.header(), 600, 1800);
  tRunMonitor monitor;
  tSimulationLoop loop(model.manager(), model.outputDir(), &model.channel, nullptr, &monitor);
  loop.startCalculation_batch(600, 1800, true);

  EXPECT_EQ(foreseen, model.outputFiles());
  EXPECT_EQ(foreseen.size(), 1u + 3u * 5u);
  Names recorded;
  for (const auto& file : monitor.files.written()) {
    EXPECT_EQ(file.parent_path(), model.outputDir());
    recorded.push_back(file.filename().string());
  }
  EXPECT_EQ(sorted(recorded), foreseen) << "each file recorded once";
  EXPECT_EQ(monitor.files.lastTextOutput()->filename().string(),
            "canyon_2018-06-21 5.30.00 AM_packed.xml");
}

INSTANTIATE_TEST_SUITE_P(
    RunFileNames, FileNames,
    testing::Values(SettingsCase{"NeutralSettings", platform::FormatSettings{}},
                    SettingsCase{"OutputSettings", platform::FormatSettings::usEnglishOutput()},
                    SettingsCase{"DayFirstSettings", test::dayFirstSettings()}),
    [](const auto& info) { return std::string(info.param.name); });

// A model's project name goes into every file name; one with a path separator once failed the
// run at its first file, after the whole first pass.
TEST(RunFileNames, AProjectNameFileNamesCannotHoldIsWrittenWithDots) {
  test::RunModel model(test::uniformHeader(8, 8, 6), test::risingOverEmitters,
                       tDetector{6.0, 10.0, 6.0, 10.0, 4.0, 8.0}, 10, "street/north: 2");
  const Names foreseen = namesForeseen(model.header(), 600, 600);
  model.loop().startCalculation_batch(600, 600, true);
  EXPECT_EQ(foreseen, model.outputFiles());
  EXPECT_EQ(std::count_if(foreseen.begin(), foreseen.end(),
                          [](const std::string& aName) {
                            return aName.find("street.north. 2") != std::string::npos;
                          }),
            5)
      << testing::PrintToString(foreseen);
}

// A particle list an earlier run left under a name this run writes is replaced at the run's
// first write, not added to; within the run the passes of an interval still share it.
TEST(RunFileNames, ARunsListReplacesAnEarlierRunsListOfTheSameName) {
  test::RunModel model = threeIntervalModel();
  const std::string list =
      tRunFileNames::particleList("canyon", tSimulationLoop::batchStartTime(model.header()));
  const std::string earlierRecord = "0;1;1;1;an earlier run's record";
  std::ofstream(model.outputDir() / list) << tParticleListFile::kHeaderLine << "\r\n"
                                          << earlierRecord << "\r\n";
  model.loop().setBatchSize(5);
  model.loop().startCalculation_batch(600, 600, false);

  const std::vector<std::string> lines = model.lines(list);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), earlierRecord), 0);
  // Two passes of five particles, each with its header line and its arrivals.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(tParticleListFile::kHeaderLine)), 2);
  EXPECT_EQ(lines.size(), 2u + 10u);
}

}  // namespace
}  // namespace drovelin
