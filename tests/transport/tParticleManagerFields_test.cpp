/*
 * Checks what loadResolvedFields puts into a tParticleManager: object codes and the emitter flag,
 * the wind and turbulence arrays indexed [i][j][k], the cell mid-points, per-level statistics over
 * open cells, the gradients of 2e/3, and the errors raised when the grid or the values file cannot
 * be used. LoadedModel writes each model from a cell function, so every expected number follows
 * from that function.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "modeldata/TZDTFile.h"
#include "platform/IoError.h"
#include "transport/TransportFixture.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {
namespace {

using test::CellValues;
using test::LoadedModel;

TEST(ResolvedFields, ObjectCodesRoundAndInteriorCodesAbove10BelowTheTopEmit) {
  struct Case {
    const char* name;
    int i, j, k;
    double stored;
    std::int64_t object;
    double emitter;
  };
  // The expectations follow rounding half to even (2.5 to 2, 3.5 to 4), with a rounded code of 2
  // read as the obstacle code 1; a code above 10 gets the emitter flag 1, but not in the first
  // column, the last row or the top layer.
  const Case cases[] = {
      {"1.6 rounds to an obstacle", 1, 1, 0, 1.6, 1, 0.0},
      {"2.5 rounds to 2, an obstacle", 2, 1, 0, 2.5, 1, 0.0},
      {"3.5 rounds to 4", 3, 1, 0, 3.5, 4, 0.0},
      {"0.5 rounds to free air", 3, 3, 2, 0.5, 0, 0.0},
      {"interior ground emitter", 1, 2, 0, 11.0, 11, 1.0},
      {"interior emitter above the ground", 2, 3, 1, 11.0, 11, 1.0},
      {"code 10 does not emit", 3, 2, 1, 10.0, 10, 0.0},
      {"first column", 0, 2, 0, 11.0, 11, 0.0},
      {"last row", 2, 4, 0, 11.0, 11, 0.0},
      {"top layer", 2, 2, 4, 11.0, 11, 0.0},
  };
  // Every cell gets calm turbulence, and a case's cell takes its stored code in place of 0.
  LoadedModel model(test::uniformHeader(5, 5, 5), [&](int i, int j, int k) {
    CellValues cell = test::calmTurbulence(i, j, k);
    for (const Case& c : cases) {
      if (c.i == i && c.j == j && c.k == k) cell.object = c.stored;
    }
    return cell;
  });
  const tParticleManager& manager = model.manager();
  for (const Case& c : cases) {
    EXPECT_EQ(manager.fObject_Ar[c.i][c.j][c.k], c.object) << c.name;
    EXPECT_EQ(manager.fVaporFlx_Ar[c.i][c.j][c.k], c.emitter) << c.name;
  }
}

TEST(ResolvedFields, WindAndTurbulenceAreTakenAsStoredAtTheirCells) {
  // Each value depends on a different mix of indices, so a swapped axis or index order shows:
  // fTKE_Ar[2][3][1] = 0.125 * (2 + 3) = 0.625.
  LoadedModel model(test::uniformHeader(4, 5, 6), [](int i, int j, int k) {
    return CellValues{0.0, 1.0 * i, 0.5 * j, -0.25 * k, 0.125 * (i + j), 0.0625 * k};
  });
  const tParticleManager& manager = model.manager();
  EXPECT_EQ(manager.fuvwX_Ar[3][1][2], 3.0);
  EXPECT_EQ(manager.fuvwY_Ar[3][4][2], 2.0);
  EXPECT_EQ(manager.fuvwZ_Ar[0][0][5], -1.25);
  EXPECT_EQ(manager.fTKE_Ar[2][3][1], 0.625);
  EXPECT_EQ(manager.fDissipation_Ar[1][1][4], 0.25);
}

TEST(ResolvedFields, MidPointsAreTheTrueCentresOfCellsOfChangingWidth) {
  TZDXFile header = test::uniformHeader(3, 3, 4);
  header.sizedx = {2.0f, 4.0f, 1.0f};
  header.sizedy = {1.0f, 1.0f, 3.0f};
  header.sizedz = {1.0f, 2.0f, 3.0f, 4.0f};
  LoadedModel model(header, test::calmTurbulence);
  const tParticleManager& manager = model.manager();
  // The manager's mid-points match what tGridGeometry gives for the same widths.
  EXPECT_EQ(manager.fXMidPoint_Ar, (std::vector<double>{1.0, 4.0, 6.5}));
  EXPECT_EQ(manager.fYMidPoint_Ar, (std::vector<double>{0.5, 1.5, 3.5}));
  EXPECT_EQ(manager.fZMidPoint_Ar, (std::vector<double>{0.5, 2.0, 4.5, 8.0}));
  EXPECT_EQ(manager.fZTopBorder_Ar, (std::vector<double>{1.0, 3.0, 6.0, 10.0}));
}

TEST(ResolvedFields, LevelStatisticsAverageOverOpenCellsOnly) {
  // Level 0: all obstacles. Level 1: one open cell at (1, 1). Level 2: u alternating 1 and 3
  // by column, w = 2 everywhere. Level 3: calm.
  LoadedModel model(test::uniformHeader(3, 3, 4), [](int i, int j, int k) {
    CellValues cell{0.0, 0.0, 0.0, 0.0, 0.09, 0.1};
    if (k == 0 || (k == 1 && !(i == 1 && j == 1))) cell = {1.0, 9.0, 9.0, 9.0, 9.0, 9.0};
    if (k == 1 && i == 1 && j == 1) cell = {0.0, 1.5, -0.5, 0.75, 0.4, 0.1};
    if (k == 2) cell = {0.0, i % 2 == 0 ? 1.0 : 3.0, 0.0, 2.0, 0.2, 0.1};
    return cell;
  });
  const tParticleManager& m = model.manager();
  struct Row {
    const char* name;
    int k;
    double u, v, w, u2, v2, w2, tke;
  };
  // At level 2 six of the nine cells have u = 1 and three have u = 3: mean 15/9, mean square 33/9,
  // so u2 = 33/9 - 225/81 = 8/9, a variance; w2 is 4 for w = 2 everywhere and 0.5625 = 0.75^2 at
  // level 1, a mean square. A level of obstacles only reads 0.
  const Row rows[] = {
      {"all obstacles", 0, 0, 0, 0, 0, 0, 0, 0},
      {"one open cell", 1, 1.5, -0.5, 0.75, 0, 0, 0.5625, 0.4},
      {"varying u", 2, 15.0 / 9.0, 0, 2.0, 8.0 / 9.0, 0, 4.0, 0.2},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(m.fVerticalMeanU_Ar[r.k], r.u) << r.name;
    EXPECT_DOUBLE_EQ(m.fVerticalMeanV_Ar[r.k], r.v) << r.name;
    EXPECT_DOUBLE_EQ(m.fVerticalMeanW_Ar[r.k], r.w) << r.name;
    EXPECT_DOUBLE_EQ(m.fVerticalMeanU2_Ar[r.k], r.u2) << r.name;
    EXPECT_DOUBLE_EQ(m.fVerticalMeanV2_Ar[r.k], r.v2) << r.name;
    EXPECT_DOUBLE_EQ(m.fVerticalMeanW2_Ar[r.k], r.w2) << r.name;
    // tke is stored as a float, so 0.4 and 0.2 are met only to within 1e-7.
    EXPECT_NEAR(m.fVerticalMeanTKE_Ar[r.k], r.tke, 1e-7) << r.name;
  }
}

TEST(ResolvedFields, TKEGradientsUseNeighbouringMidPointsWithLevel1FromLevels2And3) {
  TZDXFile header = test::uniformHeader(4, 4, 5);
  header.sizedx = {1.0f, 2.0f, 2.0f, 4.0f};
  header.sizedz = {1.0f, 1.0f, 2.0f, 2.0f, 2.0f};
  // e = i + 10 j + k^2 + (k == 1 ? 50 : 0): the bump at level 1 must not reach its gradient.
  LoadedModel model(header, [](int i, int j, int k) {
    return CellValues{0.0, 0.0, 0.0, 0.0, i + 10.0 * j + k * k + (k == 1 ? 50.0 : 0.0), 0.1};
  });
  const tParticleManager& m = model.manager();
  const double twoThirds = 0.6666666666666666;
  // Mid-points: x 0.5, 2, 4, 7; y 1, 3, 5, 7; z 0.5, 1.5, 3, 5, 7.
  struct Case {
    const char* name;
    const t3DArrayDouble& gradient;
    int i, j, k;
    double expected;
  };
  // Each value is 2/3 of a central difference between neighbouring mid-points: at column 1, e
  // rises by 2 from column 0 to column 2 over 4 - 0.5 = 3.5 m. Level 1 instead uses levels 2 and
  // 3, 9 - 4 = 5 over 5 - 3 = 2 m, while level 2 still takes level 1's bump. The face cells tested
  // read 0, even for a direction along the face.
  const Case cases[] = {
      {"x at column 1", m.fde_dx_Ar, 1, 1, 2, 2.0 * twoThirds / 3.5},
      {"x at column 2", m.fde_dx_Ar, 2, 2, 2, 2.0 * twoThirds / 5.0},
      {"y inside", m.fde_dy_Ar, 2, 1, 3, 20.0 * twoThirds / 4.0},
      {"z at level 1", m.fde_dz_Ar, 1, 1, 1, 5.0 * twoThirds / 2.0},
      {"z at level 2", m.fde_dz_Ar, 1, 2, 2, (9.0 - 51.0) * twoThirds / 3.5},
      {"z at level 3", m.fde_dz_Ar, 2, 2, 3, 12.0 * twoThirds / 4.0},
      {"z at the ground", m.fde_dz_Ar, 1, 1, 0, 0.0},
      {"z at the top", m.fde_dz_Ar, 1, 1, 4, 0.0},
      {"x in the first column", m.fde_dx_Ar, 0, 1, 2, 0.0},
      {"z in the last row", m.fde_dz_Ar, 1, 3, 2, 0.0},
      {"y in the last column", m.fde_dy_Ar, 3, 1, 2, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.gradient[c.i][c.j][c.k], c.expected, 1e-6) << c.name;
  }
}

TEST(ResolvedFields, AMissingOrShortValuesFileRaisesAnInputError) {
  test::TempDir dir;
  TZDXFile header = test::uniformHeader(3, 3, 4);
  struct Case {
    const char* name;
    int variables;  // written to the file, or -1 for no file
  };
  // A missing file and one with 22 of the 23 variables, each of 3 * 3 * 4 = 36 values, must both
  // raise platform::IoError.
  for (const Case& c : {Case{"no file", -1}, Case{"22 variables", 22}}) {
    header.DataFilename = (dir.path() / (std::string(c.name) + ".ZDT")).string();
    if (c.variables > 0) {
      const std::vector<std::vector<float>> variables(c.variables, std::vector<float>(36, 0.0f));
      TZDTFile::Write(header.DataFilename, {3, 3, 4}, variables);
    }
    tParticleManager manager({}, header, dir.path().string(), 0.0001, 1);
    manager.sizeFieldArrays();
    EXPECT_THROW(manager.loadResolvedFields(), platform::IoError) << c.name;
  }
}

TEST(ResolvedFields, LoadingSizesTheArraysWhenTheyWereNotSized) {
  test::TempDir dir;
  TZDXFile header = test::uniformHeader(3, 3, 4);
  test::writeValuesFile(header, dir.path() / "model.ZDT", test::calmTurbulence);
  tParticleManager manager({}, header, dir.path().string(), 0.0001, 1);
  manager.loadResolvedFields();
  // 36 = 3 * 3 * 4 cells; with the default 2 m layers the mid-points are 1, 3, 5 and 7.
  EXPECT_EQ(manager.fTKE_Ar.size(), 36u);
  EXPECT_EQ(manager.fZMidPoint_Ar, (std::vector<double>{1.0, 3.0, 5.0, 7.0}));
}

TEST(ResolvedFields, LoadingRejectsAnUntraceableGridBeforeReadingTheFile) {
  TZDXFile header = test::uniformHeader(3, 3, 3);
  header.DataFilename = "/nonexistent/model.ZDT";
  tParticleManager manager({}, header, "", 0.0001, 1);
  manager.sizeFieldArrays();
  // std::invalid_argument rather than IoError shows the grid is refused before the file, whose
  // path does not exist, is opened.
  EXPECT_THROW(manager.loadResolvedFields(), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
