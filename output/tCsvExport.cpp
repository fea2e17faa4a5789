/*
 * Writes a text output's fields as CSV text, one file per field, in a grid form and a long
 * per-cell form. Both writers go through writeEachField, which names each file after its field and
 * writes it atomically.
 */
#include "output/tCsvExport.h"

#include <cstdint>

#include "output/FieldOnGrid.h"
#include "output/tHorizontalGrid.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

std::string tCsvExport::fieldTable(const tTraOutFile& aFile, const tOut2D& aField) {
  // Rejects a field that does not match the file's grid before fData is indexed.
  requireFieldOnGrid(aFile, aField);
  std::string table;
  // fData is indexed [i][j], so rows j run in the outer loop and each line holds one row across
  // all the columns.
  for (std::int32_t j = 0; j < aFile.fJJ; ++j) {
    for (std::int32_t i = 0; i < aFile.fII; ++i) {
      const double value = aField.fData[i][j];
      // The comma goes before every value but the first, so a line of fII values has fII - 1
      // commas.
      if (i == 0) {
        table += platform::formatGeneral(value);
      } else {
        table += ',';
        table += platform::formatDecimals17(value);
      }
    }
    table += "\r\n";
  }
  return table;
}

std::filesystem::path tCsvExport::tableFileName(const std::filesystem::path& aFolder,
                                                const tOut2D& aField) {
  return aFolder / (aField.fName + ".csv");
}

void tCsvExport::writeTables(const tTraOutFile& aFile, const std::filesystem::path& aFolder) {
  writeEachField(aFile, aFolder, [&](const tOut2D& aField) { return fieldTable(aFile, aField); });
}

std::string tCsvExport::longTable(const tTraOutFile& aFile, const tOut2D& aField,
                                  const tModelPlacement& aPlacement) {
  requireFieldOnGrid(aFile, aField);
  // Cell centres come from the file's own cell widths.
  const tHorizontalGrid grid = tHorizontalGrid::of(aFile);
  const std::optional<tGeoreference>& georeference = aPlacement.georeference;
  // The header and every line gain the two projected columns only when the placement has a
  // georeference.
  std::string table = georeference ? "x_m,y_m,value,easting,northing\r\n" : "x_m,y_m,value\r\n";
  for (std::int32_t j = 0; j < aFile.fJJ; ++j) {
    for (std::int32_t i = 0; i < aFile.fII; ++i) {
      const tPlanePoint centre{grid.centreX(i), grid.centreY(j)};
      table += platform::formatGeneral(centre.x) + ',' + platform::formatGeneral(centre.y) + ',' +
               platform::formatGeneral(aField.fData[i][j]);
      if (georeference) {
        // toProjected maps the centre from model metres to easting and northing.
        const tPlanePoint projected = georeference->toProjected(centre);
        table +=
            ',' + platform::formatGeneral(projected.x) + ',' + platform::formatGeneral(projected.y);
      }
      table += "\r\n";
    }
  }
  return table;
}

void tCsvExport::writeLongTables(const tTraOutFile& aFile, const tModelPlacement& aPlacement,
                                 const std::filesystem::path& aFolder) {
  writeEachField(aFile, aFolder,
                 [&](const tOut2D& aField) { return longTable(aFile, aField, aPlacement); });
}

// Files are written in the order of fOutList; a failing write stops the loop, and the files
// written before it stay in place.
void tCsvExport::writeEachField(const tTraOutFile& aFile, const std::filesystem::path& aFolder,
                                const std::function<std::string(const tOut2D&)>& aTable) {
  for (const tOut2D& field : aFile.fOutList) {
    // Two fields of the same name write the same file, so the later one is what remains.
    platform::writeFileAtomically(tableFileName(aFolder, field), aTable(field));
  }
}

}  // namespace drovelin
