/*
 * Reads and writes the ZDT values file of a model data set. Reading goes through openVariable,
 * which rejects impossible grids, opens the file through a case-insensitive name lookup and uses
 * the file size to check that the requested variable lies wholly inside. ReadVariable then seeks
 * to variable * layerSize values and reads them into host order. RequireVariable runs the same
 * checks without reading, the header overloads take the file name and grid from a TZDXFile, and
 * writing is handed to ZDTStreamWriter.
 */
#include "modeldata/TZDTFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "modeldata/FileNames.h"
#include "modeldata/LittleEndianFloats.h"
#include "modeldata/ZDTStreamWriter.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

constexpr std::int64_t kBytesPerValue = 4;
constexpr std::int64_t kMaxValuesPerVariable = std::numeric_limits<std::int32_t>::max();

std::string gridText(const TZDTFile::Grid& grid) {
  return fmt::format("{} x {} x {}", grid.i, grid.j, grid.k);
}

// The header is trusted for the layout, but not for sizes that cannot be real: they are
// refused before anything is allocated.
void checkGrid(const std::filesystem::path& file, const TZDTFile::Grid& grid,
               std::int32_t variable) {
  if (grid.i < 0 || grid.j < 0 || grid.k < 0) {
    throw platform::IoError(file, "cannot read a grid of " + gridText(grid) + " cells");
  }
  // layerSize saturates, so a grid of 70000 x 70000 x 70000 exceeds this limit instead of wrapping
  // to a small count.
  if (grid.layerSize() > kMaxValuesPerVariable) {
    throw platform::IoError(
        file, fmt::format("a grid of {} cells holds more than the {} values per variable a "
                          "model data set can hold",
                          gridText(grid), kMaxValuesPerVariable));
  }
  if (variable < 0) {
    throw platform::IoError(file, fmt::format("there is no variable {}", variable));
  }
}

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FileHandle openForReading(const std::filesystem::path& file) {
  const std::string existing = existingPathIgnoringCase(file.string());
  // The unique_ptr closes the file with fclose on every way out, including each throw after this
  // point.
  FileHandle handle(std::fopen(existing.c_str(), "rb"), &std::fclose);
  if (!handle) throw platform::IoError(file, std::string("cannot read: ") + std::strerror(errno));
  return handle;
}

std::int64_t valuesInFile(std::FILE* handle, const std::filesystem::path& file) {
  if (fseeko(handle, 0, SEEK_END) != 0) {
    throw platform::IoError(file, std::string("cannot read: ") + std::strerror(errno));
  }
  // A trailing partial value is dropped: a 10-byte file counts as holding 2 values.
  return static_cast<std::int64_t>(ftello(handle)) / kBytesPerValue;
}

[[noreturn]] void throwTooShort(const std::filesystem::path& file, const TZDTFile::Grid& grid,
                                std::int32_t variable, std::int64_t found) {
  // This product fits in int64 because callers reach here only after checkGrid has capped
  // layerSize at 2147483647.
  const std::int64_t first = variable * grid.layerSize();
  throw platform::IoError(
      file, fmt::format("the values file holds {} values, too few for variable {}: expected {} "
                        "values from value {} on ({} in all) for a grid of {} cells",
                        found, variable, grid.layerSize(), first, first + grid.layerSize(),
                        gridText(grid)));
}

// The file, open, once it is known to hold variable `variable` whole.
FileHandle openVariable(const std::filesystem::path& file, const TZDTFile::Grid& grid,
                        std::int32_t variable) {
  checkGrid(file, grid, variable);
  FileHandle handle = openForReading(file);
  const std::int64_t available = valuesInFile(handle.get(), file);
  // Variable 2 of a 10 x 10 x 1 grid needs (2 + 1) * 100 = 300 values, that is 1200 bytes.
  if (available < (std::int64_t{variable} + 1) * grid.layerSize()) {
    throwTooShort(file, grid, variable, available);
  }
  return handle;
}

TZDTFile::Grid gridOf(const TZDXFile& header) {
  return {header.GridsI, header.GridsJ, header.GridsK};
}

}  // namespace

std::vector<float> TZDTFile::ReadVariable(const std::filesystem::path& file, Grid grid,
                                          std::int32_t variable) {
  FileHandle handle = openVariable(file, grid, variable);
  const std::int64_t count = grid.layerSize();
  const std::int64_t first = variable * count;

  std::vector<float> values(static_cast<std::size_t>(count));
  if (count == 0) return values;
  if (fseeko(handle.get(), static_cast<off_t>(first * kBytesPerValue), SEEK_SET) != 0) {
    throw platform::IoError(file, std::string("cannot read: ") + std::strerror(errno));
  }
  const std::size_t read = std::fread(values.data(), kBytesPerValue, values.size(), handle.get());
  // The size was already checked, so a short read means either a read error or a file that shrank
  // after it was measured; ferror tells the two apart, and the short case reports how many values
  // were actually reached.
  if (read != values.size()) {
    if (std::ferror(handle.get())) {
      throw platform::IoError(file, std::string("cannot read: ") + std::strerror(errno));
    }
    throwTooShort(file, grid, variable, first + static_cast<std::int64_t>(read));
  }
  // The bytes are converted in place after the whole variable is read, so no second buffer is
  // needed.
  fromLittleEndian(values);
  return values;
}

std::vector<float> TZDTFile::ReadVariable(const TZDXFile& header, std::int32_t variable) {
  return ReadVariable(header.DataFilename, gridOf(header), variable);
}

void TZDTFile::RequireVariable(const TZDXFile& header, std::int32_t variable) {
  // The opened handle is dropped at once; only the checks and the exceptions they throw matter
  // here.
  openVariable(header.DataFilename, gridOf(header), variable);
}

void TZDTFile::Write(const std::filesystem::path& file, Grid grid,
                     std::span<const std::vector<float>> variables) {
  // The writer checks each variable's length against the layer size as it is appended, and its
  // commit throws before the file writer commits if any counted variable is missing.
  ZDTStreamWriter writer(file, grid, static_cast<std::int32_t>(variables.size()));
  for (const std::vector<float>& values : variables) writer.appendVariable(values);
  writer.commit();
}

}  // namespace drovelin
