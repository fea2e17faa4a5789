#include "output/tFootprintNetCdf.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "output/GridGeoTransform.h"
#include "output/tHorizontalGrid.h"
#include "output/tProjectedCrs.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

namespace fs = std::filesystem;

// The bytes of a NetCDF file made in memory, released with the object.
class tNcImage {
 public:
  explicit tNcImage(NC_memio aImage) : fImage(aImage) {}
  ~tNcImage() { std::free(fImage.memory); }
  tNcImage(const tNcImage&) = delete;
  tNcImage& operator=(const tNcImage&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(fImage.memory), fImage.size}; }

 private:
  NC_memio fImage;
};

// One NetCDF-4 file being defined and written, in memory: the library then never writes to a
// disk. When HDF5 fails to write a file of its own (a full disk), its close fails too and
// leaves the file registered, and HDF5 closes it again at the program's exit and crashes; nor
// do its errors say why ("HDF error", even "Permission denied" for a full disk). The finished
// bytes go to disk through our own writer, which names the cause. Every failure of the library
// becomes an IoError naming the file the user asked for; the file is discarded when the object
// ends unclosed.
class tNcFile {
 public:
  explicit tNcFile(fs::path aTarget) : fTarget(std::move(aTarget)) {
    check(nc_create_mem(fTarget.c_str(), NC_NETCDF4, kInitialBytes, &fId));
    fOpen = true;
  }
  ~tNcFile() {
    if (fOpen) nc_abort(fId);
  }
  tNcFile(const tNcFile&) = delete;
  tNcFile& operator=(const tNcFile&) = delete;

  int dimension(const char* aName, std::size_t aLength) {
    int id = 0;
    check(nc_def_dim(fId, aName, aLength, &id));
    return id;
  }
  // A compressed variable of doubles; zeros, which most of a footprint is, take no room.
  // The long name is short enough for a plot's axis label; the comment says the rest.
  int variable(const char* aName, const std::vector<int>& aDimensions, std::string_view aUnits,
               std::string_view aLongName, std::string_view aComment = {}) {
    int id = 0;
    check(nc_def_var(fId, aName, NC_DOUBLE, static_cast<int>(aDimensions.size()),
                     aDimensions.data(), &id));
    if (aDimensions.size() == 3) layerChunks(id, aDimensions);
    if (!aDimensions.empty()) check(nc_def_var_deflate(fId, id, 1, 1, 4));
    text(id, "units", aUnits);
    text(id, "long_name", aLongName);
    if (!aComment.empty()) text(id, "comment", aComment);
    return id;
  }
  // One layer per chunk, and a cache of a few chunks: each chunk is then compressed into the
  // file's image as soon as it is full. The default whole-grid chunks stay in the cache until
  // the file closes, a copy of every per-cell field while the run's particles still take their
  // memory.
  void layerChunks(int aVariable, const std::vector<int>& aDimensions) {
    std::vector<std::size_t> chunk(aDimensions.size(), 1);
    for (std::size_t d = 1; d < aDimensions.size(); ++d) {
      check(nc_inq_dimlen(fId, aDimensions[d], &chunk[d]));
    }
    check(nc_def_var_chunking(fId, aVariable, NC_CHUNKED, chunk.data()));
    constexpr std::size_t kCacheBytes = std::size_t{1} << 20;
    check(nc_set_var_chunk_cache(fId, aVariable, kCacheBytes, 61, 1.0f));
  }
  // Marks the values a variable leaves empty (a level beyond the model) with aFill, which
  // readers take as missing.
  void fillValue(int aVariable, double aFill) {
    check(nc_put_att_double(fId, aVariable, "_FillValue", NC_DOUBLE, 1, &aFill));
  }
  int scalarInteger(const char* aName) {
    int id = 0;
    check(nc_def_var(fId, aName, NC_INT, 0, nullptr, &id));
    return id;
  }
  void text(int aVariable, const char* aName, std::string_view aValue) {
    check(nc_put_att_text(fId, aVariable, aName, aValue.size(), aValue.data()));
  }
  void number(int aVariable, const char* aName, double aValue) {
    check(nc_put_att_double(fId, aVariable, aName, NC_DOUBLE, 1, &aValue));
  }
  void integer(int aVariable, const char* aName, long long aValue) {
    check(nc_put_att_longlong(fId, aVariable, aName, NC_INT64, 1, &aValue));
  }
  void unsignedInteger(int aVariable, const char* aName, unsigned long long aValue) {
    check(nc_put_att_ulonglong(fId, aVariable, aName, NC_UINT64, 1, &aValue));
  }
  void endDefinitions() { check(nc_enddef(fId)); }
  void values(int aVariable, const std::vector<double>& aValues) {
    check(nc_put_var_double(fId, aVariable, aValues.data()));
  }
  // Layer aLayer of a variable on (z, y, x) of aRows by aColumns values.
  void layer(int aVariable, std::size_t aLayer, std::size_t aRows, std::size_t aColumns,
             const std::vector<double>& aValues) {
    const std::size_t start[] = {aLayer, 0, 0};
    const std::size_t count[] = {1, aRows, aColumns};
    check(nc_put_vara_double(fId, aVariable, start, count, aValues.data()));
  }
  // Closes the file and hands over its bytes.
  tNcImage close() {
    fOpen = false;
    NC_memio image{};
    check(nc_close_memio(fId, &image));
    return tNcImage(image);
  }

