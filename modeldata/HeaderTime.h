#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drovelin {

// The characters of `text` at the 1-based positions position .. position + count - 1; positions
// outside the text contribute nothing, so a short text gives a partial or empty result.
std::string charsAt(std::string_view text, int position, int count);

struct HeaderTimeParts {
  std::int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Seconds counted with months of fixed length and without the year, as the model data files
// define it. The sum is formed in 32-bit arithmetic like the files' producers do.
std::int64_t headerTimeValue(const HeaderTimeParts& parts, std::int32_t secondsPerMonth);

// The time value of a ZDX header: from "dd.mm.yyyy" and "hh:mm:ss" at fixed positions, with
// 31-day months; texts that do not hold digits there count as 0.
std::int64_t zdxTimeValue(std::string_view simdate, std::string_view simtime);

}  // namespace drovelin
