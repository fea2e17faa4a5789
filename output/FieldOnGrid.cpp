/*
 * Checks that a loaded 2D field has the shape of its file's grid, fII columns of fJJ values each,
 * and otherwise throws an error naming the field.
 */
#include "output/FieldOnGrid.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace drovelin {

void requireFieldOnGrid(const tTraOutFile& aFile, const tOut2D& aField) {
  bool fits = aFile.fII >= 0 && aFile.fJJ >= 0 &&
              aField.fData.size() == static_cast<std::size_t>(aFile.fII);
  // Every column must hold exactly fJJ values, so a ragged field fails even when it has the right
  // number of columns.
  for (const auto& column : aField.fData) {
    fits = fits && column.size() == static_cast<std::size_t>(aFile.fJJ);
  }
  if (!fits) {
    throw std::invalid_argument("the field \"" + aField.fName + "\" does not match the grid of " +
                                std::to_string(aFile.fII) + " x " + std::to_string(aFile.fJJ) +
                                " cells");
  }
}

}  // namespace drovelin
