/*
 * Maps each output field's two names, in any letter case, to one entry of a fixed table of four
 * fields, and compares names through that table.
 */
#include "output/tFieldVocabulary.h"

#include <array>

#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

// avgVaporFlx holds no flux: a run writes the number of emitter cells in each column there.
constexpr std::array<tFieldTerms, 4> kFields = {{
    {"emitter_cells", "avgVaporFlx", "1", "emitter cells in the model (count)"},
    {"source_location", "srcLocation", "1", "particles that arrived (count)"},
    {"flux_footprint", "flxFootprint", "1",
     "share of the sensor's flux from the model's emitters (1 = all of it)"},
    {"concentration_footprint", "conFootprint", "s m-1",
     "concentration at the sensor per unit emission of every emitter (s m-1)"},
}};

}  // namespace

std::optional<tFieldTerms> fieldTerms(std::string_view aName) {
  // Linear scan in which the first entry whose name or short name matches wins.
  for (const tFieldTerms& field : kFields) {
    if (platform::equalsIgnoreCase(field.name, aName) ||
        platform::equalsIgnoreCase(field.shortName, aName)) {
      return field;
    }
  }
  return std::nullopt;
}

bool namesField(std::string_view aName, std::string_view aStoredName) {
  // A stored name that equals aName in any letter case matches, even when neither name is in the
  // table.
  if (platform::equalsIgnoreCase(aName, aStoredName)) return true;
  const std::optional<tFieldTerms> terms = fieldTerms(aStoredName);
  // Otherwise both names must map to the same entry, so "FLUX_FOOTPRINT" names the field stored as
  // "flxFootprint".
  return terms && fieldTerms(aName) && fieldTerms(aName)->name == terms->name;
}

}  // namespace drovelin
