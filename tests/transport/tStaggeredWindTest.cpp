#include "transport/tStaggeredWind.h"

#include <gtest/gtest.h>

#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::CellValues;

// 5 x 4 x 4 cells of 2 m with one block a layer high in column 2, rows 1 and 2: its walls at
// x = 4 and x = 6, its sides at y = 2 and y = 6, its roof at z = 2. Each cell's wind tells its
// cell apart (u by column, v by row, w by layer, all with the other two indices mixed in), in
// small multiples of powers of 2 so that the means of two cells are exact. The block holds a
// wind of its own that must never show.
CellValues windAroundABlock(int i, int j, int k) {
  const bool block = i == 2 && (j == 1 || j == 2) && k == 0;
  if (block) return {1.0, 64.0, 64.0, 64.0, 0.09, 0.1};
  return {0.0,
          1.0 + i + 0.25 * j + 0.125 * k,
          2.0 + j + 0.25 * i + 0.125 * k,
          0.5 + k + 0.25 * i + 0.125 * j,
          0.09,
          0.1};
}

double u(int i, int j, int k) {
  return windAroundABlock(i, j, k).u;
}
double v(int i, int j, int k) {
  return windAroundABlock(i, j, k).v;
}
double w(int i, int j, int k) {
  return windAroundABlock(i, j, k).w;
}

enum class tComponent { U, V, W };

double componentOf(const tStaggeredWind::tWind& aWind, tComponent aComponent) {
  return aComponent == tComponent::U ? aWind.u : aComponent == tComponent::V ? aWind.v : aWind.w;
}

// The wind normal to a face is the face's own velocity, the same seen from the cells on both
// sides; nothing passes a face of the block or the ground; the domain's other outer faces take
// their cell's wind. Inside a cell each component runs linearly between the cell's two faces
// across its own axis, whatever the other two coordinates.
TEST(tStaggeredWind, FaceVelocitiesBoundEveryCellAndVanishAtSolidFaces) {
  struct Case {
    const char* name;
    tPosGrid cell;
    tPosMeter position;
    tComponent component;
    double expected;
  };
  const double uFace12 = (u(1, 1, 1) + u(2, 1, 1)) / 2;  // x = 4 between columns 1 and 2
  const double uFace23 = (u(2, 1, 1) + u(3, 1, 1)) / 2;  // x = 6
  const double vFace01 = (v(3, 0, 2) + v(3, 1, 2)) / 2;  // y = 2 between rows 0 and 1
  const double wFace12 = (w(1, 3, 1) + w(1, 3, 2)) / 2;  // z = 4 between layers 1 and 2
  const Case cases[] = {
      {"x face, seen from the cell below it", {1, 1, 1}, {4.0, 2.5, 3.0}, tComponent::U, uFace12},
      {"x face, seen from the cell above it", {2, 1, 1}, {4.0, 3.5, 2.5}, tComponent::U, uFace12},
      {"y face, seen from the cell below it", {3, 0, 2}, {7.0, 2.0, 5.0}, tComponent::V, vFace01},
      {"y face, seen from the cell above it", {3, 1, 2}, {6.5, 2.0, 4.5}, tComponent::V, vFace01},
      {"z face, seen from the cell below it", {1, 3, 1}, {3.0, 7.0, 4.0}, tComponent::W, wFace12},
      {"z face, seen from the cell above it", {1, 3, 2}, {2.5, 6.5, 4.0}, tComponent::W, wFace12},
      {"midway between two x faces",
       {2, 1, 1},
       {5.0, 3.0, 3.0},
       tComponent::U,
       (uFace12 + uFace23) / 2},
      {"a quarter of the way between two x faces",
       {2, 1, 1},
       {4.5, 2.25, 3.75},
       tComponent::U,
       0.75 * uFace12 + 0.25 * uFace23},
      {"wall of the block, from the west", {1, 1, 0}, {4.0, 3.0, 1.0}, tComponent::U, 0.0},
      {"wall of the block, from the east", {3, 2, 0}, {6.0, 5.0, 1.0}, tComponent::U, 0.0},
      {"side of the block", {2, 3, 0}, {5.0, 6.0, 1.0}, tComponent::V, 0.0},
      {"roof of the block", {2, 1, 1}, {5.0, 3.0, 2.0}, tComponent::W, 0.0},
      {"ground", {3, 1, 0}, {7.0, 3.0, 0.0}, tComponent::W, 0.0},
      {"halfway down to the ground",
       {3, 1, 0},
       {7.0, 3.0, 1.0},
       tComponent::W,
       (w(3, 1, 0) + w(3, 1, 1)) / 4},
      {"west face of the domain", {0, 2, 1}, {0.0, 5.0, 3.0}, tComponent::U, u(0, 2, 1)},
      {"north face of the domain", {4, 3, 2}, {9.0, 8.0, 5.0}, tComponent::V, v(4, 3, 2)},
      {"top of the domain", {1, 1, 3}, {3.0, 3.0, 8.0}, tComponent::W, w(1, 1, 3)},
  };
  const TZDXFile header = test::uniformHeader(5, 4, 4);
  const tGridGeometry geometry(header);
  const tResolvedFields fields = test::resolvedFields(header, windAroundABlock);
  const tStaggeredWind wind(fields, geometry);
  for (const Case& c : cases) {
    EXPECT_EQ(componentOf(wind.at(c.cell, c.position), c.component), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace drovelin
