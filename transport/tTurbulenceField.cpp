#include "transport/tTurbulenceField.h"

#include <array>

namespace drovelin {

namespace {

// The two cell centres around a coordinate along one axis: the lower one's index, the fraction of
// the way to the upper one and its derivative along the axis.
struct tBracket {
  std::int32_t lower;
  double fraction;
  double perMetre;
};

tBracket bracketOf(const tGridAxis& aAxis, std::int32_t aCell, double aCoordinate) {
  const std::int32_t last = aAxis.cells() - 1;
  const std::int32_t lower = aCoordinate < aAxis.midPoint(aCell) ? aCell - 1 : aCell;
  if (lower < 0) return {0, 0.0, 0.0};
  if (lower >= last) return {last - 1, 1.0, 0.0};
  const double span = aAxis.midPoint(lower + 1) - aAxis.midPoint(lower);
  return {lower, (aCoordinate - aAxis.midPoint(lower)) / span, 1.0 / span};
}

}  // namespace

tTurbulenceField::tTurbulenceField(const tResolvedFields& aFields, const tGridGeometry& aGeometry)
    : fGeometry(aGeometry),
      fGridsJ(aGeometry.gridsJ()),
      fGridsK(aGeometry.gridsK()),
      fE(aFields.objectCodes().size()),
      fEps(aFields.objectCodes().size()) {
  for (std::size_t n = 0; n < fE.size(); ++n) {
    fE[n] = aFields.record(n).e;
    fEps[n] = aFields.record(n).eps;
  }
  fillObstacles(aFields);
}

// Pass by pass, every obstacle cell next to a cell with a value takes the mean of those
// neighbours, until every obstacle cell has one (or none is left to learn from).
void tTurbulenceField::fillObstacles(const tResolvedFields& aFields) {
  std::vector<char> known(fE.size());
  for (std::size_t n = 0; n < known.size(); ++n) known[n] = !aFields.isObstacle(n);
  const std::int32_t gridsI = fGeometry.gridsI();
  const std::array<tPosGrid, 6> sides = {
      {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
  for (bool learned = true; learned;) {
    learned = false;
    std::vector<char> knownBefore = known;
    for (std::int32_t i = 0; i < gridsI; ++i) {
      for (std::int32_t j = 0; j < fGridsJ; ++j) {
        for (std::int32_t k = 0; k < fGridsK; ++k) {
          const std::size_t cell = aFields.offset(i, j, k);
          if (knownBefore[cell]) continue;
          double e = 0.0, eps = 0.0;
          int neighbours = 0;
          for (const tPosGrid& side : sides) {
            const tPosGrid next{i + side.i, j + side.j, k + side.k};
            if (!fGeometry.isInGrid(next)) continue;
            const std::size_t other = aFields.offset(next.i, next.j, next.k);
            if (!knownBefore[other]) continue;
            e += fE[other];
            eps += fEps[other];
            ++neighbours;
          }
          if (neighbours == 0) continue;
          fE[cell] = static_cast<float>(e / neighbours);
          fEps[cell] = static_cast<float>(eps / neighbours);
          known[cell] = true;
          learned = true;
        }
      }
    }
  }
}

tTurbulenceField::tTurbulence tTurbulenceField::at(const tPosGrid& aCell,
                                                   const tPosMeter& aPosition) const {
  const tBracket x = bracketOf(fGeometry.x(), aCell.i, aPosition.x);
  const tBracket y = bracketOf(fGeometry.y(), aCell.j, aPosition.y);
  const tBracket z = bracketOf(fGeometry.z(), aCell.k, aPosition.z);
  const double wx[2] = {1.0 - x.fraction, x.fraction};
  const double wy[2] = {1.0 - y.fraction, y.fraction};
  const double wz[2] = {1.0 - z.fraction, z.fraction};
  // d wx[a] / dx is -perMetre for the lower centre and +perMetre for the upper one.
  const double sign[2] = {-1.0, 1.0};
  tTurbulence result{0.0, 0.0, 0.0, 0.0, 0.0};
  double dedx = 0.0, dedy = 0.0, dedz = 0.0;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      for (int c = 0; c < 2; ++c) {
        const std::size_t cell =
            (static_cast<std::size_t>(x.lower + a) * fGridsJ + (y.lower + b)) * fGridsK +
            (z.lower + c);
        const double e = fE[cell];
        result.e += wx[a] * wy[b] * wz[c] * e;
        result.eps += wx[a] * wy[b] * wz[c] * fEps[cell];
        dedx += sign[a] * x.perMetre * wy[b] * wz[c] * e;
        dedy += wx[a] * sign[b] * y.perMetre * wz[c] * e;
        dedz += wx[a] * wy[b] * sign[c] * z.perMetre * e;
      }
    }
  }
  constexpr double kTwoThirds = 2.0 / 3.0;
  result.gx = kTwoThirds * dedx;
  result.gy = kTwoThirds * dedy;
  result.gz = kTwoThirds * dedz;
  return result;
}

}  // namespace drovelin
