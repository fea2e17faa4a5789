#pragma once

#include <filesystem>
#include <string>

#include "transport/u_tTraOutFile.h"

namespace drovelin {

// The CSV tables of a text output: one file per field, one line per row j holding the values
// of the columns i = 0, 1, ... separated by ",", the first in general number form and the
// others with 17 decimals, always with a full stop, every line ended by CR LF.
class tCsvExport {
 public:
  // The table of one field.
  static std::string fieldTable(const tTraOutFile& aFile, const tOut2D& aField);
  // The file a field's table is written to: aFolder / (fName + ".csv").
  static std::filesystem::path tableFileName(const std::filesystem::path& aFolder,
                                             const tOut2D& aField);
  // Writes the table of every field of aFile into the existing folder aFolder, replacing files
  // of the same names; each file is written whole under a temporary name and then renamed.
  // Throws platform::IoError naming the file that cannot be written.
  static void writeTables(const tTraOutFile& aFile, const std::filesystem::path& aFolder);
};

}  // namespace drovelin