 private:
  // The image grows in steps of this size; most footprint files take one or two.
  static constexpr std::size_t kInitialBytes = std::size_t{1} << 20;

  void check(int aStatus) const {
    if (aStatus != NC_NOERR) throw platform::IoError(fTarget, nc_strerror(aStatus));
  }

  fs::path fTarget;
  int fId = -1;
  bool fOpen = false;
};

struct tGridShape {
  std::size_t columns = 0;
  std::size_t rows = 0;
  std::size_t layers = 0;
};

void requireOnGrid(const t3DArrayDouble& aField, const tGridShape& aShape, const char* aName) {
  if (static_cast<std::size_t>(aField.gridsI()) != aShape.columns ||
      static_cast<std::size_t>(aField.gridsJ()) != aShape.rows ||
      static_cast<std::size_t>(aField.gridsK()) != aShape.layers) {
    throw std::invalid_argument(std::string("the field ") + aName + " does not match the grid");
  }
}

// Values on (y, x), x running fastest, each divided by aDivisor(i, j).
template <typename Divisor>
std::vector<double> onYX(const t2dAr& aField, const tGridShape& aShape, Divisor aDivisor) {
  std::vector<double> values;
  values.reserve(aShape.columns * aShape.rows);
  for (std::size_t j = 0; j < aShape.rows; ++j) {
    for (std::size_t i = 0; i < aShape.columns; ++i)
      values.push_back(aField[i][j] / aDivisor(i, j));
  }
  return values;
}

std::vector<double> onYX(const t2dAr& aField, const tGridShape& aShape) {
  return onYX(aField, aShape, [](std::size_t, std::size_t) { return 1.0; });
}

// Layer aLayer of a per-cell field on (y, x), x running fastest. A field goes to the file a layer
// at a time, so that writing it never takes a second copy of the whole grid.
std::vector<double> layerOnYX(const t3DArrayDouble& aField, const tGridShape& aShape,
                              std::size_t aLayer) {
  std::vector<double> values;
  values.reserve(aShape.columns * aShape.rows);
  for (std::size_t j = 0; j < aShape.rows; ++j) {
    for (std::size_t i = 0; i < aShape.columns; ++i) {
      values.push_back(aField(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                              static_cast<std::int32_t>(aLayer)));
    }
  }
  return values;
}

std::vector<double> centres(const std::vector<double>& aWidths) {
  std::vector<double> values;
  double edge = 0.0;
  for (double width : aWidths) {
    values.push_back(edge + width / 2.0);
    edge += width;
  }
  return values;
}

// Lower and upper edge of each cell, as CF bounds on (axis, 2).
std::vector<double> bounds(const std::vector<double>& aWidths) {
  std::vector<double> values;
  double edge = 0.0;
  for (double width : aWidths) {
    values.push_back(edge);
    edge += width;
    values.push_back(edge);
  }
  return values;
}

struct tPendingValues {
  int variable;
  std::vector<double> values;
};

// The estimator by name; beside it the settings that shape its footprint, where it has any.
void describeEstimator(tNcFile& aFile, const tEstimatorChoice& aChoice) {
  aFile.text(NC_GLOBAL, "estimator", std::string(nameOf(aChoice.estimator)));
  const tEstimatorSettings settings = settingsOf(aChoice);
  if (settings.ageLimit) aFile.number(NC_GLOBAL, "age_limit_s", *settings.ageLimit);
  if (settings.subStepFraction) {
    aFile.number(NC_GLOBAL, "sub_step_fraction_of_lagrangian_time_scale",
                 *settings.subStepFraction);
  }
}

