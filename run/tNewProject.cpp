#include "run/tNewProject.h"

#include <algorithm>

#include "modeldata/u_ZDXFile.h"
#include "platform/Numbers.h"
#include "transport/tGridGeometry.h"

namespace drovelin {

namespace {

double middleCellTop(double aExtent) {
  return static_cast<double>(platform::roundHalfEven(aExtent / 2.0));
}

}  // namespace

tDetector tNewProject::middleBox(const tPosMeter& aExtent) {
  const double x = middleCellTop(aExtent.x);
  const double y = middleCellTop(aExtent.y);
  const double z = middleCellTop(aExtent.z);
  // The window's spin edits keep every value inside 0 to the extent; only a model under 1.5 m
  // along an axis puts h - 1 below 0.
  return {std::max(x - 1.0, 0.0), x, std::max(y - 1.0, 0.0), y, std::max(z - 1.0, 0.0), z};
}

tRunSettings tNewProject::settings(const std::string& aModelFile, const TZDXFile& aHeader) {
  tRunSettings settings;
  settings.modelFile = aModelFile;
  settings.detector = middleBox(tGridGeometry(aHeader).extent());
  settings.particleCount = kParticleCount;
  settings.outputInterval = kOutputInterval;
  settings.duration = kDuration;
  settings.estimator = kEstimator;
  return settings;
}

}  // namespace drovelin
