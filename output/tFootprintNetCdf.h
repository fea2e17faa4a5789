#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/tFootprintEvidence.h"
#include "output/tFootprintFigures.h"
#include "output/tFootprintStatistics.h"
#include "output/tGeoreference.h"
#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "platform/Version.h"
#include "project/tDetector.h"
#include "transport/t3DArray.h"
#include "transport/tEstimator.h"

namespace drovelin {

// Everything the NetCDF file of one output interval holds, as the footprint model data pair of
// the interval holds it: fields per column (the vertical sums, indexed [i][j]) and per cell.
struct tFootprintNetCdfContent {
  // Cell widths in metres, index 0 first; they fix the grid's size.
  std::vector<double> dx;
  std::vector<double> dy;
  std::vector<double> dz;

  // Per-cell fractions as the outputs hold them: flux and concentration footprints are sums
  // over arrivals times 2 / particles released, source locations are counts of arrivals. The
  // per-cell fields may all be left empty (a file made from text outputs, which hold columns
  // only); the file then has no per-cell variables.
  t2dAr fluxFootprintColumns;
  t2dAr concentrationFootprintColumns;
  t2dAr sourceLocationColumns;
  t3DArrayDouble fluxFootprintCells;
  t3DArrayDouble concentrationFootprintCells;
  t3DArrayDouble sourceLocationCells;

  tDetector detector;
  std::int64_t particlesReleased = 0;
  std::int64_t particlesArrived = 0;
  std::optional<std::uint64_t> seed;
  std::string modelTime;  // the simulation time the interval ends at, as in the outputs
  // The same time as a value, when known: the particles released at the sensor were traced
  // back to it over the output interval, so the footprint is that of the flow from this time to
  // outputInterval seconds later. None: the file has no time coordinate.
  std::optional<platform::TDateTime> tracedBackTo;
  // The later end of the time covered when it is not outputInterval after tracedBackTo: a
  // climatology's last member's.
  std::optional<platform::TDateTime> coverageEnd;
  std::int32_t outputInterval = 0;            // s
  std::string modelFile;                      // the model data header the run traced through
  std::optional<tEstimatorChoice> estimator;  // nothing: its attributes are left out
  std::string softwareVersion = platform::kDrovelinVersion;
  std::string history;  // how the file came about; empty: "written by a run"
  // The run's settings the file should name but whose source did not say (an export from an
  // older run's log): "estimator", "random_seed", "model_file"; the file names them as unknown.
  std::vector<std::string> unknownSettings;

  // The runs a climatology averages, in the order given; none for one run's file.
  struct tMember {
    std::string file;
    std::string modelTime;
    double weight = 1.0;
  };
  std::vector<tMember> members;
  tModelPlacement placement;  // the georeference, when the model has one

  // What the flux footprint's error bars and completeness rest on: its groups and, for an
  // estimator that records every surface, the footprint of every surface with its groups and
  // its touchdowns per column. None: the file holds neither.
  std::optional<tFootprintEvidence> evidence;
  t2dAr surfaceSourceLocationColumns;  // empty unless the evidence has a surface footprint

  // Source-area statistics of per-column fields, stored beside them, with the error bars the
  // figures have; none when empty.
  struct tFieldStatistics {
    std::string variable;  // the field's variable: "flux_footprint" or "concentration_footprint"
    tFootprintFigures figures;
  };
  std::vector<tFieldStatistics> statistics;
};

// Writes aContent as a CF-1.8 NetCDF-4 file: dimensions x, y, z of the grid with cell-centre
// coordinates and cell bounds in model metres; the per-column fields on (y, x) and the per-cell
// fields on (z, y, x), each with units, a short long_name and a comment, flux and concentration
// footprints also as densities per m² of ground; a scalar time coordinate with the bounds of the
// interval traced; global attributes for the run, its times in ISO 8601. A georeferenced model
// adds easting, northing, latitude and longitude of the cell centres and a "crs" grid mapping
// with the UTM CRS and GDAL's GeoTransform of the grid, rotation included, which places the
// fields in GIS programs; without one the "georeference" attribute says the coordinates are
// model metres.
// The statistics of a field F add, on the dimension source_area_level (10 to 90 %), F_source_area
// (m2), F_source_area_cells and F_source_area_share, and on fetch_level the distances F_fetch
// (m) when the footprint has a direction; F_source_area carries the upwind bearing and the
// peak's distance as attributes when they exist. A level the model does not hold is a fill
// value. Figures with error bars add F_..._standard_error beside each, and the total's, the
// captured share's and the sentences that say how far to trust them as global attributes.
// Evidence adds the dimension group with group_particles and flux_footprint_group, the
// per-column flux_footprint_standard_error, and for a surface footprint surface_flux_footprint,
// surface_source_location and surface_flux_footprint_group.
// The file is made in memory, then written whole under a temporary name and renamed when
// complete. Throws std::invalid_argument when a field does not match the grid and
// platform::IoError naming aPath and the cause (a full disk) when the file cannot be written;
// no partial file is left either way.
void writeFootprintNetCdf(const tFootprintNetCdfContent& aContent,
                          const std::filesystem::path& aPath);

}  // namespace drovelin
