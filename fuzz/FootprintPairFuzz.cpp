/*
 * Fuzz body for the footprint pair reader. The first four input bytes give the header's length,
 * and they split the rest into a header file and a values file written side by side. It then reads
 * the pair and checks that every column and cell field matches the header's grid and holds only
 * finite values. An IoError from the reader is accepted, and any other exception escapes as a
 * finding.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "output/tFootprintPair.h"
#include "platform/IoError.h"

namespace drovelin::fuzz {

namespace {

std::uint32_t littleEndianUint32(FuzzInput bytes) {
  std::uint32_t value = 0;
  // Byte 0 is the lowest. For example, 0A 00 00 00 gives 10. The caller guarantees at least four
  // bytes.
  for (std::size_t b = 0; b < 4; ++b) value |= std::uint32_t{bytes[b]} << (8 * b);
  return value;
}

bool allFinite(const t3DArrayDouble& aCells) {
  return std::all_of(aCells.data(), aCells.data() + aCells.size(),
                     [](double aValue) { return std::isfinite(aValue); });
}

// Every column field covers the header's columns and rows, every cell field its cells, and
// every value is a finite number: what the NetCDF writer and the climatology rely on.
void requireFieldsOnTheGrid(const tFootprintPair& aPair) {
  const TZDXFile& header = aPair.header;
  for (const t2dAr* columns : {&aPair.fluxFootprintColumns, &aPair.concentrationFootprintColumns,
                               &aPair.sourceLocationColumns}) {
    // Each column field needs GridsI columns, and each column needs GridsJ rows.
    requireThat(columns->size() == static_cast<std::size_t>(header.GridsI),
                fmt::format("{} columns for a grid of {}", columns->size(), header.GridsI));
    for (const std::vector<double>& column : *columns) {
      requireThat(column.size() == static_cast<std::size_t>(header.GridsJ),
                  fmt::format("{} rows for a grid of {}", column.size(), header.GridsJ));
      requireThat(std::all_of(column.begin(), column.end(),
                              [](double aValue) { return std::isfinite(aValue); }),
                  "a column value that is not a finite number");
    }
  }
  for (const t3DArrayDouble* cells : {&aPair.fluxFootprintCells, &aPair.concentrationFootprintCells,
                                      &aPair.sourceLocationCells}) {
    // Each cell field must match all three of the header's counts.
    requireThat(cells->gridsI() == header.GridsI && cells->gridsJ() == header.GridsJ &&
                    cells->gridsK() == header.GridsK,
                "a cell field off the header's grid");
    requireThat(allFinite(*cells), "a cell value that is not a finite number");
  }
}

}  // namespace

void fuzzFootprintPair(FuzzInput input) {
  if (input.size() < 4) return;
  const FuzzInput files = input.subspan(4);
  // The length is clamped to the bytes present, so an oversized length makes the rest the header
  // and leaves the values file empty.
  const std::size_t headerLength = std::min<std::size_t>(littleEndianUint32(input), files.size());
  // write empties the folder, so it must come before writeBeside adds the values file.
  const auto header = FuzzInputFile::write("VirtPart_p.ZDX", files.first(headerLength));
  FuzzInputFile::writeBeside("VirtPart_p.ZDT", files.subspan(headerLength));
  try {
    requireFieldsOnTheGrid(tFootprintPair::read(header));
  } catch (const platform::IoError&) {
    // a header or values file the reader refuses, named
  }
}

}  // namespace drovelin::fuzz
