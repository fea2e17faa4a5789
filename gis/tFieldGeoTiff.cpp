/*
 * Writes one field of a horizontal grid as a GeoTIFF through GDAL. requireRaster checks the field
 * and the grid before anything is created. Then a GdalSession is opened, the GTiff driver creates
 * the dataset at a temporary path, fillRaster fills it, and writeAndClose closes it.
 * writeThroughTemporaryPath then puts the result at aPath. fillRaster sets the geotransform, the
 * projection when there is a georeference, and the metadata, and then writes all values in one
 * RasterIO call.
 */
#include "gis/tFieldGeoTiff.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <gdal_priv.h>

#include "gis/GdalSession.h"
#include "output/GridGeoTransform.h"
#include "output/tFieldVocabulary.h"
#include "output/tProjectedCrs.h"
#include "platform/AtomicFileWriter.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

// The unit of a column's value; the text output's own words for a field of another program.
std::string unitOf(const tOut2D& aField) {
  const std::optional<tFieldTerms> terms = fieldTerms(aField.fName);
  return terms ? std::string(terms->unit) : aField.fUnit;
}

void fillRaster(GDALDataset& aDataset, const tHorizontalGrid& aGrid, const tOut2D& aField,
                const tModelPlacement& aPlacement, const std::filesystem::path& aPath) {
  // LastModelRow matches the loop below, which puts the model's last row at the top of the raster.
  std::array<double, 6> transform =
      gridGeoTransform(aGrid, aPlacement.georeference, tFirstRasterRow::LastModelRow);
  aDataset.SetGeoTransform(transform.data());
  if (aPlacement.georeference) {
    // Without a georeference no projection is set, so the raster carries model metres without a
    // CRS.
    aDataset.SetProjection(tProjectedCrs(*aPlacement.georeference).wkt().c_str());
  }
  aDataset.SetMetadataItem("FIELD", aField.fName.c_str());
  aDataset.SetMetadataItem("DESCRIPTION", aField.fDescription.c_str());
  aDataset.SetMetadataItem("UNIT", unitOf(aField).c_str());
  aDataset.SetMetadataItem("GEOREFERENCE", aPlacement.description().c_str());
  // The dataset was created with one band, so band 1 exists.
  GDALRasterBand* band = aDataset.GetRasterBand(1);
  band->SetDescription(aField.fDescription.c_str());
  std::vector<double> values;
  // fData is indexed [column][row]. Rows are walked from last to first and columns left to right;
  // with 2 columns and 3 rows the buffer holds (0,2), (1,2), (0,1), (1,1), (0,0), (1,0).
  for (std::int32_t j = aGrid.rows() - 1; j >= 0; --j) {
    for (std::int32_t i = 0; i < aGrid.columns(); ++i) values.push_back(aField.fData[i][j]);
  }
  // A spacing of 0 lets GDAL assume tightly packed doubles, and the buffer matches the window, so
  // each value lands in exactly one pixel.
  if (band->RasterIO(GF_Write, 0, 0, aGrid.columns(), aGrid.rows(), values.data(), aGrid.columns(),
                     aGrid.rows(), GDT_Float64, 0, 0) != CE_None) {
    GdalSession::fail(aPath, "cannot write the GeoTIFF");
  }
}

void requireRaster(const tHorizontalGrid& aGrid, const tOut2D& aField,
                   const std::filesystem::path& aPath) {
  // Runs first, so a field that does not match the grid is reported before the cell check.
  aGrid.requireCovers(aField.fData, "the field " + aField.fName);
  // An empty grid gets the same refusal as cells of differing size, before any file is created.
  if (aGrid.columns() == 0 || aGrid.rows() == 0 || !aGrid.hasEqualCells()) {
    throw platform::IoError(aPath,
                            "a GeoTIFF needs a grid whose cells are all of one size, and "
                            "the cells of this grid differ");
  }
}

}  // namespace

void writeFieldGeoTiff(const tHorizontalGrid& aGrid, const tOut2D& aField,
                       const tModelPlacement& aPlacement, const std::filesystem::path& aPath) {
  requireRaster(aGrid, aField, aPath);
  // Kept for the whole write, so GDAL stays quiet and its errors stay recorded until the file is
  // complete.
  const GdalSession session;
  platform::writeThroughTemporaryPath(aPath, [&](const std::filesystem::path& aTemporary) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (driver == nullptr) GdalSession::fail(aPath, "GDAL has no GeoTIFF driver");
    // The creation options ask for DEFLATE compression and end with nullptr, the terminator GDAL's
    // option lists need.
    const char* const options[] = {"COMPRESS=DEFLATE", nullptr};
    // Create's result goes straight to writeAndClose, which turns a null dataset into an IoError
    // naming aPath rather than the temporary path.
    GdalSession::writeAndClose(driver->Create(aTemporary.c_str(), aGrid.columns(), aGrid.rows(), 1,
                                              GDT_Float64, const_cast<char**>(options)),
                               aPath, "cannot write the GeoTIFF", [&](GDALDataset& aDataset) {
                                 fillRaster(aDataset, aGrid, aField, aPlacement, aPath);
                               });
  });
}

}  // namespace drovelin
