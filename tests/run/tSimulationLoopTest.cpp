/*
 * Drives tSimulationLoop::startCalculation_batch on small synthetic models built by RunModel and
 * checks everything a run leaves behind. That means messages and progress reports on the test
 * channel, the run log, and the output files: particle lists, footprint model data pairs with
 * their NetCDF files, and packed XML text outputs. The cases cover how the duration divides into
 * output intervals and the requested particles into passes, and file naming under different date
 * conventions. They also cover stops requested between passes, identical outputs for one and two
 * threads, and settings or header dates refused before anything is written. The helpers filter
 * output names by prefix and split list records into semicolon fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/tParticleListFile.h"
#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "run/RunFixture.h"
#include "run/tRunStartTime.h"

namespace drovelin {
namespace {

using test::RunModel;
using Lines = std::vector<std::string>;

// A line of 54 dashes separates stages in the run's messages; the frames below are 65 asterisks
// around the end of the main loop in the messages, and 54 around the run log's closing summary.
const std::string kSeparator(54, '-');
const std::string kFrame65(65, '*');
const std::string kFrame54(54, '*');

// An interior detector box low above the ground of a 10 x 10 x 6 grid of 2 m cells.
const tDetector kLowBox{8.0, 12.0, 8.0, 12.0, 1.0, 4.0};
// A detector box in the middle of an 8 x 8 x 6 grid.
const tDetector kMiddleBox{6.0, 10.0, 6.0, 10.0, 4.0, 8.0};

// In the runs below, every particle released in this model reaches the target within one 600 s
// interval, as the release counts test checks.
RunModel risingModel(std::int64_t aParticles) {
  return RunModel(test::uniformHeader(8, 8, 6), test::risingOverEmitters, kMiddleBox, aParticles);
}

// Over the 10 s intervals the arrival test uses, this model brings some particles down and keeps
// some aloft.
RunModel mixedModel(std::int64_t aParticles) {
  return RunModel(test::uniformHeader(10, 10, 6), test::windOverEmittingGround, kLowBox,
                  aParticles);
}

bool startsWith(const std::string& aText, const std::string& aPrefix) {
  // rfind starting at position 0 can only match there, so the result is 0 exactly when aText
  // begins with aPrefix.
  return aText.rfind(aPrefix, 0) == 0;
}

Lines filesStartingWith(const RunModel& aModel, const std::string& aPrefix) {
  Lines names;
  for (const std::string& name : aModel.outputFiles()) {
    if (startsWith(name, aPrefix)) names.push_back(name);
  }
  return names;
}

// Fields of the particle list records of all list files of a run whose names start with
// aPrefix.
std::vector<Lines> listRecords(const RunModel& aModel,
                               const std::string& aPrefix = "ParticleList_") {
  std::vector<Lines> records;
  for (const std::string& name : filesStartingWith(aModel, aPrefix)) {
    for (const std::string& line : aModel.lines(name)) {
      // Every pass writes its own header line, so one file can hold several; none of them is a
      // record.
      if (line == tParticleListFile::kHeaderLine) continue;
      Lines fields;
      std::size_t start = 0;
      // Cuts one field up to each semicolon and moves start past it; the text after the last
      // semicolon is the final field, so a line with n semicolons gives n + 1 fields.
      for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
        fields.push_back(line.substr(start, end - start));
      }
      fields.push_back(line.substr(start));
      records.push_back(fields);
    }
  }
  return records;
}

TEST(BatchedRun, WritesItsMessagesInOrder) {
  test::FormatSettingsGuard settings(platform::FormatSettings{});
  RunModel model = risingModel(10);
  // The third argument asks for verbose output, which adds the Writing verbose output step; the
  // return value, 10, is the number of particles that reached the emitter zone.
  EXPECT_EQ(model.loop().startCalculation_batch(600, 600, true), 10);
  const Lines expected = {
      "Loading resolved scale parameters...", "Loading resolved scale parameters finished!",
      kSeparator, "Calculating output 1 of 1...", kSeparator,
      "Particle batch 1 of 1 will now be traced...", kSeparator, "Creating particles...",
      "Creating particles complete!", "Particle tracing started...", "Particle tracing complete!",
      "Current number of particles in model area: 0",
      "Total amount of particles reached emitter zone: 10",
      "Freeing up memory:", "Removing paricles out of domain or target...",
      "Done freeing up memory!", kSeparator,
      // formed before the output switched the conventions, then after
      "Writing verbose output: 2018-06-21 05:50:00", "Done!", "Writing log: 2018-06-21 5:50:00 AM",
      kFrame65, "Mainloop of Klimorax output ended!",
      "Freeing up memory, removing paricles out of domain or target...", kFrame65,
      "Done freeing up memory!"};
  EXPECT_EQ(model.channel.lines, expected);
}

struct IntervalCase {
  const char* name;
  std::int32_t outputInterval;
  std::int32_t duration;
  std::int32_t intervals;
};

// Intervals are the duration over the interval rounded half to even: 1200 / 600 is 2, 900 / 600 =
// 1.5 gives 2, 1500 / 600 = 2.5 gives 2, and 300 / 600 = 0.5 gives 0.
const IntervalCase kIntervalCases[] = {
    {"TwoWhole", 600, 1200, 2},
    {"OneAndAHalfRoundsUp", 600, 900, 2},
    {"TwoAndAHalfRoundsDown", 600, 1500, 2},
    {"HalfRoundsToNone", 600, 300, 0},
    {"NoDuration", 600, 0, 0},
    {"OneSecond", 1, 1, 1},
};

class IntervalCounts : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalCounts, DurationOverIntervalRoundsHalvesToEven) {
  const IntervalCase& c = GetParam();
  RunModel model = risingModel(5);
  model.loop().startCalculation_batch(c.outputInterval, c.duration, true);
  const Lines log = model.lines("logFile.log");
  // The run log holds seven lines before the intervals, one per interval and six after, as the run
  // log test below spells out line by line.
  EXPECT_EQ(log.size(), 7u + c.intervals + 6u);  // header, intervals, closing summary
  // The footprint model data pair and its NetCDF file.
  EXPECT_EQ(filesStartingWith(model, "VirtPart_").size(), 3u * c.intervals);
  // Every pass writes its list, if only the header line.
  EXPECT_EQ(filesStartingWith(model, "ParticleList_").size(),
            static_cast<std::size_t>(c.intervals));
  // Particles are released in the first interval only.
  EXPECT_EQ(model.manager().fTotalEmittedParticles, c.intervals > 0 ? 5 : 0);
  // With no interval no list is written and nothing is released, so there is no Calculating output
  // line to look for.
  if (c.intervals > 0) {
    EXPECT_TRUE(model.channel.saw("Calculating output " + std::to_string(c.intervals) + " of " +
                                  std::to_string(c.intervals) + "..."));
  }
}

INSTANTIATE_TEST_SUITE_P(Durations, IntervalCounts, testing::ValuesIn(kIntervalCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReleaseCase {
  const char* name;
  std::int64_t requested;
  std::int64_t batchSize;
  std::int64_t passes;
};

// Passes are the request over the batch size rounded up: 1500 in batches of 1000 is 2, 2500 is 3,
// 400 is 1, and a request of 0 runs no pass at all.
const ReleaseCase kReleaseCases[] = {
    {"LastPassHoldsTheRest", 1500, 1000, 2},
    {"ThreePasses", 2500, 1000, 3},
    {"ExactlyOneBatch", 1000, 1000, 1},
    {"LessThanHalfABatch", 400, 1000, 1},
    {"OneParticle", 1, 1000, 1},
    {"None", 0, 1000, 0},
};

class ReleaseCounts : public testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseCounts, ExactlyTheRequestedParticlesAreReleased) {
  const ReleaseCase& c = GetParam();
  RunModel model = risingModel(c.requested);
  tParticleManager& manager = model.manager();
  model.loop().setBatchSize(c.batchSize);
  // Without verbose output, a single interval of 600 s, in which every particle of the rising
  // model arrives.
  model.loop().startCalculation_batch(600, 600, false);

  EXPECT_EQ(manager.fTotalEmittedParticles, c.requested);
  EXPECT_EQ(manager.fTotalParticlesInTarget, c.requested);
  // One progress report per pass; ASSERT stops the test before the loop below indexes past a short
  // list.
  ASSERT_EQ(model.channel.progress.size(), static_cast<std::size_t>(c.passes));
  for (std::int64_t n = 0; n < c.passes; ++n) {
    const tRunProgress& progress = model.channel.progress[n];
    EXPECT_EQ(progress.pass, n + 1);
    EXPECT_EQ(progress.passes, c.passes);
    // Released particles grow by one batch a pass and stop at the request: 1500 in batches of 1000
    // gives 1000, then 1500.
    EXPECT_EQ(progress.particlesReleased, std::min(c.requested, (n + 1) * c.batchSize));
    EXPECT_EQ(progress.particlesFinished, progress.particlesReleased);
    EXPECT_TRUE(model.channel.saw("Particle batch " + std::to_string(n + 1) + " of " +
                                  std::to_string(c.passes) + " will now be traced..."));
  }
  const Lines log = model.lines("logFile.log");
  // log[1] is the Particles traced line, and the second-to-last line, just before the closing
  // frame, is the simulated total.
  EXPECT_EQ(log[1], "Particles traced: " + std::to_string(c.requested));
  EXPECT_EQ(log[log.size() - 2],
            "Total amount of particles simulated: " + std::to_string(c.requested));
}

INSTANTIATE_TEST_SUITE_P(Requests, ReleaseCounts, testing::ValuesIn(kReleaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts near the 64-bit end once overflowed in the rounding up and gave no passes or negative
// ones.
TEST(BatchedRun, PassesOfTheLargestCountsAreCountedWithoutOverflow) {
  // Each expected value is the request over the batch size rounded up: kLargest is odd, so in
  // pairs one particle is left over for kLargest / 2 + 1 passes, and kLargest - 1 in batches of
  // kLargest fits one pass.
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t requested;
    std::int64_t batchSize;
    std::int64_t passes;
  } cases[] = {{kLargest, 1000000, kLargest / 1000000 + 1},
               {kLargest, kLargest, 1},
               {kLargest - 1, kLargest, 1},
               {kLargest, 2, kLargest / 2 + 1},
               {2500, 1000, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(tSimulationLoop::passCount(c.requested, c.batchSize), c.passes)
        << c.requested << " in passes of " << c.batchSize;
  }
}

TEST(BatchedRun, BatchesHoldAMillionParticlesUnlessToldOtherwise) {
  RunModel model = risingModel(1);
  // A new loop batches 1000000 particles; a batch size of 0 is refused with invalid_argument.
  EXPECT_EQ(model.loop().batchSize(), 1000000);
  EXPECT_THROW(model.loop().setBatchSize(0), std::invalid_argument);
}

TEST(BatchedRun, EveryParticleMovesOneIntervalPerIntervalWhateverThePasses) {
  // Calm air without emitters: nobody arrives or leaves, so each particle's age tells how long
  // it has been traced.
  RunModel model(test::uniformHeader(8, 8, 6), test::calmTurbulence, kMiddleBox, 30);
  tParticleManager& manager = model.manager();
  // Ten particles a pass make three passes, and intervals of 1 s over 2 s make two intervals.
  model.loop().setBatchSize(10);
  model.loop().startCalculation_batch(1, 2, false);

  ASSERT_EQ(manager.fParticleList.size(), 30u);
  for (const tParticle& particle : manager.fParticleList) {
    // Each particle is 2 s old at the end, whichever of the three passes released it.
    EXPECT_NEAR(particle.fAge, 2.0, 1e-9);
    // The time from start to fTimeUntilHit shows the same 2 s in whole seconds.
    EXPECT_EQ(platform::secondsBetween(particle.fStartTime, particle.fTimeUntilHit), 2);
  }
}

TEST(BatchedRun, EachArrivalIsCountedOnceAndTheOutputsAgree) {
  RunModel model = mixedModel(300);
  tParticleManager& manager = model.manager();
  model.loop().setBatchSize(100);
  // 300 particles in passes of 100 over two intervals of 10 s: three passes in each interval.
  const std::int64_t arrivals = model.loop().startCalculation_batch(10, 20, true);
  // The scene must bring some particles down in each interval and keep some aloft.
  ASSERT_GT(arrivals, 50);
  ASSERT_FALSE(manager.fParticleList.empty());

  const std::vector<Lines> records = listRecords(model);
  // Every arrival leaves exactly one list record, across all passes and intervals.
  EXPECT_EQ(static_cast<std::int64_t>(records.size()), arrivals);
  double ratioSum = 0.0;
  double inverseSum = 0.0;
  for (const Lines& fields : records) {
    // Sums the magnitude of field 12 and the reciprocal magnitude of field 10 of each record, to
    // be matched against the flux and concentration footprint totals below.
    ratioSum += std::abs(platform::parseNumberLenient(fields[12]));
    inverseSum += 1.0 / std::abs(platform::parseNumberLenient(fields[10]));
  }

  const Lines texts = filesStartingWith(model, "canyon_");
  // One packed text output per interval.
  ASSERT_EQ(texts.size(), 2u);
  tTraOutFile last;
  // The earlier time sorts first: the last interval's output is the run's whole picture.
  last.LoadFromFile((model.outputDir() / texts.front()).string());
  // Adds every value of every column of every field of that name in the loaded output.
  const auto total = [&](const char* aField) {
    double sum = 0.0;
    for (const tOut2D& field : last.fOutList) {
      if (field.fName != aField) continue;
      for (const auto& column : field.fData) {
        for (double value : column) sum += value;
      }
    }
    return sum;
  };
  // The footprint totals must equal the list sums scaled by 2 / 300, with 300 the particles
  // requested in mixedModel.
  const double factor = 2.0 / 300.0;
  // Source locations count arrivals one each, so their total matches exactly rather than within a
  // tolerance.
  EXPECT_EQ(total("srcLocation"), static_cast<double>(arrivals));
  EXPECT_NEAR(total("flxFootprint"), factor * ratioSum, 1e-9);
  EXPECT_NEAR(total("conFootprint"), factor * inverseSum, 1e-9);
}

TEST(BatchedRun, PassesOfOneIntervalShareOneListFile) {
  RunModel model = risingModel(20);
  // Twenty particles in passes of ten in a single interval: two passes writing one list file.
  model.loop().setBatchSize(10);
  model.loop().startCalculation_batch(600, 600, false);

  const Lines lists = filesStartingWith(model, "ParticleList_");
  ASSERT_EQ(lists.size(), 1u);
  const Lines lines = model.lines(lists[0]);
  ASSERT_EQ(lines.size(), 22u);
  for (std::size_t pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(lines[pass * 11], tParticleListFile::kHeaderLine);
    // Numbered by list position: the first pass's arrivals are gone before the second.
    for (std::size_t n = 0; n < 10; ++n) {
      EXPECT_TRUE(startsWith(lines[pass * 11 + 1 + n], std::to_string(n) + ";"));
    }
  }
}

struct NamingCase {
  const char* name;
  platform::FormatSettings settings;
  const char* firstListName;
  const char* firstOutputStem;
};

// The first interval's list and model data pair are named before the first output switches
// the conventions; everything after follows the output conventions.
const NamingCase kNamingCases[] = {
    {"DayFirstDates", test::dayFirstSettings(), "ParticleList_21.06.2018 06.00.00_canyon.csv",
     "VirtPart_canyon_21.06.2018 05.50.00"},
    {"SlashDates", test::slashDates(), "ParticleList_6.21.2018 6.00.00 AM_canyon.csv",
     "VirtPart_canyon_6.21.2018 5.50.00 AM"},
};

class OutputNames : public testing::TestWithParam<NamingCase> {};

// A run of two intervals stepping back 600 s from the header's 06:00:00: the first list carries
// 06:00:00 and the first outputs 05:50:00, the second 05:50:00 and 05:40:00, with dots in place of
// colons.
TEST_P(OutputNames, EveryOutputGetsAValidNameInAnyLocale) {
  const NamingCase& c = GetParam();
  test::FormatSettingsGuard settings(c.settings);
  RunModel model = risingModel(5);
  model.loop().startCalculation_batch(600, 1200, true);
  const Lines expected = {
      c.firstListName,
      "ParticleList_2018-06-21 5.50.00 AM_canyon.csv",
      std::string(c.firstOutputStem) + ".ZDT",
      std::string(c.firstOutputStem) + ".ZDX",
      std::string(c.firstOutputStem) + ".nc",
      "VirtPart_canyon_2018-06-21 5.40.00 AM.ZDT",
      "VirtPart_canyon_2018-06-21 5.40.00 AM.ZDX",
      "VirtPart_canyon_2018-06-21 5.40.00 AM.nc",
      "canyon_2018-06-21 5.40.00 AM_packed.xml",
      "canyon_2018-06-21 5.50.00 AM_packed.xml",
      "logFile.log",
  };
  Lines names = model.outputFiles();
  Lines sortedExpected = expected;
  // The comparison only holds if outputFiles lists names in sorted order, so the expected names
  // are sorted the same way.
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(names, sortedExpected);
}

INSTANTIATE_TEST_SUITE_P(Locales, OutputNames, testing::ValuesIn(kNamingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchedRun, RunLogRecordsSettingsIntervalsAndSummary) {
  test::FormatSettingsGuard settings(test::dayFirstSettings());
  // Box edges of 6.5 and 10.25 show the day-first settings' decimal comma in the log's first line.
  RunModel model(test::uniformHeader(8, 8, 6), test::risingOverEmitters,
                 tDetector{6.5, 10.0, 6.0, 10.25, 4.0, 8.0}, 5);
  // The run start is put 25 hours before now, so the elapsed line reads 25 hours and 0 minutes
  // while its seconds depend on the run's own time; hence the regex.
  setRunStartTime(platform::incMilliSecond(platform::now(), -25LL * 3600 * 1000));
  model.loop().startCalculation_batch(600, 1200, false);

  const Lines log = model.lines("logFile.log");
  // Fifteen lines: seven settings and heading lines, two interval lines, six summary lines.
  ASSERT_EQ(log.size(), 15u);
  const Lines head(log.begin(), log.begin() + 9);
  EXPECT_EQ(head,
            (Lines{"Detector xMin: 6,5 Detector xMax: 10 Detector yMin: 6 Detector yMax: "
                   "10,25 Detector zMin: 4 Detector zMax: 8",
                   "Particles traced: 5", "Output interval [s]: 600",
                   "Simulation duration [s]: 1200", "Model data: " + model.header().InfoFilename,
                   "Random seed: 20180621", "Date;Time;TotalParticles",
                   // without verbose output the user's conventions stay in force
                   "21.06.2018;05:50:00;5", "21.06.2018;05:40:00;5"}));
  EXPECT_EQ(log[9], kFrame54);
  EXPECT_EQ(log[10], "Simulation finished!");
  EXPECT_TRUE(std::regex_match(
      log[11], std::regex("25 hour\\(s\\), 0 minute\\(s\\), \\d+ second\\(s\\) elapsed since "
                          "start of the simulation")))
      << log[11];
  EXPECT_EQ(log[12], "Total amount of particles through emitter: 5");
  EXPECT_EQ(log[13], "Total amount of particles simulated: 5");
  EXPECT_EQ(log[14], kFrame54);
}

struct StopCase {
  const char* name;
  int stopAfterPasses;
  std::size_t intervalLines;
  std::size_t outputPairs;
  std::size_t lists;            // under their final names: whole intervals
  std::size_t unfinishedLists;  // hidden and marked as temporary
};

// 30 particles in passes of 10 over two intervals: six passes in all.
const StopCase kStopCases[] = {
    {"AfterTheFirstPass", 1, 0, 0, 0, 1},
    {"AfterTheLastPassOfAnInterval", 3, 1, 1, 1, 0},
    {"InTheSecondInterval", 4, 1, 1, 1, 1},
};

class StopRequests : public testing::TestWithParam<StopCase> {};

TEST_P(StopRequests, EndTheRunBetweenPassesWithCompletedOutputsIntact) {
  const StopCase& c = GetParam();
  RunModel model = mixedModel(30);
  tParticleManager& manager = model.manager();
  model.loop().setBatchSize(10);
  // The channel requests the stop after this many progress reports, so the loop ends between
  // passes.
  model.channel.stopAfterPasses = c.stopAfterPasses;
  const std::int64_t arrivals = model.loop().startCalculation_batch(10, 20, true);

  EXPECT_TRUE(model.loop().stoppedByUser());
  // The return value stays the number of arrivals even when the run is stopped.
  EXPECT_EQ(arrivals, manager.fTotalParticlesInTarget);
  EXPECT_EQ(model.channel.progress.size(), static_cast<std::size_t>(c.stopAfterPasses));
  EXPECT_TRUE(model.channel.saw("Simulation stopped by the user!"));
  // Each footprint pair with its NetCDF file.
  EXPECT_EQ(filesStartingWith(model, "VirtPart_").size(), 3 * c.outputPairs);
  EXPECT_EQ(filesStartingWith(model, "canyon_").size(), c.outputPairs);
  // The list of an interval the stop cut short never takes a final name: a reader of the
  // folder would take it for a whole interval.
  EXPECT_EQ(filesStartingWith(model, "ParticleList_").size(), c.lists);
  const Lines unfinished = filesStartingWith(model, ".ParticleList_");
  ASSERT_EQ(unfinished.size(), c.unfinishedLists);
  for (const std::string& name : unfinished) EXPECT_NE(name.find(".tmp-"), std::string::npos);
  // Records in finished and hidden lists together account for every arrival, so the stop neither
  // loses one nor counts one twice.
  EXPECT_EQ(static_cast<std::int64_t>(listRecords(model).size() +
                                      listRecords(model, ".ParticleList_").size()),
            arrivals);

  const Lines log = model.lines("logFile.log");
  // The stop message sits right after the opening frame of the closing summary, in the place the
  // finished line takes otherwise, and the summary keeps its six lines.
  ASSERT_EQ(log.size(), 7 + c.intervalLines + 6);
  EXPECT_EQ(log[7 + c.intervalLines + 1], "Simulation stopped by the user!");
  // No output may be left with a name ending in .tmp; the hidden lists only contain .tmp- within
  // their names.
  for (const std::string& name : model.outputFiles()) {
    EXPECT_FALSE(name.ends_with(".tmp")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, StopRequests, testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchedRun, ARunNobodyStopsIsNotMarkedStopped) {
  RunModel model = risingModel(5);
  model.loop().startCalculation_batch(600, 600, false);
  EXPECT_FALSE(model.loop().stoppedByUser());
  EXPECT_FALSE(model.channel.saw("Simulation stopped by the user!"));
}

struct RejectedCase {
  const char* name;
  std::int32_t outputInterval;
  std::int32_t duration;
};

// The loop refuses a zero or negative interval and a negative duration itself; a duration of 0, as
// in the interval counts above, runs with no interval.
const RejectedCase kRejectedCases[] = {
    {"ZeroInterval", 0, 600},
    {"NegativeInterval", -600, 1200},
    {"NegativeDuration", 600, -1},
};

class RejectedRuns : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedRuns, AreRefusedBeforeAnythingIsWritten) {
  const RejectedCase& c = GetParam();
  RunModel model = risingModel(5);
  EXPECT_THROW(model.loop().startCalculation_batch(c.outputInterval, c.duration, true),
               std::invalid_argument);
  // The refusal comes before the run log or any message is written.
  EXPECT_TRUE(model.outputFiles().empty());
  EXPECT_TRUE(model.channel.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, RejectedRuns, testing::ValuesIn(kRejectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchedRun, OneAndTwoThreadsWriteIdenticalFootprintsWithAFixedSeed) {
  // Runs the mixed model with the given thread count and returns each output's content by name,
  // leaving out the log and the time-stamped heads of the XML and ZDX files.
  const auto outputsWith = [](int aThreads) {
    // Both runs start from the same conventions: the first output switches them.
    test::FormatSettingsGuard settings(platform::FormatSettings{});
    RunModel model = mixedModel(300);
    model.loop().setBatchSize(100);
    model.manager().setThreadCount(aThreads);
    model.loop().startCalculation_batch(10, 20, true);
    std::map<std::string, std::string> outputs;
    for (const std::string& name : model.outputFiles()) {
      std::string content = model.read(name);
      // Text output and header record when they were written; compare what follows.
      if (name.ends_with(".xml")) content = content.substr(content.find("<metaData>"));
      if (name.ends_with(".ZDX")) content = content.substr(content.find("</revisiondate>"));
      if (name != "logFile.log") outputs[name] = content;
    }
    return outputs;
  };
  const std::map<std::string, std::string> one = outputsWith(1);
  const std::map<std::string, std::string> two = outputsWith(2);
  // Ten outputs besides the log: two lists, two triples of footprint files and two packed XML
  // files.
  EXPECT_EQ(one.size(), 10u);
  for (const auto& [name, content] : one) {
    ASSERT_TRUE(two.count(name)) << name;
    // EXPECT_TRUE on == prints only the name on failure instead of two whole files.
    EXPECT_TRUE(content == two.at(name)) << name;
  }
}

TEST(BatchedRun, ADetectorOutsideTheDomainReleasesParticlesThatAreNeverTraced) {
  // The box lies at x -20 to -10 m, wholly below the model's x range.
  RunModel model(test::uniformHeader(8, 8, 6), test::risingOverEmitters,
                 tDetector{-20.0, -10.0, 2.0, 6.0, 2.0, 4.0}, 10);
  tParticleManager& manager = model.manager();
  EXPECT_EQ(model.loop().startCalculation_batch(600, 600, false), 0);
  EXPECT_EQ(manager.fTotalEmittedParticles, 10);
  // No sub-step is spent on these particles and none stays in the particle list, yet the single
  // pass still reports all ten finished.
  EXPECT_EQ(model.loop().runStatistics().subSteps, 0);
  EXPECT_TRUE(manager.fParticleList.empty());
  ASSERT_EQ(model.channel.progress.size(), 1u);
  EXPECT_EQ(model.channel.progress[0].particlesFinished, 10);
}

TEST(BatchedRun, RecordsItsEffort) {
  RunModel model = mixedModel(100);
  // One interval of 10 s with verbose output, so both tracing and output time are recorded.
  model.loop().startCalculation_batch(10, 10, true);
  EXPECT_GT(model.loop().runStatistics().subSteps, 100);
  EXPECT_GT(model.loop().runStatistics().tracingSeconds, 0.0);
  EXPECT_GT(model.loop().runStatistics().outputSeconds, 0.0);
}

// The run log is the first file a run writes, at its start.
TEST(BatchedRun, AnOutputThatCannotBeWrittenEndsTheRunNamingTheFile) {
  RunModel model = risingModel(5);
  // With the output folder gone, the run log, the first file, cannot be created, and the IoError
  // carries its path and names it in its message.
  std::filesystem::remove_all(model.outputDir());
  try {
    model.loop().startCalculation_batch(600, 600, true);
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path().filename().string(), "logFile.log");
    EXPECT_NE(std::string(error.what()).find(error.path().filename().string()), std::string::npos);
  }
}

struct HeaderTimeCase {
  const char* name;
  const char* simdate;
};

// The header's date is read day first.
const HeaderTimeCase kUnreadableHeaderTimes[] = {
    {"YearFirst", "2018-06-21"},
    {"NoSuchDay", "31.06.2018"},
};

class UnreadableHeaderTimes : public testing::TestWithParam<HeaderTimeCase> {};

TEST_P(UnreadableHeaderTimes, EndTheRunBeforeAnythingIsWritten) {
  const HeaderTimeCase& c = GetParam();
  RunModel model = risingModel(5);
  // The header's date is joined with 06:00:00 into the time the message quotes; both dates fail
  // the day-first reading.
  model.header().simdate = c.simdate;
  try {
    model.loop().startCalculation_batch(600, 600, true);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()),
              "'" + std::string(c.simdate) + " 06:00:00' is not a valid date and time");
  }
  // The check happens before the run log, so no file exists.
  EXPECT_TRUE(model.outputFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Dates, UnreadableHeaderTimes, testing::ValuesIn(kUnreadableHeaderTimes),
                         [](const auto& info) { return std::string(info.param.name); });

// Turbulence values no time scale can come from are raised to floors as the fields load; the
// run goes on and says so in its messages and its log, before the first interval.
TEST(RunLoop, DamagedTurbulenceIsNamedInTheMessagesAndTheRunLog) {
  RunModel model(
      test::uniformHeader(8, 8, 6),
      [](int i, int j, int k) {
        test::CellValues cell = test::risingOverEmitters(i, j, k);
        // Negative dissipation fills the whole layer k = 3: 8 × 8 = 64 cells, the first at (0, 0,
        // 3), which are the numbers the warning gives.
        if (k == 3) cell.dissipation = -0.01;
        return cell;
      },
      kMiddleBox, 5);
  model.loop().startCalculation_batch(600, 600, false);
  const std::string warning =
      "Warning: variable 14 was 0 or below in 64 free-air cells, the first in cell (0, 0, 3); "
      "raised to 1e-07 m2 s-3";
  const auto& messages = model.channel.lines;
  EXPECT_NE(std::find(messages.begin(), messages.end(), warning), messages.end());
  const Lines log = model.lines("logFile.log");
  const auto inLog = std::find(log.begin(), log.end(), warning);
  ASSERT_NE(inLog, log.end()) << testing::PrintToString(log);
  // The warning sits right before the table heading, so it is logged before the first interval's
  // line.
  EXPECT_EQ(*(inLog + 1), "Date;Time;TotalParticles");
}

}  // namespace
}  // namespace drovelin
