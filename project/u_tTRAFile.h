#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "project/tDetector.h"

namespace drovelin {

// A project: the inputs of one run, kept in a ".tra" file of the ZML container format.
class tTRAFile {
 public:
  static constexpr const char* kContentInfo = "ParticleDispersionInput";
  static constexpr const char* kExtension = ".tra";

  // Reads a project file. Missing elements and tags, and a file that does not exist or is no
  // container, give the defaults: detector -999, 1,000,000 particles, 600 s, 1200 s, no model
  // path. Always returns true. A particle count beyond the 32-bit range a project file holds is
  // read as written (up to the 64-bit range), for partCountProblem to name.
  bool LoadFromFile(const std::string& aFilename);
  // Stores the box, each value rounded to five decimals.
  void setDetectorValues(double xMin, double xMax, double yMin, double yMax, double zMin,
                         double zMax);
  // Writes the project to aFilename, with ".tra" appended unless the name already ends in it
  // (letter case ignored). A particle count the file cannot hold (outside the 32-bit range) is
  // refused with std::out_of_range, and a model data path the file would change (angle
  // brackets, line breaks, blanks or double quotes at either end) with std::invalid_argument,
  // both before anything is written; a write failure throws IoError.
  void SaveToFile(const std::string& aFilename) const;

  const std::string& Filetype() const { return fFiletype; }
  std::int32_t Version() const { return fVersion; }
  void setVersion(std::int32_t value) { fVersion = value; }
  std::int32_t EncryptionLevel() const { return fEncryptionLevel; }
  void setEncryptionLevel(std::int32_t value) { fEncryptionLevel = value; }
  const std::string& ZDXFile() const { return fZDXFile; }
  void setZDXFile(const std::string& value) { fZDXFile = value; }
  const tDetector& Detector() const { return fSensor; }
  void setDetector(const tDetector& value) { fSensor = value; }
  std::int64_t PartCount() const { return fPartCnt; }
  void setPartCount(std::int64_t value) { fPartCnt = value; }
  std::int32_t OutputInterval() const { return fOutputInterVal; }
  void setOutputInterval(std::int32_t value) { fOutputInterVal = value; }
  std::int32_t Duration() const { return fDuration; }
  void setDuration(std::int32_t value) { fDuration = value; }
  // How the run makes its footprints, by name: "specified" (also for files that name none) or
  // "reflecting"; and the reflecting estimator's age limit of a particle in seconds and its
  // sub-step as a fraction of the Lagrangian time scale, 0 for their defaults. Only a project
  // that names another estimator than "specified" writes the element "EstimatorInfo", after the
  // others, so a project of the specified estimator keeps its form. The file holds the fraction
  // in single precision; it reads back as the decimal it was given.
  const std::string& Estimator() const { return fEstimator; }
  void setEstimator(const std::string& value) { fEstimator = value; }
  std::int32_t AgeLimit() const { return fAgeLimit; }
  void setAgeLimit(std::int32_t value) { fAgeLimit = value; }
  double SubStepFraction() const;
  void setSubStepFraction(double value) { fSubStepFraction = static_cast<float>(value); }
  static constexpr const char* kDefaultEstimator = "specified";

  // The name SaveToFile writes to.
  static std::string projectFileName(const std::string& aFilename);
  // Why the particle count cannot be that of the project file aFileName (it is beyond the
  // 32-bit range the file holds), naming the file and the count; nothing when it can.
  std::optional<std::string> partCountProblem(const std::string& aFileName) const;

 private:
  std::string fFiletype;  // as read, not checked: any container file loads
  std::int32_t fVersion = 0;
  std::int32_t fEncryptionLevel = 0;  // never read from or written to the file
  tDetector fSensor;
  std::int64_t fPartCnt = 0;
  std::int32_t fOutputInterVal = 0;
  std::int32_t fDuration = 0;
  std::string fZDXFile;
  std::string fEstimator = kDefaultEstimator;
  std::int32_t fAgeLimit = 0;
  float fSubStepFraction = 0.0f;
};

}  // namespace drovelin
