/*
 * Tests the store of resolved wind and turbulence fields, which is built either from a per-cell
 * lambda through the transport fixture or by writing a values file into a scratch directory and
 * loading it. The checks cover how object codes become cell classes and emitters, what each cell's
 * record holds, per-level statistics, and TKE gradients on a stretched grid. They also cover the
 * floors that replace damaged turbulence and the errors that refuse non-finite, short or missing
 * input. Expected messages are compared as text, so wording changes in the store must be mirrored
 * here.
 */
#include "transport/tResolvedFields.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "modeldata/TZDTFile.h"
#include "platform/IoError.h"
#include "transport/TransportFixture.h"
#include "transport/tParticleStep.h"

namespace drovelin {
namespace {

using test::CellValues;

// The cases follow half-to-even rounding where the expected code says so (3.5 gives 4, 0.5 gives
// 0). Code 11 emits only in interior cells: i = 0, j = 4 and k = 4 are the outer columns, rows and
// top layer of the 5 x 5 x 5 grid.
TEST(tResolvedFields, ObjectCodesRoundAndInteriorCodesAbove10BelowTheTopEmit) {
  struct Case {
    const char* name;
    int i, j, k;
    double stored;
    std::int64_t object;
    bool emitter;
    std::uint8_t cellClass;
  };
  const Case cases[] = {
      {"1.6 rounds to an obstacle", 1, 1, 0, 1.6, 1, false, kCellObstacle},
      {"2.5 rounds to 2, an obstacle", 2, 1, 0, 2.5, 1, false, kCellObstacle},
      {"3.5 rounds to 4", 3, 1, 0, 3.5, 4, false, kCellOther},
      {"0.5 rounds to free air", 3, 3, 2, 0.5, 0, false, kCellFreeAir},
      {"interior ground emitter", 1, 2, 0, 11.0, 11, true, kCellEmitter},
      {"interior emitter above the ground", 2, 3, 1, 11.0, 11, true, kCellEmitter},
      {"code 10 does not emit", 3, 2, 1, 10.0, 10, false, kCellOther},
      {"first column", 0, 2, 0, 11.0, 11, false, kCellOther},
      {"last row", 2, 4, 0, 11.0, 11, false, kCellOther},
      {"top layer", 2, 2, 4, 11.0, 11, false, kCellOther},
  };
  // Every cell starts from the calm fixture values, and only the listed cells get their stored
  // object code, so every other cell keeps the fixture's own code.
  const tResolvedFields fields =
      test::resolvedFields(test::uniformHeader(5, 5, 5), [&](int i, int j, int k) {
        CellValues cell = test::calmTurbulence(i, j, k);
        for (const Case& c : cases) {
          if (c.i == i && c.j == j && c.k == k) cell.object = c.stored;
        }
        return cell;
      });
  for (const Case& c : cases) {
    EXPECT_EQ(fields.objectCodes()(c.i, c.j, c.k), c.object) << c.name;
    EXPECT_EQ(fields.isEmitter(c.i, c.j, c.k), c.emitter) << c.name;
    EXPECT_EQ(fields.cellClass(c.i, c.j, c.k), c.cellClass) << c.name;
  }
}

TEST(tResolvedFields, WindAndTurbulenceAreTakenAsStoredAtTheirCells) {
  const tResolvedFields fields =
      test::resolvedFields(test::uniformHeader(4, 5, 6), [](int i, int j, int k) {
        // The values are multiples of powers of 2, so they survive single precision exactly. For
        // example, w at k = 5 is -0.25 * 5 = -1.25 and e at (2, 3) is 0.125 * 5 = 0.625.
        return CellValues{0.0, 1.0 * i, 0.5 * j, -0.25 * k, 0.125 * (i + j), 0.0625 * k};
      });
  EXPECT_EQ(fields.record(3, 1, 2).u, 3.0f);
  EXPECT_EQ(fields.record(3, 4, 2).v, 2.0f);
  EXPECT_EQ(fields.record(0, 0, 5).w, -1.25f);
  EXPECT_EQ(fields.record(2, 3, 1).e, 0.625f);
  EXPECT_EQ(fields.record(1, 1, 4).eps, 0.25f);
}

// Obstacle cells are filled with 9s, so any obstacle value that leaked into a mean would show.
TEST(tResolvedFields, LevelStatisticsAverageOverOpenCellsOnly) {
  // Level 0: all obstacles. Level 1: one open cell at (1, 1). Level 2: u alternating 1 and 3
  // by column, w = 2 everywhere. Level 3: calm.
  const tResolvedFields fields =
      test::resolvedFields(test::uniformHeader(3, 3, 4), [](int i, int j, int k) {
        CellValues cell{0.0, 0.0, 0.0, 0.0, 0.09, 0.1};
        if (k == 0 || (k == 1 && !(i == 1 && j == 1))) cell = {1.0, 9.0, 9.0, 9.0, 9.0, 9.0};
        if (k == 1 && i == 1 && j == 1) cell = {0.0, 1.5, -0.5, 0.75, 0.4, 0.1};
        if (k == 2) cell = {0.0, i % 2 == 0 ? 1.0 : 3.0, 0.0, 2.0, 0.2, 0.1};
        return cell;
      });
  const tLevelStatistics& s = fields.levels();
  struct Row {
    const char* name;
    int k;
    double u, v, w, u2, v2, w2, tke;
  };
  // The expected rows show that u2 and v2 are variances about the level mean, while w2 is the mean
  // of w squared. At level 2, u is 1, 3, 1 by column, giving a mean of 15/9 and a variance of 33/9
  // - 25/9 = 8/9. Meanwhile w = 2 everywhere gives w2 = 4, not 0.
  const Row rows[] = {
      {"all obstacles", 0, 0, 0, 0, 0, 0, 0, 0},
      {"one open cell", 1, 1.5, -0.5, 0.75, 0, 0, 0.5625, 0.4},
      {"varying u", 2, 15.0 / 9.0, 0, 2.0, 8.0 / 9.0, 0, 4.0, 0.2},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(s.meanU[r.k], r.u) << r.name;
    EXPECT_DOUBLE_EQ(s.meanV[r.k], r.v) << r.name;
    EXPECT_DOUBLE_EQ(s.meanW[r.k], r.w) << r.name;
    EXPECT_DOUBLE_EQ(s.meanU2[r.k], r.u2) << r.name;
    EXPECT_DOUBLE_EQ(s.meanV2[r.k], r.v2) << r.name;
    EXPECT_DOUBLE_EQ(s.meanW2[r.k], r.w2) << r.name;
    EXPECT_NEAR(s.meanTKE[r.k], r.tke, 1e-7) << r.name;
  }
}

TEST(tResolvedFields, TKEGradientsUseNeighbouringMidPointsWithLevel1FromLevels2And3) {
  TZDXFile header = test::uniformHeader(4, 4, 5);
  header.sizedx = {1.0f, 2.0f, 2.0f, 4.0f};
  header.sizedz = {1.0f, 1.0f, 2.0f, 2.0f, 2.0f};
  // e = i + 10 j + k^2 + (k == 1 ? 50 : 0): the bump at level 1 must not reach its gradient.
  const tResolvedFields fields = test::resolvedFields(header, [](int i, int j, int k) {
    return CellValues{0.0, 0.0, 0.0, 0.0, i + 10.0 * j + k * k + (k == 1 ? 50.0 : 0.0), 0.1};
  });
  // Each expected gradient is a centred difference of e between the neighbouring cells, divided by
  // the distance of their mid-points and multiplied by two-thirds. For column 1 that is e(2) -
  // e(0) = 2 over 4 - 0.5 = 3.5.
  const double twoThirds = 0.6666666666666666;
  // Mid-points: x 0.5, 2, 4, 7; y 1, 3, 5, 7; z 0.5, 1.5, 3, 5, 7.
  struct Case {
    const char* name;
    // A pointer to member picks which of the three gradient fields the case reads.
    float tCellRecord::*gradient;
    int i, j, k;
    double expected;
  };
  // Level 1 uses levels 2 and 3: (16 - 9... ) rather, e(3) - e(2) = 9 - 4 = 5 over 5 - 3 = 2,
  // which skips the bump of 50. Level 2 still sees it through level 1, giving 9 - 51 over 5 - 1.5.
  // Cells on the ground, the top or an outer column or row get 0.
  const Case cases[] = {
      {"x at column 1", &tCellRecord::gx, 1, 1, 2, 2.0 * twoThirds / 3.5},
      {"x at column 2", &tCellRecord::gx, 2, 2, 2, 2.0 * twoThirds / 5.0},
      {"y inside", &tCellRecord::gy, 2, 1, 3, 20.0 * twoThirds / 4.0},
      {"z at level 1", &tCellRecord::gz, 1, 1, 1, 5.0 * twoThirds / 2.0},
      {"z at level 2", &tCellRecord::gz, 1, 2, 2, (9.0 - 51.0) * twoThirds / 3.5},
      {"z at level 3", &tCellRecord::gz, 2, 2, 3, 12.0 * twoThirds / 4.0},
      {"z at the ground", &tCellRecord::gz, 1, 1, 0, 0.0},
      {"z at the top", &tCellRecord::gz, 1, 1, 4, 0.0},
      {"x in the first column", &tCellRecord::gx, 0, 1, 2, 0.0},
      {"z in the last row", &tCellRecord::gz, 1, 3, 2, 0.0},
      {"y in the last column", &tCellRecord::gy, 3, 1, 2, 0.0},
  };
  for (const Case& c : cases) {
    // Stored in single precision, like the fields they come from.
    EXPECT_EQ(fields.record(c.i, c.j, c.k).*c.gradient, static_cast<float>(c.expected)) << c.name;
  }
}

// The check before a run reads only the object codes; they must be the store's own.
TEST(tResolvedFields, TheObjectCodesAloneAreThoseOfTheWholeStore) {
  ScratchDir dir;
  TZDXFile header = test::uniformHeader(5, 4, 4);
  const auto cells = [](int i, int j, int k) {
    CellValues cell = test::calmTurbulence(i, j, k);
    // The codes mix 11, whole codes and half values such as 0.5 and 2.5, so the check alone must
    // round and classify exactly as the full load does.
    cell.object = (i + 2 * j + 3 * k) % 5 == 0 ? 11.0 : 0.5 * ((i + j + k) % 6);
    return cell;
  };
  test::writeValuesFile(header, dir.file("model.ZDT"), cells);
  const tGridGeometry geometry(header);
  EXPECT_EQ(tResolvedFields::loadObjectCodes(header, geometry),
            tResolvedFields::load(header, geometry).objectCodes());

  // With no file at the data path, reading the codes alone fails with the same input error as a
  // load would.
  header.DataFilename = dir.path("none.ZDT");
  EXPECT_THROW(tResolvedFields::loadObjectCodes(header, geometry), platform::IoError);
}

// A TKE below 0 or a dissipation of 0 or below in free air would make the time scale negative or
// infinite; the store raises such values to floors and names what it raised. Obstacle cells keep
// theirs: no particle samples them.
TEST(tResolvedFields, DamagedTurbulenceOfFreeAirIsRaisedToFloorsAndReported) {
  struct Case {
    const char* name;
    int i, j, k;
    double object, tke, dissipation;
    float expectedTKE, expectedDissipation;
  };
  const Case cases[] = {
      {"negative TKE", 1, 2, 3, 0.0, -0.5, 0.1, tResolvedFields::kTKEFloor, 0.1f},
      {"TKE of 0 is kept", 2, 2, 3, 0.0, 0.0, 0.1, 0.0f, 0.1f},
      {"dissipation of 0", 3, 1, 0, 0.0, 0.09, 0.0, 0.09f, tResolvedFields::kDissipationFloor},
      {"negative dissipation", 3, 3, 3, 0.0, 0.09, -1.0, 0.09f, tResolvedFields::kDissipationFloor},
      {"emitters are free air", 2, 1, 0, 11.0, -1.0, 0.1, tResolvedFields::kTKEFloor, 0.1f},
      {"obstacles keep theirs", 1, 1, 1, 1.0, -1.0, -1.0, -1.0f, -1.0f},
  };
  const TZDXFile header = test::uniformHeader(5, 5, 5);
  const tResolvedFields fields = test::resolvedFields(header, [&](int i, int j, int k) {
    CellValues cell = test::calmTurbulence(i, j, k);
    for (const Case& c : cases) {
      // The whole cell is replaced, so the wind is 0 and only the object code and turbulence vary.
      if (c.i == i && c.j == j && c.k == k) cell = {c.object, 0.0, 0.0, 0.0, c.tke, c.dissipation};
    }
    return cell;
  });
  for (const Case& c : cases) {
    EXPECT_EQ(fields.record(c.i, c.j, c.k).e, c.expectedTKE) << c.name;
    EXPECT_EQ(fields.record(c.i, c.j, c.k).eps, c.expectedDissipation) << c.name;
  }
  // The names are indexed by variable number, with 13 for TKE and 14 for dissipation. Passing no
  // names below leaves the variable unquoted in the message.
  std::vector<std::string> names(23, "");
  names[13] = "TKE";
  names[14] = "Dissipation";
  // One report is made per variable, not per cell. TKE is raised at (1, 2, 3) and at the emitter
  // (2, 1, 0), and (2, 1, 0) is named first because cells are reported in storage order, lower
  // levels first. Dissipation is raised at (3, 1, 0) and (3, 3, 3).
  ASSERT_EQ(fields.raisedValues().size(), 2u);
  EXPECT_EQ(describeRaised(fields.raisedValues()[0], names),
            "variable 13 \"TKE\" was below 0 in 2 free-air cells, the first in cell (2, 1, 0); "
            "raised to 0.0001 m2 s-2");
  EXPECT_EQ(describeRaised(fields.raisedValues()[1], {}),
            "variable 14 was 0 or below in 2 free-air cells, the first in cell (3, 1, 0); raised "
            "to 1e-07 m2 s-3");
}

// A negative dissipation once made every sub-step fall to the shortest one: a particle took
// millions of them for one interval.
TEST(tResolvedFields, AModelWithNegativeDissipationIsTracedInFewSubSteps) {
  // Every cell has the same negative dissipation, so the floor is the only thing that keeps the
  // time scale finite. The particle is released mid-grid and traced for 60 s, and the result must
  // stay below 100.
  test::LoadedModel model(test::uniformHeader(8, 8, 6),
                          [](int, int, int) { return CellValues{0, 1.0, 0, 0, 0.09, -0.1}; });
  const std::int64_t index = model.release({8.0, 8.0, 5.0});
  EXPECT_LT(model.trace(index, 60.0), 100);
}

// One value that is not a number once spoiled its layer's statistics and sent every particle out
// on its first sub-step: a run with no arrivals and exit code 0. Loading now stops, naming the
// file, the variable, how many cells and the first of them. Object codes beyond 64 bits once
// ended the check before a run with "roundHalfEven: value outside the 64-bit integer range";
// the check of the codes alone names them as the load does.
TEST(tResolvedFields, ValuesThatAreNotFiniteStopTheLoadNamingFileVariableAndCell) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(test::CellValues&, int i, int j, int k)> damage;
    const char* expected;
  };
  const Case cases[] = {
      {"a NaN wind",
       [&](test::CellValues& c, int i, int j, int k) {
         if (i == 2 && j == 1 && k == 3) c.u = nan;
       },
       "variable 1 \"u\" holds 1 value that is not a finite number, the first in cell (2, 1, 3)"},
      {"infinite TKE in two cells",
       [&](test::CellValues& c, int i, int j, int k) {
         // The damaged cells are (0, 3, 2) and (1, 3, 2), and the message names (0, 3, 2) first,
         // so i varies fastest in the reported order.
         if (k == 2 && j == 3 && i < 2) c.tke = -inf;
       },
       "variable 13 \"TKE\" holds 2 values that are not a finite number, the first in cell (0, "
       "3, 2)"},
      {"a NaN object code",
       [&](test::CellValues& c, int i, int j, int k) {
         if (i == 1 && j == 1 && k == 0) c.object = nan;
       },
       "variable 0 \"Objects\" holds 1 value that is not a finite number, the first in cell (1, "
       "1, 0); a run needs finite values everywhere"},
      {"an object code beyond 64 bits",
       [&](test::CellValues& c, int i, int j, int k) {
         // -1e19 lies below the smallest 64-bit signed integer, about -9.22e18, so it is finite
         // but cannot become an object code.
         if (i == 3 && j == 2 && k == 1) c.object = -1e19f;
       },
       "variable 0 \"Objects\" holds 1 value that is beyond the 64-bit range of object codes, the "
       "first in cell (3, 2, 1); a run needs whole object codes"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    TZDXFile header = test::uniformHeader(4, 4, 5);
    // Only variables 0, 1 and 13 are named, which is enough for the quoted names in the expected
    // messages.
    header.nameVars.assign(23, "");
    header.nameVars[0] = "Objects";
    header.nameVars[1] = "u";
    header.nameVars[13] = "TKE";
    test::writeValuesFile(header, dir.file("model.ZDT"), [&](int i, int j, int k) {
      test::CellValues cell = test::calmTurbulence(i, j, k);
      c.damage(cell, i, j, k);
      return cell;
    });
    // The load must throw an input error that carries the data file as its path and contains the
    // expected text. Reaching the line after the load means it accepted damaged data.
    try {
      tResolvedFields::load(header, tGridGeometry(header));
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const platform::IoError& error) {
      EXPECT_EQ(error.path(), header.DataFilename) << c.name;
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.name << ": " << error.what();
    }
    // Only damage to variable 0 is visible to the check of the codes alone. That check throws
    // std::invalid_argument, with the file name and ": " in front of the same text.
    if (std::string_view(c.expected).starts_with("variable 0 ")) {
      try {
        tResolvedFields::loadObjectCodes(header, tGridGeometry(header));
        ADD_FAILURE() << c.name << ": object codes loaded";
      } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(header.DataFilename + ": " + c.expected),
                  std::string::npos)
            << c.name << ": " << error.what();
      }
    }
  }
}

