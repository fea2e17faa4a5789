#include "project/u_tTRAFile.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "container/UDataXStorage.h"
#include "container/ZmlMarkup.h"
#include "platform/AsciiCase.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

constexpr std::int32_t kVersionWritten = 1;
constexpr std::int32_t kEncryptionLevelWritten = 2;  // a header value only; the text is plain

constexpr float kDetectorDefault = -999.0f;
constexpr std::int32_t kPartCntDefault = 1000000;
constexpr std::int32_t kOutputIntervalDefault = 600;
constexpr std::int32_t kDurationDefault = 1200;

// Rounds to five decimals, halves to even; values too large for that to matter stay as they are.
double roundToFiveDecimals(double value) {
  const double scaled = value * 100000.0;
  if (!(std::fabs(scaled) < 4503599627370496.0)) return value;  // 2^52, NaN and infinities
  return static_cast<double>(platform::roundHalfEven(scaled)) * 1e-5;
}

}  // namespace

bool tTRAFile::LoadFromFile(const std::string& aFilename) {
  // A missing or foreign file simply yields no elements, so every value takes its default.
  TDataXStorage reader;
  reader.InitXFileReader(aFilename);
  reader.SetElementMandatory(false);

  reader.Collectelements("Header");
  fFiletype = reader.GetTagValueAsString(0, "filetype", kContentInfo);
  fVersion = reader.GetTagValueAsInt(0, "version", kVersionWritten);

  reader.Collectelements("DetectorInfo");
  fSensor.xMin = reader.GetTagValueAsFloat(0, "xMin", kDetectorDefault);
  fSensor.xMax = reader.GetTagValueAsFloat(0, "xMax", kDetectorDefault);
  fSensor.yMin = reader.GetTagValueAsFloat(0, "yMin", kDetectorDefault);
  fSensor.yMax = reader.GetTagValueAsFloat(0, "yMax", kDetectorDefault);
  fSensor.zMin = reader.GetTagValueAsFloat(0, "zMin", kDetectorDefault);
  fSensor.zMax = reader.GetTagValueAsFloat(0, "zMax", kDetectorDefault);

  reader.Collectelements("TrajectoryInfo");
  // Read in 64 bits: a count beyond what the file holds is refused by partCountProblem, not
  // taken for the largest 32-bit count.
  fPartCnt = reader.GetTagValueAsInt64(0, "PartCnt", kPartCntDefault);
  fOutputInterVal = reader.GetTagValueAsInt(0, "OutputInterval", kOutputIntervalDefault);
  fDuration = reader.GetTagValueAsInt(0, "Duration", kDurationDefault);

  reader.Collectelements("ZDXPaths");
  fZDXFile = reader.GetTagValueAsString(0, "ZDXPath", "");

  reader.Collectelements("EstimatorInfo");
  fEstimator = reader.GetTagValueAsString(0, "Estimator", kDefaultEstimator);
  fAgeLimit = reader.GetTagValueAsInt(0, "AgeLimit", 0);
  fSubStepFraction = reader.GetTagValueAsFloat(0, "SubStepFraction", 0.0f);
  return true;
}

// The shortest decimal that reads as the stored float: 0.0025, not 0.0024999999441206455.
double tTRAFile::SubStepFraction() const {
  const std::string decimal = fmt::format("{}", fSubStepFraction);
  double value = 0.0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  return value;
}

void tTRAFile::setDetectorValues(double xMin, double xMax, double yMin, double yMax, double zMin,
                                 double zMax) {
  fSensor = {roundToFiveDecimals(xMin), roundToFiveDecimals(xMax), roundToFiveDecimals(yMin),
             roundToFiveDecimals(yMax), roundToFiveDecimals(zMin), roundToFiveDecimals(zMax)};
}

void tTRAFile::SaveToFile(const std::string& aFilename) const {
  const std::string fileName = projectFileName(aFilename);
  if (const auto problem = partCountProblem(fileName)) throw std::out_of_range(*problem);

  // The container has no escapes: a path it would change must not be written, or the project
  // would name another model data file when it is opened again.
  const std::string change = zml::plainValueChange(fZDXFile);
  if (!change.empty()) {
    throw std::invalid_argument(
        fmt::format("{}: the model data path \"{}\" cannot be stored in a project file: {}",
                    fileName, fZDXFile, change));
  }

  TDataXInfo header;
  header.ContentInfo = kContentInfo;
  header.Version = kVersionWritten;
  header.EncryptionLevel = kEncryptionLevelWritten;

  TDataXStorage writer;
  writer.SetDataXFileMetadata(header);
  writer.InitXFileWriter(fileName);

  writer.InitNewElement("DetectorInfo");
  writer.AddTagAsFloat("xMin", static_cast<float>(fSensor.xMin));
  writer.AddTagAsFloat("xMax", static_cast<float>(fSensor.xMax));
  writer.AddTagAsFloat("yMin", static_cast<float>(fSensor.yMin));
  writer.AddTagAsFloat("yMax", static_cast<float>(fSensor.yMax));
  writer.AddTagAsFloat("zMin", static_cast<float>(fSensor.zMin));
  writer.AddTagAsFloat("zMax", static_cast<float>(fSensor.zMax));
  writer.FinalizeElement();

  writer.InitNewElement("TrajectoryInfo");
  writer.AddTagAsInt("PartCnt", static_cast<std::int32_t>(fPartCnt));
  writer.AddTagAsInt("OutputInterval", fOutputInterVal);
  writer.AddTagAsInt("Duration", fDuration);
  writer.FinalizeElement();

  writer.InitNewElement("ZDXPaths");
  writer.AddTagAsString("ZDXPath", fZDXFile);
  writer.FinalizeElement();

  if (!platform::equalsIgnoreCase(fEstimator, kDefaultEstimator)) {
    writer.InitNewElement("EstimatorInfo");
    writer.AddTagAsString("Estimator", fEstimator);
    writer.AddTagAsInt("AgeLimit", fAgeLimit);
    writer.AddTagAsFloat("SubStepFraction", fSubStepFraction);
    writer.FinalizeElement();
  }

  writer.FinalizeXDataFile();
}

// The file holds the count as a 32-bit integer; a larger one would come back as a different,
// possibly negative count.
std::optional<std::string> tTRAFile::partCountProblem(const std::string& aFileName) const {
  if (fPartCnt >= std::numeric_limits<std::int32_t>::min() &&
      fPartCnt <= std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return fmt::format("{}: a project file cannot hold a particle count of {} (at most {})",
                     aFileName, fPartCnt, std::numeric_limits<std::int32_t>::max());
}

std::string tTRAFile::projectFileName(const std::string& aFilename) {
  const std::string_view extension = kExtension;
  const bool hasExtension =
      aFilename.size() >= extension.size() &&
      platform::equalsIgnoreCase(
          std::string_view(aFilename).substr(aFilename.size() - extension.size()), extension);
  return hasExtension ? aFilename : aFilename + kExtension;
}

}  // namespace drovelin
