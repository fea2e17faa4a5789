/*
 * Creates PROJ objects from the EPSG database when they are needed. The constructor looks up the
 * georeference's code and keeps only its one-line WKT 2 text. toLongitudeLatitude looks the code
 * up again and transforms points to that CRS's geodetic CRS, longitude first. Each operation opens
 * its own PROJ context and releases it on return, so no PROJ state outlives a call. Every failure
 * reaches the caller as std::runtime_error.
 */
#include "output/tProjectedCrs.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <proj.h>

namespace drovelin {

namespace {

// PROJ's objects with their own release functions. A context serves one thread at a time, so
// each tProjectedCrs operation makes its own: a run makes a CRS once per output at most.
using Context = std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)>;
using Object = std::unique_ptr<PJ, decltype(&proj_destroy)>;

// proj_context_create gives null when it fails; throwing here means later calls never get a null
// context.
Context newContext() {
  Context context(proj_context_create(), &proj_context_destroy);
  if (!context) throw std::runtime_error("PROJ cannot start: no coordinate system can be made");
  return context;
}

Object crsOf(PJ_CONTEXT* aContext, int aEpsgCode) {
  // The code is passed as text under the "EPSG" authority, so 32633 is looked up as "32633". A
  // null result means the database has no CRS with that code.
  Object crs(proj_create_from_database(aContext, "EPSG", std::to_string(aEpsgCode).c_str(),
                                       PJ_CATEGORY_CRS, false, nullptr),
             &proj_destroy);
  if (!crs) {
    throw std::runtime_error("the coordinate reference system EPSG:" + std::to_string(aEpsgCode) +
                             " is not in PROJ's database");
  }
  return crs;
}

}  // namespace

tProjectedCrs::tProjectedCrs(const tGeoreference& aGeoreference)
    : fEpsgCode(aGeoreference.epsgCode()) {
  const Context context = newContext();
  const Object crs = crsOf(context.get(), fEpsgCode);
  // One line, as CF readers and GDAL expect the crs_wkt attribute.
  const char* const options[] = {"MULTILINE=NO", nullptr};
  // The text belongs to the crs object, which is released when the constructor ends, so it is
  // copied into fWkt here. A null result leaves the WKT empty.
  const char* text = proj_as_wkt(context.get(), crs.get(), PJ_WKT2_2019, options);
  fWkt = text != nullptr ? text : "";
}

std::vector<tPlanePoint> tProjectedCrs::toLongitudeLatitude(
    const std::vector<tPlanePoint>& aProjected) const {
  const Context context = newContext();
  const Object projected = crsOf(context.get(), fEpsgCode);
  // Each step below yields a null object when the one before failed, so the single check after
  // them covers the whole chain.
  const Object geographic(proj_crs_get_geodetic_crs(context.get(), projected.get()), &proj_destroy);
  const Object exact(geographic ? proj_create_crs_to_crs_from_pj(context.get(), projected.get(),
                                                                 geographic.get(), nullptr, nullptr)
                                : nullptr,
                     &proj_destroy);
  // Longitude first, as x, whatever the axis order the authority defines.
  const Object transformation(
      exact ? proj_normalize_for_visualization(context.get(), exact.get()) : nullptr,
      &proj_destroy);
  if (!transformation) {
    throw std::runtime_error("no transformation from EPSG:" + std::to_string(fEpsgCode) +
                             " to longitude and latitude");
  }
  // proj_trans_generic transforms separate x and y arrays in place with a stride of one double, so
  // the points are split into two arrays.
  std::vector<double> x, y;
  for (const tPlanePoint& point : aProjected) {
    x.push_back(point.x);
    y.push_back(point.y);
  }
  const std::size_t count = x.size();
  // Empty input skips PROJ and returns an empty list. A call that transforms fewer points than
  // given, or that leaves an error on the context, throws instead of returning partial results.
  if (count > 0 &&
      (proj_trans_generic(transformation.get(), PJ_FWD, x.data(), sizeof(double), count, y.data(),
                          sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0) != count ||
       proj_context_errno(context.get()) != 0)) {
    throw std::runtime_error("cannot transform EPSG:" + std::to_string(fEpsgCode) +
                             " coordinates to longitude and latitude");
  }
  // Results keep the order of the input points.
  std::vector<tPlanePoint> result;
  for (std::size_t n = 0; n < count; ++n) result.push_back({x[n], y[n]});
  return result;
}

}  // namespace drovelin
