#include "transport/tStaggeredWind.h"

#include <gtest/gtest.h>

#include <cmath>

#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::CellValues;

constexpr double kRoughness = 0.01;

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
// across its own axis, whatever the other two coordinates, at and above the mid-height of a
// cell on a floor.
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
      {"x face, seen from the cell above it", {2, 1, 1}, {4.0, 3.5, 3.0}, tComponent::U, uFace12},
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
  const tStaggeredWind wind(fields, geometry, kRoughness);
  for (const Case& c : cases) {
    EXPECT_EQ(componentOf(wind.at(c.cell, c.position), c.component), c.expected) << c.name;
  }
}

// Below the mid-height of a cell on the ground or on the block's roof the horizontal wind follows
// the log law from that surface, ln(h / z0) / ln(1 m / z0) times the faces' wind at height h
// above it, and is 0 at and below z0; the vertical wind keeps its linear course, 0 at the
// surface. A cell above open air keeps its faces' wind at every height.
TEST(tStaggeredWind, HorizontalWindFollowsTheLogLawBelowMidHeightAboveEverySurface) {
  const TZDXFile header = test::uniformHeader(5, 4, 4);
  const tGridGeometry geometry(header);
  const tResolvedFields fields = test::resolvedFields(header, windAroundABlock);
  const tStaggeredWind wind(fields, geometry, kRoughness);
  const auto logLaw = [](double aHeight) {
    return std::log(aHeight / kRoughness) / std::log(1.0 / kRoughness);
  };
  struct Case {
    const char* name;
    tPosGrid cell;
    tPosMeter position;
    double factor;  // of the wind the faces give at the position's x and y
  };
  const Case cases[] = {
      {"ground, a quarter metre up", {3, 1, 0}, {7.0, 3.0, 0.25}, logLaw(0.25)},
      {"ground, just below mid-height", {3, 1, 0}, {7.0, 3.0, 0.999}, logLaw(0.999)},
      {"roof of the block, half a metre up", {2, 1, 1}, {5.0, 3.0, 2.5}, logLaw(0.5)},
      {"ground, at the roughness length", {3, 1, 0}, {7.0, 3.0, kRoughness}, 0.0},
      {"ground, below the roughness length", {3, 1, 0}, {7.0, 3.0, 0.001}, 0.0},
      {"open air beside the block, half a metre into its layer", {1, 1, 1}, {3.0, 3.0, 2.5}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPosMeter atMidHeight = c.position;
    atMidHeight.z = geometry.z().midPoint(c.cell.k);
    const tStaggeredWind::tWind faces = wind.at(c.cell, atMidHeight);
    const tStaggeredWind::tWind near = wind.at(c.cell, c.position);
    EXPECT_NEAR(near.u, c.factor * faces.u, 1e-12);
    EXPECT_NEAR(near.v, c.factor * faces.v, 1e-12);
    const double share = (c.position.z - geometry.z().lowerBorder(c.cell.k)) / 2.0;
    tPosMeter bottom = c.position, top = c.position;
    bottom.z = geometry.z().lowerBorder(c.cell.k);
    top.z = geometry.z().upperBorder(c.cell.k);
    EXPECT_NEAR(near.w, (1.0 - share) * wind.at(c.cell, bottom).w + share * wind.at(c.cell, top).w,
                1e-12);
  }
}

}  // namespace
}  // namespace drovelin
