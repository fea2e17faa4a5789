#pragma once

#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace drovelin {

// The time stamp of a simulation time: the short date, a blank and the long time of the
// settings given, by default the process-wide ones in force, the time left out at exactly
// midnight.
std::string timeStamp(platform::TDateTime aSimTime, const platform::FormatSettings& aSettings =
                                                        platform::currentFormatSettings());

// The time stamp as part of a file name. Every character that cannot stand in a file name on
// any platform (":" of the time, "/" or "\" of a date, and the like) becomes ".", so a run in
// any locale gets valid names.
std::string fileNameStamp(platform::TDateTime aSimTime, const platform::FormatSettings& aSettings =
                                                            platform::currentFormatSettings());

// aText with every character that is invalid in a file name replaced by ".".
std::string withValidFileNameChars(std::string_view aText);

}  // namespace drovelin