// The words separated by blanks, as CF's lists of names are, or by aSeparator.
std::string joined(const std::vector<std::string>& aWords, char aSeparator = ' ') {
  std::string text;
  for (const std::string& word : aWords) {
    if (!text.empty()) text += aSeparator;
    text += word;
  }
  return text;
}

// The papers the method rests on.
constexpr const char* kReferences =
    "Thomson, D. J. (1987): Criteria for the selection of stochastic models of particle "
    "trajectories in turbulent flows. J. Fluid Mech. 180, 529-556. "
    "Wilson, J. D. and Flesch, T. K. (1993): Flow boundaries in random-flight dispersion models: "
    "enforcing the well-mixed condition. J. Appl. Meteorol. 32, 1695-1707. "
    "Flesch, T. K., Wilson, J. D. and Yee, E. (1995): Backward-time Lagrangian stochastic "
    "dispersion models and their application to estimate gaseous emissions. J. Appl. Meteorol. "
    "34, 1320-1332. "
    "Rodean, H. C. (1996): Stochastic Lagrangian models of turbulent diffusion. Meteorol. "
    "Monogr. 26, American Meteorological Society.";

std::string isoTime(platform::TDateTime aTime) {
  return platform::formatDateTime("yyyy-mm-dd'T'hh:nn:ss", aTime);
}

// The model time the sensor's flow was released at: the interval's later end; a climatology's
// latest.
platform::TDateTime intervalEnd(const tFootprintNetCdfContent& aContent) {
  if (aContent.coverageEnd) return *aContent.coverageEnd;
  return platform::incMilliSecond(*aContent.tracedBackTo,
                                  std::int64_t{aContent.outputInterval} * 1000);
}

// The traced interval is named from the sensor's time backwards: the file named after the
// earlier end holds the flow of the later one.
std::string titleOf(const tFootprintNetCdfContent& aContent) {
  if (!aContent.tracedBackTo) {
    return "Source-area footprint of a sensor, model time " + aContent.modelTime;
  }
  return "Source-area footprint of a sensor for the flow at " + isoTime(intervalEnd(aContent)) +
         ", traced back " + std::to_string(aContent.outputInterval) + " s to " +
         isoTime(*aContent.tracedBackTo);
}

// The global attributes that describe the run.
void describeRun(tNcFile& aFile, const tFootprintNetCdfContent& aContent) {
  aFile.text(NC_GLOBAL, "Conventions", "CF-1.8");
  aFile.text(NC_GLOBAL, "title", titleOf(aContent));
  aFile.text(NC_GLOBAL, "source",
             "Drovelin " + aContent.softwareVersion +
                 ", backward Lagrangian stochastic particle model on Klimorax model data");
  aFile.text(NC_GLOBAL, "references", kReferences);
  aFile.text(NC_GLOBAL, "software_version", aContent.softwareVersion);
  // No clock time: a run with a fixed seed writes the same bytes on any day.
  aFile.text(NC_GLOBAL, "history",
             aContent.history.empty() ? "written by a run" : aContent.history);
  if (aContent.tracedBackTo) {
    aFile.text(NC_GLOBAL, "time_coverage_start", isoTime(*aContent.tracedBackTo));
    aFile.text(NC_GLOBAL, "time_coverage_end", isoTime(intervalEnd(aContent)));
  }
  aFile.text(NC_GLOBAL, "model_time", aContent.modelTime);
  aFile.integer(NC_GLOBAL, "output_interval_s", aContent.outputInterval);
  if (!aContent.modelFile.empty()) aFile.text(NC_GLOBAL, "model_file", aContent.modelFile);
  if (aContent.estimator) describeEstimator(aFile, *aContent.estimator);
  if (!aContent.unknownSettings.empty()) {
    aFile.text(NC_GLOBAL, "unknown_run_settings", joined(aContent.unknownSettings));
    aFile.text(NC_GLOBAL, "unknown_run_settings_comment",
               "the run's settings named in unknown_run_settings could not be known when the file "
               "was made: the run log it was made from does not name them");
  }
  const tDetector& box = aContent.detector;
  aFile.number(NC_GLOBAL, "detector_x_min_m", box.xMin);
  aFile.number(NC_GLOBAL, "detector_x_max_m", box.xMax);
  aFile.number(NC_GLOBAL, "detector_y_min_m", box.yMin);
  aFile.number(NC_GLOBAL, "detector_y_max_m", box.yMax);
  aFile.number(NC_GLOBAL, "detector_z_min_m", box.zMin);
  aFile.number(NC_GLOBAL, "detector_z_max_m", box.zMax);
  aFile.integer(NC_GLOBAL, "particles_released", aContent.particlesReleased);
  aFile.integer(NC_GLOBAL, "particles_arrived", aContent.particlesArrived);
  if (aContent.seed) aFile.unsignedInteger(NC_GLOBAL, "random_seed", *aContent.seed);
  aFile.text(NC_GLOBAL, "georeference", aContent.placement.description());
  if (aContent.placement.rotation) {
    aFile.number(NC_GLOBAL, "model_rotation_deg", *aContent.placement.rotation);
  }
}

