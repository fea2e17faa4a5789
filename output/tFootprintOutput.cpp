// Footprint accumulation and the outputs written at the end of an output interval: the text
// output file and the footprint model data pair (ZDX header and ZDT values).
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "modeldata/ZDTStreamWriter.h"
#include "modeldata/u_ZDXFile.h"
#include "output/TimeStamp.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "transport/u_tParticleManager.h"
#include "transport/u_tTraOutFile.h"

namespace drovelin {

namespace {

constexpr double kNoValue = -999.0;

// A value of exactly 0 stands for "nothing here" in the values file.
double ifNonZero(double aValue) {
  return aValue != 0.0 ? aValue : kNoValue;
}

struct FootprintVariable {
  const char* name;
  std::function<double(std::int32_t i, std::int32_t j, std::int32_t k)> value;
};

// The sixteen variables of the footprint values file, in file order.
std::vector<FootprintVariable> footprintVariables(const tParticleManager& m) {
  const double levels = m.fCurrZDXFile.GridsK;
  const auto nonZero = [](const t3DArrayDouble& aArray) {
    return [&aArray](std::int32_t i, std::int32_t j, std::int32_t k) {
      return ifNonZero(aArray[i][j][k]);
    };
  };
  const auto plain = [](const t3DArrayDouble& aArray) {
    return [&aArray](std::int32_t i, std::int32_t j, std::int32_t k) { return aArray[i][j][k]; };
  };
  return {
      {"Objects ( )", [&m](std::int32_t i, std::int32_t j,
                           std::int32_t k) { return static_cast<double>(m.fObject_Ar[i][j][k]); }},
      {"Flow u (m/s)", plain(m.fuvwX_Ar)},
      {"Flow v (m/s)", plain(m.fuvwY_Ar)},
      {"Flow w (m/s)", plain(m.fuvwZ_Ar)},
      {"Wind Speed (m/s)",
       [&m](std::int32_t i, std::int32_t j, std::int32_t k) {
         const double u = m.fuvwX_Ar[i][j][k];
         const double v = m.fuvwY_Ar[i][j][k];
         const double w = m.fuvwZ_Ar[i][j][k];
         return std::sqrt(u * u + v * v + w * w);
       }},
      {"Vapor Flux (g/kg*m/s)", nonZero(m.fVaporFlx_Ar)},
      {"CO2 Flux (not yet avail) (ug/s)",
       [](std::int32_t, std::int32_t, std::int32_t) { return kNoValue; }},
      {"Current position of Particles in model( )", nonZero(m.CurrPosIJK)},
      {"Source location of Particles Vertical Sum ( )", nonZero(m.SourceStrengthIJ)},
      {"Source location of Particles 3d ( )", nonZero(m.SourceStrengthIJK)},
      {"Concentration footprint Vertical Sum ( )", nonZero(m.ConFootprintIJ)},
      {"Concentration footprint 3d ( )", nonZero(m.ConFootprintIJK)},
      {"wDet/wTakeOff Vertical Avg. ( )",
       [&m, levels](std::int32_t i, std::int32_t j, std::int32_t k) {
         const double sum = m.ratioDetEmitterIJ[i][j][k];
         return sum != 0.0 ? sum / levels : kNoValue;
       }},
      {"wDet/wTakeOff footprint 3d ( )", nonZero(m.ratioDetEmitterIJK)},
      {"Flux footprint Vertical Sum ( )", nonZero(m.FlxFootprintIJ)},
      {"Flux footprint 3d ( )", nonZero(m.FlxFootprintIJK)},
  };
}

// Per column (i, j): the number of emitter cells, summed in single precision.
t2dAr emitterColumns(const t3DArrayDouble& aEmitters) {
  t2dAr columns(aEmitters.gridsI(), std::vector<double>(aEmitters.gridsJ(), 0.0));
  for (std::int32_t i = 0; i < aEmitters.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aEmitters.gridsJ(); ++j) {
      float sum = 0.0f;
      for (std::int32_t k = 0; k < aEmitters.gridsK(); ++k) {
        sum += static_cast<float>(aEmitters[i][j][k]);
      }
      columns[i][j] = sum;
    }
  }
  return columns;
}

t2dAr groundLevel(const t3DArrayDouble& aColumns) {
  t2dAr values(aColumns.gridsI(), std::vector<double>(aColumns.gridsJ(), 0.0));
  for (std::int32_t i = 0; i < aColumns.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aColumns.gridsJ(); ++j) values[i][j] = aColumns[i][j][0];
  }
  return values;
}

