/*
 * Streams variables into a values file through an AtomicFileWriter and enforces the call order:
 * construct with the grid and the variable count, call appendVariable once per variable, then call
 * commit. written_ counts the variables already written, each length is compared with the
 * saturated layer size, and commit refuses to finish while any variable is missing.
 */
#include "modeldata/ZDTStreamWriter.h"

#include <stdexcept>
#include <string>

#include "modeldata/LittleEndianFloats.h"

namespace drovelin {

ZDTStreamWriter::ZDTStreamWriter(const std::filesystem::path& file, TZDTFile::Grid grid,
                                 std::int32_t numberOfVariables)
    : file_(file),
      layerSize_(grid.layerSize()),
      numberOfVariables_(numberOfVariables),
      writer_(file) {
  if (grid.i < 0 || grid.j < 0 || grid.k < 0 || numberOfVariables < 0) {
    throw std::invalid_argument("values file " + file.string() + ": negative grid or count");
  }
}

void ZDTStreamWriter::appendVariable(std::span<const float> values) {
  // The count is checked before the length, so a surplus variable is reported as surplus even when
  // its length is also wrong.
  if (written_ == numberOfVariables_) {
    throw std::invalid_argument("values file " + file_.string() + ": more than " +
                                std::to_string(numberOfVariables_) + " variables");
  }
  // Because layerSize saturates, an absurd grid makes every append fail here instead of writing
  // data.
  if (static_cast<std::int64_t>(values.size()) != layerSize_) {
    throw std::invalid_argument("values file " + file_.string() + ": variable " +
                                std::to_string(written_) + " has " + std::to_string(values.size()) +
                                " values, the grid " + std::to_string(layerSize_));
  }
  // swapped_ is reused across calls, so on big-endian hosts one buffer the size of a layer serves
  // every variable.
  writer_.write(littleEndianBytes(values, swapped_));
  ++written_;
}

void ZDTStreamWriter::commit() {
  if (written_ != numberOfVariables_) {
    throw std::invalid_argument("values file " + file_.string() + ": " + std::to_string(written_) +
                                " of " + std::to_string(numberOfVariables_) + " variables written");
  }
  writer_.commit();
}

}  // namespace drovelin
