#pragma once

#include <filesystem>

#include "modeldata/u_ZDXFile.h"
#include "output/u_tTraOutFile.h"
#include "transport/t3DArray.h"

namespace drovelin {

// The footprint fields of a footprint model data pair (VirtPart_*.ZDX and its .ZDT) read back.
// The values file marks "nothing here" with -999; such cells read as 0, as the run held them.
struct tFootprintPair {
  TZDXFile header;
  t2dAr fluxFootprintColumns;  // the "Vertical Sum" variables at level 0, indexed [i][j]
  t2dAr concentrationFootprintColumns;
  t2dAr sourceLocationColumns;
  t3DArrayDouble fluxFootprintCells;
  t3DArrayDouble concentrationFootprintCells;
  t3DArrayDouble sourceLocationCells;

  // Throws platform::IoError naming the file when the header cannot be read, lacks one of the
  // footprint variables, or the values file is missing or short, or holds a value of those
  // variables that is not a finite number (naming the variable and the first such cell).
  static tFootprintPair read(const std::filesystem::path& aHeaderFile);
};

}  // namespace drovelin