// GDAL's geotransform as its NetCDF driver reads it: six numbers separated by blanks, in full
// precision, rows in the file's order.
std::string geoTransformText(const tHorizontalGrid& aGrid, const tGeoreference& aGeoreference) {
  std::string text;
  for (double term : gridGeoTransform(aGrid, aGeoreference, tFirstRasterRow::FirstModelRow)) {
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", term);
    if (!text.empty()) text += ' ';
    text += number;
  }
  return text;
}

// The CF grid mapping of a UTM zone, with GDAL's geotransform. The model's x and y run along
// its rotated axes, which CF's projection coordinates cannot express; GDAL, and so QGIS,
// places the grid by the geotransform instead.
void describeCrs(tNcFile& aFile, int aCrs, const tGeoreference& aGeoreference,
                 const tProjectedCrs& aProjected, const tHorizontalGrid& aGrid) {
  aFile.text(aCrs, "grid_mapping_name", "transverse_mercator");
  aFile.number(aCrs, "longitude_of_central_meridian", 6.0 * aGeoreference.utmZone - 183.0);
  aFile.number(aCrs, "latitude_of_projection_origin", 0.0);
  aFile.number(aCrs, "scale_factor_at_central_meridian", 0.9996);
  aFile.number(aCrs, "false_easting", 500000.0);
  aFile.number(aCrs, "false_northing", aGeoreference.south ? 10000000.0 : 0.0);
  aFile.number(aCrs, "semi_major_axis", 6378137.0);
  aFile.number(aCrs, "inverse_flattening", 298.257223563);
  aFile.text(aCrs, "projected_crs_name",
             "WGS 84 / UTM zone " + std::to_string(aGeoreference.utmZone) +
                 (aGeoreference.south ? "S" : "N"));
  aFile.text(aCrs, "geographic_crs_name", "WGS 84");
  aFile.text(aCrs, "epsg_code", "EPSG:" + std::to_string(aProjected.epsgCode()));
  aFile.text(aCrs, "crs_wkt", aProjected.wkt());
  aFile.text(aCrs, "spatial_ref", aProjected.wkt());
  aFile.text(aCrs, "GeoTransform", geoTransformText(aGrid, aGeoreference));
}

tGridShape shapeOf(const tFootprintNetCdfContent& aContent) {
  return {aContent.dx.size(), aContent.dy.size(), aContent.dz.size()};
}

bool hasCells(const tFootprintNetCdfContent& aContent) {
  return !aContent.fluxFootprintCells.empty() || !aContent.concentrationFootprintCells.empty() ||
         !aContent.sourceLocationCells.empty();
}

// Checked before the file is created, so that a wrong call leaves no trace on disk.
void requireFieldsOnGrid(const tFootprintNetCdfContent& aContent) {
  const tGridShape shape = shapeOf(aContent);
  const tHorizontalGrid grid(aContent.dx, aContent.dy);
  grid.requireCovers(aContent.fluxFootprintColumns, "the field flux_footprint");
  grid.requireCovers(aContent.concentrationFootprintColumns, "the field concentration_footprint");
  grid.requireCovers(aContent.sourceLocationColumns, "the field source_location");
  if (aContent.evidence) {
    const auto requireGroups = [&](const tGroupedField& aField, const char* aName) {
      grid.requireCovers(aField.whole, aName);
      for (const t2dAr& group : aField.groups) grid.requireCovers(group, aName);
    };
    requireGroups(aContent.evidence->flux, "the groups of flux_footprint");
    if (aContent.evidence->surface) {
      requireGroups(*aContent.evidence->surface, "the field surface_flux_footprint");
      grid.requireCovers(aContent.surfaceSourceLocationColumns,
                         "the field surface_source_location");
    }
  }
  if (!hasCells(aContent)) return;
  requireOnGrid(aContent.fluxFootprintCells, shape, "flux_footprint_3d");
  requireOnGrid(aContent.concentrationFootprintCells, shape, "concentration_footprint_3d");
  requireOnGrid(aContent.sourceLocationCells, shape, "source_location_3d");
}

