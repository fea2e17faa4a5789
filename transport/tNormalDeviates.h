#pragma once

#include "transport/tRandomStream.h"

namespace drovelin {

// Standard normal deviates by the ziggurat method of Marsaglia and Tsang (2000, J. Stat. Softw.
// 5(8)) with 256 layers, in the form of Doornik (2005, "An improved ziggurat method to generate
// normal random samples"), which takes the layer and the uniform from separate bits of one draw
// so that they are independent. The method is exact: the only approximation is the 2^-53
// lattice of the uniforms. About 99 % of the deviates cost one draw and one multiplication.
class tNormalDeviates {
 public:
  static double draw(tRandomStream& aRandom);
};

}  // namespace drovelin
