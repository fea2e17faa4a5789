#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "output/tGeoreference.h"
#include "output/u_tTraOutFile.h"

namespace drovelin {

// The CSV tables of a text output: one file per field, one line per row j holding the values
// of the columns i = 0, 1, ... separated by ",", the first in general number form and the
// others with 17 decimals, always with a full stop, every line ended by CR LF. The long form
// has one line per cell instead, for tools that read points.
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

  // The long form of one field: the header line "x_m,y_m,value", then one line per cell, rows
  // j outer and columns i inner, with the cell's centre in model metres and its value, all in
  // general number form. A georeferenced model adds the columns "easting,northing", the UTM
  // coordinates of the centre.
  static std::string longTable(const tTraOutFile& aFile, const tOut2D& aField,
                               const tModelPlacement& aPlacement);
  // writeTables with the long form.
  static void writeLongTables(const tTraOutFile& aFile, const tModelPlacement& aPlacement,
                              const std::filesystem::path& aFolder);

 private:
  static void writeEachField(const tTraOutFile& aFile, const std::filesystem::path& aFolder,
                             const std::function<std::string(const tOut2D&)>& aTable);
};

}  // namespace drovelin
