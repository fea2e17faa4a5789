#pragma once

namespace drovelin {

// The logarithmic wind profile of a neutral surface layer inside the layer of cells just above a
// surface: the cells' wind holds at half the layer's thickness, the reference height, and below
// it falls as ln(z / z0), z the height above the surface and z0 the roughness length.
class tLogLawProfile {
 public:
  // Throws nothing; a layer of 2 z0 or less has no reference height above the roughness length
  // (tParticleStep::checkGridTraceable refuses such a lowest layer).
  tLogLawProfile(double aRoughnessLength, double aLayerThickness);

  // ln(z / z0) / ln((thickness / 2) / z0): 1 at the reference height, 0 at z0 and negative
  // below it.
  double factor(double aHeightAboveSurface) const;
  // Half the layer's thickness: where the profile meets the cells' wind.
  double referenceHeight() const { return fReferenceHeight; }
  double roughnessLength() const { return fRoughnessLength; }

 private:
  double fRoughnessLength;
  double fReferenceHeight;
  double fDenominator;
};

}  // namespace drovelin