std::vector<double> widths(const std::vector<float>& aWidths) {
  return {aWidths.begin(), aWidths.end()};
}

bool sameGrid(const TZDXFile& aZDXFile, const t3DArrayDouble& aArray) {
  return aZDXFile.GridsI == aArray.gridsI() && aZDXFile.GridsJ == aArray.gridsJ() &&
         aZDXFile.GridsK == aArray.gridsK();
}

void normaliseFootprints(tParticleManager& m) {
  if (m.fTotalEmittedParticles <= 0) return;
  const double factor = 2.0 / static_cast<double>(m.fTotalEmittedParticles);
  for (std::int32_t i = 0; i < m.CurrPosIJK.gridsI(); ++i) {
    for (std::int32_t j = 0; j < m.CurrPosIJK.gridsJ(); ++j) {
      m.FlxFootprintIJ[i][j][0] = factor * m.ratioDetEmitterIJ[i][j][0];
      m.ConFootprintIJ[i][j][0] = factor * m.ddw_EmitterIJ[i][j][0];
      for (std::int32_t k = 0; k < m.CurrPosIJK.gridsK(); ++k) {
        m.CurrPosIJK[i][j][k] = 0.0;
        m.FlxFootprintIJK[i][j][k] = factor * m.ratioDetEmitterIJK[i][j][k];
        m.ConFootprintIJK[i][j][k] = factor * m.ddw_EmitterIJK[i][j][k];
      }
    }
  }
}

void countCurrentPositions(tParticleManager& m) {
  const auto inGrid = [&m](const tPosGrid& aCell) {
    return aCell.i >= 0 && aCell.i < m.CurrPosIJK.gridsI() && aCell.j >= 0 &&
           aCell.j < m.CurrPosIJK.gridsJ() && aCell.k >= 0 && aCell.k < m.CurrPosIJK.gridsK();
  };
  for (const tParticle& particle : m.fParticleList) {
    if (particle.fInModel && inGrid(particle.fPosGrid)) {
      m.CurrPosIJK(particle.fPosGrid.i, particle.fPosGrid.j, particle.fPosGrid.k) += 1.0;
    }
  }
}

void writeTextOutput(const tParticleManager& m, const t2dAr& aEmitterColumns) {
  tTraOutFile text;
  text.fII = m.fCurrZDXFile.GridsI;
  text.fJJ = m.fCurrZDXFile.GridsJ;
  text.fKK = m.fCurrZDXFile.GridsK;
  text.fDetector = m.fDetector;
  text.fdx = widths(m.fCurrZDXFile.sizedx);
  text.fdy = widths(m.fCurrZDXFile.sizedy);
  text.fdz = widths(m.fCurrZDXFile.sizedz);
  text.fProject = m.fCurrZDXFile.projectname;
  text.fSimTime = timeStamp(m.fActSimTime);
  text.fOutList = {
      {"avgVaporFlx", "Vapor Flux", "[g/kg*m/s]", aEmitterColumns},
      {"srcLocation", "Source Location", "vertical sum particles per cell",
       groundLevel(m.SourceStrengthIJ)},
      {"flxFootprint", "Flux Footprint", "vertical sum per cell", groundLevel(m.FlxFootprintIJ)},
      {"conFootprint", "Concentration Footprint", "vertical sum per cell",
       groundLevel(m.ConFootprintIJ)},
  };
  const std::string name =
      m.fCurrZDXFile.projectname + "_" + fileNameStamp(m.fActSimTime) + "_packed" + ".xml";
  text.SaveToFile((std::filesystem::path(m.fOutputDir) / name).string());
}

