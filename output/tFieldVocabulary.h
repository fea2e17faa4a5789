#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drovelin {

// The fields of a run's outputs under one set of names. A text output stores each per-column
// field under its short name of old ("flxFootprint"); the NetCDF files, the summaries and the
// commands' --field use the name below ("flux_footprint") and take the short one as well, so
// files and scripts of earlier versions keep working.
struct tFieldTerms {
  std::string_view name;       // "flux_footprint", as the NetCDF variable
  std::string_view shortName;  // "flxFootprint", as the text output stores it
  std::string_view unit;       // of a column's value, in UDUNITS form: "1", "s m-1"
  std::string_view total;      // what the field's total over the columns is, with its unit
};

// The terms of a field by either of its names, in any letter case; none for a field this
// program does not write.
std::optional<tFieldTerms> fieldTerms(std::string_view aName);

// Whether aName names the field stored as aStoredName, by either of its names, in any letter
// case.
bool namesField(std::string_view aName, std::string_view aStoredName);

}  // namespace drovelin
