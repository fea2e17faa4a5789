/*
 * Scopes GDAL use to one object. Construction registers the drivers once per process and pushes a
 * quiet error handler, and destruction pops it again. The static helpers turn GDAL's last recorded
 * error into a platform::IoError that names the file.
 */
#include "gis/GdalSession.h"

#include <mutex>
#include <string>

#include <cpl_error.h>
#include <gdal_priv.h>

#include "platform/IoError.h"

namespace drovelin {

GdalSession::GdalSession() {
  static std::once_flag registered;
  std::call_once(registered, [] { GDALAllRegister(); });
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // Clearing the last error means requireNoFailure sees only failures recorded after the session
  // began.
  CPLErrorReset();
}

GdalSession::~GdalSession() {
  CPLPopErrorHandler();
}

void GdalSession::fail(const std::filesystem::path& aFile, const char* aWhat) {
  const std::string message = CPLGetLastErrorMsg();
  // GDAL's message is appended only when it is not empty.
  throw platform::IoError(aFile, std::string(aWhat) + (message.empty() ? "" : ": " + message));
}

void GdalSession::requireNoFailure(const std::filesystem::path& aFile, const char* aWhat) {
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) fail(aFile, aWhat);
}

void GdalSession::writeAndClose(GDALDataset* aDataset, const std::filesystem::path& aFile,
                                const char* aWhat, const std::function<void(GDALDataset&)>& aWork) {
  if (aDataset == nullptr) fail(aFile, aWhat);
  try {
    aWork(*aDataset);
  } catch (...) {
    // The dataset is closed before rethrowing, so it is not left open when aWork throws.
    GDALClose(aDataset);
    throw;
  }
  GDALClose(aDataset);
  // Checked after GDALClose, because closing writes the dataset and that step can fail too.
  requireNoFailure(aFile, aWhat);
}

}  // namespace drovelin
