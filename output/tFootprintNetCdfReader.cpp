/*
 * Reads a footprint NetCDF file back into a tFootprintNetCdfContent. tNcReader holds the open file
 * and turns every failed required lookup into a platform::IoError naming the path, while optional
 * attributes come back empty or as nullopt. readFootprintNetCdf first takes the grid from the x,
 * y, z dimensions and their bounds, then reads the per-column fields, the run's global attributes,
 * the estimator, the evidence and the placement. Per-cell fields, times, members and statistics
 * are not read and stay at their defaults. Evidence is read after the counts and the estimator
 * because it copies them from the content already filled.
 */
#include "output/tFootprintNetCdfReader.h"

#include <netcdf.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/IoError.h"

namespace drovelin {

namespace {

namespace fs = std::filesystem;

// One footprint file open for reading; every failure of the library names the file.
class tNcReader {
 public:
  // A file that cannot be opened throws here, so the destructor never closes an id that was not
  // opened.
  explicit tNcReader(fs::path aPath) : fPath(std::move(aPath)) {
    check(nc_open(fPath.c_str(), NC_NOWRITE, &fId), "cannot be opened");
  }
  // Copying is deleted below, so each opened id is closed exactly once.
  ~tNcReader() { nc_close(fId); }
  tNcReader(const tNcReader&) = delete;
  tNcReader& operator=(const tNcReader&) = delete;

  std::size_t dimension(const char* aName) const {
    int id = 0;
    check(nc_inq_dimid(fId, aName, &id), std::string("has no dimension ") + aName);
    std::size_t length = 0;
    check(nc_inq_dimlen(fId, id, &length), std::string("has no dimension ") + aName);
    return length;
  }
  bool hasVariable(const char* aName) const {
    int id = 0;
    return nc_inq_varid(fId, aName, &id) == NC_NOERR;
  }
  // The whole variable is read into a buffer of aCount values, so aCount must cover every value
  // the variable holds.
  std::vector<double> doubles(const char* aName, std::size_t aCount) const {
    int id = 0;
    check(nc_inq_varid(fId, aName, &id), std::string("has no variable ") + aName);
    std::vector<double> values(aCount);
    check(nc_get_var_double(fId, id, values.data()), std::string("cannot read ") + aName);
    return values;
  }
  // A missing or non-numeric global attribute gives nullopt, leaving the caller to pick a default.
  std::optional<double> number(const char* aName) const {
    double value = 0.0;
    if (nc_get_att_double(fId, NC_GLOBAL, aName, &value) != NC_NOERR) return std::nullopt;
    return value;
  }
  std::optional<long long> integer(const char* aName) const {
    long long value = 0;
    if (nc_get_att_longlong(fId, NC_GLOBAL, aName, &value) != NC_NOERR) return std::nullopt;
    return value;
  }
  // A global attribute's text, or that of aVariable's attribute; empty when there is none.
  std::string text(const char* aName, const char* aVariable = nullptr) const {
    // NC_GLOBAL is kept unless aVariable is named; a named variable that does not exist gives
    // empty text rather than the global attribute's.
    int variable = NC_GLOBAL;
    if (aVariable != nullptr && nc_inq_varid(fId, aVariable, &variable) != NC_NOERR) return {};
    std::size_t length = 0;
    if (nc_inq_attlen(fId, variable, aName, &length) != NC_NOERR) return {};
    // NetCDF text attributes carry no terminator, so the string is sized from the attribute's
    // length.
    std::string value(length, '\0');
    if (nc_get_att_text(fId, variable, aName, value.data()) != NC_NOERR) return {};
    return value;
  }

 private:
  // Only lookups the file must have go through here; optional ones test the status themselves.
  void check(int aStatus, const std::string& aWhat) const {
    if (aStatus != NC_NOERR) {
      throw platform::IoError(fPath,
                              aWhat + " as a footprint NetCDF file: " + nc_strerror(aStatus));
    }
  }

