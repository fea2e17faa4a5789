#include "output/tCsvExport.h"

#include <cstdint>

#include "output/FieldOnGrid.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

std::string tCsvExport::fieldTable(const tTraOutFile& aFile, const tOut2D& aField) {
  requireFieldOnGrid(aFile, aField);
  std::string table;
  for (std::int32_t j = 0; j < aFile.fJJ; ++j) {
    for (std::int32_t i = 0; i < aFile.fII; ++i) {
      const double value = aField.fData[i][j];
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
  for (const tOut2D& field : aFile.fOutList) {
    platform::writeFileAtomically(tableFileName(aFolder, field), fieldTable(aFile, field));
  }
}

}  // namespace drovelin