void writeFootprintHeader(const tParticleManager& m, const TZDXFile& aZDXFile,
                          const std::string& aFileName) {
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
  header.simdate = platform::formatDateTime("ddddd", m.fActSimTime);
  header.simtime = platform::formatDateTime("tt", m.fActSimTime);
  header.LicenseHolder = "WVB";
  for (const FootprintVariable& variable : footprintVariables(m)) {
    header.nameVars.emplace_back(variable.name);
  }
  header.numberVars = static_cast<std::int32_t>(header.nameVars.size());
  header.WriteFile(aFileName);
}

void writeFootprintValues(const tParticleManager& m, const std::string& aFileName) {
  const std::int32_t gridsI = m.fCurrZDXFile.GridsI;
  const std::int32_t gridsJ = m.fCurrZDXFile.GridsJ;
  const std::int32_t gridsK = m.fCurrZDXFile.GridsK;
  const std::vector<FootprintVariable> variables = footprintVariables(m);
  ZDTStreamWriter writer(aFileName, {gridsI, gridsJ, gridsK},
                         static_cast<std::int32_t>(variables.size()));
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
  writer.commit();
}

}  // namespace

void tParticleManager::clearOutputArrays() {
  for (t3DArrayDouble* array :
       {&CurrPosIJK, &SourceStrengthIJ, &SourceStrengthIJK, &ratioDetEmitterIJ, &ratioDetEmitterIJK,
        &ddw_EmitterIJ, &ddw_EmitterIJK, &FlxFootprintIJ, &FlxFootprintIJK, &ConFootprintIJ,
        &ConFootprintIJK}) {
    array->fill(0.0);
  }
}

// The sums are the backward estimator's: a flux footprint is 2 / Ne times the sum of
// |wDetector / wTakeOff| over the touchdowns in a cell, a concentration footprint 2 / Ne times
// the sum of 1 / |wTakeOff|. Both stay proportional to the touchdowns, whatever their sign.
void tParticleManager::saveCurrentData() {
  for (const tParticle& particle : fParticleList) {
    if (!particle.fMetTarget) continue;
    const tPosGrid& cell = particle.fTargetPosGrid;
    const double ratio = std::abs(particle.fWDetector / particle.fWEmitter);
    const double inverse = 1.0 / std::abs(particle.fWEmitter);
    SourceStrengthIJ[cell.i][cell.j][0] += 1.0;
    SourceStrengthIJK[cell.i][cell.j][cell.k] += 1.0;
    ratioDetEmitterIJ[cell.i][cell.j][0] += ratio;
    ratioDetEmitterIJK[cell.i][cell.j][cell.k] += ratio;
    ddw_EmitterIJ[cell.i][cell.j][0] += inverse;
    ddw_EmitterIJK[cell.i][cell.j][cell.k] += inverse;
  }
}

void tParticleManager::writeOutput(const TZDXFile& aZDXFile, const std::string& aFileName) {
  if (!sameGrid(aZDXFile, SourceStrengthIJK) || !sameGrid(aZDXFile, fVaporFlx_Ar)) {
    throw std::invalid_argument(
        "The footprint outputs need the resolved-scale fields of the run's model grid");
  }
  const t2dAr emitters = emitterColumns(fVaporFlx_Ar);
  normaliseFootprints(*this);
  countCurrentPositions(*this);
  platform::useUSEnglishFormatSettings();
  writeTextOutput(*this, emitters);
  if (!fverboseLog) return;
  writeFootprintHeader(*this, aZDXFile, aFileName + ".ZDX");
  writeFootprintValues(*this, aFileName + ".ZDT");
}

}  // namespace drovelin
