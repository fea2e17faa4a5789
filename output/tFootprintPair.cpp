/*
 * Reads a footprint model data pair back. read loads the ZDX header, then handles each of six
 * footprint variables in turn: it finds the variable's index by name, reads its values, rejects
 * any value that is not finite, and unpacks the rest into a grid, turning -999 back into 0. For
 * the three "Vertical Sum" variables only level 0 is kept, as [i][j] columns. Any failure throws
 * platform::IoError naming the header or the values file.
 */
#include "output/tFootprintPair.h"

#include <string>
#include <string_view>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "output/NonFiniteValues.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

constexpr float kNoValue = -999.0f;

// Removes only trailing spaces, so names padded with blanks still match.
std::string_view withoutTrailingBlanks(std::string_view aText) {
  while (!aText.empty() && aText.back() == ' ') aText.remove_suffix(1);
  return aText;
}

std::int32_t variableIndex(const TZDXFile& aHeader, std::string_view aName,
                           const std::filesystem::path& aFile) {
  for (std::int32_t n = 0; n < aHeader.numberVars; ++n) {
    // The first variable whose name matches is taken.
    if (withoutTrailingBlanks(aHeader.nameVars[static_cast<std::size_t>(n)]) == aName) return n;
  }
  throw platform::IoError(aFile, "no variable \"" + std::string(aName) +
                                     "\": not a footprint model data header of a run");
}

t3DArrayDouble readCells(const TZDXFile& aHeader, std::string_view aName,
                         const std::filesystem::path& aFile) {
  const std::int32_t variable = variableIndex(aHeader, aName, aFile);
  const std::vector<float> values = TZDTFile::ReadVariable(aHeader, variable);
  // A run writes finite numbers only: any other value is damage, which would otherwise pass into
  // every mean and statistic made of the file.
  if (const auto problem = nonFiniteValuesProblem(aHeader, variable, values)) {
    throw platform::IoError(aHeader.DataFilename, *problem);
  }
  t3DArrayDouble cells(aHeader.GridsI, aHeader.GridsJ, aHeader.GridsK);
  std::size_t n = 0;
  for (std::int32_t k = 0; k < aHeader.GridsK; ++k) {
    for (std::int32_t j = 0; j < aHeader.GridsJ; ++j) {
      for (std::int32_t i = 0; i < aHeader.GridsI; ++i, ++n) {
        // The compare is exact: -999 is stored as a float, and the marker is a float constant of
        // the same value.
        cells(i, j, k) = values[n] == kNoValue ? 0.0 : values[n];
      }
    }
  }
  return cells;
}

t2dAr groundLevel(const t3DArrayDouble& aCells) {
  t2dAr columns(static_cast<std::size_t>(aCells.gridsI()),
                std::vector<double>(static_cast<std::size_t>(aCells.gridsJ()), 0.0));
  for (std::int32_t i = 0; i < aCells.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aCells.gridsJ(); ++j) {
      // A grid with no levels gives columns of 0 rather than reading out of range.
      columns[i][j] = aCells.gridsK() > 0 ? aCells(i, j, 0) : 0.0;
    }
  }
  return columns;
}

}  // namespace

tFootprintPair tFootprintPair::read(const std::filesystem::path& aHeaderFile) {
  tFootprintPair pair;
  // Any non-zero result from ReadFile counts as a failure.
  if (pair.header.ReadFile(aHeaderFile.string()) != 0) {
    throw platform::IoError(aHeaderFile, "cannot read it as a ZDX model data header");
  }
  const auto columns = [&](std::string_view aName) {
    return groundLevel(readCells(pair.header, aName, aHeaderFile));
  };
  // Each call reads the whole three-dimensional variable and keeps only level 0.
  pair.fluxFootprintColumns = columns("Flux footprint Vertical Sum");
  pair.concentrationFootprintColumns = columns("Concentration footprint Vertical Sum");
  pair.sourceLocationColumns = columns("Source location of Particles Vertical Sum");
  pair.fluxFootprintCells = readCells(pair.header, "Flux footprint 3d", aHeaderFile);
  pair.concentrationFootprintCells =
      readCells(pair.header, "Concentration footprint 3d", aHeaderFile);
  pair.sourceLocationCells = readCells(pair.header, "Source location of Particles 3d", aHeaderFile);
  return pair;
}

}  // namespace drovelin
