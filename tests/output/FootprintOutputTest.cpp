/*
 * Builds a small footprint run and checks every output it writes. FootprintRun holds a header,
 * resolved fields, a tFootprintSums and a particle list. Tests add particles that arrived at the
 * detector or still travel in the model, fold the arrivals into the sums with saveCurrentData,
 * then call write. Write normalises the sums by the released count, recounts current positions and
 * calls tFootprintOutput::writeOutput, so saveCurrentData has to come before it. Each test reads
 * the values back per variable from the binary file, or reads the packed XML text output with
 * tTraOutFile. It then checks the sums, the header, the file names and the errors raised when a
 * write fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "output/tFootprintOutput.h"
#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "support/FootprintVariables.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"
#include "transport/TransportFixture.h"
#include "transport/tFootprintSums.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// Marks a cell with no value in the binary values file; footprint variables hold it wherever
// nothing arrived, while the text output holds 0.0 there instead.
constexpr float kNoValue = -999.0f;

// Indexes of variables in the values file; the footprint ones, 8 to 15, also index
// kFootprintVariableNames, as the no-arrival test loops over them.
enum Variable {
  kObjects = 0,
  kFlowU = 1,
  kWindSpeed = 4,
  kVaporFlux = 5,
  kCO2Flux = 6,
  kCurrentPositions = 7,
  kSourceColumn = 8,
  kSource3d = 9,
  kConcentrationColumn = 10,
  kConcentration3d = 11,
  kRatioColumnAverage = 12,
  kRatio3d = 13,
  kFluxColumn = 14,
  kFlux3d = 15,
};

// One particle's touchdown at an emitter cell with its vertical speeds at emitter and detector;
// saveCurrentData uses only their magnitudes, so signs never change the sums.
struct Arrival {
  tPosGrid cell;
  double wEmitter;
  double wDetector;
};

// The content of one interval's outputs on a small grid: fields from a cell function (free air
// at rest unless a test says otherwise), sums and particles that each test fills as it needs.
class FootprintRun {
 public:
  // The header fields set here are the ones the header test reads back; sizedz[0] = 1 makes the
  // ground level 1 m against the 2 m the header test expects above it.
  FootprintRun(
      int aGridsI, int aGridsJ, int aGridsK,
      const test::CellFunction& aCells = [](int, int, int) { return test::CellValues{}; })
      : fSettings(platform::FormatSettings{}),
        fHeader(test::uniformHeader(aGridsI, aGridsJ, aGridsK)),
        fFields(test::resolvedFields(fHeader, aCells)),
        fSums(aGridsI, aGridsJ, aGridsK) {
    fHeader.projectname = "canyon";
    fHeader.SimBaseID = "base-7";
    fHeader.Locationname = "Courtyard";
    fHeader.Modelversion = "5.1";
    fHeader.SimGUID = "{4F2A}";
    fHeader.SimFileState = fsCheck;
    fHeader.Georef_Lat = 52.5f;
    fHeader.Georef_Lon = 13.25f;
    fHeader.Georef_x = 390000.0f;
    fHeader.Georef_y = 5820000.0f;
    fHeader.ModelRotation = 15.0f;
    fHeader.WindInflow = 270.0f;
    fHeader.sizedz[0] = 1.0f;
  }

  tFootprintSums& sums() { return fSums; }
  const fs::path& dir() const { return fDir.root(); }

  // A particle that met its target and left the model: saveCurrentData counts it, but being out of
  // the model it adds nothing to the current positions.
  void arrive(const Arrival& aArrival) {
    tParticle particle(0, 0, 0, true, fHeader, test::kReleaseTime, tRandomStream(1, 1));
    particle.fMetTarget = true;
    particle.fInModel = false;
    particle.fPosGrid = kStoppedInDomain;
    particle.fTargetPosGrid = aArrival.cell;
    particle.fWEmitter = aArrival.wEmitter;
    particle.fWDetector = aArrival.wDetector;
    fParticles.push_back(particle);
  }
  // A particle still in the model at aCell; it adds to the current-positions count there, two
  // calls at one cell giving 2.
  void travelIn(const tPosGrid& aCell) {
    fParticles.emplace_back(aCell.i, aCell.j, aCell.k, true, fHeader, test::kReleaseTime,
                            tRandomStream(1, 2));
  }
  // The sums of the arrivals so far, each weighed as the specified estimator weighs it.
  void saveCurrentData() {
    for (const tParticle& particle : fParticles) {
      // Travelling particles have no touchdown yet and are skipped.
      if (!particle.fMetTarget) continue;
      tTouchdown arrival;
      arrival.cell = particle.fTargetPosGrid;
      // Example: wEmitter 0.5 and wDetector -0.25 give a flux ratio of 0.5 and an inverse take-off
      // of 1 / 0.5 = 2.
      arrival.fluxRatio = std::abs(particle.fWDetector / particle.fWEmitter);
      arrival.inverseTakeOff = 1.0 / std::abs(particle.fWEmitter);
      fSums.add(arrival);
    }
  }

  // The outputs at the end of an interval, after aReleased particles.
  void write(std::int64_t aReleased = 1000000, bool aVerbose = true) {
    // Normalising before writing puts the scaled footprints in the files: with 1000000 released, a
    // flux-ratio sum of 0.5 becomes 2 / 1e6 * 0.5 = 1e-6.
    fSums.normalise(aReleased);
    // Counts current positions afresh from the particle list, so a second write gives the same
    // count, not twice it.
    fSums.countPositions(fParticles);
    const tFootprintOutputContent content{.header = fHeader,
                                          .detector = kDetector,
                                          .simTime = kSimTime,
                                          .fields = fFields,
                                          .sums = fSums};
    // The base path names the values and header files VirtPart_canyon.ZDT and .ZDX; with aVerbose
    // false only the text output appears.
    tFootprintOutput::writeOutput(content, dir(), (dir() / "VirtPart_canyon").string(), aVerbose);
  }

  // One variable of the values file as a flat array over the whole grid.
  std::vector<float> variable(int aVariable) const {
    return TZDTFile::ReadVariable(dir() / "VirtPart_canyon.ZDT",
                                  {fHeader.GridsI, fHeader.GridsJ, fHeader.GridsK}, aVariable);
  }
  // Values run with i fastest, then j, then k: cell (5, 7, 0) on an 8 x 10 x 5 grid sits at (0 *
  // 10 + 7) * 8 + 5 = 61.
  float at(const std::vector<float>& aValues, const tPosGrid& aCell) const {
    return aValues[(static_cast<std::size_t>(aCell.k) * fHeader.GridsJ + aCell.j) * fHeader.GridsI +
                   aCell.i];
  }
  // Built from the project name and the simulation time, 14:00 on 2018-06-21, written as 2.00.00
  // PM.
  static std::string textOutputName() { return "canyon_2018-06-21 2.00.00 PM_packed.xml"; }

 private:
  // Read as xMin, xMax, yMin, yMax, zMin, zMax; the text output test reads back xMax 3.5 and yMin
  // 2.0.
  static constexpr tDetector kDetector{1.0, 3.5, 2.0, 4.0, 0.0, 2.0};
  static inline const platform::TDateTime kSimTime =
      platform::encodeDateTime(2018, 6, 21, 14, 0, 0);

  // Built first and destroyed last of the members, so it spans every write of the run; writing
  // switches the process's format settings, as a test below shows.
  test::FormatSettingsGuard fSettings;
  ScratchDir fDir;
  TZDXFile fHeader;
  tResolvedFields fFields;
  tFootprintSums fSums;
  tParticleList fParticles;
};

// One scenario with the expected column values at (5, 7, 0): the source count, and flux and
// concentration footprints equal to 2 / emitted times the summed flux ratios and inverse
// take-offs.
struct NormalisationCase {
  const char* name;
  std::vector<Arrival> arrivals;
  std::int64_t emitted;
  double sources;
  double flux;
  double concentration;
};

// Footprints stay proportional to the touchdowns: twice the particles with twice the arrivals
// give the same footprint, and a downward take-off counts like an upward one.
const NormalisationCase kNormalisationCases[] = {
    {"OneArrival", {{{5, 7, 0}, 0.5, -0.25}}, 1000000, 1.0, 0.000001, 0.000004},
    {"TwoArrivalsInOneCell",
     {{{5, 7, 0}, 0.5, 0.25}, {{5, 7, 0}, -0.4, 0.2}},
     1000000,
     2.0,
     0.000002,
     0.000009},
    {"NegativeTakeOffGivesAPositiveConcentration",
     {{{5, 7, 0}, -0.5, 0.25}},
     1000000,
     1.0,
     0.000001,
     0.000004},
    {"TwiceTheParticlesAndArrivalsGiveTheSameFootprint",
     {{{5, 7, 0}, 0.5, -0.25}, {{5, 7, 0}, 0.5, -0.25}},
     2000000,
     2.0,
     0.000001,
     0.000004},
    {"ArrivalsAtTwoLevelsAddUpInTheColumn",
     {{{5, 7, 0}, 0.5, -0.25}, {{5, 7, 3}, 0.25, 0.5}},
     1000000,
     2.0,
     0.000005,
     0.000012},
};

class FootprintNormalisation : public testing::TestWithParam<NormalisationCase> {};

TEST_P(FootprintNormalisation, ColumnFootprintsAreTwoOverNeTimesTheSums) {
  const NormalisationCase& c = GetParam();
  FootprintRun run(8, 10, 5);
  for (const Arrival& arrival : c.arrivals) run.arrive(arrival);
  run.saveCurrentData();
  run.write(c.emitted);

  const tFootprintSums& m = run.sums();
  // Source counts are whole numbers and compared exactly; footprints near 1e-6 are allowed 1e-18.
  EXPECT_EQ(m.SourceStrengthIJ(5, 7, 0), c.sources);
  EXPECT_NEAR(m.FlxFootprintIJ(5, 7, 0), c.flux, 1e-18);
  EXPECT_NEAR(m.ConFootprintIJ(5, 7, 0), c.concentration, 1e-18);
  // The values file holds floats, so each double expectation is narrowed before comparing.
  EXPECT_EQ(run.at(run.variable(kSourceColumn), {5, 7, 0}), static_cast<float>(c.sources));
  EXPECT_FLOAT_EQ(run.at(run.variable(kFluxColumn), {5, 7, 0}), static_cast<float>(c.flux));
  EXPECT_FLOAT_EQ(run.at(run.variable(kConcentrationColumn), {5, 7, 0}),
                  static_cast<float>(c.concentration));
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(Arrivals, FootprintNormalisation, testing::ValuesIn(kNormalisationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two arrivals in one column: the column arrays add them, the per-cell arrays keep them apart.
// Level 3's wEmitter 0.25 and wDetector 0.5 give a ratio of 2 and an inverse take-off of 4, so
// 4e-6 and 8e-6 after 2 / 1e6.
TEST(FootprintCells, PerCellArraysKeepEachLevel) {
  FootprintRun run(8, 10, 5);
  run.arrive({{5, 7, 0}, 0.5, -0.25});
  run.arrive({{5, 7, 3}, 0.25, 0.5});
  run.saveCurrentData();
  run.write();

  const tFootprintSums& m = run.sums();
  using tCell = tEmitterCellSums::tCell;
  const tEmitterCellSums& cells = m.emitterCells;
  // Column sums over both levels: ratios 0.5 + 2 = 2.5, inverse take-offs 2 + 4 = 6.
  EXPECT_EQ(m.ratioDetEmitterIJ(5, 7, 0), 2.5);
  EXPECT_EQ(m.ddw_EmitterIJ(5, 7, 0), 6.0);
  EXPECT_EQ(cells.value(5, 7, 3, &tCell::fluxRatio), 2.0);
  EXPECT_EQ(cells.value(5, 7, 3, &tCell::inverseTakeOff), 4.0);
  EXPECT_DOUBLE_EQ(cells.value(5, 7, 0, &tCell::fluxFootprint), 0.000001);
  EXPECT_DOUBLE_EQ(cells.value(5, 7, 3, &tCell::fluxFootprint), 0.000004);
  EXPECT_DOUBLE_EQ(cells.value(5, 7, 3, &tCell::concentrationFootprint), 0.000008);
  // Level 1 had no arrival, so it has no per-cell entry and its 3d variables hold kNoValue.
  EXPECT_EQ(cells.find(5, 7, 1), nullptr);
  EXPECT_EQ(run.at(run.variable(kSource3d), {5, 7, 3}), 1.0f);
  EXPECT_EQ(run.at(run.variable(kSource3d), {5, 7, 1}), kNoValue);
  EXPECT_EQ(run.at(run.variable(kRatio3d), {5, 7, 3}), 2.0f);
  EXPECT_FLOAT_EQ(run.at(run.variable(kFlux3d), {5, 7, 3}), 0.000004f);
  EXPECT_FLOAT_EQ(run.at(run.variable(kConcentration3d), {5, 7, 3}), 0.000008f);
  // A column value sits at the ground level only.
  EXPECT_EQ(run.at(run.variable(kFluxColumn), {5, 7, 3}), kNoValue);
}

// With no arrivals every footprint variable is kNoValue in the values file, while the text
// output's three footprint fields, after the vapour flux at index 0, hold 0.0.
TEST(FootprintCells, WithoutArrivalsTheFootprintVariablesHoldNoValueAnywhere) {
  FootprintRun run(6, 5, 4);
  run.saveCurrentData();
  run.write();
  for (int variable = kSourceColumn; variable <= kFlux3d; ++variable) {
    const std::vector<float> values = run.variable(variable);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == kNoValue; }))
        << kFootprintVariableNames[variable];
  }
  tTraOutFile text;
  text.LoadFromFile((run.dir() / FootprintRun::textOutputName()).string());
  ASSERT_EQ(text.fOutList.size(), 4u);
  for (std::size_t field = 1; field < 4; ++field) {
    for (const std::vector<double>& column : text.fOutList[field].fData) {
      EXPECT_TRUE(std::all_of(column.begin(), column.end(), [](double v) { return v == 0.0; }))
          << text.fOutList[field].fName;
    }
  }
}

// The sums are set directly, without arrivals: a ratio of 3.0 in column (1, 1) over GridsK = 30
// levels averages 0.1, written at level 0 only.
TEST(FootprintCells, ColumnRatioIsAveragedOverAllLevels) {
  FootprintRun run(3, 3, 30);
  run.sums().ratioDetEmitterIJ(1, 1, 0) = 3.0;
  run.write();
  const std::vector<float> average = run.variable(kRatioColumnAverage);
  EXPECT_FLOAT_EQ(run.at(average, {1, 1, 0}), 0.1f);
  EXPECT_EQ(run.at(average, {1, 1, 1}), kNoValue);
  EXPECT_EQ(run.at(average, {0, 1, 0}), kNoValue);
}

// An emitter at (1, 2, 0) with moving air above it, two particles in the model at (2, 3, 1) and
// one arrived particle.
TEST(FootprintCells, InputFieldsAndCurrentPositionsAreWrittenAlong) {
  FootprintRun run(4, 4, 4, [](int i, int j, int k) {
    test::CellValues cell{};
    if (i == 1 && j == 2 && k == 0) cell.object = 11.0;  // an emitter
    // Flow values 3, 4 and 12 give the wind speed read back as sqrt(9 + 16 + 144) = 13.
    if (i == 1 && j == 2 && k == 1) cell = {0.0, 3.0, 4.0, 12.0, 0.0, 0.0};
    return cell;
  });
  run.travelIn({2, 3, 1});
  run.travelIn({2, 3, 1});
  run.arrive({{1, 2, 0}, 0.5, 0.5});  // arrived particles are not in the model
  run.write();

  EXPECT_EQ(run.at(run.variable(kObjects), {1, 2, 0}), 11.0f);
  EXPECT_EQ(run.at(run.variable(kObjects), {1, 1, 0}), 0.0f);
  EXPECT_EQ(run.at(run.variable(kFlowU), {1, 2, 1}), 3.0f);
  EXPECT_EQ(run.at(run.variable(kWindSpeed), {1, 2, 1}), 13.0f);
  // The vapour flux shows 1 at the emitting cell and kNoValue in the air above it; the CO2 flux
  // stays kNoValue even at the emitter.
  EXPECT_EQ(run.at(run.variable(kVaporFlux), {1, 2, 0}), 1.0f);
  EXPECT_EQ(run.at(run.variable(kVaporFlux), {1, 2, 1}), kNoValue);
  EXPECT_EQ(run.at(run.variable(kCO2Flux), {1, 2, 0}), kNoValue);
  EXPECT_EQ(run.at(run.variable(kCurrentPositions), {2, 3, 1}), 2.0f);
  EXPECT_EQ(run.at(run.variable(kCurrentPositions), {1, 2, 0}), kNoValue);
  // Counted afresh by every output, not added to the last count.
  run.write();
  EXPECT_EQ(run.sums().CurrPosIJK(2, 3, 1), 2.0);
}

// All sixteen variables for every cell, each a float: 16 x 6 x 5 x 4 values of sizeof(float)
// bytes.
TEST(FootprintFiles, HeaderDescribesTheSixteenVariablesAndTheValuesFileHoldsThemAll) {
  FootprintRun run(6, 5, 4);
  run.write();
  EXPECT_EQ(fs::file_size(run.dir() / "VirtPart_canyon.ZDT"), 16u * 6 * 5 * 4 * sizeof(float));

  TZDXFile header;
  ASSERT_EQ(header.ReadFile((run.dir() / "VirtPart_canyon.ZDX").string()), 0);
  EXPECT_EQ(header.filetype, 2);
  EXPECT_EQ(header.fileContent, fcRadiation);
  EXPECT_FALSE(header.zZeroAtTop);
  EXPECT_EQ(header.SimFileState, fsCheck);
  EXPECT_EQ(header.SpatialDimensions, 3);
  EXPECT_EQ(header.DataPerVariable, 1);
  EXPECT_EQ(header.Title, "Virtual Particles");
  EXPECT_EQ(header.SimBaseID, "base-7");
  EXPECT_EQ(header.projectname, "canyon");
  EXPECT_EQ(header.Locationname, "Courtyard");
  EXPECT_EQ(header.Modelversion, "5.1");
  EXPECT_EQ(header.SimGUID, "{4F2A}");
  EXPECT_EQ(header.GridsI, 6);
  EXPECT_EQ(header.GridsJ, 5);
  EXPECT_EQ(header.GridsK, 4);
  // A 1 m ground level, as set in the constructor, under 2 m levels.
  EXPECT_EQ(header.sizedz, (std::vector<float>{1.0f, 2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(header.Georef_Lat, 52.5f);
  EXPECT_EQ(header.Georef_Lon, 13.25f);
  EXPECT_EQ(header.ModelRotation, 15.0f);
  EXPECT_EQ(header.WindInflow, 270.0f);
  EXPECT_EQ(header.Sunposition, -999.0f);
  // Date and time follow the output conventions, year first and a 12-hour clock.
  EXPECT_EQ(header.simdate, "2018-06-21");
  EXPECT_EQ(header.simtime, "2:00:00 PM");
  EXPECT_EQ(header.numberVars, 16);
  // The licence holder is written but never read back.
  const std::string text = readBytes(run.dir() / "VirtPart_canyon.ZDX");
  EXPECT_NE(text.find("WVB"), std::string::npos);
  for (const std::string& name : kFootprintVariableNames) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

TEST(FootprintFiles, TextOutputCarriesTheGridTheDetectorAndFourColumnFields) {
  // Emitting cells at two levels of column (1, 2).
  FootprintRun run(4, 4, 5, [](int i, int j, int k) {
    // Column (1, 2) emits at levels 0 and 1, so its vertical sum of vapour flux is 2.
    return test::CellValues{i == 1 && j == 2 && k < 2 ? 11.0 : 0.0, 0, 0, 0, 0, 0};
  });
  run.arrive({{1, 2, 0}, 0.5, -0.25});
  run.saveCurrentData();
  run.write();

  const fs::path file = run.dir() / FootprintRun::textOutputName();
  tTraOutFile text;
  text.LoadFromFile(file.string());
  EXPECT_EQ(text.fII, 4);
  EXPECT_EQ(text.fJJ, 4);
  EXPECT_EQ(text.fKK, 5);
  EXPECT_EQ(text.fDetector.xMax, 3.5);
  EXPECT_EQ(text.fDetector.yMin, 2.0);
  // The same level heights as the header, as doubles.
  EXPECT_EQ(text.fdz, (std::vector<double>{1.0, 2.0, 2.0, 2.0, 2.0}));
  ASSERT_EQ(text.fOutList.size(), 4u);
  const struct {
    const char* name;
    const char* description;
    const char* unit;
    double value;
  } expected[] = {
      {"avgVaporFlx", "Vapor Flux", "[g/kg*m/s]", 2.0},
      {"srcLocation", "Source Location", "vertical sum particles per cell", 1.0},
      {"flxFootprint", "Flux Footprint", "vertical sum per cell", 0.000001},
      {"conFootprint", "Concentration Footprint", "vertical sum per cell", 0.000004},
  };
  for (std::size_t n = 0; n < 4; ++n) {
    const tOut2D& field = text.fOutList[n];
    EXPECT_EQ(field.fName, expected[n].name);
    EXPECT_EQ(field.fDescription, expected[n].description);
    EXPECT_EQ(field.fUnit, expected[n].unit);
    // 17 decimals keep about eleven significant digits of a footprint of 1e-6.
    EXPECT_NEAR(field.fData[1][2], expected[n].value, 1e-16) << field.fName;
    EXPECT_EQ(field.fData[0][0], 0.0) << field.fName;
  }
  const std::string xml = readBytes(file);
  EXPECT_NE(xml.find("<project>canyon</project>"), std::string::npos);
  EXPECT_NE(xml.find("<simtime>2018-06-21 2:00:00 PM</simtime>"), std::string::npos);
}

// Without verbose logging neither the ZDX header nor the ZDT values file is written.
TEST(FootprintFiles, WithoutVerboseLogOnlyTheTextOutputIsWritten) {
  FootprintRun run(4, 3, 5);
  run.write(1000000, false);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(run.dir())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{FootprintRun::textOutputName()});
}

// The day-first settings set before writing are replaced: afterwards a point separator, year-first
// dates and a 12-hour clock are in force for the process.
TEST(FootprintFiles, WritingSwitchesTheProcessToTheOutputConventions) {
  FootprintRun run(4, 3, 5);
  platform::setFormatSettings(test::dayFirstSettings());
  run.write();
  const platform::FormatSettings settings = platform::currentFormatSettings();
  EXPECT_EQ(settings.decimalSeparator, '.');
  EXPECT_EQ(settings.shortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(settings.longTimeFormat, "h:mm:ss AMPM");
}

// Removing the scratch directory makes any write there fail; the error's path must end in the text
// output's name.
TEST(FootprintFiles, AFolderThatCannotBeWrittenGivesAnErrorNamingTheFile) {
  FootprintRun run(4, 3, 5);
  fs::remove_all(run.dir());
  try {
    run.write();
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path().filename(), FootprintRun::textOutputName());
  }
}

// A header names its values file; tools open the header. When the values cannot be written,
// no header may stand there promising them.
TEST(FootprintFiles, AValuesFileThatCannotBeWrittenLeavesNoHeader) {
  // A directory standing where the values file goes makes writing it fail.
  FootprintRun run(4, 3, 5);
  fs::create_directory(run.dir() / "VirtPart_canyon.ZDT");
  EXPECT_THROW(run.write(), platform::IoError);
  EXPECT_FALSE(fs::exists(run.dir() / "VirtPart_canyon.ZDX"));
}

// With zero released particles, writing leaves the flux footprint of 0.5 unscaled.
TEST(FootprintSums, WithoutReleasedParticlesTheFootprintsKeepTheirValues) {
  FootprintRun run(4, 3, 5);
  tFootprintSums& m = run.sums();
  m.ratioDetEmitterIJ(1, 1, 0) = 1.0;
  m.FlxFootprintIJ(1, 1, 0) = 0.5;
  run.write(0);
  EXPECT_EQ(m.FlxFootprintIJ(1, 1, 0), 0.5);
}

// After a write with one arrival and one travelling particle, clear must zero the position counts
// and every column array and drop every per-cell entry.
TEST(FootprintSums, ClearingEmptiesEveryOutputArray) {
  FootprintRun run(8, 10, 5);
  run.arrive({{5, 7, 3}, 0.5, -0.25});
  run.travelIn({2, 2, 2});
  run.saveCurrentData();
  run.write();
  tFootprintSums& m = run.sums();
  m.clear();
  EXPECT_TRUE(std::all_of(m.CurrPosIJK.data(), m.CurrPosIJK.data() + m.CurrPosIJK.size(),
                          [](std::int32_t v) { return v == 0; }));
  for (const t3DArrayDouble* array : {&m.SourceStrengthIJ, &m.ratioDetEmitterIJ, &m.ddw_EmitterIJ,
                                      &m.FlxFootprintIJ, &m.ConFootprintIJ}) {
    EXPECT_TRUE(std::all_of(array->data(), array->data() + array->size(),
                            [](double v) { return v == 0.0; }));
  }
  EXPECT_TRUE(m.emitterCells.reachedCells().empty());
  EXPECT_EQ(m.emitterCells.find(5, 7, 3), nullptr);
}

}  // namespace
}  // namespace drovelin
