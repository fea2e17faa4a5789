#pragma once

#include <filesystem>

#include "output/tFootprintNetCdf.h"

namespace drovelin {

// Reads back what writeFootprintNetCdf wrote of a footprint file: the grid's cell widths, the
// per-column fields, the detector box, the counts, the model time and interval, the model file,
// the estimator with its settings, the run settings it names as unknown, the evidence of the
// error bars and the model's placement, where the file holds them. The per-cell fields and the
// statistics stay unread. Throws platform::IoError naming the file when it cannot be read or is no
// footprint file.
tFootprintNetCdfContent readFootprintNetCdf(const std::filesystem::path& aPath);

}  // namespace drovelin
