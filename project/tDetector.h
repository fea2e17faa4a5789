#pragma once

namespace drovelin {

// The detector box (the sensor volume) in metres in the model's frame: what a project stores,
// the window edits and a run releases its particles in. A box given with a minimum above its
// maximum is legal: draws inside it run over the reversed range.
struct tDetector {
  double xMin = 0.0;
  double xMax = 0.0;
  double yMin = 0.0;
  double yMax = 0.0;
  double zMin = 0.0;
  double zMax = 0.0;
};

}  // namespace drovelin
