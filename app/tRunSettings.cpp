#include "app/tRunSettings.h"

#include "project/u_tTRAFile.h"

namespace drovelin {

tRunSettings tRunSettings::fromProject(const tTRAFile& aProject) {
  // The window shows the box rounded as a project stores it; a box read back from single
  // precision goes through the same rounding again.
  tTRAFile rounded;
  const tSensor& box = aProject.Detector();
  rounded.setDetectorValues(box.fxMin, box.fxMax, box.fyMin, box.fyMax, box.fzMin, box.fzMax);
  const tSensor& shown = rounded.Detector();

  tRunSettings settings;
  settings.modelFile = aProject.ZDXFile();
  settings.detector = {shown.fxMin, shown.fxMax, shown.fyMin,
                       shown.fyMax, shown.fzMin, shown.fzMax};
  settings.particleCount = aProject.PartCount();
  settings.outputInterval = aProject.OutputInterval();
  settings.duration = aProject.Duration();
  return settings;
}

}  // namespace drovelin
