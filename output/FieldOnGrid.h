#pragma once

#include "output/u_tTraOutFile.h"

namespace drovelin {

// Throws std::invalid_argument, naming the field, unless its values cover exactly the
// fII x fJJ cells of aFile; the computations on a loaded field rely on it.
void requireFieldOnGrid(const tTraOutFile& aFile, const tOut2D& aField);

}  // namespace drovelin
