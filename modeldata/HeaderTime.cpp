/*
 * Turns the date and time texts of a model data header into one count of seconds. charsAt cuts
 * fixed 1-based positions out of a text and tolerates short texts. zdxTimeValue reads two-digit
 * fields with it, and headerTimeValue sums those fields with a fixed month length.
 */
#include "modeldata/HeaderTime.h"

#include <algorithm>

#include "platform/Numbers.h"

namespace drovelin {

namespace {

constexpr std::int32_t kSecondsPer31DayMonth = 2678400;

std::int32_t twoDigitsAt(std::string_view text, int position) {
  return platform::parseIntLenient(charsAt(text, position, 2));
}

}  // namespace

std::string charsAt(std::string_view text, int position, int count) {
  // Clamping in long long keeps position + count from overflowing int; for "12:30" (size 5),
  // position 4 and count 2 give first 4 and end 6, so "30", while position 7 gives first 7 ≥ end
  // 6, so an empty text.
  const long long first = std::max<long long>(position, 1);
  const long long end = std::min<long long>(static_cast<long long>(position) + count,
                                            static_cast<long long>(text.size()) + 1);
  if (first >= end) return {};
  return std::string(
      text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(end - first)));
}

std::int64_t headerTimeValue(const HeaderTimeParts& parts, std::int32_t secondsPerMonth) {
  // Unsigned arithmetic wraps like the 32-bit signed sum of the producers without being
  // undefined for the absurd values a damaged text can hold.
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t sum = u(parts.month) * u(secondsPerMonth) + u(parts.day) * 86400u +
                            u(parts.hour) * 3600u + u(parts.minute) * 60u + u(parts.second);
  // Converting back to int32 restores the signed result, so a wrapped sum turns negative just as
  // it does for the producers.
  return static_cast<std::int32_t>(sum);
}

std::int64_t zdxTimeValue(std::string_view simdate, std::string_view simtime) {
  // For "05.03.2020" and "12:00:00" the sum is 3 * 2678400 + 5 * 86400 + 12 * 3600 = 8510400; the
  // year is never read.
  const HeaderTimeParts parts{.month = twoDigitsAt(simdate, 4),
                              .day = twoDigitsAt(simdate, 1),
                              .hour = twoDigitsAt(simtime, 1),
                              .minute = twoDigitsAt(simtime, 4),
                              .second = twoDigitsAt(simtime, 7)};
  return headerTimeValue(parts, kSecondsPer31DayMonth);
}

}  // namespace drovelin