// "flux footprint" of "flux_footprint": a variable's name as words, for a plot's label.
std::string labelOf(std::string aVariable) {
  std::replace(aVariable.begin(), aVariable.end(), '_', ' ');
  return aVariable;
}

// A figure a level may lack (beyond the model, or without an error bar).
constexpr double kMissingFigure = -999.0;

// The statistics of the fields, on the levels of the source areas and of the fetches, with the
// figures' error bars where they have them.
void describeStatistics(tNcFile& aFile, const tFootprintNetCdfContent& aContent,
                        std::vector<tPendingValues>& aPending) {
  if (aContent.statistics.empty()) return;
  const auto levels = [&](const char* aName, const auto& aPercents, const char* aLongName,
                          const char* aComment) {
    const int dimension = aFile.dimension(aName, std::size(aPercents));
    const int variable = aFile.variable(aName, {dimension}, "percent", aLongName, aComment);
    aPending.push_back({variable, std::vector<double>(std::begin(aPercents), std::end(aPercents))});
    return dimension;
  };
  const int areaLevel = levels("source_area_level", tSourceAreas::kLevels, "source area level",
                               "share of the whole footprint the source area holds");
  const int fetchLevel =
      levels("fetch_level", tFootprintStatistics::kFetchLevels, "fetch level",
             "share of the whole crosswind-integrated footprint up to the fetch");
  // A variable on the levels whose missing values are filled.
  const auto onLevels = [&](const std::string& aName, int aDimension, std::string_view aUnits,
                            std::string_view aLongName, std::string_view aComment,
                            std::vector<std::optional<double>> aValues) {
    const int variable = aFile.variable(aName.c_str(), {aDimension}, aUnits, aLongName, aComment);
    aFile.fillValue(variable, kMissingFigure);
    std::vector<double> values;
    for (const std::optional<double>& value : aValues)
      values.push_back(value.value_or(kMissingFigure));
    aPending.push_back({variable, std::move(values)});
    return variable;
  };
  for (const tFootprintNetCdfContent::tFieldStatistics& fieldStatistics : aContent.statistics) {
    const std::string& field = fieldStatistics.variable;
    const tFootprintFigures& figures = fieldStatistics.figures;
    const tFootprintStatistics& statistics = figures.statistics;
    const auto levelValues = [&](const auto& aValue) {
      std::vector<std::optional<double>> values;
      for (const tSourceAreas::tLevel& level : statistics.sourceAreas) {
        values.push_back(level.reached ? std::optional<double>(aValue(level)) : std::nullopt);
      }
      return values;
    };
    const std::string label = labelOf(field);
    const int area = onLevels(
        field + "_source_area", areaLevel, "m2", label + " source area",
        "area of the smallest set of cells, by falling density, that holds the level's share of "
        "the whole " +
            field,
        levelValues([](const tSourceAreas::tLevel& aLevel) { return aLevel.area; }));
    if (statistics.upwindBearing) {
      aFile.number(area, "upwind_bearing_deg", *statistics.upwindBearing);
    }
    if (statistics.peakDistance) aFile.number(area, "peak_distance_m", *statistics.peakDistance);
    if (figures.peakError) aFile.number(area, "peak_distance_standard_error_m", *figures.peakError);
    onLevels(field + "_source_area_cells", areaLevel, "1", label + " source area cells",
             "cells of the source area of the " + field,
             levelValues([](const tSourceAreas::tLevel& aLevel) {
               return static_cast<double>(aLevel.cells);
             }));
    onLevels(field + "_source_area_share", areaLevel, "1", label + " source area share",
             "share of the whole " + field + " its source area holds",
             levelValues([](const tSourceAreas::tLevel& aLevel) { return aLevel.share; }));
    if (!figures.areaErrors.empty()) {
      onLevels(field + "_source_area_standard_error", areaLevel, "m2",
               label + " source area standard error",
               "standard error of the area of the source area of the " + field, figures.areaErrors);
    }
    if (statistics.fetches.empty()) continue;
    std::vector<std::optional<double>> distances;
    for (const tFetch& level : statistics.fetches) distances.push_back(level.distance);
    onLevels(field + "_fetch", fetchLevel, "m", label + " fetch",
             "distance upwind of the sensor up to which the level's share of the whole "
             "crosswind-integrated " +
                 field + " lies",
             distances);
    if (!figures.fetchErrors.empty()) {
      onLevels(field + "_fetch_standard_error", fetchLevel, "m", label + " fetch standard error",
               "standard error of the fetch distance of the " + field, figures.fetchErrors);
    }
  }
}

