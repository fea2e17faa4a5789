/*
 * Checks the particle list file, a semicolon-separated record per arrived particle. The checks
 * cover number text against the platform's 17-decimal form, the layout of one record, and
 * appending whole passes. A pass gathers touchdowns of particles that met the target, hands them
 * to a tParticleListFile::tOpenList with addTouchdowns, and finishes with commit, which returns
 * the number of records written. The file tests cover a header line per pass, record order on one
 * or two threads, removal of a torn last record, and IoError reports that name the file when
 * writing fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "output/tParticleListFile.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

// The header constant is copied into a std::string so it can be joined with "\r\n" and records
// when building expected file text.
const std::string kHeader(tParticleListFile::kHeaderLine);

TEST(ParticleListNumbers, SeventeenDecimalsMatchThePlatformForm) {
  // The values cover signed zero, repeating fractions, and magnitudes on either side of half the
  // last decimal place, 5e-18. They also cover the smallest denormal, numbers past double
  // precision, infinity and NaN. Each must match platform::formatDecimals17, whatever text that
  // gives.
  const double values[] = {12.5,
                           0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           1.0 / 3.0,
                           -2.0 / 3.0,
                           123.456,
                           -0.000123456789012345678,
                           0.000123456,
                           99999.123456789,
                           1e-17,
                           -1e-17,
                           4e-18,
                           -4e-18,
                           6e-18,
                           5e-324,
                           0.99999999999999999,
                           1e16,
                           99999999999999984.0,
                           1e17,
                           -2.5e20,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double value : values) {
    // The leading "x" shows that appendDecimals17 adds to the end of existing text. substr(1)
    // removes it before comparing.
    std::string text = "x";
    tParticleListFile::appendDecimals17(text, value);
    EXPECT_EQ(text.substr(1), platform::formatDecimals17(value)) << value;  // appended
  }
}

// An arrived particle with every field of a record set.
tParticle arrivedParticle(double aElapsedSeconds, double aWEmitter) {
  const TZDXFile header = test::uniformHeader(10, 10, 5);
  tParticle particle(2, 3, 1, true, header, test::kReleaseTime, tRandomStream(1, 1));
  particle.fOriginPosMeter = {5.25, 7.0, 3.125};
  particle.fTravelDistance = 12.5;
  // The hit time lies the elapsed time before the start time, rounded to whole milliseconds.
  particle.fTimeUntilHit =
      platform::incMilliSecond(particle.fStartTime, -std::llround(aElapsedSeconds * 1000));
  particle.fWEmitter = aWEmitter;
  particle.fWDetector = 0.25;
  particle.fTargetPosGrid = {4, 5, 0};
  particle.fTargetPosMeter = {9.5, 10.75, 0.5};
  particle.fMetTarget = true;
  particle.fInModel = false;
  return particle;
}

struct RecordCase {
  const char* name;
  double elapsedSeconds;
  double wEmitter;
  const char* record;
};

// Each record starts with the particle number 7 and the particle's constructor values 2;3;1.
// Elapsed time is written in whole seconds and velocity is travel distance over them: 12.5 / 5 =
// 2.5 and 12.5 / 2 = 6.25. The 13th field is the detector weight over the emitter weight: 0.25 /
// 0.5 = 0.5 and 0.25 / −0.125 = −2. A 0.9 s flight truncates to 0 s and writes velocity 0.
const RecordCase kRecordCases[] = {
    {"MeanVelocityOverWholeSeconds", 5.0, 0.5,
     "7;2;3;1;5.25000000000000000;7.00000000000000000;3.12500000000000000;12.50000000000000000;5;"
     "2.50000000000000000;0.50000000000000000;0.25000000000000000;0.50000000000000000;4;5;0;"
     "9.50000000000000000;10.75000000000000000;0.50000000000000000\r\n"},
    {"UnderASecondHasNoElapsedTimeNorVelocity", 0.9, 0.5,
     "7;2;3;1;5.25000000000000000;7.00000000000000000;3.12500000000000000;12.50000000000000000;0;"
     "0.00000000000000000;0.50000000000000000;0.25000000000000000;0.50000000000000000;4;5;0;"
     "9.50000000000000000;10.75000000000000000;0.50000000000000000\r\n"},
    {"NegativeTakeOffGivesANegativeRatio", 2.0, -0.125,
     "7;2;3;1;5.25000000000000000;7.00000000000000000;3.12500000000000000;12.50000000000000000;2;"
     "6.25000000000000000;-0.12500000000000000;0.25000000000000000;-2.00000000000000000;4;5;0;"
     "9.50000000000000000;10.75000000000000000;0.50000000000000000\r\n"},
};

class ParticleListRecords : public testing::TestWithParam<RecordCase> {};

// Each record has 19 fields separated by semicolons and ends in CR LF.
TEST_P(ParticleListRecords, WritesNineteenFieldsSeparatedBySemicolons) {
  const RecordCase& c = GetParam();
  std::string record;
  tParticleListFile::appendRecord(record, 7, arrivedParticle(c.elapsedSeconds, c.wEmitter));
  EXPECT_EQ(record, c.record);
}

INSTANTIATE_TEST_SUITE_P(Records, ParticleListRecords, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string recordOf(std::int64_t aParticleNr, const tParticle& aParticle) {
  std::string record;
  tParticleListFile::appendRecord(record, aParticleNr, aParticle);
  return record;
}

// One pass of a run into the list: a touchdown per arrived particle, where it arrived, as the
// tracing hands them over. Returns the records written.
std::int64_t appendPass(const tParticleListFile& aList, const tParticleList& aParticles,
                        int aThreads = 0) {
  // Only particles that met the target become touchdowns. Each keeps its index in the list as its
  // number, so travelling particles leave gaps in the numbering.
  std::vector<tTouchdown> touchdowns;
  for (std::size_t n = 0; n < aParticles.size(); ++n) {
    const tParticle& p = aParticles[n];
    if (!p.fMetTarget) continue;
    touchdowns.push_back({static_cast<std::int64_t>(n), p.fTargetPosGrid, p.fTargetPosMeter,
                          p.fWEmitter, p.fTravelDistance, p.fTimeUntilHit});
  }
  tParticleListFile::tOpenList list(aList);
  list.addTouchdowns(touchdowns, aParticles, aThreads);
  return list.commit();
}

TEST(ParticleListFile, EachPassAddsAHeaderLineAndItsTouchdownsNumberedByListPosition) {
  ScratchDir dir;
  const tParticleListFile list(dir.root() / "ParticleList_x.csv");
  tParticle travelling = arrivedParticle(5.0, 0.5);
  travelling.fMetTarget = false;
  travelling.fInModel = true;
  const tParticle first = arrivedParticle(5.0, 0.5);
  const tParticle second = arrivedParticle(3.0, -0.25);

  // The first pass writes records numbered 1 and 3. A pass with no arrivals still writes its
  // header line. Numbering restarts each pass, so the last pass's particle is number 0.
  EXPECT_EQ(appendPass(list, {travelling, first, travelling, second}), 2);
  EXPECT_EQ(appendPass(list, {travelling}), 0);
  EXPECT_EQ(appendPass(list, {second}), 1);

  EXPECT_EQ(readBytes(list.path()), kHeader + "\r\n" + recordOf(1, first) + recordOf(3, second) +
                                        kHeader + "\r\n" + kHeader + "\r\n" + recordOf(0, second));
  // A new file is written under a temporary name first; none may be left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ParticleListFile, LongListsArriveWholeAndInOrderOnAnyNumberOfThreads) {
  ScratchDir dir;
  // Several rounds of blocks, the last one partly filled, between travelling particles.
  tParticleList particles(40000, arrivedParticle(5.0, 0.5));
  for (std::size_t n = 0; n < particles.size(); n += 7) particles[n].fMetTarget = false;
  // Distinct travel distances make every record different, so any reordering or loss changes the
  // file text.
  for (std::size_t n = 0; n < particles.size(); ++n) particles[n].fTravelDistance = 0.5 * n;
  std::string expected = kHeader + "\r\n";
  std::int64_t arrivals = 0;
  for (std::size_t n = 0; n < particles.size(); ++n) {
    if (!particles[n].fMetTarget) continue;
    expected += recordOf(static_cast<std::int64_t>(n), particles[n]);
    ++arrivals;
  }
  // One and two threads must both give exactly the text of a serial walk over the list.
  for (const int threads : {1, 2}) {
    const tParticleListFile list(dir.root() / ("ParticleList_" + std::to_string(threads) + ".csv"));
    EXPECT_EQ(appendPass(list, particles, threads), arrivals);
    EXPECT_TRUE(readBytes(list.path()) == expected) << threads << " threads";
  }
}

// Lines that are not whole records: neither the header line nor 19 fields ended by CR LF.
std::vector<std::string> tornLines(const std::string& aText) {
  std::vector<std::string> torn;
  std::size_t start = 0;
  while (start < aText.size()) {
    const std::size_t end = aText.find("\r\n", start);
    // With no CR LF left, substr(start, npos) takes the rest of the text, and that remainder is
    // reported as torn.
    const std::string line = aText.substr(start, end == std::string::npos ? end : end - start);
    // A line is whole when it ends in CR LF and is either the header or has 18 semicolons, meaning
    // 19 fields.
    const bool whole = end != std::string::npos &&
                       (line == kHeader || std::count(line.begin(), line.end(), ';') == 18);
    if (!whole) torn.push_back(line);
    start = end == std::string::npos ? aText.size() : end + 2;
  }
  return torn;
}

// An append killed half-way leaves a record without its end; the next pass's header line
// must start a line of its own.
TEST(ParticleListFile, AppendingCutsOffATornLastRecordFirst) {
  ScratchDir dir;
  const tParticleListFile list(dir.file("ParticleList_x.csv"));
  const tParticle particle = arrivedParticle(5.0, 0.5);
  const std::string firstPass = kHeader + "\r\n" + recordOf(0, particle);
  // The first 60 bytes of a record have no CR LF ending.
  const std::string tornRecord = recordOf(1, particle).substr(0, 60);
  std::ofstream(list.path(), std::ios::binary) << firstPass << tornRecord;

  EXPECT_EQ(appendPass(list, tParticleList{particle}), 1);
  // The torn bytes are gone, and the new pass starts with its header right after the last whole
  // record.
  EXPECT_EQ(readBytes(list.path()), firstPass + kHeader + "\r\n" + recordOf(0, particle));
}

// A full disk, here a file-size limit, stops the append in the middle of a record.
TEST(ParticleListFile, AFailedAppendLeavesWholeRecordsAndNamesTheFile) {
  ScratchDir dir;
  const tParticleListFile list(dir.file("ParticleList_x.csv"));
  const tParticleList particles(20000, arrivedParticle(5.0, 0.5));
  appendPass(list, tParticleList{particles.front()});
  const auto firstPassSize = std::filesystem::file_size(list.path());
  std::string problem;
  try {
    // The limit allows about 1 MB beyond the first pass, which 20000 records written on two
    // threads exceed.
    const FileSizeLimit limit(firstPassSize + 1000000 + 77);
    appendPass(list, particles, 2);
    // Reached only if the append threw nothing.
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path(), list.path());
    problem = error.what();
  }
  // "File too large" is the system message for exceeding the file-size limit.
  EXPECT_NE(problem.find("File too large"), std::string::npos) << problem;
  const std::string text = readBytes(list.path());
  // More than 900000 bytes of new records are kept, yet the file ends in CR LF and has no torn
  // lines.
  EXPECT_GT(text.size(), firstPassSize + 900000) << "the records that arrived whole are kept";
  EXPECT_TRUE(text.ends_with("\r\n"));
  EXPECT_EQ(tornLines(text), std::vector<std::string>{});
}

TEST(ParticleListFile, AFileThatCannotBeWrittenGivesAnErrorNamingIt) {
  ScratchDir dir;
  // The parent folder "missing" does not exist, so opening the file fails.
  const std::filesystem::path path = dir.root() / "missing" / "ParticleList_x.csv";
  try {
    appendPass(tParticleListFile(path), {arrivedParticle(5.0, 0.5)});
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path(), path);
    EXPECT_NE(std::string(error.what()).find("ParticleList_x.csv"), std::string::npos);
  }
}

}  // namespace
}  // namespace drovelin
