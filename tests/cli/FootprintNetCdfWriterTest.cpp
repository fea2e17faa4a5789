#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliProcess.h"
#include "output/tFootprintNetCdf.h"
#include "platform/IoError.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

using nlohmann::json;

// The global attributes of a NetCDF file as xarray reads them, as JSON.
json attributesOf(const ScratchDir& aDir, const std::string& aFile) {
  const test::CliResult read =
      test::runProgram(aDir.root(), "/usr/bin/python3",
                       {"-c",
                        "import json, sys, xarray\n"
                        "attributes = xarray.open_dataset(sys.argv[1]).attrs\n"
                        "print(json.dumps({k: v.item() if hasattr(v, 'item') else v "
                        "for k, v in attributes.items()}))",
                        aFile});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  return read.exitCode == 0 ? json::parse(read.out) : json::object();
}

// One interval of a run on 2 x 1 x 1 cells, as the run hands it over.
tFootprintNetCdfContent oneInterval() {
  tFootprintNetCdfContent content;
  content.dx = {2, 2};
  content.dy = {3};
  content.dz = {1};
  content.fluxFootprintColumns = {{0.25}, {0.5}};
  content.concentrationFootprintColumns = {{1}, {2}};
  content.sourceLocationColumns = {{1}, {2}};
  for (t3DArrayDouble* cells : {&content.fluxFootprintCells, &content.concentrationFootprintCells,
                                &content.sourceLocationCells}) {
    cells->setLength(2, 1, 1);
  }
  content.detector = {1, 2, 1, 2, 0, 1};
  content.particlesReleased = 8;
  content.particlesArrived = 3;
  content.modelTime = "2018-06-21 5:50:00 AM";
  content.outputInterval = 600;
  return content;
}

// The reflecting estimator's settings shape its footprint, so its file names them; the specified
// estimator has none.
TEST(FootprintNetCdfWriter, WritesTheRunsSeedModelAndEstimatorOnlyWhenGiven) {
  ScratchDir dir;
  tFootprintNetCdfContent content = oneInterval();
  content.seed = 42;
  content.modelFile = "model/atm/Canyon.ZDX";
  content.estimator = tEstimatorChoice{tEstimator::Reflecting, 1800.0, 0.0025};
  writeFootprintNetCdf(content, dir.path("full.nc"));
  content.estimator = tEstimatorChoice{};
  writeFootprintNetCdf(content, dir.path("specified.nc"));
  writeFootprintNetCdf(oneInterval(), dir.path("plain.nc"));

  const json full = attributesOf(dir, dir.path("full.nc"));
  EXPECT_EQ(full["random_seed"], 42);
  EXPECT_EQ(full["model_file"], "model/atm/Canyon.ZDX");
  EXPECT_EQ(full["estimator"], "reflecting");
  EXPECT_EQ(full["age_limit_s"], 1800.0);
  EXPECT_EQ(full["sub_step_fraction_of_lagrangian_time_scale"], 0.0025);
  EXPECT_EQ(full["software_version"], platform::kDrovelinVersion);
  EXPECT_EQ(full["particles_arrived"], 3);
  const json specified = attributesOf(dir, dir.path("specified.nc"));
  EXPECT_EQ(specified["estimator"], "specified");
  const json plain = attributesOf(dir, dir.path("plain.nc"));
  for (const char* name : {"random_seed", "model_file", "estimator"}) {
    EXPECT_FALSE(plain.contains(name)) << name;
  }
  EXPECT_EQ(plain["history"], "written by a run");
  for (const json& file : {specified, plain}) {
    EXPECT_FALSE(file.contains("age_limit_s"));
    EXPECT_FALSE(file.contains("sub_step_fraction_of_lagrangian_time_scale"));
  }
  EXPECT_NE(plain["georeference"].get<std::string>().find("not georeferenced"), std::string::npos);
}

// A disk that fills while the file is written: the write fails naming the file and the cause and
// leaves nothing behind, and the program still ends normally. The child process's end shows
// whether the library kept anything of the failed file that it would close again at exit.
TEST(FootprintNetCdfWriter, AFailedWriteNamesTheCauseLeavesNoFileAndTheProgramEndsNormally) {
  ScratchDir dir;
  const std::string path = dir.path("out.nc");
  EXPECT_EXIT(
      {
        const FileSizeLimit limit(4096);
        try {
          writeFootprintNetCdf(oneInterval(), path);
        } catch (const platform::IoError& error) {
          std::cerr << error.what() << '\n';
          std::exit(dir.names().empty() ? 0 : 1);
        }
        std::exit(2);
      },
      testing::ExitedWithCode(0), "out.nc: cannot write: File too large");
  EXPECT_TRUE(dir.names().empty());
}

TEST(FootprintNetCdfWriter, AFieldOffTheGridIsRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  tFootprintNetCdfContent content = oneInterval();
  content.fluxFootprintCells.setLength(2, 2, 1);
  EXPECT_THROW(writeFootprintNetCdf(content, dir.path("out.nc")), std::invalid_argument);
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace drovelin