// What the flux footprint's figures say of how far to trust them, as global attributes.
void describeTrust(tNcFile& aFile, const tFootprintNetCdfContent& aContent) {
  for (const tFootprintNetCdfContent::tFieldStatistics& field : aContent.statistics) {
    if (field.variable != "flux_footprint") continue;
    const tFootprintFigures& figures = field.figures;
    aFile.number(NC_GLOBAL, "flux_footprint_total", figures.statistics.total);
    if (figures.totalError) {
      aFile.number(NC_GLOBAL, "flux_footprint_total_standard_error", *figures.totalError);
    }
    if (figures.capturedShare) {
      aFile.number(NC_GLOBAL, "captured_share", *figures.capturedShare);
      if (figures.capturedShareError) {
        aFile.number(NC_GLOBAL, "captured_share_standard_error", *figures.capturedShareError);
      }
    }
    if (const std::optional<double> particles = figures.particlesForTwoPercentAt80()) {
      aFile.number(NC_GLOBAL, "particles_for_2_percent_error_of_80_percent_fetch", *particles);
    }
    std::string statements;
    for (const std::string& statement : trustStatements(figures)) {
      statements += (statements.empty() ? "" : "\n") + statement;
    }
    aFile.text(NC_GLOBAL, "trust", statements);
  }
}

// The interval traced as a scalar time coordinate: the sensor's time, with bounds from the time
// traced back to. Seconds since the earlier end keep both exact.
void describeTime(tNcFile& aFile, const tFootprintNetCdfContent& aContent, int aEnds,
                  std::vector<tPendingValues>& aPending) {
  const std::string units = "seconds since " + isoTime(*aContent.tracedBackTo);
  const int time = aFile.variable("time", {}, units, "time");
  aFile.text(time, "standard_name", "time");
  aFile.text(time, "calendar", "standard");
  aFile.text(time, "bounds", "time_bounds");
  aFile.text(time, "comment",
             "the model time the particles left the sensor; the bounds are the interval they "
             "were traced back over");
  const int bounds = aFile.variable("time_bounds", {aEnds}, units, "bounds of time");
  const double covered =
      static_cast<double>(platform::secondsBetween(*aContent.tracedBackTo, intervalEnd(aContent)));
  aPending.push_back({time, {covered}});
  aPending.push_back({bounds, {0.0, covered}});
}

// The runs a climatology averages: their weights on the dimension member, their files and model
// times beside them.
void describeMembers(tNcFile& aFile, const tFootprintNetCdfContent& aContent,
                     std::vector<tPendingValues>& aPending) {
  if (aContent.members.empty()) return;
  const int member = aFile.dimension("member", aContent.members.size());
  const int weight = aFile.variable("member_weight", {member}, "1", "weight of each run",
                                    "runs in the order averaged; their files and model times are "
                                    "the attributes files and model_times, one per line");
  std::vector<double> weights;
  std::vector<std::string> files;
  std::vector<std::string> times;
  for (const tFootprintNetCdfContent::tMember& run : aContent.members) {
    weights.push_back(run.weight);
    files.push_back(run.file);
    times.push_back(run.modelTime);
  }
  aFile.text(weight, "files", joined(files, '\n'));
  aFile.text(weight, "model_times", joined(times, '\n'));
  aPending.push_back({weight, std::move(weights)});
}

