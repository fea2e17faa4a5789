#include <gtest/gtest.h>

#include <string>

#include "output/tFieldVocabulary.h"

namespace drovelin {
namespace {

struct NamingCase {
  const char* given;
  const char* stored;
  bool names;
};

// Either name of a field, in any letter case, names the field the text output stores.
const NamingCase kNamingCases[] = {
    {"flxFootprint", "flxFootprint", true},
    {"flux_footprint", "flxFootprint", true},
    {"FLUX_FOOTPRINT", "flxFootprint", true},
    {"concentration_footprint", "conFootprint", true},
    {"emitter_cells", "avgVaporFlx", true},
    {"flux_footprint", "conFootprint", false},
    {"footprint", "flxFootprint", false},
    // A field of another program only by its own name.
    {"windSpeed", "windspeed", true},
    {"flux_footprint", "windSpeed", false},
};

class FieldNames : public testing::TestWithParam<NamingCase> {};

TEST_P(FieldNames, NameTheStoredFieldByEitherName) {
  const NamingCase& c = GetParam();
  EXPECT_EQ(namesField(c.given, c.stored), c.names) << c.given << " / " << c.stored;
}

INSTANTIATE_TEST_SUITE_P(Vocabulary, FieldNames, testing::ValuesIn(kNamingCases));

TEST(FieldVocabulary, GivesTheTermsOfAFieldByEitherNameAndNoneForAnother) {
  const auto terms = fieldTerms("conFootprint");
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->name, "concentration_footprint");
  EXPECT_EQ(terms->unit, "s m-1");
  EXPECT_EQ(fieldTerms("concentration_footprint")->shortName, "conFootprint");
  EXPECT_FALSE(fieldTerms("flux"));
}

}  // namespace
}  // namespace drovelin
