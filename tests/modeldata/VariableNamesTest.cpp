/*
 * Checks the string helpers of the model data code as tables of cases: splitting a variable label
 * into name and unit and joining them back, replacing a file name's extension, and taking
 * characters at one-based positions.
 */
#include <gtest/gtest.h>

#include "modeldata/FileNames.h"
#include "modeldata/HeaderTime.h"
#include "modeldata/VariableNames.h"

namespace drovelin {
namespace {

struct SplitCase {
  const char* text;
  const char* name;
  const char* unit;
};

class VariableNameSplit : public ::testing::TestWithParam<SplitCase> {};

// The last bracket, round or square, starts the unit, so an earlier bracketed phrase stays in the
// name. Text without a bracket is all name with an empty unit. An opening bracket at the very end
// leaves an empty unit.
TEST_P(VariableNameSplit, LastBracketStartsTheUnitAndTheLastCharacterIsDropped) {
  const VariableName split = splitVariableName(GetParam().text);
  EXPECT_EQ(split.name, GetParam().name);
  EXPECT_EQ(split.unit, GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Names, VariableNameSplit,
                         ::testing::Values(SplitCase{"Flow u (m/s)", "Flow u ", "m/s"},
                                           SplitCase{"Objects ( )", "Objects ", " "},
                                           SplitCase{"CO2 Flux (not yet avail) (ug/s)",
                                                     "CO2 Flux (not yet avail) ", "ug/s"},
                                           SplitCase{"VAR", "VAR", ""},
                                           SplitCase{"T [K]", "T ", "K"},
                                           SplitCase{"open(", "open", ""},
                                           SplitCase{"empty()", "empty", ""},
                                           // A missing closing bracket still loses the last
                                           // character, but whole: the text stays valid UTF-8.
                                           SplitCase{"TKE (m\xC2\xB2", "TKE ", "m"}));

// The join adds brackets only for a non-empty unit: "VAR" comes back bare, while the unit " " of
// "Objects ( )" is still wrapped.
TEST(VariableNameJoin, RebuildsTheNameTheSplitCameFrom) {
  for (const char* text : {"Flow u (m/s)", "Objects ( )", "VAR", "CO2 Flux (x) (ug/s)"}) {
    const VariableName split = splitVariableName(text);
    EXPECT_EQ(joinVariableName(split.name, split.unit), text);
  }
}

struct ExtensionCase {
  const char* path;
  const char* changed;
};

class ChangeFileExt : public ::testing::TestWithParam<ExtensionCase> {};

// Only a dot in the last path part counts: "a.b/model" gains an extension, "run.1" keeps its inner
// dot, and a leading-dot name such as ".hidden" is treated as all extension.
TEST_P(ChangeFileExt, ReplacesOnlyTheFileNamesLastExtension) {
  EXPECT_EQ(changeFileExt(GetParam().path, ".ZDT"), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(Paths, ChangeFileExt,
                         ::testing::Values(ExtensionCase{"model.zdx", "model.ZDT"},
                                           ExtensionCase{"run.1.zdx", "run.1.ZDT"},
                                           ExtensionCase{"model", "model.ZDT"},
                                           ExtensionCase{"a.b/model", "a.b/model.ZDT"},
                                           ExtensionCase{"/x/.hidden", "/x/.ZDT"}));

struct CharsCase {
  const char* text;
  int position;
  int count;
  const char* result;
};

class CharsAt : public ::testing::TestWithParam<CharsCase> {};

// The window is clipped to the text: from 10 with count 2 only the 10th character exists, and from
// 0 with count 2 only position 1 lies inside, giving "a". A start past the end or far below 1
// gives "".
TEST_P(CharsAt, TakesTheCharactersThatExistAtOneBasedPositions) {
  EXPECT_EQ(charsAt(GetParam().text, GetParam().position, GetParam().count), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Slices, CharsAt,
                         ::testing::Values(CharsCase{"23.06.2015", 4, 2, "06"},
                                           CharsCase{"23.06.2015", 10, 2, "5"},
                                           CharsCase{"23.06.2015", 11, 2, ""},
                                           CharsCase{"abc", 0, 2, "a"},
                                           CharsCase{"abc", -5, 2, ""}));

}  // namespace
}  // namespace drovelin