  fs::path fPath;
  int fId = -1;
};

// The widths of the cells along an axis from its bounds, lower and upper edge per cell.
std::vector<double> widthsFromBounds(const tNcReader& aFile, const char* aBounds,
                                     std::size_t aCells) {
  const std::vector<double> bounds = aFile.doubles(aBounds, 2 * aCells);
  std::vector<double> widths;
  // Bounds hold lower and upper edge per cell, for example [0, 2, 2, 5] gives widths [2, 3].
  for (std::size_t n = 0; n < aCells; ++n) widths.push_back(bounds[2 * n + 1] - bounds[2 * n]);
  return widths;
}

// A field on (y, x), x fastest, as [i][j]; aOffset cells into the variable's values.
t2dAr columnsOf(const std::vector<double>& aValues, std::size_t aColumns, std::size_t aRows,
                std::size_t aOffset = 0) {
  // The result is indexed [column][row], the transpose of the file's (y, x) order.
  t2dAr field(aColumns, std::vector<double>(aRows, 0.0));
  for (std::size_t j = 0; j < aRows; ++j) {
    // x varies fastest, so with 3 columns the cell i = 1, j = 2 is value offset + 2·3 + 1 = offset
    // + 7.
    for (std::size_t i = 0; i < aColumns; ++i) field[i][j] = aValues[aOffset + j * aColumns + i];
  }
  return field;
}

// A field with its groups, from the variable aName and aName + "_group".
tGroupedField groupedField(const tNcReader& aFile, const std::string& aName,
                           const std::vector<std::int64_t>& aGroupParticles, std::size_t aColumns,
                           std::size_t aRows) {
  tGroupedField field;
  field.whole = columnsOf(aFile.doubles(aName.c_str(), aColumns * aRows), aColumns, aRows);
  const std::size_t groups = aGroupParticles.size();
  // The group variable stacks one whole (y, x) field per group, so group g starts g·columns·rows
  // values in.
  const std::vector<double> values =
      aFile.doubles((aName + "_group").c_str(), groups * aColumns * aRows);
  for (std::size_t g = 0; g < groups; ++g) {
    field.groups.push_back(columnsOf(values, aColumns, aRows, g * aColumns * aRows));
  }
  field.groupParticles = aGroupParticles;
  return field;
}

// Splits on whitespace; empty text gives no words.
std::vector<std::string> wordsOf(const std::string& aText) {
  std::vector<std::string> words;
  std::istringstream stream(aText);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The grid's place from the grid mapping: the UTM zone of its EPSG code and the model origin,
// the geotransform's first cell corner (the file keeps the model's row order); the rotation from
// the global attribute.
tModelPlacement placementIn(const tNcReader& aFile, const fs::path& aPath) {
  tModelPlacement placement;
  placement.headerFile = aPath.string();
  // The rotation is kept even when the grid mapping below is missing or malformed.
  placement.rotation = aFile.number("model_rotation_deg");
  const std::string epsg = aFile.text("epsg_code", "crs");
  std::istringstream terms(aFile.text("GeoTransform", "crs"));
  std::vector<double> transform;
  // Reads the whitespace-separated GeoTransform terms; GDAL's order puts the corner easting first
  // and its northing fourth.
  for (double term = 0.0; terms >> term;) transform.push_back(term);
  int code = 0;
  if (!epsg.starts_with("EPSG:") || transform.size() != 6 ||
      std::sscanf(epsg.c_str() + 5, "%d", &code) != 1) {
    // Without a valid EPSG code and six terms, the placement has no georeference.
    return placement;
  }
  tGeoreference georeference;
  georeference.originEasting = transform[0];
  georeference.originNorthing = transform[3];
  georeference.rotation = placement.rotation.value_or(0.0);
  // In the UTM EPSG codes the last two digits are the zone and 327 marks the southern hemisphere,
  // so "EPSG:32633" gives zone 33, north.
  georeference.utmZone = code % 100;
  georeference.south = code / 100 == 327;
  placement.georeference = georeference;
  return placement;
}

std::optional<tEstimatorChoice> estimatorOf(const tNcReader& aFile) {
  // An estimator name that is absent or not recognised leaves the whole choice, and so its
  // attributes, unset.
  const std::optional<tEstimator> estimator = estimatorNamed(aFile.text("estimator"));
  if (!estimator) return std::nullopt;
  tEstimatorChoice choice{*estimator};
  if (const auto ageLimit = aFile.number("age_limit_s")) choice.ageLimit = *ageLimit;
  if (const auto fraction = aFile.number("sub_step_fraction_of_lagrangian_time_scale")) {
    choice.subStepFraction = *fraction;
  }
  return choice;
}

std::optional<tFootprintEvidence> evidenceOf(const tNcReader& aFile,
                                             const tFootprintNetCdfContent& aContent) {
  // A file without group_particles has no evidence, even when other evidence variables exist.
  if (!aFile.hasVariable("group_particles")) return std::nullopt;
  const std::size_t columns = aContent.dx.size();
  const std::size_t rows = aContent.dy.size();
  const std::vector<double> particles = aFile.doubles("group_particles", aFile.dimension("group"));
  // Group particle counts are stored as doubles and converted to whole numbers here.
  const std::vector<std::int64_t> groupParticles(particles.begin(), particles.end());
  tFootprintEvidence evidence;
  evidence.flux = groupedField(aFile, "flux_footprint", groupParticles, columns, rows);
  if (aFile.hasVariable("surface_flux_footprint")) {
    evidence.surface = groupedField(aFile, "surface_flux_footprint", groupParticles, columns, rows);
  }
  // These come from the content, so evidenceOf must run after the counts and the estimator are
  // read.
  evidence.arrivals = aContent.particlesArrived;
  evidence.particlesReleased = aContent.particlesReleased;
  if (aContent.estimator) evidence.estimator = std::string(nameOf(aContent.estimator->estimator));
  return evidence;
}

}  // namespace

// The reader closes the file when this returns or throws.
tFootprintNetCdfContent readFootprintNetCdf(const fs::path& aPath) {
  const tNcReader file(aPath);
  tFootprintNetCdfContent content;
  const std::size_t columns = file.dimension("x");
  const std::size_t rows = file.dimension("y");
  const std::size_t layers = file.dimension("z");
  content.dx = widthsFromBounds(file, "x_bounds", columns);
  content.dy = widthsFromBounds(file, "y_bounds", rows);
  content.dz = widthsFromBounds(file, "z_bounds", layers);
  // Each per-column field is a required (y, x) variable of columns·rows values; a missing one
  // throws.
  const auto field = [&](const char* aName) {
    return columnsOf(file.doubles(aName, columns * rows), columns, rows);
  };
  content.fluxFootprintColumns = field("flux_footprint");
  content.concentrationFootprintColumns = field("concentration_footprint");
  content.sourceLocationColumns = field("source_location");
  if (file.hasVariable("surface_source_location")) {
    content.surfaceSourceLocationColumns = field("surface_source_location");
  }
  // A missing detector bound reads as 0.
  content.detector = {
      file.number("detector_x_min_m").value_or(0.0), file.number("detector_x_max_m").value_or(0.0),
      file.number("detector_y_min_m").value_or(0.0), file.number("detector_y_max_m").value_or(0.0),
      file.number("detector_z_min_m").value_or(0.0), file.number("detector_z_max_m").value_or(0.0)};
  content.particlesReleased = file.integer("particles_released").value_or(0);
  content.particlesArrived = file.integer("particles_arrived").value_or(0);
  // The seed is stored as a signed attribute and reinterpreted as unsigned; without the attribute
  // it stays unset.
  if (const auto seed = file.integer("random_seed")) {
    content.seed = static_cast<std::uint64_t>(*seed);
  }
  content.modelTime = file.text("model_time");
  content.outputInterval = static_cast<std::int32_t>(file.integer("output_interval_s").value_or(0));
  content.modelFile = file.text("model_file");
  content.estimator = estimatorOf(file);
  // Unknown settings are stored as one space-separated text attribute.
  content.unknownSettings = wordsOf(file.text("unknown_run_settings"));
  content.history = file.text("history");
  content.evidence = evidenceOf(file, content);
  content.placement = placementIn(file, aPath);
  return content;
}

}  // namespace drovelin