void writeContent(tNcFile& aFile, const tFootprintNetCdfContent& aContent) {
  const tGridShape shape = shapeOf(aContent);
  const tHorizontalGrid grid(aContent.dx, aContent.dy);
  const int x = aFile.dimension("x", shape.columns);
  const int y = aFile.dimension("y", shape.rows);
  const int z = aFile.dimension("z", shape.layers);
  const int ends = aFile.dimension("bounds", 2);
  std::vector<tPendingValues> pending;

  const auto axis = [&](const char* aName, const char* aBounds, int aDimension,
                        const std::vector<double>& aWidths, std::string_view aLongName,
                        std::string_view aComment) {
    const int variable = aFile.variable(aName, {aDimension}, "m", aLongName);
    aFile.text(variable, "comment", aComment);
    aFile.text(variable, "bounds", aBounds);
    const int edges = aFile.variable(aBounds, {aDimension, ends}, "m",
                                     std::string("edges of the cells along ") + aName);
    pending.push_back({variable, centres(aWidths)});
    pending.push_back({edges, bounds(aWidths)});
    return variable;
  };
  // x and y carry no axis attribute: GDAL would take them for projection coordinates and put
  // the grid at the UTM origin. No standard name fits distances in the model's own frame.
  axis("x", "x_bounds", x, aContent.dx, "x in the model grid",
       "cell centre along the model grid's columns, from the grid's outer corner");
  axis("y", "y_bounds", y, aContent.dy, "y in the model grid",
       "cell centre along the model grid's rows, from the grid's outer corner");
  const int height = axis("z", "z_bounds", z, aContent.dz, "height above ground",
                          "height of the cell centre above the ground");
  aFile.text(height, "axis", "Z");
  aFile.text(height, "standard_name", "height");
  aFile.text(height, "positive", "up");
  std::vector<std::string> coordinates;
  if (aContent.tracedBackTo) {
    describeTime(aFile, aContent, ends, pending);
    coordinates.push_back("time");
  }

  const std::optional<tGeoreference>& georeference = aContent.placement.georeference;
  if (georeference) {
    const tProjectedCrs crs(*georeference);
    describeCrs(aFile, aFile.scalarInteger("crs"), *georeference, crs, grid);
    std::vector<tPlanePoint> projected;
    for (std::size_t j = 0; j < shape.rows; ++j) {
      for (std::size_t i = 0; i < shape.columns; ++i) {
        projected.push_back(
            georeference->toProjected({grid.centreX(static_cast<std::int32_t>(i)),
                                       grid.centreY(static_cast<std::int32_t>(j))}));
      }
    }
    const std::vector<tPlanePoint> geographic = crs.toLongitudeLatitude(projected);
    const auto auxiliary = [&](const char* aName, const char* aStandardName, const char* aUnits,
                               const char* aLongName, const std::vector<tPlanePoint>& aPoints,
                               bool aUseX) {
      const int variable = aFile.variable(aName, {y, x}, aUnits, aLongName);
      aFile.text(variable, "standard_name", aStandardName);
      std::vector<double> values;
      for (const tPlanePoint& point : aPoints) values.push_back(aUseX ? point.x : point.y);
      pending.push_back({variable, std::move(values)});
    };
    auxiliary("easting", "projection_x_coordinate", "m", "UTM easting of the cell centre",
              projected, true);
    auxiliary("northing", "projection_y_coordinate", "m", "UTM northing of the cell centre",
              projected, false);
    auxiliary("longitude", "longitude", "degrees_east", "longitude of the cell centre", geographic,
              true);
    auxiliary("latitude", "latitude", "degrees_north", "latitude of the cell centre", geographic,
              false);
    coordinates.insert(coordinates.end(), {"easting", "northing", "longitude", "latitude"});
  }

  const auto defineField = [&](const char* aName, const std::vector<int>& aDimensions,
                               std::string_view aUnits, std::string_view aLongName,
                               std::string_view aComment) {
    const int variable = aFile.variable(aName, aDimensions, aUnits, aLongName, aComment);
    if (georeference) aFile.text(variable, "grid_mapping", "crs");
    if (!coordinates.empty()) aFile.text(variable, "coordinates", joined(coordinates));
    return variable;
  };
  const auto field = [&](const char* aName, const std::vector<int>& aDimensions,
                         std::string_view aUnits, std::string_view aLongName,
                         std::string_view aComment, std::vector<double> aValues) {
    pending.push_back(
        {defineField(aName, aDimensions, aUnits, aLongName, aComment), std::move(aValues)});
  };
  // The per-cell fields are as large as the model grid: each is laid out in the file's order
  // only when it is written, so that at most one such copy exists at a time.
  std::vector<std::pair<int, const t3DArrayDouble*>> cellFields;
  const auto cellField = [&](const char* aName, std::string_view aUnits, std::string_view aLongName,
                             std::string_view aComment, const t3DArrayDouble& aField) {
    cellFields.emplace_back(defineField(aName, {z, y, x}, aUnits, aLongName, aComment), &aField);
  };
  const auto perGroundArea = [&](std::size_t i, std::size_t j) {
    return grid.cellArea(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
  };
  field("flux_footprint", {y, x}, "1", "flux footprint",
        "vertical sum per cell: the share of the sensor's flux from the column",
        onYX(aContent.fluxFootprintColumns, shape));
  field("flux_footprint_density", {y, x}, "m-2", "flux footprint density",
        "vertical sum per cell divided by the cell's ground area",
        onYX(aContent.fluxFootprintColumns, shape, perGroundArea));
  field("concentration_footprint", {y, x}, "s m-1", "concentration footprint",
        "vertical sum per cell", onYX(aContent.concentrationFootprintColumns, shape));
  field("concentration_footprint_density", {y, x}, "s m-3", "concentration footprint density",
        "vertical sum per cell divided by the cell's ground area",
        onYX(aContent.concentrationFootprintColumns, shape, perGroundArea));
  field("source_location", {y, x}, "1", "arrivals per column",
        "particles that arrived in the column (vertical sum)",
        onYX(aContent.sourceLocationColumns, shape));
  if (aContent.evidence) {
    const tFootprintEvidence& evidence = *aContent.evidence;
    const int group = aFile.dimension("group", evidence.flux.groups.size());
    const int particles = aFile.variable("group_particles", {group}, "1", "particles per group",
                                         "particles of each group, every 20th by release number");
    pending.push_back({particles, std::vector<double>(evidence.flux.groupParticles.begin(),
                                                      evidence.flux.groupParticles.end())});
    field("flux_footprint_standard_error", {y, x}, "1", "flux footprint standard error",
          "from the spread of the groups of particles",
          onYX(evidence.flux.standardErrors(), shape));
    const auto groups = [&](const char* aName, std::string_view aLongName,
                            std::string_view aComment, const tGroupedField& aField) {
      std::vector<double> values;
      for (const t2dAr& groupField : aField.groups) {
        const std::vector<double> layer = onYX(groupField, shape);
        values.insert(values.end(), layer.begin(), layer.end());
      }
      pending.push_back(
          {defineField(aName, {group, y, x}, "1", aLongName, aComment), std::move(values)});
    };
    groups("flux_footprint_group", "flux footprint per group",
           "flux footprint of each group of particles alone", evidence.flux);
    if (evidence.surface) {
      field("surface_flux_footprint", {y, x}, "1", "surface flux footprint",
            "flux footprint of every horizontal surface, emitting or not, vertical sum per cell; "
            "its total is the share of the whole footprint inside the model",
            onYX(evidence.surface->whole, shape));
      field("surface_source_location", {y, x}, "1", "touchdowns per column",
            "touchdowns on the column's floors and roofs, emitting or not",
            onYX(aContent.surfaceSourceLocationColumns, shape));
      groups("surface_flux_footprint_group", "surface flux footprint per group",
             "flux footprint of every horizontal surface of each group of particles alone",
             *evidence.surface);
    }
  }
  if (hasCells(aContent)) {
    cellField("flux_footprint_3d", "1", "flux footprint per cell", "", aContent.fluxFootprintCells);
    cellField("concentration_footprint_3d", "s m-1", "concentration footprint per cell", "",
              aContent.concentrationFootprintCells);
    cellField("source_location_3d", "1", "arrivals per cell", "particles that arrived in the cell",
              aContent.sourceLocationCells);
  }
  describeStatistics(aFile, aContent, pending);
  describeMembers(aFile, aContent, pending);

  describeRun(aFile, aContent);
  describeTrust(aFile, aContent);
  aFile.endDefinitions();
  for (const tPendingValues& values : pending) aFile.values(values.variable, values.values);
  for (const auto& [variable, cells] : cellFields) {
    for (std::size_t k = 0; k < shape.layers; ++k) {
      aFile.layer(variable, k, shape.rows, shape.columns, layerOnYX(*cells, shape, k));
    }
  }
}

}  // namespace

void writeFootprintNetCdf(const tFootprintNetCdfContent& aContent, const fs::path& aPath) {
  requireFieldsOnGrid(aContent);
  platform::AtomicFileWriter writer(aPath);
  tNcFile file(aPath);
  writeContent(file, aContent);
  writer.write(file.close().bytes());
  writer.commit();
}

}  // namespace drovelin