TEST(tResolvedFields, ValuesThatDoNotCoverTheGridAreRefused) {
  const TZDXFile header = test::uniformHeader(3, 3, 4);
  tFieldValues values = test::fieldValues(header, test::calmTurbulence);
  // Removing one TKE value leaves 35 values for a 36-cell grid, so the constructor refuses them.
  values.tke.pop_back();
  EXPECT_THROW(tResolvedFields(tGridGeometry(header), values), std::invalid_argument);
}

TEST(tResolvedFields, AMissingOrShortValuesFileRaisesAnInputError) {
  ScratchDir dir;
  TZDXFile header = test::uniformHeader(3, 3, 4);
  struct Case {
    const char* name;
    // A count of -1 means no file is written at all.
    int variables;  // written to the file, or -1 for no file
  };
  for (const Case& c : {Case{"no file", -1}, Case{"22 variables", 22}}) {
    header.DataFilename = dir.path(std::string(c.name) + ".ZDT");
    if (c.variables > 0) {
      // Each variable holds 36 values, one for each cell of the 3 x 3 x 4 grid. Twenty-two
      // variables is one fewer than the 23 the other tests name, so the load must refuse the file
      // as short.
      const std::vector<std::vector<float>> variables(c.variables, std::vector<float>(36, 0.0f));
      TZDTFile::Write(header.DataFilename, {3, 3, 4}, variables);
    }
    EXPECT_THROW(tResolvedFields::load(header, tGridGeometry(header)), platform::IoError) << c.name;
  }
}

TEST(tResolvedFields, TheManagerRejectsAnUntraceableGridBeforeReadingTheFile) {
  TZDXFile header = test::uniformHeader(3, 3, 3);
  header.DataFilename = "/nonexistent/model.ZDT";
  // The data path cannot exist, so std::invalid_argument rather than an input error shows that the
  // grid is refused before any read of the file is tried.
  tParticleManager manager({}, header, 0.0001, 1);
  EXPECT_THROW(manager.loadResolvedFields(), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
