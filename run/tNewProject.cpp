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

tSensor tNewProject::middleBox(const tPosMeter& aExtent) {
  const double x = middleCellTop(aExtent.x);
  const double y = middleCellTop(aExtent.y);
  const double z = middleCellTop(aExtent.z);
  // The window's spin edits keep every value inside 0 to the extent; only a model under 1.5 m
  // along an axis puts h - 1 below 0.
  return {std::max(x - 1.0, 0.0), x, std::max(y - 1.0, 0.0), y, std::max(z - 1.0, 0.0), z};
}

tTRAFile tNewProject::create(const std::string& aModelFile, const TZDXFile& aHeader) {
  tTRAFile project;
  const tSensor box = middleBox(tGridGeometry(aHeader).extent());
  project.setDetectorValues(box.fxMin, box.fxMax, box.fyMin, box.fyMax, box.fzMin, box.fzMax);
  project.setPartCount(kParticleCount);
  project.setOutputInterval(kOutputInterval);
  project.setDuration(kDuration);
  project.setZDXFile(aModelFile);
  return project;
}

}  // namespace drovelin
