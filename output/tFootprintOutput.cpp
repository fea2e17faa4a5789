/*
 * Writes one output interval's results from a tFootprintOutputContent. writeOutput first checks
 * that the sums' per-cell pages and the resolved fields lie on the header's grid. It then switches
 * the format settings and always writes the packed text output. When verbose, it also writes the
 * .ZDT values, then the .ZDX header, then the NetCDF file, and returns that file's flux footprint
 * figures. footprintVariables is the one list from which both the header's names and the values
 * file's values are drawn, so their order and count stay in step.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "output/tFootprintOutput.h"

#include "modeldata/ZDTStreamWriter.h"
#include "modeldata/u_ZDXFile.h"
#include "output/TimeStamp.h"
#include "output/tFootprintEvidence.h"
#include "output/tFootprintNetCdf.h"
#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"
#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace drovelin {

namespace {

// Marks "no value" in the values file; tFootprintPair reads it back as 0.
constexpr double kNoValue = -999.0;

// A value of exactly 0 stands for "nothing here" in the values file.
double ifNonZero(double aValue) {
  // So a sum of exactly 0 and a cell that was never reached are both written as -999.
  return aValue != 0.0 ? aValue : kNoValue;
}

// One variable of the values file: its header name and the function that gives its value at cell
// (i, j, k). The functions hold references into the content, so the vector must not outlive it.
struct FootprintVariable {
  const char* name;
  std::function<double(std::int32_t i, std::int32_t j, std::int32_t k)> value;
};

// The sixteen variables of the footprint values file, in file order.
std::vector<FootprintVariable> footprintVariables(const tFootprintOutputContent& c) {
  // Converted to double so the vertical average divides in floating point.
  const double levels = c.header.GridsK;
  const tResolvedFields& fields = c.fields;
  const tFootprintSums& sums = c.sums;
  // A column value stands at the ground level; the levels above hold none.
  const auto column = [](const t3DArrayDouble& aColumns) {
    return [&aColumns](std::int32_t i, std::int32_t j, std::int32_t k) {
      return k == 0 ? ifNonZero(aColumns(i, j, 0)) : kNoValue;
    };
  };
  // Reads one sum of a cell's page through a pointer to member, so one factory serves the sources,
  // concentration, ratio and flux variables.
  const auto cell = [&sums](double tEmitterCellSums::tCell::*aSum) {
    return [&sums, aSum](std::int32_t i, std::int32_t j, std::int32_t k) {
      return ifNonZero(sums.emitterCells.value(i, j, k, aSum));
    };
  };
  // Wind components are written as they are, with no -999 substitution, so a still cell reads 0.
  const auto wind = [&fields](float tCellRecord::*aComponent) {
    return [&fields, aComponent](std::int32_t i, std::int32_t j, std::int32_t k) -> double {
      return fields.record(i, j, k).*aComponent;
    };
  };
  return {
      {"Objects ( )",
       [&fields](std::int32_t i, std::int32_t j, std::int32_t k) {
         // Object codes are written as numbers, 0 included.
         return static_cast<double>(fields.objectCodes()(i, j, k));
       }},
      {"Flow u (m/s)", wind(&tCellRecord::u)},
      {"Flow v (m/s)", wind(&tCellRecord::v)},
      {"Flow w (m/s)", wind(&tCellRecord::w)},
      {"Wind Speed (m/s)",
       [&fields](std::int32_t i, std::int32_t j, std::int32_t k) {
         const tCellRecord& cell = fields.record(i, j, k);
         const double u = cell.u;
         const double v = cell.v;
         const double w = cell.w;
         // Uses all three components, widened to double before squaring; for example, u = 3, v =
         // 4, w = 0 gives 5.
         return std::sqrt(u * u + v * v + w * w);
       }},
      {"Vapor Flux (g/kg*m/s)",
       [&fields](std::int32_t i, std::int32_t j, std::int32_t k) {
         // Marks where the emitters are, 1 in each emitter cell, rather than giving a flux.
         return fields.isEmitter(i, j, k) ? 1.0 : kNoValue;
       }},
      {"CO2 Flux (not yet avail) (ug/s)",
       [](std::int32_t, std::int32_t, std::int32_t) { return kNoValue; }},
      {"Current position of Particles in model( )",
       [&sums](std::int32_t i, std::int32_t j, std::int32_t k) {
         return ifNonZero(sums.CurrPosIJK(i, j, k));
       }},
      {"Source location of Particles Vertical Sum ( )", column(sums.SourceStrengthIJ)},
      {"Source location of Particles 3d ( )", cell(&tEmitterCellSums::tCell::sources)},
      {"Concentration footprint Vertical Sum ( )", column(sums.ConFootprintIJ)},
      {"Concentration footprint 3d ( )", cell(&tEmitterCellSums::tCell::concentrationFootprint)},
      {"wDet/wTakeOff Vertical Avg. ( )",
       [&sums, levels](std::int32_t i, std::int32_t j, std::int32_t k) {
         // Only level 0 holds the summed ratio, and dividing it by the number of levels averages
         // it. For example, a sum of 2.4 over 12 levels gives 0.2. A zero sum, and any higher
         // level, gives -999.
         const double sum = k == 0 ? sums.ratioDetEmitterIJ(i, j, 0) : 0.0;
         return sum != 0.0 ? sum / levels : kNoValue;
       }},
      {"wDet/wTakeOff footprint 3d ( )", cell(&tEmitterCellSums::tCell::fluxRatio)},
      {"Flux footprint Vertical Sum ( )", column(sums.FlxFootprintIJ)},
      {"Flux footprint 3d ( )", cell(&tEmitterCellSums::tCell::fluxFootprint)},
  };
}

// Per column (i, j): the number of emitter cells, summed in single precision.
t2dAr emitterColumns(const tResolvedFields& aFields) {
  // Indexed [i][j]. The count builds up in a float and is stored as a double; for example, 3
  // emitter levels give 3.0.
  t2dAr columns(aFields.gridsI(), std::vector<double>(aFields.gridsJ(), 0.0));
  for (std::int32_t i = 0; i < aFields.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aFields.gridsJ(); ++j) {
      float sum = 0.0f;
      for (std::int32_t k = 0; k < aFields.gridsK(); ++k) {
        sum += aFields.isEmitter(i, j, k) ? 1.0f : 0.0f;
      }
      columns[i][j] = sum;
    }
  }
  return columns;
}

// One per-cell sum on the whole grid: only the pages of the reached cells are written.
t3DArrayDouble cellsOnGrid(const tEmitterCellSums& aCells, double tEmitterCellSums::tCell::*aSum) {
  t3DArrayDouble values(aCells.gridsI(), aCells.gridsJ(), aCells.gridsK());
  for (std::int32_t i = 0; i < aCells.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aCells.gridsJ(); ++j) {
      for (std::int32_t k = 0; k < aCells.gridsK(); ++k) {
        // find gives null for a cell that no particle reached; such cells are skipped and keep the
        // array's initial value.
        if (const tEmitterCellSums::tCell* cell = aCells.find(i, j, k))
          values(i, j, k) = cell->*aSum;
      }
    }
  }
  return values;
}

// The column arrays keep their vertical sums at level 0, and this copies that level into an [i][j]
// table.
t2dAr groundLevel(const t3DArrayDouble& aColumns) {
  t2dAr values(aColumns.gridsI(), std::vector<double>(aColumns.gridsJ(), 0.0));
  for (std::int32_t i = 0; i < aColumns.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aColumns.gridsJ(); ++j) values[i][j] = aColumns[i][j][0];
  }
  return values;
}

// Widens the header's float widths to double.
std::vector<double> widths(const std::vector<float>& aWidths) {
  return {aWidths.begin(), aWidths.end()};
}

// True only when all three grid counts match the header.
template <typename Grid>
bool onGrid(const TZDXFile& aZDXFile, const Grid& aGrid) {
  return aZDXFile.GridsI == aGrid.gridsI() && aZDXFile.GridsJ == aGrid.gridsJ() &&
         aZDXFile.GridsK == aGrid.gridsK();
}

// The file name comes from textOutputName with the settings in force, which writeOutput has just
// set, so the stamp in the name depends on that order.
void writeTextOutput(const tFootprintOutputContent& c, const std::filesystem::path& aOutputDir) {
  tTraOutFile text;
  text.fII = c.header.GridsI;
  text.fJJ = c.header.GridsJ;
  text.fKK = c.header.GridsK;
  text.fDetector = c.detector;
  text.fdx = widths(c.header.sizedx);
  text.fdy = widths(c.header.sizedy);
  text.fdz = widths(c.header.sizedz);
  text.fProject = c.header.projectname;
  text.fSimTime = timeStamp(c.simTime);
  // The flux footprint entry is named kFluxFootprintField, the field the figures and their error
  // bars refer to.
  text.fOutList = {
      {"avgVaporFlx", "Vapor Flux", "[g/kg*m/s]", emitterColumns(c.fields)},
      {"srcLocation", "Source Location", "vertical sum particles per cell",
       groundLevel(c.sums.SourceStrengthIJ)},
      {tFootprintOutput::kFluxFootprintField, "Flux Footprint", "vertical sum per cell",
       groundLevel(c.sums.FlxFootprintIJ)},
      {"conFootprint", "Concentration Footprint", "vertical sum per cell",
       groundLevel(c.sums.ConFootprintIJ)},
  };
  text.SaveToFile(
      (aOutputDir / tFootprintOutput::textOutputName(c.header.projectname, c.simTime)).string());
}

// Builds a new header that copies the run's grid, georeference and identity, fixes the file type
// and content, and lists the variables in footprintVariables' order, so each index in the header
// names the matching block of the values file.
void writeFootprintHeader(const tFootprintOutputContent& c, const std::string& aFileName) {
  const TZDXFile& aZDXFile = c.header;
  TZDXFile header;
  header.filetype = 2;
  header.fileContent = fcRadiation;
  header.zZeroAtTop = false;
  header.SimFileState = aZDXFile.SimFileState;
  header.SpatialDimensions = 3;
  header.DataPerVariable = 1;
  header.Title = "Virtual Particles";
  header.SimBaseID = aZDXFile.SimBaseID;
  header.projectname = aZDXFile.projectname;
  header.Locationname = aZDXFile.Locationname;
  header.Modelversion = aZDXFile.Modelversion;
  header.SimGUID = aZDXFile.SimGUID;
  header.GridsI = aZDXFile.GridsI;
  header.GridsJ = aZDXFile.GridsJ;
  header.GridsK = aZDXFile.GridsK;
  header.sizedx = aZDXFile.sizedx;
  header.sizedy = aZDXFile.sizedy;
  header.sizedz = aZDXFile.sizedz;
  header.Georef_Lat = aZDXFile.Georef_Lat;
  header.Georef_Lon = aZDXFile.Georef_Lon;
  header.Georef_x = aZDXFile.Georef_x;
  header.Georef_y = aZDXFile.Georef_y;
  header.ModelRotation = aZDXFile.ModelRotation;
  header.WindInflow = aZDXFile.WindInflow;
  header.Sunposition = -999.0f;
  // Date and time are formatted with the format settings in force.
  header.simdate = platform::formatDateTime("ddddd", c.simTime);
  header.simtime = platform::formatDateTime("tt", c.simTime);
  header.LicenseHolder = "WVB";
  for (const FootprintVariable& variable : footprintVariables(c)) {
    header.nameVars.emplace_back(variable.name);
  }
  // The count is taken from the list so that it can never differ from the names written.
  header.numberVars = static_cast<std::int32_t>(header.nameVars.size());
  header.WriteFile(aFileName);
}

// Writes each variable as one block, with i varying fastest, then j, then k: cell (i, j, k) sits
// at i + I·(j + J·k). For example, on a 4×3×2 grid, cell (1, 2, 1) is at 1 + 4·(2 + 3·1) = 21.
// tFootprintPair unpacks in the same order.
void writeFootprintValues(const tFootprintOutputContent& c, const std::string& aFileName) {
  const std::int32_t gridsI = c.header.GridsI;
  const std::int32_t gridsJ = c.header.GridsJ;
  const std::int32_t gridsK = c.header.GridsK;
  const std::vector<FootprintVariable> variables = footprintVariables(c);
  ZDTStreamWriter writer(aFileName, {gridsI, gridsJ, gridsK},
                         static_cast<std::int32_t>(variables.size()));
  // Cast before multiplying, so the cell count is computed in size_t rather than int32. The same
  // buffer is refilled for each variable.
  std::vector<float> values(static_cast<std::size_t>(gridsI) * gridsJ * gridsK);
  for (const FootprintVariable& variable : variables) {
    std::size_t n = 0;
    for (std::int32_t k = 0; k < gridsK; ++k) {
      for (std::int32_t j = 0; j < gridsJ; ++j) {
        for (std::int32_t i = 0; i < gridsI; ++i)
          values[n++] = static_cast<float>(variable.value(i, j, k));
      }
    }
    writer.appendVariable(values);
  }
  // Called once, after the last variable has been appended.
  writer.commit();
}

// The flux footprint's figures with their error bars, from the sums of the run's groups.
tFootprintFigures fluxFootprintFigures(const tFootprintOutputContent& c,
                                       const tFootprintEvidence& aEvidence) {
  // The rotation comes from the model's placement, so the figures can be given as true bearings.
  const tHorizontalGrid grid(widths(c.header.sizedx), widths(c.header.sizedy));
  return footprintFigures(grid, aEvidence, c.detector,
                          placementOf(c.header, c.header.InfoFilename).rotation);
}

// The same interval for analysis tools, beside the footprint pair, with the flux footprint's
// figures and what they rest on.
tFootprintFigures writeFootprintNetCdfFile(const tFootprintOutputContent& c,
                                           const std::string& aFileName) {
  // When no estimator is named, the evidence uses a default tEstimatorChoice's estimator.
  // content.estimator keeps the empty optional, so the file still records the estimator as not
  // named.
  const tEstimator estimator = c.estimator.value_or(tEstimatorChoice{}).estimator;
  tFootprintNetCdfContent content;
  // The evidence is built first because the figures below rest on it.
  content.evidence =
      tFootprintEvidence::ofSums(c.sums, c.particlesReleased, c.particlesArrived, estimator);
  const tFootprintFigures figures = fluxFootprintFigures(c, *content.evidence);
  content.statistics = {{"flux_footprint", figures}};
  // Surface source columns are stored only when the evidence has a surface part.
  if (content.evidence->surface)
    content.surfaceSourceLocationColumns = groundLevel(c.sums.SurfaceSourceIJ);
  content.dx = widths(c.header.sizedx);
  content.dy = widths(c.header.sizedy);
  content.dz = widths(c.header.sizedz);
  content.fluxFootprintColumns = groundLevel(c.sums.FlxFootprintIJ);
  content.concentrationFootprintColumns = groundLevel(c.sums.ConFootprintIJ);
  content.sourceLocationColumns = groundLevel(c.sums.SourceStrengthIJ);
  content.fluxFootprintCells =
      cellsOnGrid(c.sums.emitterCells, &tEmitterCellSums::tCell::fluxFootprint);
  content.concentrationFootprintCells =
      cellsOnGrid(c.sums.emitterCells, &tEmitterCellSums::tCell::concentrationFootprint);
  content.sourceLocationCells = cellsOnGrid(c.sums.emitterCells, &tEmitterCellSums::tCell::sources);
  content.detector = c.detector;
  content.particlesReleased = c.particlesReleased;
  content.particlesArrived = c.particlesArrived;
  content.seed = c.seed;
  content.modelTime = timeStamp(c.simTime);
  // tracedBackTo keeps the model time as a date value, while modelTime holds its text stamp.
  content.tracedBackTo = c.simTime;
  content.outputInterval = c.outputInterval;
  content.modelFile = c.header.InfoFilename;
  content.estimator = c.estimator;
  content.placement = placementOf(c.header, c.header.InfoFilename);
  // Uses the same base name as the .ZDX/.ZDT pair.
  writeFootprintNetCdf(content, aFileName + ".nc");
  return figures;
}

}  // namespace

std::optional<tFootprintFigures> tFootprintOutput::writeOutput(
    const tFootprintOutputContent& aContent, const std::filesystem::path& aOutputDir,
    const std::string& aFileName, bool aVerbose) {
  // Checked before any file is written, so a grid mismatch leaves no partial output.
  if (!onGrid(aContent.header, aContent.sums.emitterCells) ||
      !onGrid(aContent.header, aContent.fields)) {
    throw std::invalid_argument(
        "The footprint outputs need the resolved-scale fields of the run's model grid");
  }
  // Must come before the text output, because the file name's stamp and the header's date strings
  // are formatted with the settings in force.
  platform::useUSEnglishFormatSettings();
  writeTextOutput(aContent, aOutputDir);
  // Without aVerbose, only the text output is written and no figures are returned.
  if (!aVerbose) return std::nullopt;
  // The values first: a header is what tools open, and one must never name values that were not
  // written.
  writeFootprintValues(aContent, aFileName + ".ZDT");
  writeFootprintHeader(aContent, aFileName + ".ZDX");
  return writeFootprintNetCdfFile(aContent, aFileName);
}

std::string tFootprintOutput::textOutputName(const std::string& aProject,
                                             platform::TDateTime aSimTime,
                                             const platform::FormatSettings& aSettings) {
  // For example, project P at model time T gives "P_" + stamp + "_packed.xml", with the project
  // name first passed through withValidFileNameChars.
  return withValidFileNameChars(aProject) + "_" + fileNameStamp(aSimTime, aSettings) + "_packed" +
         ".xml";
}

}  // namespace drovelin
